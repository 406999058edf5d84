// The sampled counters of the simulated server's receivers and results:
// the sampling window each kind keeps, its settings commands and the
// history reply.
//
// A history holds up to "buffer length" samples of "interval duration"
// each (at first 1 s and 60), aligned to multiples of the duration since
// the epoch; a sample's time stamp is the start of its interval and the
// newest one is still running. Samples start when the window is started
// (each kind says when: at its creation, or at its first counter or
// sampling request) and again at each change of the interval duration.
// The settings take an interval duration of 10 ms to 1 h and a buffer
// length of 1 to 3600; others answer InvalidConfig with the value as
// message. A history request hands each kept sample to a connection once,
// except the newest it was handed, which goes again (grown, or closed
// since) to be completed in place.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/Errors.h"
#include "core/ServerState.h"
#include "core/TestServer.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

// What a kind's window accepts, and whether setting the buffer length
// starts its samples as the other sampling requests do.
struct SamplingRules {
    long long minIntervalDuration = 10000000LL;       // 10 ms
    long long maxIntervalDuration = 3600000000000LL;  // 1 h
    long long maxBufferLength = 3600;
    bool bufferSetStarts = true;
};

// The rules of every kind but those that say otherwise.
inline constexpr SamplingRules kSamplingRules{};

// The samples kept at `now`: sample k (oldest <= k <= newest) covers
// [start(k), end(k)) and is stamped start(k).
struct SampleTimeline {
    long long now;
    long long duration;
    long long oldest;
    long long newest;

    long long start(long long k) const { return k * duration; }
    long long end(long long k) const { return std::min(k * duration + duration, now); }
};

class SamplingWindow {
public:
    explicit SamplingWindow(const SamplingRules& rules = kSamplingRules) : rules_(&rules) {}

    // Starts the samples at `now` unless they have started.
    SamplingWindow& start(long long now) {
        if (since_ == 0) since_ = now;
        return *this;
    }

    long long intervalDuration() const { return intervalDuration_; }
    long long bufferLength() const { return bufferLength_; }

    // Both answer InvalidConfig out of the rules' range. A new duration
    // starts the samples again at `now`; a new length starts them unless
    // they have started, where the rules say so.
    void setIntervalDuration(long long duration, long long now);
    void setBufferLength(long long length, long long now);

    // The samples kept at `now`; starts them unless they have started.
    SampleTimeline timeline(long long now);

    // The samples kept at `now` that `reader` is due: from the newest it
    // was handed on (all kept ones the first time and after a new interval
    // duration), at least the newest. Starts them unless they have started.
    SampleTimeline handOut(long long now, std::uint64_t reader);
    // Whether `reader` has been handed samples and not forgotten since.
    bool handedTo(std::uint64_t reader) const { return handed_.count(reader) != 0; }
    void forget(std::uint64_t reader) { handed_.erase(reader); }
    // How many readers it remembers.
    std::size_t readers() const { return handed_.size(); }

private:
    static constexpr long long kNothingHanded = std::numeric_limits<long long>::min();

    const SamplingRules* rules_;
    long long intervalDuration_ = 1000000000LL;
    long long bufferLength_ = 60;
    long long since_ = 0;  // start of the first sample; 0 until started
    std::map<std::uint64_t, long long> handed_;  // reader -> newest sample handed to it
};

// The counter ids that counter maps built on this thread leave out while
// it lives: the server opens one around each command it simulates, with
// the scenario's "omit_counters" of the command's kind.
class OmittedCountersScope {
public:
    // `ids` (null: none) must outlive the scope.
    explicit OmittedCountersScope(const std::set<int>* ids) noexcept;
    ~OmittedCountersScope();
    OmittedCountersScope(const OmittedCountersScope&) = delete;
    OmittedCountersScope& operator=(const OmittedCountersScope&) = delete;

private:
    const std::set<int>* outer_;
};

