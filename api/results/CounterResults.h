// The counter result families: a snapshot of the cumulative counters, a
// history of cumulative and interval samples, and the samples, each
// answering from one counter map (at most 16 counters keyed by a
// counter-id enumeration with the shared counter names). Streams and
// frames count what they send, receivers and triggers what they receive.
//
// A concrete class derives from one of these templates and names its
// records (its refresh command), its sample class and, for histories, its
// sampling commands and the rules below that differ from the defaults.
// Snapshots and histories reach their owner through ResultOwner. One
// thread at a time, as the object model.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "api/core/AbstractObject.h"
#include "api/core/Exception.h"
#include "api/core/PrivateImpl.h"
#include "api/results/RefreshableResult.h"
#include "api/results/ResultCounter.h"
#include "api/results/ResultCounters.h"
#include "api/results/ResultHistory.h"
#include "api/results/ResultOwner.h"
#include "api/results/ResultRecord.h"
#include "api/units/DataSize.h"
#include "api/units/Duration.h"
#include "rpc/Logger.h"

// The counters every counter result shows, in description order (see
// api/results/ResultRecord.h); the Id column names the counter id.
#define KESTRIX_COUNTER_RESULT_ROWS(COUNTER, DERIVED)                                        \
    COUNTER(PacketCount, "PacketCount", std::int64_t, AsNumber, PacketCount)                 \
    COUNTER(ByteCount, "ByteCount", std::int64_t, DataSize, ByteCount)                       \
    KESTRIX_RESULT_TIME_AND_SIZE_ROWS(COUNTER)                                               \
    /* Nanoseconds; may fall back on a history's sampling interval. */                       \
    DERIVED(IntervalDuration, "Interval.Duration", std::int64_t, Duration, IntervalDuration)

namespace API {
namespace Detail {

// The counter getters of ResultCounters answered from a counter map that
// the derived class supplies. A missing counter raises
// PrivateExceptions::CounterUnavailable naming it.
template <class Map, class Interface = ResultCounters>
class CounterValues : public Interface {
public:
    using CounterMap = Map;
    using CounterId = typename Map::key_type;

