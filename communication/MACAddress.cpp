/*
 * Parses MAC text into six bytes with sscanf, choosing the byte layout by how many numbers the
 * first scan read. It formats the bytes back through AddressSupport::FormatMAC, and FromString
 * turns a false result of assign into a ParseError.
 */
#include "communication/MACAddress.h"

#include <cstdio>
#include <ostream>

#include "communication/AddressSupport.h"

namespace Orvanta {

const char* MACAddress::ParseError::what() const noexcept { return "MACAddress.ParseError"; }

bool MACAddress::assign(std::string text) {
    // The scans see the text up to its first zero byte, which is allowed:
    // nothing needs to follow the last number read.
    unsigned n[6] = {0, 0, 0, 0, 0, 0};
    // Example: "0011.2233.4455" reads three numbers (0x11, 0x2233, 0x4455), while
    // "00-11-22-33-44-55" reads six.
    int read = std::sscanf(text.c_str(), "%x%*[-.:]%x%*[-.:]%x%*[-.:]%x%*[-.:]%x%*[-.:]%x", &n[0], &n[1], &n[2],
                           &n[3], &n[4], &n[5]);
    Bytes parsed{};
    switch (read) {
    case 6:
        for (std::size_t i = 0; i < 6; ++i) parsed[i] = static_cast<std::uint8_t>(n[i] & 0xff);
        break;
    case 3:
        // At i = 1, 0x2233 fills parsed[2] with 0x22 and parsed[3] with 0x33.
        for (std::size_t i = 0; i < 3; ++i) {
            parsed[2 * i] = static_cast<std::uint8_t>((n[i] >> 8) & 0xff);
            parsed[2 * i + 1] = static_cast<std::uint8_t>(n[i] & 0xff);
        }
        break;
    case 1: {
        unsigned p[6] = {0, 0, 0, 0, 0, 0};
        // For "001122334455" the pairs are 00, 11, 22, 33, 44 and 55; ten digits give only five
        // pairs and fail.
        if (std::sscanf(text.c_str(), "%2x%2x%2x%2x%2x%2x", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]) != 6) {
            return false;
        }
        for (std::size_t i = 0; i < 6; ++i) parsed[i] = static_cast<std::uint8_t>(p[i]);
        break;
    }
    // Empty text makes sscanf return EOF, which also lands here.
    default:
        return false;
    }
    bytes_ = parsed;
    return true;
}

MACAddress MACAddress::FromString(const std::string& text) {
    MACAddress address;
    if (!address.assign(text)) throw ParseError(text);
    return address;
}

std::string MACAddress::toString() const { return AddressSupport::FormatMAC(bytes_.data()); }

std::ostream& operator<<(std::ostream& os, const MACAddress& address) {
    return os << address.toString() << std::dec;
}

}  // namespace Orvanta
