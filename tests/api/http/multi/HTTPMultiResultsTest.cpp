// The aggregate results of multi-session HTTP clients and servers against
// the simulated server, whose multi-session commands answer from fixed
// replies: the values derived from a counter map with their fallbacks and
// missing-counter texts, the debug counters, the snapshot's refreshes
// alone and in batches (client and server snapshots apart), maps whose
// lists differ in length, and the history's merge, lookups, decoding and
// clearing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Proxy.h"
#include "api/http/multi/HTTPMultiClient.h"
#include "api/http/multi/HTTPMultiResultData.h"
#include "api/http/multi/HTTPMultiResultHistory.h"
#include "api/http/multi/HTTPMultiResultSnapshot.h"
#include "api/http/multi/HTTPMultiServer.h"
#include "api/server/Kestrix.h"
#include "tests/api/http/multi/HTTPMultiTestSupport.h"
#include "tests/support/ObjectModelSupport.h"

namespace {

using API::HTTPMultiResultData;
using API::HTTPMultiResultHistory;
using API::HTTPMultiResultSnapshot;
using multitest::Always;
using multitest::History;
using multitest::List;
using multitest::Map;
using multitest::Once;
using multitest::RefusedOnce;
using multitest::Sent;
using srvtest::Id;

// Every counter with a getter and a few read only as debug counters.
const char* const kFullIds =
    "100, 110, 120, 200, 210, 220, 230, 250, 260, 270, 280, 300, 310, 320, 330, 340, 350, 360, 370, 380, 390, "
    "400, 410, 420, 430, 510, 520, 530, 540, 550, 560, 570, 580, 604, 700";
const char* const kFullValues =
    "5000000000, 1000000000, -3, 4000, 2000000000, 11, 22, 6000, 4000000000, 33, 44, 4800, 9, 5000000000, 55, "
    "66, 7000, 12, 1000000000, 77, 88, 1500, -7, 0, 3, 40, 38, 1, 1, 2, 30, 4, 2, 2, 64";

std::int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string RateText(const API::DataRate& rate) {
    std::ostringstream os;
    os << rate.ByteRateGet() << " " << rate.toString();
    return os.str();
}

// The time stamps of samples, in order.
std::vector<std::int64_t> Times(const std::vector<HTTPMultiResultData*>& samples) {
    std::vector<std::int64_t> times;
    for (const HTTPMultiResultData* sample : samples) times.push_back(sample->TimestampGet());
    return times;
}

class HTTPMultiResultsTest : public multitest::MultiTest {
protected:
    // The value `read` gives as text, or the message of the domain error
    // it raises.
    std::string valueOrMessage(const std::function<std::int64_t()>& read) {
        std::string value;
        const std::string message = messageOf<API::DomainError>([&] { value = std::to_string(read()); });
        return message.empty() ? value : message;
    }
    std::string rateOrMessage(const std::function<API::DataRate()>& read) {
        std::string value;
        const std::string message = messageOf<API::DomainError>([&] { value = RateText(read()); });
        return message.empty() ? value : message;
    }
};

// ---- Derived values -------------------------------------------------------------

TEST_F(HTTPMultiResultsTest, DerivedValuesFallbacksAndMissingCountersAsEveryHolderReadsThem) {
    // Samples: 0 every counter, 1 zero gates and missing times, 2 empty.
    restart(R"("HTTP.MultiClient.GetHistory": )" +
            Always(History(1, "",
                           Map(kFullIds, kFullValues) + ", " +
                               Map("200, 250, 270, 350, 360, 400, 420", "0, 5, 9, 800, 0, 0, 8") + ", " + Map("", ""))));
    // Creating the client's history refreshes it once, which takes all three cumulative samples of
    // the single History reply; the empty interval list adds none.
    HTTPMultiResultHistory* h = newClient()->ResultHistoryGet();
    ASSERT_EQ(h->CumulativeLengthGet(), 3u);
    const HTTPMultiResultData& full = *h->CumulativeGetByIndex(0);
    const HTTPMultiResultData& gated = *h->CumulativeGetByIndex(1);
    const HTTPMultiResultData& empty = *h->CumulativeGetByIndex(2);
    // Each row's getter runs lazily inside valueOrMessage, so a row that raises fails only itself
    // and SCOPED_TRACE names it in any failure.
    const struct {
        const char* label;
        std::function<std::int64_t()> read;
        std::string expected;
    } counters[] = {
        {"finished, negative", [&] { return full.FinishedGet(); }, "1"},
        {"rx bytes", [&] { return full.RxByteCountGet(); }, "4000"},
        {"tx bytes", [&] { return full.TxByteCountGet(); }, "6000"},
        {"tcp rx bytes", [&] { return full.TcpRxByteCountGet(); }, "4800"},
        {"tcp tx bytes", [&] { return full.TcpTxByteCountGet(); }, "7000"},
        {"tcp rx segments", [&] { return full.TcpRxSegmentCountGet(); }, "9"},
        {"tcp tx segments", [&] { return full.TcpTxSegmentCountGet(); }, "12"},
        {"retransmissions", [&] { return full.RetransmissionsGet(); }, "3"},
        {"interval", [&] { return full.IntervalDurationGet(); }, "1000000000"},
        {"timestamp", [&] { return full.TimestampGet(); }, "5000000000"},
        {"attempted", [&] { return full.ConnectionsAttemptedGet(); }, "40"},
        {"established", [&] { return full.ConnectionsEstablishedGet(); }, "38"},
        {"aborted", [&] { return full.ConnectionsAbortedGet(); }, "1"},
        {"refused", [&] { return full.ConnectionsRefusedGet(); }, "1"},
        {"sessions finished", [&] { return full.SessionsFinishedGet(); }, "30"},
        {"sessions aborted", [&] { return full.SessionsAbortedGet(); }, "4"},
        {"sessions reset", [&] { return full.SessionsResetByPeerGet(); }, "2"},
        {"rx first", [&] { return full.RxTimestampFirstGet(-1); }, "11"},
        {"rx last", [&] { return full.RxTimestampLastGet(-1); }, "22"},
        {"tx first", [&] { return full.TxTimestampFirstGet(-1); }, "33"},
        {"tx last", [&] { return full.TxTimestampLastGet(-1); }, "44"},
        {"tcp rx first", [&] { return full.TcpRxTimestampFirstGet(-1); }, "55"},
        {"tcp rx last", [&] { return full.TcpRxTimestampLastGet(-1); }, "66"},
        {"tcp tx first", [&] { return full.TcpTxTimestampFirstGet(-1); }, "77"},
        {"tcp tx last", [&] { return full.TcpTxTimestampLastGet(-1); }, "88"},
        {"rtt average", [&] { return full.RoundTripTimeAverageGet(42); }, "1500"},
        {"rtt minimum, negative", [&] { return full.RoundTripTimeMinimumGet(42); }, "-7"},
        {"rtt maximum of 0", [&] { return full.RoundTripTimeMaximumGet(42); }, "42"},
        // Fallbacks: a gate of 0 reads no time counter.
        {"no rx bytes", [&] { return gated.RxTimestampFirstGet(-1); }, "-1"},
        {"no rx bytes, last", [&] { return gated.RxTimestampLastGet(-2); }, "-2"},
        {"tx bytes, first", [&] { return gated.TxTimestampFirstGet(7); }, "9"},
        {"tx bytes, no last", [&] { return gated.TxTimestampLastGet(7); }, "The counter TxTimeLast is unavailable"},
        {"tcp tx gated by segments", [&] { return gated.TcpTxTimestampFirstGet(-1); }, "-1"},
        {"tcp rx without segments", [&] { return gated.TcpRxTimestampFirstGet(-1); },
         "The counter RxSegmentsTCP is unavailable"},
        {"rtt average of 0", [&] { return gated.RoundTripTimeAverageGet(42); }, "42"},
        {"rtt maximum", [&] { return gated.RoundTripTimeMaximumGet(42); }, "8"},
        {"no rtt minimum", [&] { return gated.RoundTripTimeMinimumGet(42); },
         "The counter MinimumRoundTripTime is unavailable"},
        {"finished, missing", [&] { return empty.FinishedGet(); }, "The counter Finished is unavailable"},
        {"rx first, no gate", [&] { return empty.RxTimestampFirstGet(-1); }, "The counter RxBytes is unavailable"},
        {"tcp tx last, no gate", [&] { return empty.TcpTxTimestampLastGet(-1); },
         "The counter TxSegmentsTCP is unavailable"},
        {"timestamp, missing", [&] { return empty.TimestampGet(); }, "The counter Timestamp is unavailable"},
        {"sessions, missing", [&] { return empty.SessionsResetByPeerGet(); },
         "The counter SessionsResetByPeer is unavailable"},
        {"rtt, missing", [&] { return empty.RoundTripTimeAverageGet(42); },
         "The counter AverageRoundTripTime is unavailable"},
    };
    // The full sample shows how values are turned: a finished value of -3 reads as 1, a negative
    // RTT minimum of -7 is returned as it is, but an RTT maximum of 0 yields the fallback 42. The
    // gated sample shows the gates: rx bytes of 0 give the fallback for both rx times, tx bytes of
    // 5 let the first tx time 9 through but the missing last time raises, and tcp tx segments of 0
    // give the fallback while missing tcp rx segments raise. On the empty sample, a time getter's
    // error names its missing gate rather than the time counter itself.
    for (const auto& k : counters) {
        SCOPED_TRACE(k.label);
        EXPECT_EQ(valueOrMessage(k.read), k.expected);
    }
    // Speeds: the HTTP bytes over the direction's duration, read first.
    const struct {
        const char* label;
        std::function<API::DataRate()> read;
        std::string expected;
    } speeds[] = {
        {"rx", [&] { return full.RxSpeedGet(); }, "2000 1.95 KiB/s"},
        {"tx", [&] { return full.TxSpeedGet(); }, "1500 1.46 KiB/s"},
        {"tcp rx", [&] { return full.TcpRxSpeedGet(); }, "800 800.00 B/s"},
        {"tcp tx", [&] { return full.TcpTxSpeedGet(); }, "6000 5.86 KiB/s"},
        {"rx, no duration", [&] { return gated.RxSpeedGet(); }, "The counter RxDuration is unavailable"},
        {"rx, nothing", [&] { return empty.RxSpeedGet(); }, "The counter RxDuration is unavailable"},
        {"tcp tx, nothing", [&] { return empty.TcpTxSpeedGet(); }, "The counter TxDurationTCP is unavailable"},
    };
    // Byte rates are shown as raw numbers and as text, so a wrong unit or rounding fails here even
    // when the rate is right.
    for (const auto& k : speeds) {
        SCOPED_TRACE(k.label);
        EXPECT_EQ(rateOrMessage(k.read), k.expected);
    }
}

TEST_F(HTTPMultiResultsTest, DebugCountersNameEveryCounterOfTheLatestMapAndKeepTheValuesOfEarlierNames) {
    // The first reply serves the snapshot's creation and the second its one Refresh. The second
    // map names 200 twice. Id 999 has no known name, so it is listed as CounterId(999).
    restart(R"("HTTP.MultiClient.GetCumulativeSnapshot": [)" + Once(Map("100, 200, 604, 999", "7, 4000, 2, 5")) +
            ", " + Once(Map("200, 999, 200", "1, 6, 2")) + "]");
    HTTPMultiResultSnapshot* s = newClient()->ResultGet();
    // The names follow the latest map's order, and unknown ids are included.
    EXPECT_EQ(s->DebugCountersNamesGet(),
              (std::vector<std::string>{"Timestamp", "RxBytes", "State_Established", "CounterId(999)"}));
    EXPECT_EQ(s->DebugCountersGetByName("State_Established"), 2);
    EXPECT_EQ(s->DebugCountersGetByName("CounterId(999)"), 5);
    // This is the second map: 200 with 1, 999 with 6, and 200 again with 2.
    s->Refresh();
    // A name twice: listed twice, the later value by name, the first by getter.
    EXPECT_EQ(s->DebugCountersNamesGet(), (std::vector<std::string>{"RxBytes", "CounterId(999)", "RxBytes"}));
    // Names missing from the latest map still answer with their last value: State_Established
    // keeps 2 and Timestamp keeps 7. Lookups are case-sensitive, and the empty name's message is
    // the text shown.
    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"RxBytes", "2"},
        {"CounterId(999)", "6"},
        {"State_Established", "2"},
        {"Timestamp", "7"},
        {"rxbytes", "The counter rxbytes is unavailable"},
        {"", "The counter (null) is unavailable"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(valueOrMessage([&] { return s->DebugCountersGetByName(k.name); }), k.expected);
    }
    // The getter takes the first 200 in the map, 1, while the lookup by name took the last, 2.
    // Getters read only the latest map, so Timestamp now raises even though its name still reads
    // 7.
    EXPECT_EQ(s->RxByteCountGet(), 1);
    EXPECT_EQ(valueOrMessage([&] { return s->TimestampGet(); }), "The counter Timestamp is unavailable");
}

