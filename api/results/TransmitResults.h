// The transmit result families of streams and frames: a snapshot of the
// cumulative counters, a history of cumulative and interval samples, and
// the samples, each answering from one counter map (at most 16 counters
// keyed by a counter-id enumeration with the transmit counter names).
//
// A concrete class derives from one of these templates and adds its
// constructors, its refresh command and, for snapshots, the history whose
// sampling interval stands in for a missing IntervalDuration counter.
// One thread at a time, as the object model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "api/core/AbstractObject.h"
#include "api/core/Exception.h"
#include "api/core/PrivateImpl.h"
#include "api/results/RefreshableResult.h"
#include "api/results/ResultCounter.h"
#include "api/results/ResultCounters.h"
#include "api/results/ResultHistory.h"
#include "api/results/ResultRecord.h"
#include "api/units/DataSize.h"
#include "api/units/Duration.h"

// The counters every transmit result shows, in description order (see
// api/results/ResultRecord.h); the Id column names the counter id.
#define KESTRIX_TX_COUNTER_ROWS(COUNTER, DERIVED)                                            \
    COUNTER(PacketCount, "PacketCount", std::int64_t, AsNumber, PacketCount)                 \
    COUNTER(ByteCount, "ByteCount", std::int64_t, DataSize, ByteCount)                       \
    /* Nanoseconds since the epoch. */                                                       \
    COUNTER(Timestamp, "Timestamp", std::int64_t, Duration, Timestamp)                       \
    COUNTER(TimestampFirst, "Timestamp.First", std::int64_t, Duration, TimestampFirst)       \
    COUNTER(TimestampLast, "Timestamp.Last", std::int64_t, Duration, TimestampLast)          \
    /* The low 32 bits of the counter. */                                                    \
    COUNTER(FramesizeMinimum, "Framesize.Minimum", std::int32_t, DataSize, FramesizeMinimum) \
    COUNTER(FramesizeMaximum, "Framesize.Maximum", std::int32_t, DataSize, FramesizeMaximum) \
    /* Nanoseconds; may fall back on a history's sampling interval. */                       \
    DERIVED(IntervalDuration, "Interval.Duration", std::int64_t, Duration, IntervalDuration)

namespace API {
namespace Detail {

// The counter getters of ResultCounters answered from a counter map that
// the derived class supplies. A missing counter raises
// PrivateExceptions::CounterUnavailable naming it.
template <class Map, class Interface = ResultCounters>
class TransmitCounterValues : public Interface {
public:
    using CounterMap = Map;
    using CounterId = typename Map::key_type;

