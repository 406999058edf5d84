// What every counter-result family shares: batched and one-by-one
// refreshes, the first fetch, the counter map of a snapshot, the
// interval-duration fallback, the history merge and the sampling settings.
// An area's test instantiates the suites with its family's traits (see
// ResultFamiliesTest.cpp for the traits a family gives):
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Stream, RefreshedFamilyTest, ::testing::Types<StreamFamily>);
//   INSTANTIATE_TYPED_TEST_SUITE_P(Stream, SampledFamilyTest, ::testing::Types<StreamFamily>);
//
// RefreshedFamilyTest needs a snapshot (ResultGet) and runs a history's
// batched refresh where the family has one; SampledFamilyTest is for an
// owner that keeps its snapshot and history; HistoryFamilyTest for every
// family with a history. Each family's own counting
// rules stay in its area's tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Proxy.h"
#include "api/port/KestrixPort.h"
#include "api/results/ResultHistory.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"
#include "tests/testserver/core/Wire.h"

namespace resultfamily {

using namespace srvtest;
using API::KestrixPort;
using kestrix::testserver::FixedReply;
using kestrix::testserver::Options;
using omtest::LogCapture;
using omtest::Warnings;
using Orvanta::RPC::RecursiveAttribute;
namespace wire = kestrix::testserver::wire;

constexpr long long kDefaultInterval = 1000000000LL;  // the simulated server's sampling interval
constexpr long long kDefaultBufferLength = 60;
constexpr long long kShortestInterval = 10000000LL;  // the shortest it accepts, 10 ms

inline RecursiveAttribute Counters(std::vector<int> ids, std::vector<long long> values) {
    return wire::List({RecursiveAttribute(std::move(ids)), RecursiveAttribute(std::move(values))});
}

inline RecursiveAttribute Record(long long refresh, const RecursiveAttribute& counters) {
    return wire::List({wire::Int64(refresh), counters});
}

inline RecursiveAttribute HistoryRecord(long long refresh, std::vector<RecursiveAttribute> interval,
                                 std::vector<RecursiveAttribute> cumulative) {
    return wire::List({wire::Int64(refresh), wire::List(std::move(interval)), wire::List(std::move(cumulative))});
}

template <class Sample>
std::vector<long long> Times(const std::vector<Sample*>& samples) {
    std::vector<long long> out;
    for (const Sample* s : samples) out.push_back(s->TimestampGet());
    return out;
}

template <class Sample>
std::vector<long long> Packets(const std::vector<Sample*>& samples) {
    std::vector<long long> out;
    for (const Sample* s : samples) out.push_back(s->PacketCountGet());
    return out;
}

template <class Family>
std::string HistoryCommand(const char* rest) {
    return std::string(Family::kPrefix) + rest;
}

// A sample stamped `t` with `packets` frames and an interval duration.
template <class Family>
RecursiveAttribute Sample(long long t, long long packets) {
    return Counters({120, 100, Family::kIntervalId}, {t, packets, 1000});
}

template <class Family>
class ResultFamilyTest : public ConnectionTest {
protected:
    using Owner = typename Family::Owner;