// ---- The snapshot -------------------------------------------------------------------

TEST_F(HTTPMultiResultsTest, TheSnapshotIsStampedByThisHostsClockAndAFailedRefreshChangesNothing) {
    // The replies in order serve creation, then four failing refreshes, then one good refresh. The
    // failures are a refusal, two ids with one value, a list holding only the ids, and a bare
    // value array that is not a list.
    restart(R"("HTTP.MultiClient.GetCumulativeSnapshot": [)" + Once(Map("100, 200", "5, 10")) + ", " +
            RefusedOnce("refused") + ", " + Once(Map("100, 200", "6")) + ", " + Once(List(R"({"INT32": [100]})")) +
            ", " + Once(R"({"INT64": [4]})") + ", " + Once(Map("100, 200, 250", "7, 30, 40")) + "]");
    // The snapshot is stamped inside newClient, so its stamp must fall between this clock reading
    // and the one after it.
    const std::int64_t before = NowNanoseconds();
    HTTPMultiResultSnapshot* s = newClient()->ResultGet();
    const std::int64_t stamped = s->RefreshTimestampGet();
    EXPECT_LE(before, stamped);
    EXPECT_LE(stamped, NowNanoseconds());
    EXPECT_EQ(s->TimestampGet(), 5);
    // Each failing reply raises a different exception type, and errorOf reports the type together
    // with the message.
    const std::vector<std::string> errors{errorOf([&] { s->Refresh(); }), errorOf([&] { s->Refresh(); }),
                                          errorOf([&] { s->Refresh(); }), errorOf([&] { s->Refresh(); })};
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "API::ConfigError: Config error: refused",
                          "std::runtime_error: Counter map holds 2 ids and 1 values",
                          "std::out_of_range: vector::_M_range_check: __n (which is 1) >= this->size() (which is 1)",
                          "std::bad_cast: std::bad_cast"}));
    // None of the four failures moved the stamp, the values or the names, so a refresh commits
    // only once its whole reply has been read.
    EXPECT_EQ(s->RefreshTimestampGet(), stamped);
    EXPECT_EQ(s->TimestampGet(), 5);
    EXPECT_EQ(s->RxByteCountGet(), 10);
    EXPECT_EQ(s->DebugCountersNamesGet(), (std::vector<std::string>{"Timestamp", "RxBytes"}));
    s->Refresh();
    // The good refresh restamps with a later clock reading and takes the new values, with 250
    // giving tx bytes of 40.
    EXPECT_LT(stamped, s->RefreshTimestampGet());
    EXPECT_EQ(s->RxByteCountGet(), 30);
    EXPECT_EQ(s->TxByteCountGet(), 40);
}