// A counter map: LIST[INT32 ids, INT64 values], without the ids of the
// innermost OmittedCountersScope.
Orvanta::RPC::RecursiveAttribute CounterMap(const std::vector<int>& ids, const std::vector<long long>& values);

// LIST[INT64 now, N lists]: `sample(start, end)` gives the N entries of
// each kept sample, oldest first; list i holds the entries i.
template <std::size_t N, class Sample>
Orvanta::RPC::RecursiveAttribute HistoryReply(const SampleTimeline& timeline, Sample sample) {
    std::array<std::vector<Orvanta::RPC::RecursiveAttribute>, N> lists;
    for (long long k = timeline.oldest; k <= timeline.newest; ++k) {
        std::array<Orvanta::RPC::RecursiveAttribute, N> entries = sample(timeline.start(k), timeline.end(k));
        for (std::size_t i = 0; i < N; ++i) lists[i].push_back(std::move(entries[i]));
    }
    std::vector<Orvanta::RPC::RecursiveAttribute> reply{wire::Int64(timeline.now)};
    for (auto& list : lists) reply.push_back(wire::List(std::move(list)));
    return wire::List(std::move(reply));
}

// What a history command answers for one T over the samples handed out.
template <class T>
using HistoryEntry = Orvanta::RPC::RecursiveAttribute (*)(const std::shared_ptr<T>&, ServerState&,
                                                          const SampleTimeline&);

// The settings and history commands of a kind whose T keeps its window
// where std::invoke(Window, t) finds it (a data member or an accessor):
// settings [id] -> INT64 (a read starts the samples) and [id, INT64] ->
// empty; history [id] -> its Entry, and [list of ids] -> one Entry per id,
// in order, all at one time, over the samples due to the connection.
template <class T, auto Window>
struct SamplingCommands {
    using Reply = Orvanta::RPC::RecursiveAttribute;

    static Reply getIntervalDuration(Request& request) { return wire::Int64(started(request).intervalDuration()); }
    static Reply getBufferLength(Request& request) { return wire::Int64(started(request).bufferLength()); }
    static Reply setIntervalDuration(Request& request) { return set<&SamplingWindow::setIntervalDuration>(request); }
    static Reply setBufferLength(Request& request) { return set<&SamplingWindow::setBufferLength>(request); }

    template <HistoryEntry<T> Entry>
    static Reply history(Request& request) {
        return handOut<Entry>(Target<T>(request, 1), request, ServerState::Now());
    }
    template <HistoryEntry<T> Entry>
    static Reply histories(Request& request) {
        request.args.expectCount(1);
        const auto objects = request.state.objects.getEach<T>(request.args.remoteIdList(0));
        const long long now = ServerState::Now();
        std::vector<Reply> entries;
        entries.reserve(objects.size());
        for (const auto& object : objects) entries.push_back(handOut<Entry>(object, request, now));
        return wire::List(std::move(entries));
    }

private:
    // The Entry of `object` over the samples due to the request's
    // connection; the window forgets the connection when it ends.
    template <HistoryEntry<T> Entry>
    static Reply handOut(const std::shared_ptr<T>& object, Request& request, long long now) {
        SamplingWindow& window = std::invoke(Window, *object);
        const std::uint64_t reader = request.connection.number;
        if (!window.handedTo(reader)) {
            request.connection.cleanup.push_back([held = std::weak_ptr<T>(object), reader] {
                if (const std::shared_ptr<T> alive = held.lock()) std::invoke(Window, *alive).forget(reader);
            });
        }
        return Entry(object, request.state, window.handOut(now, reader));
    }

    static SamplingWindow& started(Request& request) {
        return std::invoke(Window, *Target<T>(request, 1)).start(ServerState::Now());
    }
    template <void (SamplingWindow::*Setter)(long long, long long)>
    static Reply set(Request& request) {
        SamplingWindow& window = std::invoke(Window, *Target<T>(request, 2));
        (window.*Setter)(request.args.int64(1), ServerState::Now());
        return wire::List();
    }
};

}  // namespace testserver
}  // namespace kestrix