    Owner* add(InProcessServer& s) { return Family::Add(*connect(s)->PortCreate("trunk-1-1")); }
};

// ---- refreshes of every family ----------------------------------------------------

template <class Family>
class RefreshedFamilyTest : public ResultFamilyTest<Family> {};

TYPED_TEST_SUITE_P(RefreshedFamilyTest);

// Per result class: one server lists "<command>/Batch", the other does not.
// The first gets one request with the owners' ids in order, the second one
// request per result.
TYPED_TEST_P(RefreshedFamilyTest, BatchedRefreshSendsOneRequestPerServerAndClass) {
    using Owner = typename TypeParam::Owner;
    using Kind = typename ConnectionTest::BatchedKind;
    std::vector<Kind> kinds;
    kinds.push_back(Kind{TypeParam::kCounters, [](KestrixPort& port, long long& id) -> API::AbstractRefreshableResult* {
                             Owner* owner = TypeParam::Add(port);
                             id = owner->getRemoteId().asInt64();
                             return owner->ResultGet();
                         }});
    static const std::string history = HistoryCommand<TypeParam>("GetHistoryCounters");
    if constexpr (!std::is_void<typename TypeParam::History>::value) {
        kinds.push_back(Kind{history.c_str(), [](KestrixPort& port, long long& id) -> API::AbstractRefreshableResult* {
                                 Owner* owner = TypeParam::Add(port);
                                 id = owner->getRemoteId().asInt64();
                                 return owner->ResultHistoryGet();
                             }});
    }
    this->expectBatchedRefresh(kinds);
}

// A snapshot stores the record whole: each counter getter reads the map, a
// missing counter raises its exact text, the refresh time stamp is the
// record's.
TYPED_TEST_P(RefreshedFamilyTest, SnapshotAnswersFromTheRecordsMapAndNamesMissingCounters) {
    std::vector<int> ids = {100};
    std::vector<long long> values = {4};
    if (TypeParam::kIntervalId != 0) {
        ids.push_back(TypeParam::kIntervalId);
        values.push_back(7);
    }
    InProcessServer& s = this->startWith({{TypeParam::kCounters, {Reply(Record(42, Counters(ids, values)))}}});
    auto* snapshot = this->add(s)->ResultGet();
    EXPECT_EQ(snapshot->PacketCountGet(), 4);
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 42);
    const std::vector<std::pair<std::string, std::function<void()>>> missing = {
        {"ByteCount", [&] { snapshot->ByteCountGet(); }},
        {"Timestamp", [&] { snapshot->TimestampGet(); }},
        {"TimestampFirst", [&] { snapshot->TimestampFirstGet(); }},
        {"TimestampLast", [&] { snapshot->TimestampLastGet(); }},
        {"FramesizeMinimum", [&] { snapshot->FramesizeMinimumGet(); }},
        {"FramesizeMaximum", [&] { snapshot->FramesizeMaximumGet(); }},
    };
    for (const auto& m : missing)
        EXPECT_EQ(Raised(m.second), "DomainError: The counter " + m.first + " is unavailable") << m.first;
}

// ---- the families whose owner keeps its snapshot and history ---------------------

template <class Family>
class SampledFamilyTest : public ResultFamilyTest<Family> {};

TYPED_TEST_SUITE_P(SampledFamilyTest);

// A failed first fetch leaves no result; the next call makes it, later
// calls answer the same object.
TYPED_TEST_P(SampledFamilyTest, FailedFirstFetchLeavesNoResultAndTheNextCallTriesAgain) {
    const std::string history = HistoryCommand<TypeParam>("GetHistoryCounters");
    InProcessServer& s =
        this->startWith({{TypeParam::kCounters, {ErrorReply("x")}}, {history, {ErrorReply("y")}}});
    auto* owner = this->add(s);
    EXPECT_EQ(Raised([&] { owner->ResultGet(); }), "ConfigError: Invalid config: x");
    EXPECT_EQ(Raised([&] { owner->ResultHistoryGet(); }), "ConfigError: Invalid config: y");
    auto* snapshot = owner->ResultGet();
    auto* made = owner->ResultHistoryGet();
    EXPECT_NE(snapshot, nullptr);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(owner->ResultGet(), snapshot);
    EXPECT_EQ(owner->ResultHistoryGet(), made);
    EXPECT_EQ(s.journal(TypeParam::kCounters).size(), 2u);
    EXPECT_EQ(s.journal(history).size(), 2u);
}

// A record without IntervalDuration takes the sampling interval of the
// owner's history, which the first such refresh creates; later refreshes
// ask nothing more once the history holds its interval. A family whose
// snapshot has no such fallback names the counter unavailable.
TYPED_TEST_P(SampledFamilyTest, MissingIntervalDurationFallsBackOnTheOwnersHistory) {
    InProcessServer& s = this->startWith({{TypeParam::kCounters, {Reply(Record(5, Counters({100}, {1})), false)}}});
    auto* owner = this->add(s);
    std::size_t mark = s.journal().size();
    auto* snapshot = owner->ResultGet();
    if (!TypeParam::kSnapshotIntervalFromHistory) {
        EXPECT_EQ(this->CommandNamesSince(s, mark), std::vector<std::string>{TypeParam::kCounters});
        EXPECT_EQ(Raised([&] { snapshot->IntervalDurationGet(); }),
                  "DomainError: The counter IntervalDuration is unavailable");
        return;
    }
    EXPECT_EQ(this->CommandNamesSince(s, mark),
              (std::vector<std::string>{TypeParam::kCounters, HistoryCommand<TypeParam>("GetHistoryCounters"),
                                        HistoryCommand<TypeParam>("GetIntervalDuration")}));
    EXPECT_EQ(snapshot->IntervalDurationGet(), kDefaultInterval);
    EXPECT_EQ(owner->ResultHistoryGet()->SamplingIntervalDurationGet(), kDefaultInterval);
    mark = s.journal().size();
    snapshot->Refresh();
    EXPECT_EQ(this->CommandNamesSince(s, mark), std::vector<std::string>{TypeParam::kCounters});
    EXPECT_EQ(snapshot->IntervalDurationGet(), kDefaultInterval);
}