TEST_F(HTTPMultiResultsTest, ASnapshotDescriptionShowsItsCountersAndMissingOnesAsUnavailable) {
    // Always answers every request, so creation and any refresh made by DescriptionGet all see the
    // same map.
    restart(R"("HTTP.MultiClient.GetCumulativeSnapshot": )" +
            Always(Map("200, 210, 250, 510, 520, 530, 540, 560, 570, 580",
                       "3145728, 2000000000, 512, 9, 8, 1, 0, 7, 1, 0")));
    HTTPMultiResultSnapshot* s = newClient()->ResultGet();
    // Keys are listed in alphabetical order. 3145728 bytes print as 3.00 MiB, and over the 2 s
    // held by 210 that gives 1.50 MiB/s. Tx has 512 bytes but no duration, so its speed prints
    // (unavailable) instead of raising.
    EXPECT_EQ(s->DescriptionGet(), "HTTPMultiResultSnapshot: {\n"
                                   "  ConnectionsAborted: 1\n"
                                   "  ConnectionsAttempted: 9\n"
                                   "  ConnectionsEstablished: 8\n"
                                   "  ConnectionsRefused: 0\n"
                                   "  RxByteCount: 3.00 MiB\n"
                                   "  RxSpeed: 1.50 MiB/s\n"
                                   "  SessionsAborted: 1\n"
                                   "  SessionsFinished: 7\n"
                                   "  SessionsResetByPeer: 0\n"
                                   "  TxByteCount: 512 B\n"
                                   "  TxSpeed: (unavailable)\n"
                                   "}\n");
}

