// An IPv6 address value: sixteen bytes in network order; the 16-bit group g
// of the full text (g counted from 0) is bytes 2g and 2g+1, high byte first.
//
// Parses the full, compressed ("::") and embedded-IPv4 texts with the five
// process-wide POSIX patterns of RegexFields (communication/AddressSupport.h),
// prints the full form of eight four-digit groups, and travels on the wire
// as that text (a STRING node of one element).
//
// Example:
//   IPv6Address a = IPv6Address::FromString("fe80::1");
//   a.toString() == "fe80:0000:0000:0000:0000:0000:0000:0001"
//
// Parsing never writes outside the sixteen bytes: a compressed text whose
// groups add up to eight or more (an embedded IPv4 part counting as two) is
// not an address.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <string>
#include <utility>

#include "communication/AddressSupport.h"
#include "rpc/RecursiveAttribute.h"

namespace Orvanta {

class IPAddress;

class IPv6Address {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // A text that is not an IPv6 address. what() is "IPv6Address.ParseError".
    class ParseError : public AddressParseError {
    public:
        using AddressParseError::AddressParseError;
        const char* what() const noexcept override;
    };

    // :: (all bytes 0)
    IPv6Address() = default;

    // Parses `text` in one of these forms (hex digits of either case):
    //   full                 1:2:3:4:5:6:7:8
    //   compressed           fe80::1, ::1, 1:2::, and "::" itself; a single
    //                        colon at either end counts as "::" (:1:2, 1:2:)
    //   full, embedded IPv4  1:2:3:4:5:6:1.2.3.4
    //   compressed, embedded ::ffff:1.2.3.4, 64:ff9b::1.2.3.4
    // On success stores the bytes and returns true; otherwise returns false
    // and leaves the value unchanged. Throws ParseError for the empty text.
    bool assign(const std::string& text);

    // Throws ParseError (holding `text`) when `text` does not parse.
    static IPv6Address FromString(const std::string& text);

    // assign on a scratch value (so it throws ParseError for "").
    static bool IsValidAddress(const std::string& text);

    // The full form, 39 characters, lowercase, never shortened by "::":
    // "fe80:0000:0000:0000:0000:0000:0000:0001".
    std::string toString() const;

    // Version 1 (IPv6), length 16, these bytes. Not const (unlike
    // IPv4Address::toIPAddress): it is called on a modifiable address.
    IPAddress toIPAddress();

    const Bytes& bytes() const noexcept { return bytes_; }

    friend bool operator==(const IPv6Address& a, const IPv6Address& b) { return a.bytes_ == b.bytes_; }
    friend bool operator!=(const IPv6Address& a, const IPv6Address& b) { return !(a == b); }

private:
    Bytes bytes_{};
};

// Writes toString(); the stream is left in decimal base.
std::ostream& operator<<(std::ostream& os, const IPv6Address& address);

// Wire form: a STRING node holding toString().
RPC::RecursiveAttribute Pack(const IPv6Address& address);
// Reads the text of a STRING node (errors of RPC::Unpack for std::string
// propagate) and converts it with FromString: a text that does not parse
// raises IPv6Address::ParseError. `address` is written only on success.
void Unpack(const RPC::RecursiveAttribute& node, IPv6Address& address);

}  // namespace Orvanta
