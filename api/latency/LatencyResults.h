// Pieces shared by the latency result classes: the receive-side result
// interfaces, the latency getters over a counter map, and the description
// rows of the latency counters.
#pragma once

#include <cstdint>
#include <vector>

#include "api/results/ResultCounters.h"
#include "api/results/ResultRecord.h"
#include "api/results/CounterResults.h"
#include "api/units/DataSize.h"
#include "api/units/Duration.h"

namespace API {

// Latencies of received frames, nanoseconds.
class ResultLatency : public ResultValidated {
public:
    virtual std::int64_t LatencyMinimumGet() const = 0;
    virtual std::int64_t LatencyMaximumGet() const = 0;
    virtual std::int64_t LatencyAverageGet() const = 0;
    // The standard deviation of the measured latency.
    virtual std::int64_t JitterGet() const = 0;
};

// Latencies counted per bucket of a range [minimum, maximum[.
class ResultLatencyDistribution : public ResultLatency {
public:
    // Nanoseconds.
    virtual std::int64_t RangeMinimumGet() const = 0;
    virtual std::int64_t RangeMaximumGet() const = 0;
    virtual std::int64_t BucketWidthGet() const = 0;
    // The low 32 bits of the counter.
    virtual std::int32_t BucketCountGet() const = 0;
    virtual std::int64_t PacketCountBelowMinimumGet() const = 0;
    virtual std::int64_t PacketCountAboveMaximumGet() const = 0;
    // Packets per bucket in bucket order, a copy.
    virtual std::vector<std::int64_t> PacketCountBucketsGet() const = 0;
};

namespace Detail {

// The latency and validity getters of a result answered from the counter
// map of Base (a CounterValues descendant); the map's id type names
// the counters MinimumLatency, AverageLatency, MaximumLatency, Jitter and
// PacketCountInvalid. A missing counter raises
// PrivateExceptions::CounterUnavailable naming it. Where Base implements
// ResultLatency these are its overrides.
template <class Base>
class LatencyCounterValues : public Base {
public:
    using Base::Base;
    using Id = typename Base::CounterId;

    std::int64_t PacketCountInvalidGet() const { return this->Counter(Id::PacketCountInvalid); }
    // The packet count is read first, so its absence is the one reported.
    std::int64_t PacketCountValidGet() const {
        const std::int64_t packets = this->PacketCountGet();
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(packets) -
                                         static_cast<std::uint64_t>(PacketCountInvalidGet()));
    }
    std::int64_t LatencyMinimumGet() const { return this->Counter(Id::MinimumLatency); }
    std::int64_t LatencyMaximumGet() const { return this->Counter(Id::MaximumLatency); }
    std::int64_t LatencyAverageGet() const { return this->Counter(Id::AverageLatency); }
    std::int64_t JitterGet() const { return this->Counter(Id::Jitter); }
};

// The range and bucket getters of a distribution result answered from the
// counter map of Base (a LatencyCounterValues descendant). A missing
// counter raises PrivateExceptions::CounterUnavailable naming it.
template <class Base>
class DistributionCounterValues : public Base {
public:
    using Base::Base;
    using Id = typename Base::CounterId;

    std::int64_t RangeMinimumGet() const { return this->Counter(Id::RangeMinimum); }
    std::int64_t RangeMaximumGet() const { return this->Counter(Id::RangeMaximum); }
    std::int64_t BucketWidthGet() const { return this->Counter(Id::BucketWidth); }
    std::int32_t BucketCountGet() const { return this->Low32(this->Counter(Id::BucketCount)); }
    std::int64_t PacketCountBelowMinimumGet() const { return this->Counter(Id::PacketCountBelowMinimum); }
    std::int64_t PacketCountAboveMaximumGet() const { return this->Counter(Id::PacketCountAboveMaximum); }
};

}  // namespace Detail
}  // namespace API

// The counters every latency result shows, in registration order (see
// api/results/ResultRecord.h).
#define KESTRIX_LATENCY_COUNTER_ROWS(COUNTER, DERIVED)                                        \
    COUNTER(PacketCount, "PacketCount", std::int64_t, AsNumber, PacketCount)                  \
    COUNTER(PacketCountInvalid, "PacketCount.Invalid", std::int64_t, AsNumber, PacketCountInvalid) \
    DERIVED(PacketCountValid, "PacketCount.Valid", std::int64_t, AsNumber, PacketCount)       \
    COUNTER(ByteCount, "ByteCount", std::int64_t, DataSize, ByteCount)                        \
    KESTRIX_RESULT_TIME_AND_SIZE_ROWS(COUNTER)                                                \
    /* Nanoseconds. */                                                                        \
    COUNTER(LatencyAverage, "Latency.Average", std::int64_t, Duration, AverageLatency)        \
    COUNTER(Jitter, "Jitter", std::int64_t, Duration, Jitter)                                 \
    COUNTER(LatencyMinimum, "Latency.Minimum", std::int64_t, Duration, MinimumLatency)        \
    COUNTER(LatencyMaximum, "Latency.Maximum", std::int64_t, Duration, MaximumLatency)