TEST_F(HTTPMultiResultsTest, ResultsRefreshBatchesClientAndServerSnapshotsApartOrRefreshesThemOneByOne) {
    // Both passes use the same replies and calls, and only the way the refresh goes out differs.
    for (const bool batched : {true, false}) {
        SCOPED_TRACE(batched ? "batched" : "one by one");
        // A batch reply holds one map per snapshot, in the order the batch request names the
        // snapshots.
        const std::string clientBatch = Map("200", "1") + ", " + Map("200", "2") + ", " + Map("200", "3");
        const std::string serverBatch = Map("200", "91") + ", " + Map("200", "92");
        // Each Once reply of 0 is used up by one creation, three for the clients and two for the
        // servers. After that, single refreshes get 50 for a client or 60 for a server. The
        // one-by-one pass hands the two batch command names to restart as its second argument.
        restart(R"("HTTP.MultiClient.GetCumulativeSnapshot": [)" + Once(Map("200", "0")) + ", " +
                    Once(Map("200", "0")) + ", " + Once(Map("200", "0")) + ", " + Always(Map("200", "50")) +
                    R"(], "HTTP.MultiServer.GetCumulativeSnapshot": [)" + Once(Map("200", "0")) + ", " +
                    Once(Map("200", "0")) + ", " + Always(Map("200", "60")) +
                    R"(], "HTTP.MultiClient.GetCumulativeSnapshot/Batch": )" + Always(List(clientBatch)) +
                    R"(, "HTTP.MultiServer.GetCumulativeSnapshot/Batch": )" + Always(List(serverBatch)),
                batched ? std::vector<std::string>{}
                        : std::vector<std::string>{"HTTP.MultiClient.GetCumulativeSnapshot/Batch",
                                                   "HTTP.MultiServer.GetCumulativeSnapshot/Batch"});
        std::vector<HTTPMultiResultSnapshot*> clients;
        std::vector<HTTPMultiResultSnapshot*> servers;
        for (int i = 0; i < 3; ++i) clients.push_back(newClient()->ResultGet());
        for (int i = 0; i < 2; ++i) servers.push_back(newServer()->ResultGet());
        // Only the refresh's traffic is counted, not that of the five creations.
        mark();
        // The list mixes kinds on purpose. The requests below are grouped by kind in order of
        // first appearance, servers first because servers[1] leads, and keep the given order
        // within each kind.
        root().ResultsRefresh({servers[1], clients[0], servers[0], clients[1], clients[2]});
        std::vector<std::int64_t> held;
        for (HTTPMultiResultSnapshot* s : clients) held.push_back(s->RxByteCountGet());
        for (HTTPMultiResultSnapshot* s : servers) held.push_back(s->RxByteCountGet());
        const std::string client = "HTTP.MultiClient.GetCumulativeSnapshot";
        const std::string server = "HTTP.MultiServer.GetCumulativeSnapshot";
        if (batched) {
            // The server batch reply [91, 92] pairs with the request order 9002, 9001, so
            // servers[1] holds 91 and servers[0] holds 92, while the clients take 1, 2 and 3.
            EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{server + "/Batch", {"9002,9001"}},
                                                          {client + "/Batch", {"8001,8002,8003"}}}));
            EXPECT_EQ(held, (std::vector<std::int64_t>{1, 2, 3, 92, 91}));
        } else {
            // Without batches there is one call per snapshot, keeping the same grouping and order
            // as the batched requests.
            EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{server, {"9002"}},
                                                          {server, {"9001"}},
                                                          {client, {"8001"}},
                                                          {client, {"8002"}},
                                                          {client, {"8003"}}}));
            EXPECT_EQ(held, (std::vector<std::int64_t>{50, 50, 50, 60, 60}));
        }
    }
}

