// Transmit results of the simulated streams and frames: snapshots,
// histories of interval and cumulative samples, the batched forms of both,
// the sampling settings, the stream's runtime status and the per-size
// counts of a frame.
//
// The counts follow what a stream has sent by the clock (StreamObjects.h):
// frame k of a run is the stream's frame k modulo its frame count, sent at
// Stream::frameTime(k) with that frame's current size; a stream clear
// starts its own and its frames' counts again. A sample without frames
// carries no first or last time stamp and no frame sizes.
//
// The history (core/Sampling.h) starts at the first counter or sampling
// request of the stream or frame.
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "areas/stream/StreamObjects.h"
#include "communication/StreamTypes.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Sampling.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using TxCounter = Orvanta::Communication::Stream::CounterId;

constexpr int TxCode(TxCounter id) { return static_cast<int>(id); }

// What these commands keep on each stream and frame.
struct TxSampling : SamplingWindow {};

template <class T>
SamplingWindow& TxSamplingOf(T& object) {
    return object.areas.template get<TxSampling>();
}

// The frames of one stream, or one of its frames, counted over windows of
// the stream's run.
class TxCounting {
public:
    // `only`: the position of the frame counted alone, or -1 for all.
    TxCounting(const Stream& stream, const ObjectStore& objects, long long only) : stream_(stream), only_(only) {
        for (const auto& id : stream.frames) {
            auto frame = std::dynamic_pointer_cast<Frame>(objects.find(id));
            sizes_.push_back(frame ? static_cast<long long>(frame->bytes.size()) : 0);
        }
    }

    // Frame numbers of the run counted up to `t`.
    long long upTo(long long t) const { return std::max(stream_.clearedFrames(), stream_.sentInRun(t)); }
    long long cleared() const { return stream_.clearedFrames(); }

    // The counter map of frames [from, to) stamped `stamp`.
    RecursiveAttribute map(long long stamp, long long from, long long to, long long interval) const {
        std::vector<int> ids{TxCode(TxCounter::Timestamp), TxCode(TxCounter::PacketCount), TxCode(TxCounter::ByteCount),
                             TxCode(TxCounter::IntervalDuration)};
        std::vector<long long> values{stamp, 0, 0, interval};
        const long long n = static_cast<long long>(sizes_.size());
        if (n == 0 || to <= from) return CounterMap(ids, values);
        long long packets = 0;
        long long bytes = 0;
        long long smallest = std::numeric_limits<long long>::max();
        long long largest = 0;
        for (long long i = 0; i < n; ++i) {
            if (only_ >= 0 && i != only_) continue;
            const long long count = ofFrame(i, to) - ofFrame(i, from);
            if (count == 0) continue;
            packets += count;
            bytes += count * sizes_[i];
            smallest = std::min(smallest, sizes_[i]);
            largest = std::max(largest, sizes_[i]);
        }
        values[1] = packets;
        values[2] = bytes;
        if (packets > 0) {
            ids.insert(ids.end(), {TxCode(TxCounter::TimestampFirst), TxCode(TxCounter::TimestampLast),
                                   TxCode(TxCounter::FramesizeMinimum), TxCode(TxCounter::FramesizeMaximum)});
            values.insert(values.end(), {stream_.frameTime(first(from, n)), stream_.frameTime(last(to, n)), smallest,
                                         largest});
        }
        return CounterMap(ids, values);
    }

    // Packets per size of frames [from, to) as LIST[INT32 sizes, INT64 counts].
    RecursiveAttribute perSize(long long from, long long to) const {
        std::vector<int> sizes;
        std::vector<long long> counts;
        const long long n = static_cast<long long>(sizes_.size());
        for (long long i = 0; i < n; ++i) {
            if (only_ >= 0 && i != only_) continue;
            const long long count = ofFrame(i, to) - ofFrame(i, from);
            if (count == 0) continue;
            auto at = std::find(sizes.begin(), sizes.end(), static_cast<int>(sizes_[i]));
            if (at == sizes.end()) {
                sizes.push_back(static_cast<int>(sizes_[i]));
                counts.push_back(count);
            } else {
                counts[at - sizes.begin()] += count;
            }
        }
        return wire::List({RecursiveAttribute(sizes), RecursiveAttribute(counts)});
    }

private:
    // Frame numbers below x that are frame i's.
    long long ofFrame(long long i, long long x) const {
        const long long n = static_cast<long long>(sizes_.size());
        return x / n + (x % n > i ? 1 : 0);
    }
    // The first (last) counted frame number at or after `from` (before `to`).
    long long first(long long from, long long n) const {
        if (only_ < 0) return from;
        return from + ((only_ - from % n) % n + n) % n;
    }
    long long last(long long to, long long n) const {
        if (only_ < 0) return to - 1;
        return (to - 1) - (((to - 1) % n - only_) % n + n) % n;
    }

    const Stream& stream_;
    long long only_;
    std::vector<long long> sizes_;
};

