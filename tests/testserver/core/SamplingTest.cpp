// The sampling window of the receivers: which samples a history keeps,
// when they start, which settings it refuses, and the history reply.
#include "core/Sampling.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "communication/Exceptions.h"

namespace kestrix {
namespace testserver {
namespace {

using Orvanta::RPC::RecursiveAttribute;

// Times are in nanoseconds, matching the rules' 10 ms = 10000000.
constexpr long long kMs = 1000000LL;
constexpr long long kS = 1000 * kMs;

// The default bounds, except that setting the buffer length does not start the samples.
constexpr SamplingRules kReadsStart{kSamplingRules.minIntervalDuration, kSamplingRules.maxIntervalDuration,
                                    kSamplingRules.maxBufferLength, false};

// before prepares the window; the other fields are the timeline expected at now.
struct TimelineCase {
    const char* name;
    const SamplingRules* rules;
    std::function<void(SamplingWindow&)> before;
    long long now;
    long long duration;
    long long oldest;
    long long newest;
};

TEST(SamplingWindow, KeepsTheSamplesSinceItsStartUpToTheBufferLength) {
    // The duration is 1 s unless a case sets it. A fresh window first timed at 10.5 s starts
    // there, so oldest and newest are both 10.
    const std::vector<TimelineCase> cases = {
        {"the first timeline starts a fresh window", &kSamplingRules, [](SamplingWindow&) {}, 10500 * kMs, kS, 10,
         10},
        {"a window starts once", &kSamplingRules,
         [](SamplingWindow& w) {
             // The first start at 3 s wins and the one at 1 s is ignored, so at 5.5 s samples 3 to
             // 5 are kept.
             w.start(3 * kS);
             w.start(1 * kS);
         },
         5500 * kMs, kS, 3, 5},
        {"the buffer length bounds the samples kept", &kSamplingRules,
         [](SamplingWindow& w) {
             w.start(1 * kS);
             // The window has started at 1 s already, so the length of 3 only bounds the samples:
             // at 10.5 s, oldest is max(1, 10 - 3 + 1) = 8.
             w.setBufferLength(3, 2 * kS);
         },
         10500 * kMs, kS, 8, 10},
        {"a new interval duration starts the samples again", &kSamplingRules,
         [](SamplingWindow& w) {
             w.start(1 * kS);
             // Restarts at 5.05 s with 100 ms samples: oldest is 5050 / 100 = 50, and at 5.35 s
             // newest is 53.
             w.setIntervalDuration(100 * kMs, 5050 * kMs);
         },
         5350 * kMs, 100 * kMs, 50, 53},
        {"setting the buffer length starts the samples", &kSamplingRules,
         [](SamplingWindow& w) { w.setBufferLength(60, 2500 * kMs); }, 5500 * kMs, kS, 2, 5},
        {"unless the rules say otherwise", &kReadsStart,
         [](SamplingWindow& w) { w.setBufferLength(60, 2500 * kMs); }, 5500 * kMs, kS, 5, 5},
        {"a refused length does not start them", &kSamplingRules,
         [](SamplingWindow& w) {
             // The length 0 is refused before anything starts, so the timeline at 5.5 s starts the
             // samples itself and keeps only sample 5.
             EXPECT_THROW(w.setBufferLength(0, 2500 * kMs), Orvanta::Communication::InvalidConfig);
         },
         5500 * kMs, kS, 5, 5},
    };
    for (const TimelineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh window with its own rules.
        SamplingWindow window(*c.rules);
        c.before(window);
        const SampleTimeline timeline = window.timeline(c.now);
        EXPECT_EQ(timeline.now, c.now);
        EXPECT_EQ(timeline.duration, c.duration);
        EXPECT_EQ(timeline.oldest, c.oldest);
        EXPECT_EQ(timeline.newest, c.newest);
        // The oldest sample is stamped at the start of its interval and ends one duration later,
        // unless it is also the newest, which ends at now.
        EXPECT_EQ(timeline.start(c.oldest), c.oldest * c.duration);
        EXPECT_EQ(timeline.end(c.oldest), c.oldest == c.newest ? c.now : (c.oldest + 1) * c.duration);
        EXPECT_EQ(timeline.end(c.newest), c.now);  // the newest is still running
    }
}

TEST(SamplingWindow, RefusesSettingsOutOfRangeWithTheValue) {
    struct Setting {
        void (SamplingWindow::*set)(long long, long long);
        long long value;
        std::string error;  // the InvalidConfig message, empty when accepted
        long long interval;  // the settings after it
        long long buffer;
    };
    // Both bounds are inclusive. One unit below or above is refused with the value as message and
    // leaves the defaults of 1 s and 60.
    const Setting settings[] = {
        {&SamplingWindow::setIntervalDuration, 10 * kMs - 1, "9999999", kS, 60},
        {&SamplingWindow::setIntervalDuration, 10 * kMs, "", 10 * kMs, 60},
        {&SamplingWindow::setIntervalDuration, 3600 * kS, "", 3600 * kS, 60},
        {&SamplingWindow::setIntervalDuration, 3600 * kS + 1, "3600000000001", kS, 60},
        {&SamplingWindow::setBufferLength, 0, "0", kS, 60},
        {&SamplingWindow::setBufferLength, 1, "", kS, 1},
        {&SamplingWindow::setBufferLength, 3600, "", kS, 3600},
        {&SamplingWindow::setBufferLength, 3601, "3601", kS, 60},
    };
    // A fresh window for each setting, so each row starts from the defaults.
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.value);
        SamplingWindow window;
        std::string error;
        try {
            (window.*s.set)(s.value, kS);
        } catch (const Orvanta::Communication::InvalidConfig& e) {
            error = e.getMessage();
        }
        EXPECT_EQ(error, s.error);
        EXPECT_EQ(window.intervalDuration(), s.interval);
        EXPECT_EQ(window.bufferLength(), s.buffer);
    }
}

// Each reader is handed a kept sample once, save the newest it was handed,
// which goes again; a new interval duration or a forgotten reader starts
// over with all kept samples.
TEST(SamplingWindow, HandsEachSampleToAReaderOnceAndTheNewestAgain) {
    struct Step {
        const char* name;
        std::function<void(SamplingWindow&)> before;
        std::uint64_t reader;
        long long now;
        long long oldest;
        long long newest;
    };
    const auto nothing = [](SamplingWindow&) {};
    // Reader 1 at 3.5 s gets 1 to 3; at 3.7 s it gets 3 again; at 6.2 s it gets 3 to 6. At 20.5 s,
    // a length of 2 keeps only 19 and 20, which are past the 6 it was handed. At 21.05 s, after
    // being handed 212, it gets the newest, 210, alone.
    const std::vector<Step> steps = {
        {"a new reader gets all kept", nothing, 1, 3500 * kMs, 1, 3},
        {"the running one again", nothing, 1, 3700 * kMs, 3, 3},
        {"the last one handed, closed since, and the new ones", nothing, 1, 6200 * kMs, 3, 6},
        {"another reader gets all kept", nothing, 2, 6400 * kMs, 1, 6},
        {"what the buffer dropped is not handed", [](SamplingWindow& w) { w.setBufferLength(2, 7 * kS); }, 1,
         20500 * kMs, 19, 20},
        {"a new interval duration hands all kept again",
         [](SamplingWindow& w) {
             // The length goes back to 60 first, so after the restart at 21.25 s with 100 ms
             // samples, 210 to 212 are kept instead of only two.
             w.setBufferLength(60, 21 * kS);
             // Restarts at 21 s and resets every reader, so reader 1 also gets 210 to 212 in the
             // next step.
             w.setIntervalDuration(100 * kMs, 21 * kS);
         },
         2, 21250 * kMs, 210, 212},
        {"to every reader", nothing, 1, 21250 * kMs, 210, 212},
        {"a clock set back hands the newest alone", nothing, 1, 21050 * kMs, 210, 210},
        {"a forgotten reader starts over", [](SamplingWindow& w) { w.forget(2); }, 2, 21350 * kMs, 210, 213},
    };
    SamplingWindow window;
    // Started before the steps, so the first hand-out at 3.5 s does not start the window itself.
    window.start(1 * kS);
    // No reader is remembered before its first hand-out.
    EXPECT_FALSE(window.handedTo(1));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.before(window);
        const SampleTimeline due = window.handOut(step.now, step.reader);
        EXPECT_EQ(due.now, step.now);
        EXPECT_EQ(due.oldest, step.oldest);
        EXPECT_EQ(due.newest, step.newest);
        // Every hand-out remembers its reader.
        EXPECT_TRUE(window.handedTo(step.reader));
    }
    // Readers 1 and 2, since reader 2 was handed samples again after being forgotten in the last
    // step.
    EXPECT_EQ(window.readers(), 2u);
    window.forget(1);
    EXPECT_FALSE(window.handedTo(1));
    EXPECT_EQ(window.readers(), 1u);
}

