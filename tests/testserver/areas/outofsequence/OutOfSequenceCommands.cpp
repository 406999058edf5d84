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
// The history holds up to "buffer length" samples of "interval duration"
// each, aligned to multiples of the duration since the epoch; a sample's
// time stamp is the start of its interval, and the newest is still
// running. Samples start at the checker's creation or the last change of
// the interval duration. Tag settings are kept per checker: format type 1
// (another type, or a code other than 0 and 1: InvalidConfig), format code
// 1, length 6, alignment 2 and position 16 by default; a position below the
// length and a length or alignment below 1 answer InvalidConfig.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "areas/port/PortObjects.h"
#include "areas/stream/SentFrames.h"
#include "areas/stream/StreamObjects.h"
#include "communication/OutOfSequenceTypes.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using SequenceCounter = Orvanta::Communication::OutOfSequence::CounterId;

constexpr long long kSequenceSecond = 1000000000LL;
constexpr long long kSequenceMinInterval = 10000000LL;  // 10 ms
constexpr long long kSequenceMaxInterval = 3600 * kSequenceSecond;
constexpr long long kSequenceMaxBuffer = 3600;
constexpr int kSequenceDefaultFormat = 1;
constexpr int kSequenceDefaultLength = 6;
constexpr int kSequenceDefaultAlignment = 2;
constexpr std::uint32_t kSequenceDefaultPosition = 16;

class SequenceChecker : public Object {
public:
    static constexpr const char* kKind = "OutOfSequence";
    const char* kind() const override { return kKind; }

    std::string filter;
    long long clearedAt = 0;  // frames sent before are not counted
    int format = kSequenceDefaultFormat;
    int length = kSequenceDefaultLength;
    int alignment = kSequenceDefaultAlignment;
    std::uint32_t position = kSequenceDefaultPosition;
    long long intervalDuration = kSequenceSecond;
    long long bufferLength = 60;
    long long since = 0;  // start of the first sample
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
        if (!frame->frame->tags[1].enabled) {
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
    std::map<const Stream*, std::vector<SentFrame>> byStream;
    std::vector<const Stream*> streams;
    ForEachSentFrame(state, checker.clearedAt, now, [&](const SentFrame& frame) {
        auto& list = byStream[frame.stream];
        if (list.empty()) streams.push_back(frame.stream);
        list.push_back(frame);
    });
    std::vector<SequenceArrival> arrivals;
    for (const Stream* stream : streams) SequenceCheckStream(byStream[stream], arrivals);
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
    return wire::List({RecursiveAttribute(ids), RecursiveAttribute(values)});
}

RecursiveAttribute SequenceSnapshot(const std::shared_ptr<SequenceChecker>& object, ServerState& state, long long now) {
    SequenceChecker& checker = *object;
    const std::vector<SequenceArrival> arrivals = SequenceArrivalsOf(checker, state, now);
    return wire::List(
        {wire::Int64(now), SequenceMap(arrivals, now, checker.clearedAt, now, checker.intervalDuration)});
}

RecursiveAttribute SequenceHistory(const std::shared_ptr<SequenceChecker>& object, ServerState& state, long long now) {
    SequenceChecker& checker = *object;
    const std::vector<SequenceArrival> arrivals = SequenceArrivalsOf(checker, state, now);
    const long long d = checker.intervalDuration;
    const long long newest = now / d;
    const long long oldest = std::max(checker.since / d, newest - checker.bufferLength + 1);
    std::vector<RecursiveAttribute> interval;
    std::vector<RecursiveAttribute> cumulative;
    for (long long k = oldest; k <= newest; ++k) {
        const long long start = k * d;
        const long long end = std::min(start + d, now);
        interval.push_back(SequenceMap(arrivals, start, start, end, d));
        cumulative.push_back(SequenceMap(arrivals, start, checker.clearedAt, end, d));
    }
    return wire::List({wire::Int64(now), wire::List(std::move(interval)), wire::List(std::move(cumulative))});
}

RecursiveAttribute SequenceCreate(Request& request) {
    request.args.expectCount(1);
    const Orvanta::RPC::RemoteId port = request.args.remoteId(0);
    request.state.objects.get<Port>(port);
    auto checker = std::make_shared<SequenceChecker>();
    checker->clearedAt = ServerState::Now();
    checker->since = checker->clearedAt;
    return wire::Id(request.state.objects.add(checker, port));
}

RecursiveAttribute SequenceDestroy(Request& request) {
    auto checker = Target<SequenceChecker>(request, 1);
    request.state.objects.remove(checker->id());
    return wire::List();
}

bool SequenceFilterBalanced(const std::string& text) {
    int depth = 0;
    for (char c : text) {
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) return false;
    }
    return depth == 0;
}

RecursiveAttribute SequenceSetFilter(Request& request) {
    auto checker = Target<SequenceChecker>(request, 2);
    const std::string filter = request.args.text(1);
    if (!SequenceFilterBalanced(filter)) Raise<Orvanta::Communication::BadFilter>(filter);
    checker->filter = filter;
    return wire::List();
}

RecursiveAttribute SequenceClear(Request& request) {
    Target<SequenceChecker>(request, 1)->clearedAt = ServerState::Now();
    return wire::List();
}

// A LIST[INT32, INT32] argument at position 1.
std::pair<int, int> SequenceIntPair(Request& request) {
    const Arguments pair(request.command, request.args.at(1));
    pair.expectCount(2);
    return {pair.int32(0), pair.int32(1)};
}

