// Result histories: the interface over a sample class, the local sample
// lists every history keeps, and a base that answers the local part of the
// interface from them.
//
// A Sample is a client object (AbstractObject) with
//   std::int64_t TimestampGet() const;      its time stamp
// and, for the merges that update in place,
//   void UpdateCounters(const Sample&);     takes over another's counters
// (or pass your own update function).
//
// Samples are owned by their list; pointers handed out stay valid until the
// sample leaves its list (Clear, a history's own clearing, finalisation).
// One thread at a time, as the object model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/results/RefreshableResult.h"
#include "rpc/Logger.h"

namespace API {

// The most samples one history reply adds to each of its lists.
constexpr std::size_t kMaxSamplesPerReply = 10000;

// The index of the first of `received` samples of one reply to take in: all
// but the newest kMaxSamplesPerReply are left out, with a WARNING line
// naming the history and the list ("interval", "cumulative").
inline std::size_t FirstSampleTaken(std::size_t received, const std::string& historyName, const char* list) {
    if (received <= kMaxSamplesPerReply) return 0;
    ORVANTA_LOG(WARNING) << historyName << ": one reply held " << received << " " << list << " samples; the newest "
                         << kMaxSamplesPerReply << " are kept";
    return received - kMaxSamplesPerReply;
}

// The sampling settings of a history, kept by the server.
class ResultSampling {
public:
    virtual std::int64_t SamplingIntervalDurationGet() const = 0;
    virtual void SamplingIntervalDurationSet(std::int64_t duration) = 0;
    virtual std::int64_t SamplingBufferLengthGet() const = 0;
    virtual void SamplingBufferLengthSet(std::int64_t length) = 0;
    virtual ~ResultSampling() = default;
};

template <class Sample>
class ResultHistory : public ResultSampling {
public:
    // Local samples, oldest first. Lookups raise PrivateExceptions::OutOfRange
    // for an index past the end, a time stamp no sample carries, or an
    // empty list.
    virtual std::vector<Sample*> CumulativeGet() const = 0;
    virtual Sample* CumulativeGetByIndex(std::size_t index) const = 0;
    virtual Sample* CumulativeGetByTime(std::int64_t timestamp) const = 0;
    // The newest cumulative sample.
    virtual Sample* CumulativeLatestGet() const = 0;
    virtual std::size_t CumulativeLengthGet() const = 0;
    virtual std::vector<Sample*> IntervalGet() const = 0;
    virtual Sample* IntervalGetByIndex(std::size_t index) const = 0;
    virtual Sample* IntervalGetByTime(std::int64_t timestamp) const = 0;
    // The latest closed interval: the second newest sample (the newest is
    // still running), or the only one.
    virtual Sample* IntervalLatestGet() const = 0;
    virtual std::size_t IntervalLengthGet() const = 0;
    // Server time of the last history reply, nanoseconds; 0 before the first.
    virtual std::int64_t RefreshTimestampGet() const = 0;
    virtual ~ResultHistory() = default;
};

// The samples of one kind (cumulative or interval), oldest first.
template <class Sample>
class ResultSampleList {
public:
    enum class MergeOutcome { Appended, Updated, Dropped };

    explicit ResultSampleList(ResultDataType type) : type_(type) {}
    ResultSampleList(const ResultSampleList&) = delete;
    ResultSampleList& operator=(const ResultSampleList&) = delete;

    ResultDataType TypeGet() const { return type_; }
    std::size_t LengthGet() const { return samples_.size(); }
    bool empty() const { return samples_.empty(); }
    std::vector<Sample*> Get() const { return samples_.Objects(); }

    Sample* GetByIndex(std::size_t index) const {
        if (index >= samples_.size()) throw PrivateExceptions::OutOfRange();
        return samples_[index].Get();
    }
    // The first sample, from the oldest, whose time stamp equals `timestamp`.
    Sample* GetByTime(std::int64_t timestamp) const {
        for (const ChildObject<Sample>& sample : samples_) {
            if (sample->TimestampGet() == timestamp) return sample.Get();
        }
        throw PrivateExceptions::OutOfRange();
    }
    // Cumulative: the newest. Interval: the second newest, or the only one.
    Sample* LatestGet() const {
        if (samples_.empty()) throw PrivateExceptions::OutOfRange();
        const std::size_t n = samples_.size();
        if (type_ == Interval && n >= 2) return samples_[n - 2].Get();
        return samples_[n - 1].Get();
    }
    // The sample put in last, whatever the kind.
    Sample* NewestGet() const {
        if (samples_.empty()) throw PrivateExceptions::OutOfRange();
        return samples_.back().Get();
    }

    // Releases every sample, oldest first.
    void Clear() { samples_.Clear(); }

    // Puts a new sample at the end: wraps it, runs its Initialize (a failure
    // releases it and propagates) and returns it.
    Sample* Append(std::unique_ptr<Sample> sample) { return samples_.Add(sample.release()); }

