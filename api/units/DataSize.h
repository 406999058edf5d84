// An amount of data, a signed 64-bit count of bytes.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace API {

class DataSize {
public:
    explicit DataSize(int64_t bytes) : bytes_(bytes) {}

    int64_t BytesGet() const { return bytes_; }
    double KibiBytesGet() const;
    double MebiBytesGet() const;
    double GibiBytesGet() const;

    // "<n> B" below 1 KiB (negative counts included), else the largest of
    // KiB, MiB, GiB not above the count, with two decimals: "1.50 KiB".
    std::string toString() const;

private:
    int64_t bytes_;
};

bool operator<(const DataSize& a, const DataSize& b);
bool operator==(const DataSize& a, const DataSize& b);
std::ostream& operator<<(std::ostream& os, const DataSize& size);

}  // namespace API
