// An amount of data moved over a span of time. Rates are computed on demand.
#pragma once

#include <ostream>
#include <string>

#include "api/units/DataSize.h"
#include "api/units/Duration.h"

namespace API {

class DataRate {
public:
    DataRate(DataSize size, Duration duration) : size_(size), duration_(duration) {}

    // Bytes per second; over a zero span, the byte count itself.
    double ByteRateGet() const;
    // Bits per second; over a zero span, eight times the byte count.
    double BitRateGet() const;
    // Bit rate in multiples of 1000.
    double KbpsGet() const;
    double MbpsGet() const;
    double GbpsGet() const;

    // Older names of BitRateGet and ByteRateGet.
    double bitrate() const { return BitRateGet(); }
    double byterate() const { return ByteRateGet(); }

    // Bytes per second in multiples of 1024 with two decimals ("1.50 KiB/s");
    // "(unknown)" over a zero or negative span.
    std::string toString() const;

private:
    DataSize size_;
    Duration duration_;
};

std::ostream& operator<<(std::ostream& os, const DataRate& rate);

}  // namespace API