RecursiveAttribute SequenceSetTagFormat(Request& request) {
    auto checker = Target<SequenceChecker>(request, 2);
    const std::pair<int, int> format = SequenceIntPair(request);
    CheckRange(format.first, 1, 1);
    CheckRange(format.second, 0, 1);
    checker->format = format.second;
    return wire::List();
}

RecursiveAttribute SequenceSetTagMetrics(Request& request) {
    auto checker = Target<SequenceChecker>(request, 2);
    const std::pair<int, int> metrics = SequenceIntPair(request);
    CheckRange(metrics.first, 1, std::numeric_limits<int>::max());
    CheckRange(metrics.second, 1, std::numeric_limits<int>::max());
    checker->length = metrics.first;
    checker->alignment = metrics.second;
    return wire::List();
}

RecursiveAttribute SequenceSetTagPosition(Request& request) {
    auto checker = Target<SequenceChecker>(request, 2);
    const std::uint32_t position = static_cast<std::uint32_t>(request.args.int32(1));
    if (position < static_cast<std::uint32_t>(checker->length)) OutOfRange(position);
    checker->position = position;
    return wire::List();
}

RecursiveAttribute SequenceDefaultFormat(Request& request) {
    Target<SequenceChecker>(request, 1)->format = kSequenceDefaultFormat;
    return wire::List();
}

RecursiveAttribute SequenceDefaultMetrics(Request& request) {
    auto checker = Target<SequenceChecker>(request, 1);
    checker->length = kSequenceDefaultLength;
    checker->alignment = kSequenceDefaultAlignment;
    return wire::List();
}

RecursiveAttribute SequenceDefaultPosition(Request& request) {
    Target<SequenceChecker>(request, 1)->position = kSequenceDefaultPosition;
    return wire::List();
}

RecursiveAttribute SequenceGetTagFormat(Request& request) {
    return wire::List({wire::Int32(1), wire::Int32(Target<SequenceChecker>(request, 1)->format)});
}

RecursiveAttribute SequenceGetTagMetrics(Request& request) {
    auto checker = Target<SequenceChecker>(request, 1);
    return wire::List({wire::Int32(checker->length), wire::Int32(checker->alignment)});
}

RecursiveAttribute SequenceGetTagPosition(Request& request) {
    return wire::Int32(static_cast<int>(Target<SequenceChecker>(request, 1)->position));
}

template <long long SequenceChecker::*Field>
RecursiveAttribute SequenceSamplingGet(Request& request) {
    return wire::Int64((*Target<SequenceChecker>(request, 1)).*Field);
}

RecursiveAttribute SequenceIntervalSet(Request& request) {
    auto checker = Target<SequenceChecker>(request, 2);
    const long long duration = request.args.int64(1);
    CheckRange(duration, kSequenceMinInterval, kSequenceMaxInterval);
    checker->intervalDuration = duration;
    checker->since = ServerState::Now();
    return wire::List();
}

RecursiveAttribute SequenceBufferSet(Request& request) {
    auto checker = Target<SequenceChecker>(request, 2);
    const long long length = request.args.int64(1);
    CheckRange(length, 1, kSequenceMaxBuffer);
    checker->bufferLength = length;
    return wire::List();
}

const CommandEntry kSequenceCommands[] = {
    {"OutOfSequence.Create", SequenceCreate},
    {"OutOfSequence.Destroy", SequenceDestroy},
    {"OutOfSequence.SetFilter", SequenceSetFilter},
    {"OutOfSequence.ClearCounters", SequenceClear},
    {"OutOfSequence.SetTagFormat", SequenceSetTagFormat},
    {"OutOfSequence.SetTagMetrics", SequenceSetTagMetrics},
    {"OutOfSequence.SetTagPosition", SequenceSetTagPosition},
    {"OutOfSequence.SetDefaultTagFormat", SequenceDefaultFormat},
    {"OutOfSequence.SetDefaultTagMetrics", SequenceDefaultMetrics},
    {"OutOfSequence.SetDefaultTagPosition", SequenceDefaultPosition},
    {"OutOfSequence.GetTagFormat", SequenceGetTagFormat},
    {"OutOfSequence.GetTagMetrics", SequenceGetTagMetrics},
    {"OutOfSequence.GetTagPosition", SequenceGetTagPosition},
    {"OutOfSequence.GetCounters", ReadOne<SequenceChecker, SequenceSnapshot>},
    {"OutOfSequence.GetCounters/Batch", ReadEach<SequenceChecker, SequenceSnapshot>},
    {"OutOfSequence.GetHistoryCounters", ReadOne<SequenceChecker, SequenceHistory>},
    {"OutOfSequence.GetHistoryCounters/Batch", ReadEach<SequenceChecker, SequenceHistory>},
    {"OutOfSequence.GetIntervalDuration", SequenceSamplingGet<&SequenceChecker::intervalDuration>},
    {"OutOfSequence.SetIntervalDuration", SequenceIntervalSet},
    {"OutOfSequence.GetIntervalBufferLength", SequenceSamplingGet<&SequenceChecker::bufferLength>},
    {"OutOfSequence.SetIntervalBufferLength", SequenceBufferSet},
};

}  // namespace

void RegisterOutOfSequenceExamples(TestServer& server);  // OutOfSequenceExamples.cpp

KESTRIX_TESTSERVER_AREA(outofsequence) {
    server.registerCommands(kSequenceCommands);
    RegisterOutOfSequenceExamples(server);
}

}  // namespace testserver
}  // namespace kestrix