    // Merge into a list kept in strictly increasing time-stamp order. A
    // sample newer than the newest is appended; one whose time stamp a
    // stored sample carries updates that sample in place (the stored object
    // stays, so pointers handed out see the new counters) and is deleted;
    // any other is dropped with a WARNING line naming `historyName`. A time
    // stamp that cannot be read propagates; the new sample is deleted.
    template <class Update>
    MergeOutcome MergeByTime(std::unique_ptr<Sample> sample, const std::string& historyName, Update update) {
        const std::int64_t v = sample->TimestampGet();
        for (std::size_t i = samples_.size(); i-- > 0;) {
            Sample& stored = *samples_[i].Get();
            const std::int64_t w = stored.TimestampGet();
            if (w == v) {
                update(stored, *sample);
                return MergeOutcome::Updated;
            }
            if (w < v) {
                if (i + 1 == samples_.size()) {
                    Append(std::move(sample));
                    return MergeOutcome::Appended;
                }
                ORVANTA_LOG(WARNING) << historyName << " History: Cannot insert received snapshot @ " << v
                                     << "[ns] before stored snapshot @ " << samples_[i + 1]->TimestampGet() << "[ns]";
                return MergeOutcome::Dropped;
            }
        }
        if (samples_.empty()) {
            Append(std::move(sample));
            return MergeOutcome::Appended;
        }
        ORVANTA_LOG(WARNING) << historyName << " History: Cannot insert received snapshot @ " << v
                             << "[ns] before first stored snapshot @ " << samples_[0]->TimestampGet() << "[ns]";
        return MergeOutcome::Dropped;
    }
    MergeOutcome MergeByTime(std::unique_ptr<Sample> sample, const std::string& historyName) {
        return MergeByTime(std::move(sample), historyName,
                           [](Sample& stored, const Sample& fresh) { stored.UpdateCounters(fresh); });
    }

    // MergeByTime for a server that may send a sample without a readable
    // time stamp: such a sample is dropped with a WARNING line instead of
    // failing the merge, so one bad sample the server keeps sending does
    // not stop every later refresh.
    MergeOutcome MergeByTimeOrSkip(std::unique_ptr<Sample> sample, const std::string& historyName) {
        if (Unstamped(*sample, historyName)) return MergeOutcome::Dropped;
        return MergeByTime(std::move(sample), historyName);
    }

    // Merge into a list kept in arrival order: a sample whose time stamp
    // equals the newest stored one's updates it in place (and is deleted);
    // any other is appended.
    template <class Update>
    MergeOutcome MergeWithLast(std::unique_ptr<Sample> sample, Update update) {
        if (!samples_.empty()) {
            Sample& last = *samples_.back().Get();
            if (last.TimestampGet() == sample->TimestampGet()) {
                update(last, *sample);
                return MergeOutcome::Updated;
            }
        }
        Append(std::move(sample));
        return MergeOutcome::Appended;
    }
    MergeOutcome MergeWithLast(std::unique_ptr<Sample> sample) {
        return MergeWithLast(std::move(sample), [](Sample& stored, const Sample& fresh) { stored.UpdateCounters(fresh); });
    }

    // MergeWithLast for a server that may send a sample without a readable
    // time stamp: such a sample is dropped with a WARNING line naming
    // `historyName`, and the merge goes on with the next.
    MergeOutcome MergeWithLastOrSkip(std::unique_ptr<Sample> sample, const std::string& historyName) {
        if (Unstamped(*sample, historyName)) return MergeOutcome::Dropped;
        return MergeWithLast(std::move(sample));
    }

private:
    // True, after a WARNING line naming `historyName` and the reason, when
    // the sample's time stamp cannot be read.
    static bool Unstamped(const Sample& sample, const std::string& historyName) {
        try {
            sample.TimestampGet();
        } catch (const std::exception& e) {
            ORVANTA_LOG(WARNING) << historyName << " History: Skipping received snapshot without a time stamp ("
                                 << e.what() << ")";
            return true;
        }
        return false;
    }

    ResultDataType type_;
    ChildObjects<Sample> samples_;
};

// Answers the local part of ResultHistory<Sample> (every getter but the
// sampling settings) from a cumulative and an interval list and the refresh
// time stamp. A concrete history adds the settings, its refresh and the
// merge of its replies.
template <class Sample>
class ResultHistoryCore : public ResultHistory<Sample> {
public:
    std::vector<Sample*> CumulativeGet() const override { return cumulative_.Get(); }
    Sample* CumulativeGetByIndex(std::size_t index) const override { return cumulative_.GetByIndex(index); }
    Sample* CumulativeGetByTime(std::int64_t timestamp) const override { return cumulative_.GetByTime(timestamp); }
    Sample* CumulativeLatestGet() const override { return cumulative_.LatestGet(); }
    std::size_t CumulativeLengthGet() const override { return cumulative_.LengthGet(); }
    std::vector<Sample*> IntervalGet() const override { return interval_.Get(); }
    Sample* IntervalGetByIndex(std::size_t index) const override { return interval_.GetByIndex(index); }
    Sample* IntervalGetByTime(std::int64_t timestamp) const override { return interval_.GetByTime(timestamp); }
    Sample* IntervalLatestGet() const override { return interval_.LatestGet(); }
    std::size_t IntervalLengthGet() const override { return interval_.LengthGet(); }
    std::int64_t RefreshTimestampGet() const override { return refreshTimestamp_; }

    // Releases every sample, the interval list first; sends nothing.
    void Clear() {
        interval_.Clear();
        cumulative_.Clear();
    }

protected:
    ResultHistoryCore() = default;
    ResultHistoryCore(const ResultHistoryCore&) = delete;
    ResultHistoryCore& operator=(const ResultHistoryCore&) = delete;

    ResultSampleList<Sample>& CumulativeSamples() { return cumulative_; }
    ResultSampleList<Sample>& IntervalSamples() { return interval_; }
    void RefreshTimestampSet(std::int64_t timestamp) { refreshTimestamp_ = timestamp; }

private:
    std::int64_t refreshTimestamp_ = 0;
    ResultSampleList<Sample> cumulative_{Cumulative};
    ResultSampleList<Sample> interval_{Interval};
};

}  // namespace API
