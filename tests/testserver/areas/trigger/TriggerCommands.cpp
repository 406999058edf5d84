// Basic triggers and frame-size distribution triggers of the simulated
// ports.
//
// Counting rule: a trigger counts the frames that the server's started
// streams have sent (SentFrames.h), from any port of the server, since the
// trigger was created or last cleared, and whose bytes match its filter.
// A frame's size is its byte count and its arrival time its send time.
// A map without frames carries no first or last time stamp and no frame
// sizes.
//
// Filters are a small subset of BPF: the empty text matches every frame;
// otherwise one or more clauses joined by "and", each "len OP N" (the
// frame's size) or "ether[K] OP N" (the byte at offset K; false past the
// end), with OP one of == = != < <= > >= and N, K decimal or 0x hex. Any
// other text is refused with BadFilter (message: the text) and the
// previous filter stays.
//
// The basic trigger's history (core/Sampling.h) starts at the first
// counter or sampling request of the trigger.
//
// The size distribution counts frames of kSizeRangeLow to kSizeRangeHigh
// bytes per size; smaller and larger frames count below the minimum and
// above the maximum.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "areas/port/PortObjects.h"
#include "areas/stream/SentFrames.h"
#include "areas/stream/StreamObjects.h"
#include "areas/trigger/TriggerObjects.h"
#include "communication/Exceptions.h"
#include "communication/SizeDistributionCounterTypes.h"
#include "communication/TriggerTypes.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Sampling.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using TrigCounter = Orvanta::Communication::Trigger::CounterId;
using SizeCounter = Orvanta::Communication::SizeDistribution::CounterId;

constexpr long long kSizeRangeLow = 60;
constexpr long long kSizeRangeHigh = 1518;

// ---- filters ---------------------------------------------------------------

struct FilterClause {
    long long offset;  // -1: the frame's size; else the byte at this offset
    std::string op;
    long long value;
};

bool ParseFilterNumber(const std::string& text, long long& value) {
    if (text.empty()) return false;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > 15) return false;
    for (char c : digits) {
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c)))) {
            return false;
        }
    }
    value = std::strtoll(digits.c_str(), nullptr, hex ? 16 : 10);
    return true;
}

bool ParseFilterClause(const std::string& field, const std::string& op, const std::string& number,
                       FilterClause& clause) {
    static const char* const kOps[] = {"==", "=", "!=", "<", "<=", ">", ">="};
    if (std::find(std::begin(kOps), std::end(kOps), op) == std::end(kOps)) return false;
    clause.op = op;
    if (!ParseFilterNumber(number, clause.value)) return false;
    if (field == "len") {
        clause.offset = -1;
        return true;
    }
    const std::string head = "ether[";
    if (field.size() <= head.size() + 1 || field.compare(0, head.size(), head) != 0 || field.back() != ']') {
        return false;
    }
    return ParseFilterNumber(field.substr(head.size(), field.size() - head.size() - 1), clause.offset);
}

// The clauses of `text`; BadFilter for a text outside the subset.
std::vector<FilterClause> ParseFilter(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    std::vector<FilterClause> clauses;
    for (std::size_t i = 0; i < words.size(); i += 4) {
        FilterClause clause;
        const bool last = i + 3 == words.size();
        const bool joined = i + 3 < words.size() && words[i + 3] == "and" && i + 4 < words.size();
        if (i + 3 > words.size() || !(last || joined) ||
            !ParseFilterClause(words[i], words[i + 1], words[i + 2], clause)) {
            Raise<Orvanta::Communication::BadFilter>(text);
        }
        clauses.push_back(clause);
    }
    return clauses;
}

bool FilterCompare(long long a, const std::string& op, long long b) {
    if (op == "==" || op == "=") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    return a >= b;
}

bool FilterMatches(const std::vector<FilterClause>& clauses, const std::vector<unsigned char>& bytes) {
    for (const FilterClause& clause : clauses) {
        long long actual = static_cast<long long>(bytes.size());
        if (clause.offset >= 0) {
            if (clause.offset >= static_cast<long long>(bytes.size())) return false;
            actual = bytes[static_cast<std::size_t>(clause.offset)];
        }
        if (!FilterCompare(actual, clause.op, clause.value)) return false;
    }
    return true;
}