    std::int64_t TimestampGet() const override { return Counter(CounterId::Timestamp); }
    std::int64_t TimestampFirstGet() const override { return Counter(CounterId::TimestampFirst); }
    std::int64_t TimestampLastGet() const override { return Counter(CounterId::TimestampLast); }
    std::int64_t PacketCountGet() const override { return Counter(CounterId::PacketCount); }
    std::int64_t ByteCountGet() const override { return Counter(CounterId::ByteCount); }
    std::int32_t FramesizeMaximumGet() const override { return Low32(Counter(CounterId::FramesizeMaximum)); }
    std::int32_t FramesizeMinimumGet() const override { return Low32(Counter(CounterId::FramesizeMinimum)); }

protected:
    virtual const Map& CountersRef() const = 0;
    std::int64_t Counter(CounterId id) const { return GetCounter(CountersRef(), id); }
    static std::int32_t Low32(std::int64_t value) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
    }
};

// Registers one description attribute per row of KESTRIX_TX_COUNTER_ROWS.
#define KESTRIX_TX_ATTRIBUTE(Stem, Attribute, Type, Shown, Id) \
    this->RegisterAttribute(Attribute, [this] { return Shown(static_cast<std::int64_t>(this->Stem##Get())); });

// The cumulative counters of an owner as the server last reported them.
// Record: the refresh command's result, with refreshTimestamp and counters.
// Self provides `IntervalHistoryGet()`, the history (or null for none)
// whose sampling interval fills a stored record without IntervalDuration;
// its errors fail the refresh with the record kept.
template <class Self, class Cmd, class Owner, class Interface = ResultCounters>
class TransmitSnapshot
    : public OwnerRefreshedResult<Self, Cmd, Owner>,
      public TransmitCounterValues<decltype(std::declval<typename Cmd::result_type>().counters), Interface> {
public:
    using Record = typename Cmd::result_type;
    using Map = decltype(std::declval<Record>().counters);
    using Id = typename Map::key_type;

    // Nanoseconds.
    std::int64_t IntervalDurationGet() const { return this->Counter(Id::IntervalDuration); }
    // Server time of the last stored record, ns since the epoch; 0 after
    // Clear. Never throws.
    std::int64_t RefreshTimestampGet() const {
        const State* state = state_.GetIfSet();
        return state ? state->refreshTimestamp : 0;
    }
    // Local reset: no counters, refresh time stamp 0; sends nothing.
    void Clear() { state_.Get() = State(); }

    // Stores one record whole, then fills a missing IntervalDuration.
    void AcceptResult(const Record& record) {
        State& state = state_.Get();
        state.refreshTimestamp = record.refreshTimestamp;
        state.counters = record.counters;
        if (state.counters.contains(Id::IntervalDuration)) return;
        // A missing IntervalDuration takes the history's interval: the
        // history comes first (it may be created here), then the slot, so a
        // failing query leaves 0 behind.
        auto* history = static_cast<Self&>(*this).IntervalHistoryGet();
        if (!history) return;
        long long& slot = state.counters[Id::IntervalDuration];
        slot = history->SamplingIntervalDurationGet();
    }

    bool Finalize() override {
        state_.Release();
        return AbstractObject::Finalize();
    }

protected:
    using Base = OwnerRefreshedResult<Self, Cmd, Owner>;
    TransmitSnapshot(Owner& owner, const std::string& name) : Base(owner, name), state_(new State) {}
    TransmitSnapshot(AbstractObject& parent, Owner& owner, const std::string& name)
        : Base(parent, owner, name), state_(new State) {}

    // Registers the counter rows and "Refresh.Timestamp".
    void RegisterCounterAttributes() {
        KESTRIX_TX_COUNTER_ROWS(KESTRIX_TX_ATTRIBUTE, KESTRIX_TX_ATTRIBUTE)
        this->RegisterAttribute("Refresh.Timestamp", [this] { return Duration(RefreshTimestampGet()); });
    }

    const Map& CountersRef() const override { return state_.Get().counters; }

private:
    struct State {
        Map counters;
        std::int64_t refreshTimestamp = 0;
    };
    PrivateImpl<Self, State> state_;
};

// One sample of a transmit history: a copy of the counter map received for
// it and its kind. IntervalDuration falls back on the history's sampling
// interval on every read; without a history as parent it raises
// PrivateExceptions::NullPointerException naming the history class.
template <class Self, class History, class Map, class Interface = ResultCounters>
class TransmitSample : public AbstractObject, public TransmitCounterValues<Map, Interface> {
public:
    using Id = typename Map::key_type;

    bool Initialize() override {
        this->RegisterAttribute("Snapshot.Type", [this] { return TypeGet(); });
        KESTRIX_TX_COUNTER_ROWS(KESTRIX_TX_ATTRIBUTE, KESTRIX_TX_ATTRIBUTE)
        return AbstractObject::Initialize();
    }
    bool Finalize() override {
        state_.Release();
        return AbstractObject::Finalize();
    }

    std::int64_t IntervalDurationGet() const {
        const Map& counters = CountersRef();
        if (counters.contains(Id::IntervalDuration)) return counters.at(Id::IntervalDuration);
        const History* history = dynamic_cast<const History*>(ParentGet());
        if (!history) throw PrivateExceptions::NullPointerException(Detail::ClientClassName(typeid(History)));
        return history->SamplingIntervalDurationGet();
    }
    ResultDataType TypeGet() const { return state_.Get().type; }

    // Replaces the counter map whole; the kind stays.
    void update(const Map& counters) { state_.Get().counters = counters; }
    void UpdateCounters(const Self& other) { update(other.CountersRef()); }

protected:
    // Not among the history's listed children: descriptions and recursive
    // refreshes of the history do not reach it.
    TransmitSample(History& history, const std::string& name, const Map& counters, ResultDataType type)
        : AbstractObject(history, name), state_(new State{counters, type}) {
        history.UnregisterChild(this);
    }

    const Map& CountersRef() const override { return state_.Get().counters; }

private:
    struct State {
        Map counters;
        ResultDataType type;
    };
    PrivateImpl<Self, State> state_;
};

// Commands of a transmit history's sampling settings.
template <class GetDuration, class SetDuration, class GetLength, class SetLength>
struct SamplingCommands {
    using GetIntervalDuration = GetDuration;
    using SetIntervalDuration = SetDuration;
    using GetBufferLength = GetLength;
    using SetBufferLength = SetLength;
};

// The history of a transmit owner: samples kept in arrival order, the
// newest updated in place when the server sends it again with the same
// time stamp, a sample without a time stamp skipped with a WARNING line.
// The sampling settings are asked once and cached; setters send first and
// cache on success, a new interval duration empties both lists.
template <class Self, class Cmd, class Owner, class Sample, class Sampling>
class TransmitHistory : public OwnerRefreshedResult<Self, Cmd, Owner>, public ResultHistoryCore<Sample> {
public:
    using Record = typename Cmd::result_type;

    bool Initialize() override {
        this->RegisterAttribute("Sampling.IntervalDuration", [this] { return Duration(SamplingIntervalDurationGet()); });
        this->RegisterAttribute("Sampling.BufferLength", [this] { return SamplingBufferLengthGet(); });
        this->RegisterAttribute("Refresh.Timestamp", [this] { return Duration(this->RefreshTimestampGet()); });
        return AbstractObject::Initialize();
    }
    bool Finalize() override {
        this->Clear();
        return AbstractObject::Finalize();
    }

    std::int64_t SamplingIntervalDurationGet() const override {
        if (intervalDuration_ < 0) intervalDuration_ = Ask<typename Sampling::GetIntervalDuration>();
        return intervalDuration_;
    }
    std::int64_t SamplingBufferLengthGet() const override {
        if (bufferLength_ < 0) bufferLength_ = Ask<typename Sampling::GetBufferLength>();
        return bufferLength_;
    }
    void SamplingIntervalDurationSet(std::int64_t duration) override {
        Tell<typename Sampling::SetIntervalDuration>(duration);
        intervalDuration_ = duration;
        this->Clear();
    }
    void SamplingBufferLengthSet(std::int64_t length) override {
        Tell<typename Sampling::SetBufferLength>(length);
        bufferLength_ = length;
    }

    // Merges one record: the cumulative samples, then the interval ones.
    void AcceptResult(const Record& record) {
        this->RefreshTimestampSet(record.refreshTimestamp);
        Self& self = static_cast<Self&>(*this);
        const std::string name = Detail::ClientClassName(typeid(Self));
        for (const auto& counters : record.cumulative) {
            this->CumulativeSamples().MergeWithLastOrSkip(std::make_unique<Sample>(self, counters, Cumulative), name);
        }
        for (const auto& counters : record.interval) {
            this->IntervalSamples().MergeWithLastOrSkip(std::make_unique<Sample>(self, counters, Interval), name);
        }
    }

protected:
    using Base = OwnerRefreshedResult<Self, Cmd, Owner>;
    TransmitHistory(Owner& owner, const std::string& name) : Base(owner, name) {}
    // The concrete constructor's first fetch; its errors leave the
    // constructor with no sample kept.
    void FetchOnce() {
        try {
            this->RefreshImpl();
        } catch (...) {
            this->Clear();
            throw;
        }
    }
    ~TransmitHistory() override { this->Clear(); }

private:
    template <class Get>
    std::int64_t Ask() const {
        return this->OwnerGet().getClient().template do_send<Get>(std::make_tuple(this->OwnerGet().getRemoteId()));
    }
    template <class Set>
    void Tell(std::int64_t value) {
        this->OwnerGet().getClient().template do_send<Set>(
            std::make_tuple(this->OwnerGet().getRemoteId(), static_cast<long long>(value)));
    }

    mutable std::int64_t intervalDuration_ = -1;
    mutable std::int64_t bufferLength_ = -1;
};

}  // namespace Detail
}  // namespace API