// Samples keep the order received: one with the newest sample's time stamp
// updates it in place (pointers handed out see the new counters), any
// other, older ones included, is appended; one without a time stamp is
// skipped with a WARNING line and the rest merges. Lookups past the lists
// and Clear are local.
TYPED_TEST_P(SampledFamilyTest, HistoryMergesInArrivalOrderAndSkipsSamplesWithoutTimeStamp) {
    auto sample = &Sample<TypeParam>;
    InProcessServer& s = this->startWith(
        {{HistoryCommand<TypeParam>("GetHistoryCounters"),
          {Reply(HistoryRecord(1000, {sample(100, 1), sample(200, 2)}, {sample(100, 10)})),
           Reply(HistoryRecord(2000, {sample(200, 5), sample(50, 6), Counters({100}, {4}), sample(300, 7)},
                               {sample(100, 11), sample(100, 12), sample(100, 13)})),
           Reply(wire::List({wire::Int64(3000)}))}}});
    LogCapture log(Orvanta::Logging::WARNING);
    auto* history = this->add(s)->ResultHistoryGet();
    API::ResultHistory<typename TypeParam::Sample>& samples = *history;
    EXPECT_EQ(samples.RefreshTimestampGet(), 1000);
    auto* held = samples.IntervalGetByTime(200);
    EXPECT_EQ(held->TypeGet(), API::Interval);
    EXPECT_EQ(samples.CumulativeGetByIndex(0)->TypeGet(), API::Cumulative);
    EXPECT_EQ(held->ParentGet(), history);

    history->Refresh();
    EXPECT_EQ(samples.RefreshTimestampGet(), 2000);
    EXPECT_EQ(Times(samples.IntervalGet()), (std::vector<long long>{100, 200, 50, 300}));
    EXPECT_EQ(Packets(samples.IntervalGet()), (std::vector<long long>{1, 5, 6, 7}));
    EXPECT_EQ(held->PacketCountGet(), 5);  // updated in place
    EXPECT_EQ(Times(samples.CumulativeGet()), std::vector<long long>{100});
    EXPECT_EQ(samples.CumulativeLatestGet()->PacketCountGet(), 13);
    EXPECT_EQ(samples.IntervalLatestGet()->TimestampGet(), 50);  // the newest is still running
    EXPECT_EQ(samples.IntervalGetByIndex(3)->PacketCountGet(), 7);
    EXPECT_EQ(samples.IntervalGetByTime(50)->PacketCountGet(), 6);
    EXPECT_EQ(Warnings(log), std::vector<std::string>{TypeParam::kSkipped});

    history->Refresh();
    EXPECT_EQ(samples.RefreshTimestampGet(), 3000);
    EXPECT_EQ(samples.IntervalLengthGet(), 4u);
    EXPECT_EQ(samples.CumulativeLengthGet(), 1u);
    for (const auto& lookup : std::vector<std::pair<const char*, std::function<void()>>>{
             {"index at the length", [&] { samples.IntervalGetByIndex(4); }},
             {"cumulative index", [&] { samples.CumulativeGetByIndex(1); }},
             {"time one off", [&] { samples.IntervalGetByTime(301); }},
             {"cumulative time", [&] { samples.CumulativeGetByTime(200); }}}) {
        EXPECT_EQ(Raised(lookup.second), "ConfigError: Value outside of allowed range") << lookup.first;
    }
    const std::size_t mark = s.journal().size();
    history->Clear();
    EXPECT_EQ(this->CommandNamesSince(s, mark), std::vector<std::string>{});
    EXPECT_EQ(samples.RefreshTimestampGet(), 3000);
    EXPECT_EQ(samples.IntervalLengthGet() + samples.CumulativeLengthGet(), 0u);
    EXPECT_EQ(Raised([&] { samples.IntervalLatestGet(); }), "ConfigError: Value outside of allowed range");
    EXPECT_EQ(Raised([&] { samples.CumulativeLatestGet(); }), "ConfigError: Value outside of allowed range");
}

