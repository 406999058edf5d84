// Sequence-number checkers of the simulated ports ("OutOfSequence.*"): the
// receiver, its filter and tag settings, its counters, its history and the
// batched forms of both.
//
// What a checker receives: every frame the server's started streams sent
// (SentFrames.h) at or after the checker's creation or last clear, by this
// fixed rule on frame k of a stream's run, whose sequence number is k:
//
//   k % 10 == 7 or 8   lost: never received
//   k % 10 == 3        arrives late, right after frame k + 1 (and at its
//                      time) when frame k + 1 was sent; else in its place
//   any other          received in order, at its send time
//
// A received frame whose frame object has no enabled sequence-number tag is
// counted as received and invalid and takes no part in the check. The
// check runs per stream: the first checked frame sets the expected number
// to its own plus one; a frame above the expected number adds the
// difference to the missing count (the gap: the biggest is kept) and
// expects its own plus one; a frame below it counts as out of sequence and
// changes nothing else (a late frame stays counted as missing); an expected
// frame moves the expectation on. So ten frames 0..9 with tags give: 8
// received, 1 out of sequence, 3 missing (3 late, 7 and 8 lost), biggest
// gap 2, 0 invalid.
//
// The filter is kept and does not select frames; a filter whose
// parentheses do not balance answers BadFilter with the filter as message.
// The history (core/Sampling.h) starts at the checker's creation. The tag
// settings are those of the sequence-number tag (TaggedReceiver.h): format
// type 1 and code 1, length 6, alignment 2 and position 16 by default; a
// length or alignment below 1 answers InvalidConfig, and a format or
// metrics argument of another shape TechnicalError.
#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "areas/port/PortObjects.h"
#include "areas/stream/SentFrames.h"
#include "areas/stream/StreamObjects.h"
#include "areas/stream/TaggedReceiver.h"
#include "communication/OutOfSequenceTypes.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Sampling.h"
#include "core/ServerState.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using SequenceCounter = Orvanta::Communication::OutOfSequence::CounterId;

constexpr TagRules kSequenceTagRules{kSequenceTag, std::numeric_limits<int>::max(), 1, TagPairReading::Arguments};

class SequenceChecker : public Object {
public:
    static constexpr const char* kKind = "OutOfSequence";
    const char* kind() const override { return kKind; }

    SequenceChecker() { sampling.start(clearedAt); }

    std::string filter;
    long long clearedAt = ServerState::Now();  // frames sent before are not counted
    ReceiveTag tag{kSequenceTagRules};
    SamplingWindow sampling;
};

// One received frame and what it did to the counters.
struct SequenceArrival {
    long long at = 0;
    long long bytes = 0;
    bool invalid = false;
    bool outOfSequence = false;
    long long missing = 0;  // numbers skipped by this frame
};

// Applies the loss and reordering rule to one stream's sent frames, in the
// order they left, and checks the sequence numbers.
void SequenceCheckStream(const std::vector<SentFrame>& sent, std::vector<SequenceArrival>& out) {
    std::vector<const SentFrame*> order;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const long long slot = sent[i].index % 10;
        if (slot == 7 || slot == 8) continue;
        if (slot == 3 && i + 1 < sent.size() && sent[i + 1].index == sent[i].index + 1) {
            order.push_back(&sent[i + 1]);
            order.push_back(&sent[i]);
            ++i;
            continue;
        }
        order.push_back(&sent[i]);
    }
    bool started = false;
    long long expected = 0;
    long long lastAt = 0;
    for (const SentFrame* frame : order) {
        SequenceArrival arrival;
        arrival.at = std::max(frame->sentAt, lastAt);
        lastAt = arrival.at;
        arrival.bytes = static_cast<long long>(frame->frame->bytes.size());
        const long long number = frame->index;
        if (!frame->frame->tags[kSequenceTag].enabled) {
            arrival.invalid = true;
        } else if (!started || number == expected) {
            started = true;
            expected = number + 1;
        } else if (number > expected) {
            arrival.missing = number - expected;
            expected = number + 1;
        } else {
            arrival.outOfSequence = true;
        }
        out.push_back(arrival);
    }
}

// Every frame the checker received up to `now`.
std::vector<SequenceArrival> SequenceArrivalsOf(const SequenceChecker& checker, const ServerState& state,
                                                long long now) {
    std::map<const Object*, std::vector<SentFrame>> byStream;
    std::vector<const Object*> streams;
    ForEachSentFrame(state, checker.clearedAt, now, [&](const SentFrame& frame) {
        auto& list = byStream[frame.sender];
        if (list.empty()) streams.push_back(frame.sender);
        list.push_back(frame);
    });
    std::vector<SequenceArrival> arrivals;
    for (const Object* stream : streams) SequenceCheckStream(byStream[stream], arrivals);
    return arrivals;
}

constexpr int SequenceCode(SequenceCounter id) { return static_cast<int>(id); }

