// Bytes that zlib cannot shrink, for measuring paths that compress.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace benchdata {

// `size` xorshift bytes: incompressible within zlib's window.
inline std::string IncompressibleBytes(std::size_t size) {
    std::string bytes(size, '\0');
    uint64_t x = 0x2545F4914F6CDD1DULL;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x >> 56);
    }
    return bytes;
}

}  // namespace benchdata
