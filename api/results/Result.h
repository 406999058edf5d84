// The result interfaces that snapshots and samples implement. Code-free.
// Getters read the last refreshed values and send nothing; a counter the
// server did not report raises PrivateExceptions::CounterUnavailable.
#pragma once

#include <cstdint>

namespace API {

class Result {
public:
    // Server time of the counters, and of the first and last counted frame,
    // in nanoseconds since the epoch.
    virtual std::int64_t TimestampGet() const = 0;
    virtual std::int64_t TimestampFirstGet() const = 0;
    virtual std::int64_t TimestampLastGet() const = 0;
    virtual ~Result() = default;
};

class ResultCounters : public Result {
public:
    virtual std::int64_t PacketCountGet() const = 0;
    virtual std::int64_t ByteCountGet() const = 0;
    virtual std::int32_t FramesizeMaximumGet() const = 0;
    virtual std::int32_t FramesizeMinimumGet() const = 0;
};

class ResultValidated : public ResultCounters {
public:
    virtual std::int64_t PacketCountValidGet() const = 0;
    virtual std::int64_t PacketCountInvalidGet() const = 0;
};

class ResultLatency : public ResultValidated {
public:
    // Nanoseconds.
    virtual std::int64_t LatencyMinimumGet() const = 0;
    virtual std::int64_t LatencyMaximumGet() const = 0;
    virtual std::int64_t LatencyAverageGet() const = 0;
    virtual std::int64_t JitterGet() const = 0;
};

}  // namespace API