TEST_F(HTTPMultiResultsTest, ABatchHoldingAMapWithUnequalListsIsRefusedWholeAndChangesNoSnapshot) {
    // The batch's second map has two ids and one value.
    restart(R"("HTTP.MultiClient.GetCumulativeSnapshot": )" + Always(Map("200, 250", "5, 6")) +
            R"(, "HTTP.MultiClient.GetCumulativeSnapshot/Batch": )" +
            Always(List(Map("200", "1") + ", " + Map("200, 250", "2"))));
    HTTPMultiResultSnapshot* first = newClient()->ResultGet();
    HTTPMultiResultSnapshot* second = newClient()->ResultGet();
    const std::int64_t stamp = first->RefreshTimestampGet();
    // One bad map refuses the whole batch, even though the first map was good. The stamp and all
    // four values remain those read at creation.
    EXPECT_EQ(errorOf([&] { root().ResultsRefresh({first, second}); }),
              "std::runtime_error: Counter map holds 2 ids and 1 values");
    EXPECT_EQ(first->RefreshTimestampGet(), stamp);
    EXPECT_EQ((std::vector<std::int64_t>{first->RxByteCountGet(), first->TxByteCountGet(),
                                         second->RxByteCountGet(), second->TxByteCountGet()}),
              (std::vector<std::int64_t>{5, 6, 5, 6}));
}

// ---- The history ----------------------------------------------------------------------