// The interval latest is the second newest sample, or the only one.
TYPED_TEST_P(SampledFamilyTest, LatestIntervalIsTheSecondNewestOrTheOnlyOne) {
    auto sample = &Sample<TypeParam>;
    InProcessServer& s = this->startWith(
        {{HistoryCommand<TypeParam>("GetHistoryCounters"),
          {Reply(HistoryRecord(1, {sample(10, 1)}, {})),
           Reply(HistoryRecord(2, {sample(20, 2), sample(30, 3)}, {sample(10, 1), sample(20, 2), sample(30, 3)}))}}});
    auto* history = this->add(s)->ResultHistoryGet();
    EXPECT_EQ(history->IntervalLatestGet()->TimestampGet(), 10);
    history->Refresh();
    EXPECT_EQ(history->IntervalLatestGet()->TimestampGet(), 20);
    EXPECT_EQ(history->CumulativeLatestGet()->TimestampGet(), 30);
}

// Settings are asked once and cached; setters send first and cache only on
// success; a new interval duration drops this history's samples (held
// ones go) and no other history's, a buffer length drops none.
TYPED_TEST_P(SampledFamilyTest, SamplingSettingsAreCachedAndANewIntervalDropsTheSamples) {
    auto sample = &Sample<TypeParam>;
    InProcessServer& s = this->startWith(
        {{HistoryCommand<TypeParam>("GetHistoryCounters"),
          {Reply(HistoryRecord(1, {sample(10, 1)}, {sample(10, 1)}), false)}}});
    auto* owner = this->add(s);
    auto* other = this->add(s)->ResultHistoryGet();
    auto* history = owner->ResultHistoryGet();
    const std::string getInterval = HistoryCommand<TypeParam>("GetIntervalDuration");
    const std::string getLength = HistoryCommand<TypeParam>("GetIntervalBufferLength");
    const std::size_t mark = s.journal().size();
    EXPECT_EQ(history->SamplingIntervalDurationGet(), kDefaultInterval);
    EXPECT_EQ(history->SamplingIntervalDurationGet(), kDefaultInterval);
    EXPECT_EQ(history->SamplingBufferLengthGet(), kDefaultBufferLength);
    EXPECT_EQ(history->SamplingBufferLengthGet(), kDefaultBufferLength);
    EXPECT_EQ(this->CommandNamesSince(s, mark), (std::vector<std::string>{getInterval, getLength}));

    proxy::Proxy<typename TypeParam::Sample> held(history->CumulativeGetByIndex(0));
    history->SamplingBufferLengthSet(10);
    EXPECT_EQ(history->SamplingBufferLengthGet(), 10);
    EXPECT_EQ(history->IntervalLengthGet(), 1u);
    EXPECT_NE(held.get(), nullptr);
    EXPECT_EQ(Raised([&] { history->SamplingBufferLengthSet(0); }), "ConfigError: Invalid config: 0");
    EXPECT_EQ(history->SamplingBufferLengthGet(), 10);
    EXPECT_EQ(Raised([&] { history->SamplingIntervalDurationSet(5); }), "ConfigError: Invalid config: 5");
    EXPECT_EQ(history->SamplingIntervalDurationGet(), kDefaultInterval);
    EXPECT_EQ(history->IntervalLengthGet(), 1u);
    EXPECT_NE(held.get(), nullptr);

    history->SamplingIntervalDurationSet(20000000);
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(history->IntervalLengthGet(), 0u);
    EXPECT_EQ(history->CumulativeLengthGet(), 0u);
    const std::size_t set = s.journal().size();
    EXPECT_EQ(history->SamplingIntervalDurationGet(), 20000000);
    EXPECT_EQ(this->CommandNamesSince(s, set), std::vector<std::string>{});
    EXPECT_EQ(JournalArgs(s.journal(HistoryCommand<TypeParam>("SetIntervalDuration")).back()),
              (std::vector<std::string>{std::to_string(owner->getRemoteId().asInt64()), "20000000"}));
    EXPECT_EQ(s.journal(getInterval).size(), 1u);
    EXPECT_EQ(s.journal(getLength).size(), 1u);
    EXPECT_EQ(other->IntervalLengthGet(), 1u);
    EXPECT_EQ(other->CumulativeLengthGet(), 1u);
}