// The stream a counted object belongs to, and the position of the frame.
struct TxSubject {
    std::shared_ptr<Stream> stream;
    long long only = -1;
    SamplingWindow* sampling = nullptr;
};

TxSubject SubjectOf(const std::shared_ptr<Stream>& stream, ServerState&) {
    return {stream, -1, &TxSamplingOf(*stream)};
}

TxSubject SubjectOf(const std::shared_ptr<Frame>& frame, ServerState& state) {
    auto stream = state.objects.get<Stream>(frame->owner());
    const auto at = std::find(stream->frames.begin(), stream->frames.end(), frame->id());
    return {stream, static_cast<long long>(at - stream->frames.begin()), &TxSamplingOf(*frame)};
}

template <class T>
RecursiveAttribute SnapshotOf(const std::shared_ptr<T>& object, ServerState& state, long long now) {
    const TxSubject subject = SubjectOf(object, state);
    const long long interval = subject.sampling->start(now).intervalDuration();
    const TxCounting counting(*subject.stream, state.objects, subject.only);
    return wire::List({wire::Int64(now), counting.map(now, counting.cleared(), counting.upTo(now), interval)});
}

template <class T>
RecursiveAttribute HistoryOf(const std::shared_ptr<T>& object, ServerState& state, const SampleTimeline& timeline) {
    const TxSubject subject = SubjectOf(object, state);
    const TxCounting counting(*subject.stream, state.objects, subject.only);
    const long long d = timeline.duration;
    return HistoryReply<2>(timeline, [&](long long start, long long end) {
        return std::array<RecursiveAttribute, 2>{counting.map(start, counting.upTo(start), counting.upTo(end), d),
                                                 counting.map(start, counting.cleared(), counting.upTo(end), d)};
    });
}

RecursiveAttribute SizesOf(const std::shared_ptr<Frame>& frame, ServerState& state, long long now) {
    const TxSubject subject = SubjectOf(frame, state);
    const long long interval = subject.sampling->start(now).intervalDuration();
    const TxCounting counting(*subject.stream, state.objects, subject.only);
    const long long from = counting.cleared();
    const long long to = counting.upTo(now);
    return wire::List({wire::Int64(now), counting.map(now, from, to, interval), counting.perSize(from, to)});
}

RecursiveAttribute StatusOf(const std::shared_ptr<Stream>& stream, ServerState&, long long now) {
    const std::vector<int> ids{1, 100, 101};
    const std::vector<int> values{stream->transmitting(now) ? 2 : 1, 0, 0};
    return wire::List({wire::Int64(now), wire::List({RecursiveAttribute(ids), RecursiveAttribute(values)})});
}

using StreamSampling = SamplingCommands<Stream, TxSamplingOf<Stream>>;
using FrameSampling = SamplingCommands<Frame, TxSamplingOf<Frame>>;

const CommandEntry kTxResultCommands[] = {
    {"Stream.GetCounters", ReadOne<Stream, SnapshotOf<Stream>>},
    {"Stream.GetCounters/Batch", ReadEach<Stream, SnapshotOf<Stream>>},
    {"Stream.GetHistoryCounters", StreamSampling::history<HistoryOf<Stream>>},
    {"Stream.GetHistoryCounters/Batch", StreamSampling::histories<HistoryOf<Stream>>},
    {"Stream.GetIntervalDuration", StreamSampling::getIntervalDuration},
    {"Stream.SetIntervalDuration", StreamSampling::setIntervalDuration},
    {"Stream.GetIntervalBufferLength", StreamSampling::getBufferLength},
    {"Stream.SetIntervalBufferLength", StreamSampling::setBufferLength},
    {"Stream.GetRuntimeStatus", ReadOne<Stream, StatusOf>},
    {"Stream.GetRuntimeStatus/Batch", ReadEach<Stream, StatusOf>},
    {"Frame.GetCumulativeSnapshot", ReadOne<Frame, SnapshotOf<Frame>>},
    {"Frame.GetCumulativeSnapshot/Batch", ReadEach<Frame, SnapshotOf<Frame>>},
    {"Frame.GetHistoryCounters", FrameSampling::history<HistoryOf<Frame>>},
    {"Frame.GetHistoryCounters/Batch", FrameSampling::histories<HistoryOf<Frame>>},
    {"Frame.GetIntervalDuration", FrameSampling::getIntervalDuration},
    {"Frame.SetIntervalDuration", FrameSampling::setIntervalDuration},
    {"Frame.GetIntervalBufferLength", FrameSampling::getBufferLength},
    {"Frame.SetIntervalBufferLength", FrameSampling::setBufferLength},
    {"Frame.GetFrameSizeModifierResult", ReadOne<Frame, SizesOf>},
    {"Frame.GetFrameSizeModifierResult/Batch", ReadEach<Frame, SizesOf>},
};

}  // namespace

void RegisterStreamResultCommands(TestServer& server) { server.registerCommands(kTxResultCommands); }

}  // namespace testserver
}  // namespace kestrix
