#include "api/icmp/EchoIdentifier.h"

#include <cstdlib>

namespace API {
namespace Detail {

EchoIdentifierCounter::EchoIdentifierCounter() : next_(static_cast<std::uint16_t>(std::rand() & 0xffff)) {}

// Function-local statics: the one-time initialisation (and so the seeding
// rand() call) is thread-safe and happens at the first draw.
EchoIdentifierCounter& ICMPv4Identifiers() {
    static EchoIdentifierCounter counter;
    return counter;
}

EchoIdentifierCounter& ICMPv6Identifiers() {
    static EchoIdentifierCounter counter;
    return counter;
}

}  // namespace Detail
}  // namespace API