TEST_F(HTTPMultiResultsTest, TheHistoryAppendsInArrivalOrderAndLooksUpByIndexTimeAndLatest) {
    // Cumulative stamps are out of time order, 100, 300 then 200, to show that nothing sorts them.
    const std::string cumulative =
        Map("100, 200", "100, 1") + ", " + Map("100, 200", "300, 3") + ", " + Map("100, 200", "200, 2");
    const std::string interval = Map("100, 200", "300, 13") + ", " + Map("100, 200", "100, 11");
    // Each History gives the refresh time, then the interval list, then the cumulative list.
    restart(R"("HTTP.MultiClient.GetHistory": [)" + Once(History(10, interval, cumulative)) + ", " +
            Once(History(11, "", cumulative)) + "]");
    HTTPMultiResultHistory* h = newClient()->ResultHistoryGet();
    EXPECT_EQ(h->RefreshTimestampGet(), 10);
    // Samples stay in arrival order and are not sorted by time.
    EXPECT_EQ(Times(h->CumulativeGet()), (std::vector<std::int64_t>{100, 300, 200}));
    EXPECT_EQ(Times(h->IntervalGet()), (std::vector<std::int64_t>{300, 100}));
    // Latest means the last sample appended (time 200, rx 2), not the one with the greatest time.
    EXPECT_EQ(h->CumulativeLatestGet()->RxByteCountGet(), 2);
    EXPECT_EQ(h->IntervalLatestGet()->RxByteCountGet(), 11);
    // The second reply repeats the same cumulative samples, and they are appended again with no
    // check for duplicates. Its empty interval list leaves two interval samples.
    h->Refresh();
    EXPECT_EQ(h->RefreshTimestampGet(), 11);
    const std::vector<HTTPMultiResultData*> samples = h->CumulativeGet();
    EXPECT_EQ(Times(samples), (std::vector<std::int64_t>{100, 300, 200, 100, 300, 200}));
    EXPECT_EQ(h->CumulativeLengthGet(), 6u);
    EXPECT_EQ(h->IntervalLengthGet(), 2u);
    EXPECT_EQ(h->CumulativeLatestGet(), samples[5]);
    EXPECT_EQ(h->CumulativeGetByIndex(4), samples[4]);
    // A lookup by time returns the first match: time 300 gives samples[1], even though samples[4]
    // has the same time.
    EXPECT_EQ(h->CumulativeGetByTime(300), samples[1]);
    EXPECT_EQ(h->IntervalGetByTime(100), h->IntervalGetByIndex(1));
    const std::string outOfRange = "Value outside of allowed range";
    // Index 6 equals the length, and time 250 and interval time 200 are absent. All of these raise
    // a ConfigError rather than returning null.
    EXPECT_EQ(messageOf<API::ConfigError>([&] { h->CumulativeGetByIndex(6); }), outOfRange);
    EXPECT_EQ(messageOf<API::ConfigError>([&] { h->CumulativeGetByTime(250); }), outOfRange);
    EXPECT_EQ(messageOf<API::ConfigError>([&] { h->IntervalGetByTime(200); }), outOfRange);
    EXPECT_EQ(messageOf<API::ConfigError>([&] { h->IntervalGetByIndex(2); }), outOfRange);
    // Samples are the history's, not among its described children.
    EXPECT_EQ(samples[0]->ParentGet(), h);
    EXPECT_EQ(h->GetChildrenByType<HTTPMultiResultData>(), std::vector<HTTPMultiResultData*>{});
}

// One reply adds at most API::kMaxSamplesPerReply samples to each list,
// the newest, with a WARNING line naming what was left out.
TEST_F(HTTPMultiResultsTest, OneHistoryReplyAddsABoundedNumberOfSamples) {
    // Two more samples than the cap, stamped 1 through received, so the two oldest must be
    // dropped.
    const std::size_t received = API::kMaxSamplesPerReply + 2;
    std::string cumulative;
    for (std::size_t t = 1; t <= received; ++t) {
        cumulative += (t > 1 ? ", " : "") + Map("100", std::to_string(t));
    }
    restart(R"("HTTP.MultiClient.GetHistory": )" + Once(History(10, Map("100", "7"), cumulative)));
    // Warnings are captured before the creation, because creation is what reads the oversized
    // reply.
    omtest::LogCapture log(Orvanta::Logging::WARNING);
    HTTPMultiResultHistory* h = newClient()->ResultHistoryGet();
    EXPECT_EQ(h->CumulativeLengthGet(), API::kMaxSamplesPerReply);
    // Stamps 1 and 2 were dropped, so the oldest sample kept has stamp 3.
    EXPECT_EQ(h->CumulativeGetByIndex(0)->TimestampGet(), 3);
    EXPECT_EQ(h->CumulativeLatestGet()->TimestampGet(), static_cast<std::int64_t>(received));
    // The one-sample interval list is under the cap, so it is kept whole and produces no warning.
    EXPECT_EQ(Times(h->IntervalGet()), std::vector<std::int64_t>{7});
    EXPECT_EQ(omtest::Warnings(log), std::vector<std::string>{"HTTPMultiResultHistory: one reply held " +
                                                              std::to_string(received) +
                                                              " cumulative samples; the newest " +
                                                              std::to_string(API::kMaxSamplesPerReply) + " are kept"});
}