// ---- every family with a history -------------------------------------------------

template <class Family>
class HistoryFamilyTest : public ResultFamilyTest<Family> {};

TYPED_TEST_SUITE_P(HistoryFamilyTest);

// A setting the server answers -1, or the script sets to -1, is asked
// again on the next get where the family takes -1 for "not asked yet"
// (kNegativeSettingAskedAgain); any other family holds it as any value.
TYPED_TEST_P(HistoryFamilyTest, SettingOfMinusOneIsAskedAgainOnlyWhereTheFamilySaysSo) {
    const std::string getInterval = HistoryCommand<TypeParam>("GetIntervalDuration");
    const std::string getLength = HistoryCommand<TypeParam>("GetIntervalBufferLength");
    InProcessServer& s =
        this->startWith({{HistoryCommand<TypeParam>("GetHistoryCounters"), {Reply(HistoryRecord(1, {}, {}))}},
                         {getInterval, {Reply(wire::Int64(-1), false)}},
                         {getLength, {Reply(wire::Int64(-1), false)}},
                         {HistoryCommand<TypeParam>("SetIntervalBufferLength"), {Reply(wire::List())}}});
    auto* history = this->add(s)->ResultHistoryGet();
    std::size_t mark = s.journal().size();
    for (int read = 0; read < 3; ++read) {
        EXPECT_EQ(history->SamplingIntervalDurationGet(), -1);
        EXPECT_EQ(history->SamplingBufferLengthGet(), -1);
    }
    std::vector<std::string> asked;
    for (int read = 0; read < (TypeParam::kNegativeSettingAskedAgain ? 3 : 1); ++read)
        asked.insert(asked.end(), {getInterval, getLength});
    EXPECT_EQ(this->CommandNamesSince(s, mark), asked);

    history->SamplingBufferLengthSet(-1);
    mark = s.journal().size();
    EXPECT_EQ(history->SamplingBufferLengthGet(), -1);
    EXPECT_EQ(this->CommandNamesSince(s, mark),
              TypeParam::kNegativeSettingAskedAgain ? std::vector<std::string>{getLength} : std::vector<std::string>{});
}

// The simulated server hands each sample to a connection once (the
// running one again while it grows), so thousands of refreshes leave one
// stored sample per time stamp, oldest first, in both lists.
TYPED_TEST_P(HistoryFamilyTest, RepeatedRefreshesKeepOneSamplePerTimeStamp) {
    InProcessServer& s = this->start();
    auto* history = this->add(s)->ResultHistoryGet();
    history->SamplingIntervalDurationSet(kShortestInterval);
    // At least 2000 refreshes, more until the server has closed a few samples.
    for (int refresh = 0; refresh < 20000 && (refresh < 2000 || history->CumulativeLengthGet() < 4); ++refresh)
        history->Refresh();
    ASSERT_GE(history->CumulativeLengthGet(), 4u);
    for (const auto& times : {Times(history->CumulativeGet()), Times(history->IntervalGet())}) {
        std::vector<long long> distinct(times);
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        EXPECT_EQ(times, distinct);
    }
    EXPECT_EQ(Times(history->CumulativeGet()), Times(history->IntervalGet()));
}

REGISTER_TYPED_TEST_SUITE_P(HistoryFamilyTest, SettingOfMinusOneIsAskedAgainOnlyWhereTheFamilySaysSo,
                            RepeatedRefreshesKeepOneSamplePerTimeStamp);
REGISTER_TYPED_TEST_SUITE_P(RefreshedFamilyTest, BatchedRefreshSendsOneRequestPerServerAndClass, SnapshotAnswersFromTheRecordsMapAndNamesMissingCounters);
REGISTER_TYPED_TEST_SUITE_P(SampledFamilyTest, FailedFirstFetchLeavesNoResultAndTheNextCallTriesAgain, MissingIntervalDurationFallsBackOnTheOwnersHistory, HistoryMergesInArrivalOrderAndSkipsSamplesWithoutTimeStamp, LatestIntervalIsTheSecondNewestOrTheOnlyOne, SamplingSettingsAreCachedAndANewIntervalDropsTheSamples);

}  // namespace resultfamily
