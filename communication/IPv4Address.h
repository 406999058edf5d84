// An IPv4 address value: four bytes in network order, byte 0 being the
// first number of the dotted text.
//
// Parses and prints the dotted-decimal text and travels on the wire as that
// text (a STRING node of one element). A vector of addresses travels as a
// LIST of such nodes (the generic vector rule of rpc/WireForms.h).
//
// Example:
//   IPv4Address a = IPv4Address::FromString("192.168.0.1");
//   a.bytes()[0] == 192; a.toString() == "192.168.0.1"
//
// A value is a plain copyable object; distinct objects may be used on
// distinct threads freely.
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

class IPv4Address {
public:
    using Bytes = std::array<std::uint8_t, 4>;

    // A text that is not an IPv4 address. what() is "IPv4Address.ParseError".
    class ParseError : public AddressParseError {
    public:
        using AddressParseError::AddressParseError;
        const char* what() const noexcept override;
    };

    // 0.0.0.0
    IPv4Address() = default;

    // Parses `text`: four decimal numbers 0..255, each separated from the
    // next by a run of one or more dots; each number may have leading
    // blanks, a sign and leading zeros; nothing may follow the fourth
    // number. On success stores the bytes and returns true; otherwise
    // returns false and leaves the value unchanged.
    bool assign(const std::string& text);

    // Throws ParseError (holding `text`) when `text` does not parse.
    static IPv4Address FromString(const std::string& text);

    // assign on a scratch value.
    static bool IsValidAddress(const std::string& text);

    // "192.168.0.1": unsigned decimal numbers without leading zeros.
    std::string toString() const;

    // Version 0 (IPv4), length 4, these bytes and 12 zero bytes.
    IPAddress toIPAddress() const;

    const Bytes& bytes() const noexcept { return bytes_; }

    friend bool operator==(const IPv4Address& a, const IPv4Address& b) { return a.bytes_ == b.bytes_; }
    friend bool operator!=(const IPv4Address& a, const IPv4Address& b) { return !(a == b); }

private:
    Bytes bytes_{};
};

// Writes toString(); the stream is left in decimal base.
std::ostream& operator<<(std::ostream& os, const IPv4Address& address);

// Wire form: a STRING node holding toString().
RPC::RecursiveAttribute Pack(const IPv4Address& address);
// Reads the text of a STRING node (errors of RPC::Unpack for std::string
// propagate) and converts it with FromString: a text that does not parse
// raises IPv4Address::ParseError. `address` is written only on success.
void Unpack(const RPC::RecursiveAttribute& node, IPv4Address& address);

}  // namespace Orvanta