// The counter map of the frames that arrived in [from, to), stamped `stamp`.
RecursiveAttribute SequenceMap(const std::vector<SequenceArrival>& arrivals, long long stamp, long long from,
                               long long to, long long interval) {
    long long packets = 0, bytes = 0, invalid = 0, late = 0, missing = 0, gap = 0;
    long long first = std::numeric_limits<long long>::max(), last = 0;
    long long smallest = std::numeric_limits<long long>::max(), largest = 0;
    for (const SequenceArrival& a : arrivals) {
        if (a.at < from || a.at >= to) continue;
        ++packets;
        bytes += a.bytes;
        invalid += a.invalid ? 1 : 0;
        late += a.outOfSequence ? 1 : 0;
        missing += a.missing;
        gap = std::max(gap, a.missing);
        first = std::min(first, a.at);
        last = std::max(last, a.at);
        smallest = std::min(smallest, a.bytes);
        largest = std::max(largest, a.bytes);
    }
    std::vector<int> ids{SequenceCode(SequenceCounter::Timestamp),
                         SequenceCode(SequenceCounter::PacketCount),
                         SequenceCode(SequenceCounter::ByteCount),
                         SequenceCode(SequenceCounter::OutOfSequenceCount),
                         SequenceCode(SequenceCounter::InvalidSequenceCount),
                         SequenceCode(SequenceCounter::IntervalDuration),
                         SequenceCode(SequenceCounter::MissingPacketCount),
                         SequenceCode(SequenceCounter::BiggestSequenceGap)};
    std::vector<long long> values{stamp, packets, bytes, late, invalid, interval, missing, gap};
    if (packets > 0) {
        ids.insert(ids.end(), {SequenceCode(SequenceCounter::TimestampFirst),
                               SequenceCode(SequenceCounter::TimestampLast),
                               SequenceCode(SequenceCounter::FramesizeMinimum),
                               SequenceCode(SequenceCounter::FramesizeMaximum)});
        values.insert(values.end(), {first, last, smallest, largest});
    }
    return CounterMap(ids, values);
}

RecursiveAttribute SequenceSnapshot(const std::shared_ptr<SequenceChecker>& object, ServerState& state, long long now) {
    SequenceChecker& checker = *object;
    const std::vector<SequenceArrival> arrivals = SequenceArrivalsOf(checker, state, now);
    return wire::List(
        {wire::Int64(now), SequenceMap(arrivals, now, checker.clearedAt, now, checker.sampling.intervalDuration())});
}

RecursiveAttribute SequenceHistory(const std::shared_ptr<SequenceChecker>& object, ServerState& state,
                                   const SampleTimeline& timeline) {
    SequenceChecker& checker = *object;
    const std::vector<SequenceArrival> arrivals = SequenceArrivalsOf(checker, state, timeline.now);
    const long long d = timeline.duration;
    return HistoryReply<2>(timeline, [&](long long start, long long end) {
        return std::array<RecursiveAttribute, 2>{SequenceMap(arrivals, start, start, end, d),
                                                 SequenceMap(arrivals, start, checker.clearedAt, end, d)};
    });
}

RecursiveAttribute SequenceSetFilter(Request& request) {
    auto checker = Target<SequenceChecker>(request, 2);
    const std::string filter = request.args.text(1);
    if (!FilterBalanced(filter)) Raise<Orvanta::Communication::BadFilter>(filter);
    checker->filter = filter;
    return wire::List();
}

RecursiveAttribute SequenceClear(Request& request) {
    Target<SequenceChecker>(request, 1)->clearedAt = ServerState::Now();
    return wire::List();
}

using SequenceTag = TagCommands<SequenceChecker, &SequenceChecker::tag>;
using SequenceSampling = SamplingCommands<SequenceChecker, &SequenceChecker::sampling>;

const CommandEntry kSequenceCommands[] = {
    {"OutOfSequence.Create", CreateOn<SequenceChecker, Port>},
    {"OutOfSequence.Destroy", Destroy<SequenceChecker>},
    {"OutOfSequence.SetFilter", SequenceSetFilter},
    {"OutOfSequence.ClearCounters", SequenceClear},
    {"OutOfSequence.SetTagFormat", SequenceTag::setFormat},
    {"OutOfSequence.SetTagMetrics", SequenceTag::setMetrics},
    {"OutOfSequence.SetTagPosition", SequenceTag::setPosition},
    {"OutOfSequence.SetDefaultTagFormat", SequenceTag::defaultFormat},
    {"OutOfSequence.SetDefaultTagMetrics", SequenceTag::defaultMetrics},
    {"OutOfSequence.SetDefaultTagPosition", SequenceTag::defaultPosition},
    {"OutOfSequence.GetTagFormat", SequenceTag::getFormat},
    {"OutOfSequence.GetTagMetrics", SequenceTag::getMetrics},
    {"OutOfSequence.GetTagPosition", SequenceTag::getPosition},
    {"OutOfSequence.GetCounters", ReadOne<SequenceChecker, SequenceSnapshot>},
    {"OutOfSequence.GetCounters/Batch", ReadEach<SequenceChecker, SequenceSnapshot>},
    {"OutOfSequence.GetHistoryCounters", SequenceSampling::history<SequenceHistory>},
    {"OutOfSequence.GetHistoryCounters/Batch", SequenceSampling::histories<SequenceHistory>},
    {"OutOfSequence.GetIntervalDuration", SequenceSampling::getIntervalDuration},
    {"OutOfSequence.SetIntervalDuration", SequenceSampling::setIntervalDuration},
    {"OutOfSequence.GetIntervalBufferLength", SequenceSampling::getBufferLength},
    {"OutOfSequence.SetIntervalBufferLength", SequenceSampling::setBufferLength},
};

}  // namespace

KESTRIX_TESTSERVER_AREA(outofsequence) { server.registerCommands(kSequenceCommands); }

}  // namespace testserver
}  // namespace kestrix
