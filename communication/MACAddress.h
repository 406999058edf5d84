// A MAC address value: six bytes in transmission order, byte 0 being the
// first pair of the text.
//
// Reads the usual notations (00-11-22-33-44-55, 00:11:22:33:44:55,
// 0011.2233.4455, 001122334455) and prints 00:11:22:33:44:55.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <string>
#include <utility>

#include "communication/AddressSupport.h"

namespace Orvanta {

class MACAddress {
public:
    using Bytes = std::array<std::uint8_t, 6>;

    // A text that is not a MAC address. what() is "MACAddress.ParseError".
    class ParseError : public AddressParseError {
    public:
        using AddressParseError::AddressParseError;
        const char* what() const noexcept override;
    };

    // 00:00:00:00:00:00
    MACAddress() = default;

    // Parses `text`: hexadecimal numbers, each separated from the next by a
    // run of "-", "." and ":" characters, scanned with sscanf:
    //   six numbers   -> byte i is the low 8 bits of number i;
    //   three numbers -> each gives two bytes from its low 16 bits, high
    //                    byte first (0011.2233.4455);
    //   one number    -> the text is read again as six two-digit pairs.
    // Any other count fails. Text after the last number read is ignored.
    // On success stores the bytes and returns true; otherwise returns
    // false and leaves the value unchanged.
    bool assign(std::string text);

    // Throws ParseError (holding `text`) when `text` does not parse.
    static MACAddress FromString(const std::string& text);

    // "00:11:22:aa:bb:cc"
    std::string toString() const;

    const Bytes& bytes() const noexcept { return bytes_; }

    friend bool operator==(const MACAddress& a, const MACAddress& b) { return a.bytes_ == b.bytes_; }
    friend bool operator!=(const MACAddress& a, const MACAddress& b) { return !(a == b); }

private:
    Bytes bytes_{};
};

// Writes toString(); the stream is left in decimal base.
std::ostream& operator<<(std::ostream& os, const MACAddress& address);

}  // namespace Orvanta
