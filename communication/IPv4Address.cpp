#include "communication/IPv4Address.h"

#include <cctype>
#include <cstdio>
#include <ostream>

#include "communication/AddressSupport.h"
#include "communication/IPAddress.h"

namespace Orvanta {

namespace {

// True when some run of decimal digits in `text` has more than three
// digits after its leading zeros. Such a number exceeds 255 whatever it
// is, and it may not fit the int of the "%d" conversion, where the result
// would be undefined (glibc wraps 4294967297 to 1); so the text is refused
// before it is scanned. No text that parses is refused by this test.
bool HasOverlongNumber(const std::string& text) {
    std::size_t significant = 0;
    bool inRun = false;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            if (!inRun) {
                inRun = true;
                significant = 0;
            }
            if (significant > 0 || c != '0') ++significant;
            if (significant > 3) return true;
        } else {
            inRun = false;
        }
    }
    return false;
}

}  // namespace

const char* IPv4Address::ParseError::what() const noexcept { return "IPv4Address.ParseError"; }

bool IPv4Address::assign(const std::string& text) {
    if (HasOverlongNumber(text)) return false;

    int n[4] = {-1, -1, -1, -1};
    int consumed = -1;
    // A zero byte ends the scan early, so such a text never counts as
    // wholly consumed.
    int read = std::sscanf(text.c_str(), "%d%*[.]%d%*[.]%d%*[.]%d%n", &n[0], &n[1], &n[2], &n[3], &consumed);
    if (read != 4 || consumed < 0 || static_cast<std::size_t>(consumed) != text.size()) return false;
    for (int v : n) {
        if (v < 0 || v > 255) return false;
    }
    for (std::size_t i = 0; i < 4; ++i) bytes_[i] = static_cast<std::uint8_t>(n[i]);
    return true;
}

IPv4Address IPv4Address::FromString(const std::string& text) {
    IPv4Address address;
    if (!address.assign(text)) throw ParseError(text);
    return address;
}

bool IPv4Address::IsValidAddress(const std::string& text) {
    IPv4Address scratch;
    return scratch.assign(text);
}

std::string IPv4Address::toString() const { return AddressSupport::FormatIPv4(bytes_.data()); }

IPAddress IPv4Address::toIPAddress() const { return IPAddress(IPAddress::Version::IPv4, bytes_.data()); }

std::ostream& operator<<(std::ostream& os, const IPv4Address& address) {
    return os << address.toString() << std::dec;
}

RPC::RecursiveAttribute Pack(const IPv4Address& address) { return RPC::Pack(address.toString()); }

void Unpack(const RPC::RecursiveAttribute& node, IPv4Address& address) {
    std::string text;
    RPC::Unpack(node, text);
    address = IPv4Address::FromString(text);
}

}  // namespace Orvanta