TEST(SamplingWindow, HistoryReplyListsEachEntryOfTheSamplesOldestFirst) {
    // Samples 0 to 2 of 1000 each at now 2500; the last one is clipped to end at 2500.
    const SampleTimeline timeline{2500, 1000, 0, 2};
    std::vector<std::pair<long long, long long>> asked;
    const RecursiveAttribute reply = HistoryReply<2>(timeline, [&](long long start, long long end) {
        asked.emplace_back(start, end);
        return std::array<RecursiveAttribute, 2>{wire::Int64(start), wire::Int64(end)};
    });
    EXPECT_EQ(asked, (std::vector<std::pair<long long, long long>>{{0, 1000}, {1000, 2000}, {2000, 2500}}));
    // Now comes first, followed by one list per entry position across the samples, not one list
    // per sample.
    EXPECT_EQ(reply, wire::List({wire::Int64(2500),
                                 wire::List({wire::Int64(0), wire::Int64(1000), wire::Int64(2000)}),
                                 wire::List({wire::Int64(1000), wire::Int64(2000), wire::Int64(2500)})}));
}

TEST(CounterMap, LeavesOutTheIdsOfTheInnermostOmittedCountersScope) {
    // The ids are out of order, to show that the kept ones stay in their given order.
    const std::vector<int> ids{120, 100, 170};
    const std::vector<long long> values{5, 6, 7};
    const auto map = [](std::vector<int> keptIds, std::vector<long long> keptValues) {
        return wire::List({RecursiveAttribute(keptIds), RecursiveAttribute(keptValues)});
    };
    const std::set<int> interval{170};
    const std::set<int> all{100, 120, 170};
    EXPECT_EQ(CounterMap(ids, values), map(ids, values));
    {
        // Omits 170 only.
        const OmittedCountersScope outer(&interval);
        EXPECT_EQ(CounterMap(ids, values), map({120, 100}, {5, 6}));
        {
            // The inner scope replaces the outer one rather than adding to it; this one omits
            // every id.
            const OmittedCountersScope inner(&all);
            EXPECT_EQ(CounterMap(ids, values), map({}, {}));
            // A null scope omits nothing, even inside other scopes.
            const OmittedCountersScope none(nullptr);
            EXPECT_EQ(CounterMap(ids, values), map(ids, values));
        }
        // Ending the inner scopes restores the outer one's 170.
        EXPECT_EQ(CounterMap(ids, values), map({120, 100}, {5, 6}));
    }
    // With no scope left, nothing is omitted.
    EXPECT_EQ(CounterMap(ids, values), map(ids, values));
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