// ---- counting --------------------------------------------------------------

struct TrigTally {
    long long packets = 0;
    long long bytes = 0;
    long long first = 0;
    long long last = 0;
    long long smallest = std::numeric_limits<long long>::max();
    long long largest = 0;

    void add(long long size, long long at) {
        if (packets == 0 || at < first) first = at;
        if (packets == 0 || at > last) last = at;
        ++packets;
        bytes += size;
        smallest = std::min(smallest, size);
        largest = std::max(largest, size);
    }
    void add(const TrigTally& other) {
        if (other.packets == 0) return;
        if (packets == 0 || other.first < first) first = other.first;
        if (packets == 0 || other.last > last) last = other.last;
        packets += other.packets;
        bytes += other.bytes;
        smallest = std::min(smallest, other.smallest);
        largest = std::max(largest, other.largest);
    }
};

// Visits the matching frames sent in [fromNs, toNs): size and time.
template <class Visit>
void ForEachCountedFrame(const ServerState& state, const TriggerCounting& counting, long long fromNs, long long toNs,
                         Visit visit) {
    const std::vector<FilterClause> clauses = ParseFilter(counting.filter);
    ForEachSentFrame(state, std::max(fromNs, counting.clearedAt), toNs, [&](const SentFrame& sent) {
        if (FilterMatches(clauses, sent.frame->bytes)) {
            visit(static_cast<long long>(sent.frame->bytes.size()), sent.sentAt);
        }
    });
}

template <class Id>
void AppendTallyCounters(const TrigTally& tally, std::vector<int>& ids, std::vector<long long>& values) {
    ids.insert(ids.end(), {static_cast<int>(Id::PacketCount), static_cast<int>(Id::ByteCount)});
    values.insert(values.end(), {tally.packets, tally.bytes});
    if (tally.packets == 0) return;
    ids.insert(ids.end(), {static_cast<int>(Id::TimestampFirst), static_cast<int>(Id::TimestampLast),
                           static_cast<int>(Id::FramesizeMinimum), static_cast<int>(Id::FramesizeMaximum)});
    values.insert(values.end(), {tally.first, tally.last, tally.smallest, tally.largest});
}

RecursiveAttribute TrigBasicMap(const TrigTally& tally, long long stamp, long long interval) {
    std::vector<int> ids{static_cast<int>(TrigCounter::Timestamp), static_cast<int>(TrigCounter::IntervalDuration)};
    std::vector<long long> values{stamp, interval};
    AppendTallyCounters<TrigCounter>(tally, ids, values);
    return CounterMap(ids, values);
}

// ---- basic triggers --------------------------------------------------------

RecursiveAttribute BasicSnapshotOf(const std::shared_ptr<BasicTrigger>& trigger, ServerState& state, long long now) {
    const long long interval = trigger->sampling.start(now).intervalDuration();
    TrigTally tally;
    ForEachCountedFrame(state, trigger->counting, 0, now, [&](long long size, long long at) { tally.add(size, at); });
    return wire::List({wire::Int64(now), TrigBasicMap(tally, now, interval)});
}

RecursiveAttribute BasicHistoryOf(const std::shared_ptr<BasicTrigger>& trigger, ServerState& state,
                                  const SampleTimeline& timeline) {
    const long long d = timeline.duration;
    TrigTally before;  // frames of the intervals older than the oldest kept
    std::vector<TrigTally> intervals(static_cast<std::size_t>(timeline.newest - timeline.oldest + 1));
    ForEachCountedFrame(state, trigger->counting, 0, timeline.now, [&](long long size, long long at) {
        const long long k = at / d;
        if (k < timeline.oldest) before.add(size, at);
        else intervals[static_cast<std::size_t>(k - timeline.oldest)].add(size, at);
    });
    TrigTally total = before;
    return HistoryReply<2>(timeline, [&](long long start, long long) {
        const TrigTally& own = intervals[static_cast<std::size_t>(start / d - timeline.oldest)];
        total.add(own);
        return std::array<RecursiveAttribute, 2>{TrigBasicMap(own, start, d), TrigBasicMap(total, start, d)};
    });
}

