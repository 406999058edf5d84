// An IPv4 or an IPv6 address: the version, the address length in bytes
// (4 or 16) and sixteen address bytes, of which an IPv4 address fills the
// first four and leaves the others 0.
//
// Built from a text (IPv6 tried first, then IPv4) or by
// IPv4Address::toIPAddress / IPv6Address::toIPAddress. The default value
// is the IPv4 address 0.0.0.0.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <utility>

#include "communication/AddressSupport.h"

namespace Orvanta {

class IPv4Address;
class IPv6Address;

class IPAddress {
public:
    enum class Version : std::int32_t { IPv4 = 0, IPv6 = 1 };
    using Bytes = std::array<std::uint8_t, 16>;

    // A text that is neither an IPv6 nor an IPv4 address.
    // what() is "IPAddress.ParseError".
    class ParseError : public AddressParseError {
    public:
        using AddressParseError::AddressParseError;
        const char* what() const noexcept override;
    };

    // Two addresses of different versions where one version is needed.
    // No operation of this file raises it. what() is "IncompatibleVersions".
    class IncompatibleVersions : public std::runtime_error {
    public:
        IncompatibleVersions() : std::runtime_error("IncompatibleVersions") {}
    };

    // 0.0.0.0 (version IPv4, length 4)
    IPAddress() = default;

    // Tries IPv6Address::assign first (so the empty text raises
    // IPv6Address::ParseError), then IPv4Address::assign; raises
    // IPAddress::ParseError (holding `text`) when neither parses.
    explicit IPAddress(const std::string& text);

    // IPAddress(text).
    static IPAddress FromString(const std::string& text);

    // The text of the IPv4 or IPv6 address held (see IPv4Address::toString
    // and IPv6Address::toString).
    std::string toString() const;

    Version version() const noexcept { return version_; }
    // 4 or 16.
    std::uint8_t length() const noexcept { return length_; }
    // All sixteen bytes; only the first length() belong to the address.
    const Bytes& bytes() const noexcept { return bytes_; }

    friend bool operator==(const IPAddress& a, const IPAddress& b) {
        return a.version_ == b.version_ && a.length_ == b.length_ && a.bytes_ == b.bytes_;
    }
    friend bool operator!=(const IPAddress& a, const IPAddress& b) { return !(a == b); }

private:
    friend class IPv4Address;
    friend class IPv6Address;

    // Copies 4 bytes (IPv4) or 16 bytes (IPv6) from `bytes`.
    IPAddress(Version version, const std::uint8_t* bytes);

    Version version_ = Version::IPv4;
    std::uint8_t length_ = 4;
    Bytes bytes_{};
};

// Writes toString(); the stream is left in decimal base.
std::ostream& operator<<(std::ostream& os, const IPAddress& address);

}  // namespace Orvanta
