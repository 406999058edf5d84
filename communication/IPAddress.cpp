/*
 * Turns address text or raw bytes into an IPAddress that keeps its version and 4 or 16 bytes, and
 * writes it back as text in that version's format.
 */
#include "communication/IPAddress.h"

#include <algorithm>
#include <ostream>

#include "communication/AddressSupport.h"
#include "communication/IPv4Address.h"
#include "communication/IPv6Address.h"

namespace Orvanta {

const char* IPAddress::ParseError::what() const noexcept { return "IPAddress.ParseError"; }

// The caller must supply at least 16 bytes for IPv6 and at least 4 for any other version; only
// that many are copied.
IPAddress::IPAddress(Version version, const std::uint8_t* bytes)
    : version_(version), length_(version == Version::IPv6 ? 16 : 4) {
    std::copy(bytes, bytes + length_, bytes_.begin());
}

// IPv6 is tried before IPv4. Text that neither form accepts throws ParseError with the text.
IPAddress::IPAddress(const std::string& text) {
    IPv6Address v6;
    if (v6.assign(text)) {  // raises IPv6Address::ParseError for ""
        *this = v6.toIPAddress();
        return;
    }
    IPv4Address v4;
    if (v4.assign(text)) {
        *this = v4.toIPAddress();
        return;
    }
    throw ParseError(text);
}

IPAddress IPAddress::FromString(const std::string& text) { return IPAddress(text); }

std::string IPAddress::toString() const {
    return version_ == Version::IPv6 ? AddressSupport::FormatIPv6(bytes_.data())
                                     : AddressSupport::FormatIPv4(bytes_.data());
}

std::ostream& operator<<(std::ostream& os, const IPAddress& address) {
    // Leaves the stream in decimal mode after the address is written.
    return os << address.toString() << std::dec;
}

}  // namespace Orvanta