// ---- size distributions ----------------------------------------------------

RecursiveAttribute SizeCountersOf(const std::shared_ptr<SizeDistributionTrigger>& trigger, ServerState& state,
                                  long long now) {
    TrigTally tally;
    long long below = 0;
    long long above = 0;
    std::map<int, long long> perSize;
    ForEachCountedFrame(state, trigger->counting, 0, now, [&](long long size, long long at) {
        tally.add(size, at);
        if (size < kSizeRangeLow) ++below;
        else if (size > kSizeRangeHigh) ++above;
        else ++perSize[static_cast<int>(size)];
    });
    std::vector<int> ids{static_cast<int>(SizeCounter::Timestamp), static_cast<int>(SizeCounter::PacketCountBelowMinimum),
                         static_cast<int>(SizeCounter::PacketCountAboveMaximum)};
    std::vector<long long> values{now, below, above};
    AppendTallyCounters<SizeCounter>(tally, ids, values);
    std::vector<int> sizes;
    std::vector<long long> counts;
    for (const auto& entry : perSize) {
        sizes.push_back(entry.first);
        counts.push_back(entry.second);
    }
    return wire::List({wire::Int64(now), CounterMap(ids, values),
                       wire::List({RecursiveAttribute(sizes), RecursiveAttribute(counts)})});
}

// ---- handlers --------------------------------------------------------------

template <class T>
RecursiveAttribute TrigSetFilter(Request& request) {
    auto trigger = Target<T>(request, 2);
    const std::string filter = request.args.text(1);
    ParseFilter(filter);
    trigger->counting.filter = filter;
    return wire::List();
}

template <class T>
RecursiveAttribute TrigClearCounters(Request& request) {
    Target<T>(request, 1)->counting.clearedAt = ServerState::Now();
    return wire::List();
}

using TrigSampling = SamplingCommands<BasicTrigger, &BasicTrigger::sampling>;

const CommandEntry kTriggerCommands[] = {
    {"Trigger.CreateBasic", CreateOn<BasicTrigger, Port>},
    {"Trigger.Destroy", Destroy<BasicTrigger>},
    {"Trigger.SetFilter", TrigSetFilter<BasicTrigger>},
    {"Trigger.ClearCounters", TrigClearCounters<BasicTrigger>},
    {"Trigger.GetCounters", ReadOne<BasicTrigger, BasicSnapshotOf>},
    {"Trigger.GetCounters/Batch", ReadEach<BasicTrigger, BasicSnapshotOf>},
    {"Trigger.GetHistoryCounters", TrigSampling::history<BasicHistoryOf>},
    {"Trigger.GetHistoryCounters/Batch", TrigSampling::histories<BasicHistoryOf>},
    {"Trigger.GetIntervalDuration", TrigSampling::getIntervalDuration},
    {"Trigger.SetIntervalDuration", TrigSampling::setIntervalDuration},
    {"Trigger.GetIntervalBufferLength", TrigSampling::getBufferLength},
    {"Trigger.SetIntervalBufferLength", TrigSampling::setBufferLength},
    {"SizeDistribution.Create", CreateOn<SizeDistributionTrigger, Port>},
    {"SizeDistribution.Destroy", Destroy<SizeDistributionTrigger>},
    {"SizeDistribution.SetFilter", TrigSetFilter<SizeDistributionTrigger>},
    {"SizeDistribution.ClearCounters", TrigClearCounters<SizeDistributionTrigger>},
    {"SizeDistribution.GetCounters", ReadOne<SizeDistributionTrigger, SizeCountersOf>},
    {"SizeDistribution.GetCounters/Batch", ReadEach<SizeDistributionTrigger, SizeCountersOf>},
};

}  // namespace

KESTRIX_TESTSERVER_AREA(trigger) { server.registerCommands(kTriggerCommands); }

}  // namespace testserver
}  // namespace kestrix
