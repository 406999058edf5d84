// Interfaces of results that carry time stamps and transmit or receive
// counts; snapshots and samples of several families implement them.
#pragma once

#include <cstdint>

namespace API {

// Time stamps, nanoseconds since the epoch.
class Result {
public:
    virtual std::int64_t TimestampGet() const = 0;
    virtual std::int64_t TimestampFirstGet() const = 0;
    virtual std::int64_t TimestampLastGet() const = 0;
    virtual ~Result() = default;
};

// Packet and byte counts and the frame-size extremes, bytes.
class ResultCounters : public Result {
public:
    virtual std::int64_t PacketCountGet() const = 0;
    virtual std::int64_t ByteCountGet() const = 0;
    virtual std::int32_t FramesizeMaximumGet() const = 0;
    virtual std::int32_t FramesizeMinimumGet() const = 0;
};

// Counts of received frames split into valid and invalid ones.
class ResultValidated : public ResultCounters {
public:
    // PacketCountGet minus PacketCountInvalidGet, unchecked.
    virtual std::int64_t PacketCountValidGet() const = 0;
    virtual std::int64_t PacketCountInvalidGet() const = 0;
};

// ResultCounters with the packets counted per frame size.
class ResultCountersSizeDistribution : public ResultCounters {
public:
    using ResultCounters::PacketCountGet;
    // Packets of exactly `size` bytes; 0 for a size never counted.
    virtual std::int64_t PacketCountGet(std::int32_t size) const = 0;
    virtual std::int64_t PacketCountBelowMinimumGet() const = 0;
    virtual std::int64_t PacketCountAboveMaximumGet() const = 0;
};

}  // namespace API