    std::int64_t TimestampGet() const override { return Counter(CounterId::Timestamp); }
    std::int64_t TimestampFirstGet() const override { return Counter(CounterId::TimestampFirst); }
    std::int64_t TimestampLastGet() const override { return Counter(CounterId::TimestampLast); }
    // Keeps the interface's other overloads (a count per size) visible.
    using Interface::PacketCountGet;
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

// Registers one description attribute per row of KESTRIX_COUNTER_RESULT_ROWS.
#define KESTRIX_COUNTER_ATTRIBUTE(Stem, Attribute, Type, Shown, Id) \
    this->RegisterAttribute(Attribute, [this] { return Shown(static_cast<std::int64_t>(this->Stem##Get())); });

// The cumulative counters of an owner as the server last reported them.
// Record: the refresh command's result, with refreshTimestamp and counters.
// A stored record without IntervalDuration takes the sampling interval of
// the owner's ResultSamplingGet history (none: it stays missing); that
// history's errors fail the refresh with the record kept.
template <class Self, class Cmd, class Interface = ResultCounters>
class CounterResultSnapshot
    : public OwnerRefreshedResult<Self, Cmd>,
      public CounterValues<decltype(std::declval<typename Cmd::result_type>().counters), Interface> {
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
        ResultSampling* history = this->OwnerGet().ResultSamplingGet();
        if (!history) return;
        long long& slot = state.counters[Id::IntervalDuration];
        slot = history->SamplingIntervalDurationGet();
    }

    bool Finalize() override {
        state_.Release();
        return AbstractObject::Finalize();
    }

protected:
    using Base = OwnerRefreshedResult<Self, Cmd>;
    // Placed under its owner.
    template <class Owner>
    CounterResultSnapshot(Owner& owner, const std::string& name) : Base(owner, name), state_(new State) {}
    // Placed under `parent`; its commands name `owner`.
    CounterResultSnapshot(AbstractObject& parent, ResultOwner& owner, const std::string& name)
        : Base(parent, owner, name), state_(new State) {}

    // Registers the counter rows and "Refresh.Timestamp".
    void RegisterCounterAttributes() {
        KESTRIX_COUNTER_RESULT_ROWS(KESTRIX_COUNTER_ATTRIBUTE, KESTRIX_COUNTER_ATTRIBUTE)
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

// One sample of a counter history: a copy of the counter map received for
// it and its kind. IntervalDuration falls back on the history's sampling
// interval on every read; without a history as parent it raises
// PrivateExceptions::NullPointerException naming the history class.
template <class Self, class History, class Map, class Interface = ResultCounters>
class CounterResultSample : public AbstractObject, public CounterValues<Map, Interface> {
public:
    using Id = typename Map::key_type;

    bool Initialize() override {
        this->RegisterAttribute("Snapshot.Type", [this] { return TypeGet(); });
        KESTRIX_COUNTER_RESULT_ROWS(KESTRIX_COUNTER_ATTRIBUTE, KESTRIX_COUNTER_ATTRIBUTE)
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
    CounterResultSample(History& history, const std::string& name, const Map& counters, ResultDataType type)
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

// How a history holds its sampling settings.
enum class SamplingCache {
    // Asked once and held; a negative value held is asked again.
    NonNegative,
    // Asked once and held, whatever the value.
    AnyValue,
    // Asked on every get; setters hold nothing.
    None,
};

// Commands of a counter history's sampling settings and how it holds them;
// each family names its rule.
template <class GetDuration, class SetDuration, class GetLength, class SetLength, SamplingCache Cache>
struct SamplingCommands {
    using GetIntervalDuration = GetDuration;
    using SetIntervalDuration = SetDuration;
    using GetBufferLength = GetLength;
    using SetBufferLength = SetLength;
    static constexpr SamplingCache cache = Cache;
};

// Merge rules of a counter history: how one received counter map joins a
// sample list. `Merge(samples, history, counters, name)` with `name` the
// history's name in WARNING lines.

// Arrival order: a new sample is built from the map (which may ask the
// history for its interval), then one whose time stamp cannot be read is
// skipped with a WARNING line giving the reason, one whose time stamp
// equals the newest sample's hands that sample its counters, any other is
// appended (ResultSampleList::MergeWithLastOrSkip).
struct MergeWithLastOrSkip {
    template <class Sample, class History, class Map>
    static void Merge(ResultSampleList<Sample>& samples, History& history, const Map& counters,
                      const std::string& name) {
        samples.MergeWithLastOrSkip(std::make_unique<Sample>(history, counters, samples.TypeGet()), name);
    }
};

// The time key of a family's counter maps: its Timestamp counter.
struct TimestampKey {
    template <class Id>
    static constexpr Id Of() {
        return Id::Timestamp;
    }
};
// The time key of the session families: their TimeSnapshotCreated counter.
struct TimeSnapshotCreatedKey {
    template <class Id>
    static constexpr Id Of() {
        return Id::TimeSnapshotCreated;
    }
};

// A new sample of `history` from `counters`; a sample class that does not
// take its kind is built without it.
template <class Sample, class History, class Map>
std::unique_ptr<Sample> MakeSample(History& history, const Map& counters, ResultDataType type) {
    if constexpr (std::is_constructible<Sample, History&, const Map&, ResultDataType>::value) {
        return std::make_unique<Sample>(history, counters, type);
    } else {
        (void)type;
        return std::make_unique<Sample>(history, counters);
    }
}

// Arrival order, judged on the received map: one without the time key
// (Key::Of<Id>(), the Timestamp counter by default) is skipped with a
// WARNING line before any sample is built; one whose time stamp equals the
// newest sample's replaces that sample's counters as received
// (Sample::update, nothing filled in); any other becomes a new sample.
template <class Key = TimestampKey>
struct MergeReceivedWithLastBy {
    template <class Sample, class History, class Map>
    static void Merge(ResultSampleList<Sample>& samples, History& history, const Map& counters,
                      const std::string& name) {
        using Id = typename Map::key_type;
        constexpr Id key = Key::template Of<Id>();
        if (!HasCounter(counters, key)) {
            ORVANTA_LOG(WARNING) << name << " History: Skipping received snapshot without a time stamp";
            return;
        }
        const long long timestamp = counters.at(key);
        if (!samples.empty()) {
            Sample* last = samples.GetByIndex(samples.LengthGet() - 1);
            if (last->TimestampGet() == timestamp) {
                last->update(counters);
                return;
            }
        }
        samples.Append(MakeSample<Sample>(history, counters, samples.TypeGet()));
    }
};
using MergeReceivedWithLast = MergeReceivedWithLastBy<>;

// Increasing time order (ResultSampleList::MergeByTimeOrSkip): a sample
// without a readable time stamp, or older than the newest and carrying no
// stored time stamp, is dropped with a WARNING line.
struct MergeByTimeOrSkip {
    template <class Sample, class History, class Map>
    static void Merge(ResultSampleList<Sample>& samples, History& history, const Map& counters,
                      const std::string& name) {
        samples.MergeByTimeOrSkip(std::make_unique<Sample>(history, counters, samples.TypeGet()), name);
    }
};

// Which list a history merges first.
enum class MergeOrder { CumulativeFirst, IntervalFirst };

// The history of an owner's counters: cumulative and interval samples,
// each reply merged by the rule Merge (the cumulative samples first unless
// Order says otherwise), a new interval duration empties both lists, the
// sampling settings held as Sampling::cache says; setters send first and
// hold on success. Self may declare `static std::string HistoryName()`,
// the name in WARNING lines (its client class name by default).
template <class Self, class Cmd, class Sample, class Sampling, class Merge = MergeWithLastOrSkip,
          MergeOrder Order = MergeOrder::CumulativeFirst>
class CounterResultHistory : public OwnerRefreshedResult<Self, Cmd>, public ResultHistoryCore<Sample> {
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
        return Held<typename Sampling::GetIntervalDuration>(intervalDuration_);
    }
    std::int64_t SamplingBufferLengthGet() const override {
        return Held<typename Sampling::GetBufferLength>(bufferLength_);
    }
    void SamplingIntervalDurationSet(std::int64_t duration) override {
        Tell<typename Sampling::SetIntervalDuration>(duration);
        Hold(intervalDuration_, duration);
        this->Clear();
    }
    void SamplingBufferLengthSet(std::int64_t length) override {
        Tell<typename Sampling::SetBufferLength>(length);
        Hold(bufferLength_, length);
    }
    // The interval duration when held; sends nothing.
    std::optional<std::int64_t> SamplingIntervalDurationHeld() const { return intervalDuration_; }

    // Merges one record: its time stamp, then both lists.
    void AcceptResult(const Record& record) {
        this->RefreshTimestampSet(record.refreshTimestamp);
        Self& self = static_cast<Self&>(*this);
        const std::string name = Self::HistoryName();
        if (Order == MergeOrder::IntervalFirst) {
            for (const auto& counters : record.interval) Merge::Merge(this->IntervalSamples(), self, counters, name);
        }
        for (const auto& counters : record.cumulative) Merge::Merge(this->CumulativeSamples(), self, counters, name);
        if (Order == MergeOrder::CumulativeFirst) {
            for (const auto& counters : record.interval) Merge::Merge(this->IntervalSamples(), self, counters, name);
        }
    }

    static std::string HistoryName() { return Detail::ClientClassName(typeid(Self)); }

protected:
    using Base = OwnerRefreshedResult<Self, Cmd>;
    // Placed under its owner.
    template <class Owner>
    CounterResultHistory(Owner& owner, const std::string& name) : Base(owner, name) {}
    // Placed under `parent`; its commands name `owner`.
    CounterResultHistory(AbstractObject& parent, ResultOwner& owner, const std::string& name)
        : Base(parent, owner, name) {}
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
    ~CounterResultHistory() override { this->Clear(); }

private:
    template <class Get>
    std::int64_t Held(std::optional<std::int64_t>& held) const {
        const bool usable = held && (Sampling::cache == SamplingCache::AnyValue || *held >= 0);
        if (Sampling::cache != SamplingCache::None && usable) return *held;
        const std::int64_t value = Ask<Get>();
        Hold(held, value);
        return value;
    }
    static void Hold(std::optional<std::int64_t>& held, std::int64_t value) {
        if (Sampling::cache != SamplingCache::None) held = value;
    }
    template <class Get>
    std::int64_t Ask() const {
        return this->OwnerGet().getClient().template do_send<Get>(std::make_tuple(this->OwnerGet().getRemoteId()));
    }
    template <class Set>
    void Tell(std::int64_t value) {
        this->OwnerGet().getClient().template do_send<Set>(
            std::make_tuple(this->OwnerGet().getRemoteId(), static_cast<long long>(value)));
    }

    mutable std::optional<std::int64_t> intervalDuration_;
    mutable std::optional<std::int64_t> bufferLength_;
};

}  // namespace Detail
}  // namespace API