TEST_F(HTTPMultiResultsTest, ALookupByTimeStopsAtASampleWithoutATimeStamp) {
    // The middle sample has no 100 counter, so it has no time stamp.
    restart(R"("HTTP.MultiClient.GetHistory": )" +
            Always(History(1, "", Map("100", "1") + ", " + Map("200", "5") + ", " + Map("100", "2"))));
    HTTPMultiResultHistory* h = newClient()->ResultHistoryGet();
    // The scan from the front finds time 1 at index 0 before it reaches the unstamped sample.
    EXPECT_EQ(h->CumulativeGetByTime(1), h->CumulativeGetByIndex(0));
    // Time 2 is at index 2, but the scan raises at index 1 instead of skipping that sample.
    EXPECT_EQ(messageOf<API::DomainError>([&] { h->CumulativeGetByTime(2); }), "The counter Timestamp is unavailable");
    // The unstamped sample was still stored; it only blocks lookups by time that pass it.
    EXPECT_EQ(h->CumulativeLengthGet(), 3u);
}

TEST_F(HTTPMultiResultsTest, ClearReleasesTheSamplesKeepsTheTimeStampAndTheNextRefreshHoldsOnlyNewSamples) {
    restart(R"("HTTP.MultiClient.GetHistory": [)" + Once(History(20, Map("100", "1"), Map("100", "2"))) + ", " +
            Once(History(21, "", Map("100", "3"))) + "]");
    HTTPMultiResultHistory* h = newClient()->ResultHistoryGet();
    // The proxies watch the two latest samples, so their release can be seen after Clear.
    proxy::Proxy<HTTPMultiResultData> cumulative(h->CumulativeLatestGet());
    proxy::Proxy<HTTPMultiResultData> interval(h->IntervalLatestGet());
    mark();
    h->Clear();
    // Clear works locally and sends nothing to the server.
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
    // Both proxies are now null, so the cleared samples were destroyed and not just unlisted.
    EXPECT_EQ(cumulative.get(), nullptr);
    EXPECT_EQ(interval.get(), nullptr);
    // Clear keeps the refresh time stamp from creation.
    EXPECT_EQ(h->RefreshTimestampGet(), 20);
    EXPECT_EQ(h->CumulativeLengthGet(), 0u);
    EXPECT_EQ(h->IntervalGet(), std::vector<HTTPMultiResultData*>{});
    // On an empty history, asking for the latest sample raises a ConfigError instead of returning
    // null.
    EXPECT_EQ(messageOf<API::ConfigError>([&] { h->CumulativeLatestGet(); }), "Value outside of allowed range");
    EXPECT_EQ(messageOf<API::ConfigError>([&] { h->IntervalLatestGet(); }), "Value outside of allowed range");
    // The next refresh holds only the new sample with stamp 3; its empty interval list leaves that
    // list empty.
    h->Refresh();
    EXPECT_EQ(h->RefreshTimestampGet(), 21);
    EXPECT_EQ(Times(h->CumulativeGet()), std::vector<std::int64_t>{3});
    EXPECT_EQ(h->IntervalLengthGet(), 0u);
}

TEST_F(HTTPMultiResultsTest, EachElementOfAHistoryIsReadOnItsOwnButUnequalListsRefuseTheWholeReply) {
    // A map holding only its id list, with no value list.
    const std::string shortMap = List(R"({"INT32": [100]})");
    // The replies serve creation, then each of the five refreshes below in turn.
    restart(R"("HTTP.MultiClient.GetHistory": [)" + Once(History(1, "", Map("100", "1"))) + ", " +
            Once(List(R"({"INT64": [2]})")) + ", " + Once(List("")) + ", " +
            Once(History(4, Map("100", "40"), Map("100", "41") + ", " + shortMap + ", " + Map("100", "43"))) + ", " +
            Once(History(5, Map("100", "50"), Map("100", "51") + ", " + Map("100", "52, 53"))) + ", " +
            RefusedOnce("refused") + "]");
    HTTPMultiResultHistory* h = newClient()->ResultHistoryGet();
    std::vector<std::string> seen;
    const auto look = [&] {
        seen.push_back(std::to_string(h->RefreshTimestampGet()) + ":" + std::to_string(h->CumulativeLengthGet()) +
                       "/" + std::to_string(h->IntervalLengthGet()));
    };
    look();
    h->Refresh();  // the time stamp alone
    look();
    h->Refresh();  // nothing at all
    look();
    h->Refresh();  // the cumulative list ends at the short map
    look();
    // A map with unequal lists refuses the whole reply. Interval 50 and cumulative 51 are not
    // added and the stamp stays 4, unlike the short map, whose earlier samples were kept.
    EXPECT_EQ(errorOf([&] { h->Refresh(); }), "std::runtime_error: Counter map holds 1 ids and 2 values");
    look();
    EXPECT_EQ(errorOf([&] { h->Refresh(); }), "API::ConfigError: Config error: refused");
    look();
    // The walk shows that a stamp-only reply moves just the stamp to 2, and an empty reply sets
    // the stamp to 0 but keeps the samples. The history reply then adds cumulative 41 and interval
    // 40 but drops 43, which came after the short map.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:1/0", "2:1/0", "0:1/0", "4:2/1", "4:2/1", "4:2/1"}));
    EXPECT_EQ(Times(h->CumulativeGet()), (std::vector<std::int64_t>{1, 41}));
    EXPECT_EQ(Times(h->IntervalGet()), std::vector<std::int64_t>{40});
}

