// The ICMP echo identifier counters: one per IP version for the whole
// process, shared by every protocol object of every port and server.
//
// A counter is seeded on its first use with the low 16 bits of one rand()
// call (the generator is never seeded here) and hands out its current
// value, then steps by one modulo 65536. Draws are atomic, so any thread
// may draw; the counters are never reset.
#pragma once

#include <atomic>
#include <cstdint>

namespace API {
namespace Detail {

class EchoIdentifierCounter {
public:
    EchoIdentifierCounter();

    // The current value; the counter moves on by one (65535 is followed by 0).
    std::uint16_t Draw() noexcept { return next_.fetch_add(1, std::memory_order_relaxed); }

    // Test hook: the value the next Draw hands out.
    void TEST_NextSet(std::uint16_t value) noexcept { next_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<std::uint16_t> next_;
};

// The counter of ICMP (IPv4) echo sessions; seeded on the first call.
EchoIdentifierCounter& ICMPv4Identifiers();
// The counter of ICMPv6 echo sessions, independent of the IPv4 one.
EchoIdentifierCounter& ICMPv6Identifiers();

}  // namespace Detail
}  // namespace API