// Each History/Batch reply holds one whole History per history asked for.
TEST_F(HTTPMultiResultsTest, ResultsRefreshBatchesClientAndServerHistoriesApart) {
    restart(R"("HTTP.MultiClient.GetHistory": )" + Always(History(1, "", "")) +
            R"(, "HTTP.MultiServer.GetHistory": )" + Always(History(2, "", "")) +
            R"(, "HTTP.MultiClient.GetHistory/Batch": )" +
            Always(List(History(31, "", Map("100", "31")) + ", " + History(32, Map("100", "32"), ""))) +
            R"(, "HTTP.MultiServer.GetHistory/Batch": )" + Always(List(History(41, "", Map("100", "41")))));
    HTTPMultiResultHistory* c1 = newClient()->ResultHistoryGet();
    HTTPMultiResultHistory* c2 = newClient()->ResultHistoryGet();
    HTTPMultiResultHistory* s1 = newServer()->ResultHistoryGet();
    mark();
    // c1 comes first, so the client batch goes first, carrying both client histories in the given
    // order; the server batch follows with s1.
    root().ResultsRefresh({c1, s1, c2});
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.MultiClient.GetHistory/Batch", {"8001,8002"}},
                                                  {"HTTP.MultiServer.GetHistory/Batch", {"9001"}}}));
    // Each history takes its own element of its batch, refresh time included.
    EXPECT_EQ((std::vector<std::int64_t>{c1->RefreshTimestampGet(), c2->RefreshTimestampGet(),
                                         s1->RefreshTimestampGet()}),
              (std::vector<std::int64_t>{31, 32, 41}));
    EXPECT_EQ(Times(c1->CumulativeGet()), std::vector<std::int64_t>{31});
    // c2's element has only an interval sample, so only c2's interval list grows.
    EXPECT_EQ(Times(c2->IntervalGet()), std::vector<std::int64_t>{32});
    EXPECT_EQ(Times(s1->CumulativeGet()), std::vector<std::int64_t>{41});
}

TEST_F(HTTPMultiResultsTest, TheHistoryDescribesOnlyItsTimeStampAndASampleItsCounters) {
    restart(R"("HTTP.MultiServer.GetHistory": )" +
            Always(History(1700000000, "", Map("200, 210, 250, 260, 510, 520, 530, 540, 560, 570, 580",
                                               "2048, 1000000000, 100, 0, 5, 4, 1, 0, 3, 1, 0"))));
    HTTPMultiResultHistory* h = newServer()->ResultHistoryGet();
    // The history's description shows only its refresh stamp and none of its samples.
    EXPECT_EQ(h->DescriptionGet(), "HTTPMultiResultHistory: {\n"
                                   "  RefreshTimestamp: 1700000000\n"
                                   "}\n");
    // The description refreshed the history, which appended.
    EXPECT_EQ(h->CumulativeLengthGet(), 2u);
    // 2048 bytes print as 2.00 KiB, and over the 1 s in 210 that is 2.00 KiB/s. The tx duration
    // 260 is 0, so TxSpeed prints (unknown), whereas a missing duration printed (unavailable) in
    // the snapshot description.
    EXPECT_EQ(h->CumulativeLatestGet()->DescriptionGet(), "HTTPMultiResultData: {\n"
                                                          "  ConnectionsAborted: 1\n"
                                                          "  ConnectionsAttempted: 5\n"
                                                          "  ConnectionsEstablished: 4\n"
                                                          "  ConnectionsRefused: 0\n"
                                                          "  RxByteCount: 2.00 KiB\n"
                                                          "  RxSpeed: 2.00 KiB/s\n"
                                                          "  SessionsAborted: 1\n"
                                                          "  SessionsFinished: 3\n"
                                                          "  SessionsResetByPeer: 0\n"
                                                          "  TxByteCount: 100 B\n"
                                                          "  TxSpeed: (unknown)\n"
                                                          "}\n");
}

}  // namespace
