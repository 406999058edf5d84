// HTTP session informations and their snapshots end to end against the
// simulated server: what creating, reading and releasing them sends, the
// counters of a finished session from both sides, the direction of the
// average data speed, missing counters, batched and one-by-one refreshes,
// and the faults that leave nothing half made or half stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "api/core/Exception.h"
#include "api/http/HTTPClient.h"
#include "api/http/HTTPEnumerations.h"
#include "api/http/HTTPServer.h"
#include "api/http/results/HTTPResultData.h"
#include "api/http/results/HTTPResultHistory.h"
#include "api/http/results/HTTPResultSnapshot.h"
#include "api/http/results/HTTPSessionInfo.h"
#include "api/l3/IPv4Configuration.h"
#include "api/schedule/Schedule.h"
#include "api/server/Kestrix.h"
#include "tests/api/l3/Layer3TestSupport.h"
#include "tests/support/ObjectModelSupport.h"

namespace {

using API::HTTPClient;
using API::HTTPResultData;
using API::HTTPResultHistory;
using API::HTTPRequestMethod;
using API::HTTPRequestStatus;
using API::HTTPResultSnapshot;
using API::HTTPSessionInfo;
using l3test::Sent;

using srvtest::Id;

// Fixture with one plain HTTP server per connection and clients of it on a second port; restart
// drops both and starts a new simulated server.
class HTTPResultsTest : public l3test::Layer3Test {
protected:
    API::HTTPServer* web() {
        if (!web_) {
            API::KestrixPort* p = port("02:00:00:00:00:0a");
            p->Layer3IPv4Set()->IpSet("10.0.0.10");
            web_ = p->ProtocolHttpServerAdd();
        }
        return web_;
    }
    // A client of web() asking for `bytes` at 200000 B/s.
    HTTPClient* client(HTTPRequestMethod method = HTTPRequestMethod::Get, std::int64_t bytes = 4000) {
        // Called first so the server exists at the address the client is given.
        web();
        HTTPClient* c = port("02:00:00:00:00:0c")->ProtocolHttpClientAdd();
        c->RemoteAddressSet("10.0.0.10");
        c->HttpMethodSet(method);
        c->RequestSizeSet(bytes);
        c->RequestRateLimitSet(200000);
        // With a scheduled start the request waits until run() starts the schedule's first entry;
        // 4000 bytes at 200000 B/s then take 20 ms.
        c->RequestStartTypeSet(HTTPClient::RequestStartType::Scheduled);
        return c;
    }
    // Runs the client's request to its end (at most 5 s).
    static void run(HTTPClient& c) {
        c.ScheduleGet().at(0)->Start();
        // Polls every 10 ms, at most 500 times, so about 5 s.
        for (int i = 0; i < 500 && c.RequestStatusGet() != HTTPRequestStatus::Finished; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Being inside a helper, a failed ASSERT returns only from run, not from the calling test.
        ASSERT_EQ(c.RequestStatusGet(), HTTPRequestStatus::Finished);
    }

    // A new server with this scenario, reached by a new connection.
    void restart(const std::string& scenario) {
        // The root is released first, and the connection, mark and server pointers are cleared,
        // because they all belong to the old connection.
        releaseRoot();
        connection_ = nullptr;
        mark_ = 0;
        web_ = nullptr;
        start(scenario);
    }
    // The requests since the last mark, once `count` destroy commands
    // (sent without waiting) are in the journal.
    std::vector<Sent> sentAfterDestroys(std::size_t count) {
        // Destroys are sent without waiting, so this waits until the journal holds `count` of them
        // before reading.
        EXPECT_TRUE(server().waitJournal("HTTP.SessionInfo.Destroy", count));
        return sentSinceMark();
    }

    API::HTTPServer* web_ = nullptr;
};

// ---- Creating and releasing --------------------------------------------------

TEST_F(HTTPResultsTest, TheFirstGetCreatesReadsAndFetchesTheSnapshotAndLaterOnesSendNothing) {
    HTTPClient* c = client();
    mark();
    // The first get sends five requests: the creation with the client's id, then reads of request
    // type, request value and method, then the first cumulative snapshot.
    HTTPSessionInfo* info = c->HttpSessionInfoGet();
    const std::string sid = Id(*info);
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.SessionInfo.CreateClientInfo", {Id(*c)}},
                                                  {"HTTP.SessionInfo.GetRequestType", {sid}},
                                                  {"HTTP.SessionInfo.GetRequestValue", {sid}},
                                                  {"HTTP.SessionInfo.GetMethod", {sid}},
                                                  {"HTTP.SessionInfo.GetCumulativeSnapshot", {sid}}}));
    // A second get returns the held object, and the client's result is the session information's
    // own snapshot.
    EXPECT_EQ(c->HttpSessionInfoGet(), info);
    EXPECT_EQ(c->ResultGet(), info->ResultGet());
    EXPECT_EQ(info->RoleGet(), HTTPSessionInfo::Role::Client);
    EXPECT_EQ(info->RequestTypeGet(), API::HTTPRequestType::Size);
    EXPECT_EQ(info->RequestValueGet(), 4000);
    EXPECT_EQ(info->RequestSizeGet(), 4000);
    EXPECT_EQ(info->RequestDurationGet(), 0);
    EXPECT_EQ(info->RequestMethodGet(), HTTPRequestMethod::Get);
    EXPECT_EQ(info->ServerClientIdGet(), "");
    // Every read above was answered from values held since the creation.
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});

    c->HttpSessionInfoDestroy();
    // A second destroy of an already released information sends nothing more.
    c->HttpSessionInfoDestroy();
    EXPECT_EQ(sentAfterDestroys(1), (std::vector<Sent>{{"HTTP.SessionInfo.Destroy", {sid}}}));
    // A get after the destroy creates a new information with a new id.
    const std::string againId = Id(*c->HttpSessionInfoGet());
    EXPECT_NE(againId, sid);
    mark();
    // Removing the client releases its session information; its Destroy is the first request the
    // removal sends.
    c->PortGet()->ProtocolHttpClientRemove(*c);
    const std::vector<Sent> sent = sentAfterDestroys(2);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), (Sent{"HTTP.SessionInfo.Destroy", {againId}}));
}

TEST_F(HTTPResultsTest, AServerKeepsOneSessionInformationPerClientId) {
    HTTPClient* c = client();
    run(*c);
    const std::string cid = c->ServerClientIdGet();
    // The server-side client id is the server's id and the client's id joined by "/".
    EXPECT_EQ(cid, Id(*web()) + "/" + c->ClientIdGet());
    mark();
    HTTPSessionInfo* info = web()->HttpSessionInfoGet(cid);
    const std::string sid = Id(*info);
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.SessionInfo.CreateServerInfoForClient", {Id(*web()), cid}},
                                                  {"HTTP.SessionInfo.GetRequestType", {sid}},
                                                  {"HTTP.SessionInfo.GetRequestValue", {sid}},
                                                  {"HTTP.SessionInfo.GetMethod", {sid}},
                                                  {"HTTP.SessionInfo.GetCumulativeSnapshot", {sid}}}));
    // Held per client id: the same id returns the same object without a request.
    EXPECT_EQ(web()->HttpSessionInfoGet(cid), info);
    EXPECT_EQ(info->RoleGet(), HTTPSessionInfo::Role::Server);
    EXPECT_EQ(info->ServerClientIdGet(), cid);
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
    // Unlike the request fields, the status is asked for on each call, and the error message also
    // comes from a GetRequestStatus request, so two of them are expected.
    EXPECT_EQ(info->RequestStatusGet(), HTTPRequestStatus::Finished);
    EXPECT_EQ(info->ErrorMessageGet(), "");
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.SessionInfo.GetRequestStatus", {sid}},
                                                  {"HTTP.SessionInfo.GetRequestStatus", {sid}}}));

    // An unknown client id is refused, and nothing is held for it, so both attempts send a
    // creation and raise the same message.
    EXPECT_EQ(messageOf<API::ConfigError>([&] { web()->HttpSessionInfoGet("nobody"); }),
              messageOf<API::ConfigError>([&] { web()->HttpSessionInfoGet("nobody"); }));
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.SessionInfo.CreateServerInfoForClient", {Id(*web()), "nobody"}},
                                                  {"HTTP.SessionInfo.CreateServerInfoForClient", {Id(*web()), "nobody"}}}));
    web()->HttpSessionInfoDestroy(cid);
    // As for a client, a second destroy for the same id sends nothing.
    web()->HttpSessionInfoDestroy(cid);
    EXPECT_EQ(sentAfterDestroys(1), (std::vector<Sent>{{"HTTP.SessionInfo.Destroy", {sid}}}));
}

// ---- Counters ----------------------------------------------------------------------

TEST_F(HTTPResultsTest, AFinishedSessionShowsItsBytesFromBothSides) {
    HTTPClient* c = client(HTTPRequestMethod::Get, 4000);
    run(*c);
    HTTPResultSnapshot* mine = c->ResultGet();
    HTTPResultSnapshot* theirs = web()->ResultGet(c->ServerClientIdGet());
    struct Side {
        const char* name;
        HTTPResultSnapshot* snapshot;
        std::int64_t rxHeader, rxPayload, txHeader, txPayload;
    };
    // For a GET the client receives a 180-byte header plus the 4000-byte payload and sends a
    // 120-byte header; the server's side is the mirror image.
    for (const Side& side : {Side{"client", mine, 180, 4000, 120, 0}, Side{"server", theirs, 120, 0, 180, 4000}}) {
        SCOPED_TRACE(side.name);
        const HTTPResultSnapshot& s = *side.snapshot;
        EXPECT_EQ(s.RxByteCountHeaderGet(), side.rxHeader);
        EXPECT_EQ(s.RxByteCountPayloadGet(), side.rxPayload);
        EXPECT_EQ(s.RxByteCountTotalGet(), side.rxHeader + side.rxPayload);
        EXPECT_EQ(s.TxByteCountHeaderGet(), side.txHeader);
        EXPECT_EQ(s.TxByteCountPayloadGet(), side.txPayload);
        EXPECT_EQ(s.TxByteCountTotalGet(), side.txHeader + side.txPayload);
        EXPECT_EQ(s.RxTimestampFirstGet(), s.TxTimestampFirstGet());
        EXPECT_GE(s.TimestampGet(), s.TimeFirstSnapshotCreated());
        // Directly after its creation the snapshot's refresh time equals its own time stamp.
        EXPECT_EQ(s.RefreshTimestampGet(), s.TimestampGet());
        EXPECT_EQ(s.IntervalDurationGet(), 1000000000);
        // The payload took 20 ms at 200000 B/s.
        const bool receives = side.rxPayload > 0;
        const std::int64_t first = receives ? s.RxTimestampFirstGet() : s.TxTimestampFirstGet();
        const std::int64_t last = receives ? s.RxTimestampLastGet() : s.TxTimestampLastGet();
        // 4000 B at 200000 B/s is 0.02 s, that is 20000000 ns between the first and last byte of
        // the payload direction.
        EXPECT_EQ(last - first, 20000000);
        const API::DataRate rate = receives ? s.RxByteCountRateGet() : s.TxByteCountRateGet();
        // The rate counts header and payload over that span: 4180 B / 0.02 s = 209000 B/s.
        EXPECT_DOUBLE_EQ(rate.ByteRateGet(), 4180.0 / 0.02);
        // The header-only direction took no time.
        EXPECT_EQ((receives ? s.TxByteCountRateGet() : s.RxByteCountRateGet()).toString(), "(unknown)");
        // No latency or jitter counters come for this session, so each getter returns the fallback
        // it is given.
        EXPECT_EQ(s.LatencyAverageGet(-1), -1);
        EXPECT_EQ(s.JitterGet(-2), -2);
    }
}

TEST_F(HTTPResultsTest, TheAverageDataSpeedFollowsThePayloadForEachSideAndMethod) {
    // The average speed follows the direction that carries the payload; HEAD and POST are expected
    // to raise InvalidEnumException instead.
    const struct {
        HTTPRequestMethod method;
        bool serverSide;
        const char* direction;
    } cases[] = {{HTTPRequestMethod::Get, false, "Rx"},
                 {HTTPRequestMethod::Put, false, "Tx"},
                 {HTTPRequestMethod::Get, true, "Tx"},
                 {HTTPRequestMethod::Put, true, "Rx"},
                 {HTTPRequestMethod::Head, false, "InvalidEnumException"},
                 {HTTPRequestMethod::Post, true, "InvalidEnumException"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(API::ConvertHTTPRequestMethodToString(k.method) + (k.serverSide ? " server" : " client"));
        HTTPClient* c = client(k.method);
        run(*c);
        HTTPResultSnapshot* s = k.serverSide ? web()->ResultGet(c->ServerClientIdGet()) : c->ResultGet();
        std::string direction;
        try {
            const double speed = s->AverageDataSpeedGet().ByteRateGet();
            const double rx = s->RxByteCountRateGet().ByteRateGet();
            const double tx = s->TxByteCountRateGet().ByteRateGet();
            // The two rates must differ, or the comparison below could not tell which one the
            // speed matched.
            ASSERT_NE(rx, tx);
            direction = speed == rx ? "Rx" : speed == tx ? "Tx" : "neither";
        } catch (const API::InvalidEnumException<HTTPRequestMethod>& e) {
            direction = "InvalidEnumException";
            // The exception text ends with ": " and the method's numeric value.
            EXPECT_EQ(std::string(e.what()).substr(std::string(e.what()).rfind(": ")),
                      ": " + std::to_string(static_cast<int>(k.method)));
        }
        EXPECT_EQ(direction, k.direction);
        // Removing the client keeps each case's client and session apart from the next.
        c->PortGet()->ProtocolHttpClientRemove(*c);
    }
}

TEST_F(HTTPResultsTest, MissingCountersRaiseWithTheirNamesAndLatenciesFallBack) {
    // The scenario leaves out counters 180, 160, 220 and 250; 180 is RxHeaderBytes.
    restart(R"({"omit_counters": {"HTTP.SessionInfo": [180, 160, 220, 250]}})");
    HTTPClient* c = client(HTTPRequestMethod::Get);
    run(*c);
    HTTPResultSnapshot* s = c->ResultGet();
    s->Refresh();
    const std::string header = "The counter RxHeaderBytes is unavailable";
    // The header count, every total or rate built from it, and the average speed all raise
    // DomainError naming that counter.
    EXPECT_EQ(messageOf<API::DomainError>([&] { s->RxByteCountHeaderGet(); }), header);
    EXPECT_EQ(messageOf<API::DomainError>([&] { s->RxByteCountTotalGet(); }), header);
    EXPECT_EQ(messageOf<API::DomainError>([&] { s->RxByteCountRateGet(); }), header);
    EXPECT_EQ(messageOf<API::DomainError>([&] { s->AverageDataSpeedGet(); }), header);
    EXPECT_EQ(messageOf<API::DomainError>([&] { s->RxTimestampLastGet(); }),
              "The counter TimeLastReceived is unavailable");
    // Latency and jitter do not raise for absent counters; they return the fallback.
    EXPECT_EQ(s->LatencyAverageGet(7), 7);
    EXPECT_EQ(s->JitterGet(9), 9);
    // Counters not left out still read: the transmitted header of 120 B with no payload.
    EXPECT_EQ(s->TxByteCountTotalGet(), 120);
}

TEST_F(HTTPResultsTest, DescriptionsShowTimesSinceTheFirstSnapshotAndLatenciesWithoutFallbackErrors) {
    // Every snapshot reply is the same: time stamp 5 followed by a counter map of twelve ids and
    // values.
    restart(R"({"replies": {"HTTP.SessionInfo.GetCumulativeSnapshot": {"payload": {"LIST": [{"INT64": [5]},
        {"LIST": [{"INT32": [100, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220]},
                  {"INT64": [1000, 3000, 7, 0, 1000, 2000000, 1001500000, 0, 0, 100, 1000, 2500]}]}]}}}})");
    HTTPResultSnapshot* s = client(HTTPRequestMethod::Put)->ResultGet();
    // The refresh time stamp (7) comes from the counter map, not from the reply's leading time
    // stamp (5).
    EXPECT_EQ(s->RefreshTimestampGet(), 7);
    EXPECT_EQ(s->TimeSnapshotRequested(), 5);
    // The received time stamps: none (0) and 2 ms after the first snapshot;
    // the sent ones: at it and 1 s after; only the average latency came.
    EXPECT_EQ(s->DescriptionGet(), "HTTPResultSnapshot: {\n"
                                   "  Cumulative/Interval: Cumulative\n"
                                   "  Jitter: 0.00ns\n"
                                   "  Latency.Average: 2.50us\n"
                                   "  Latency.Maximum: 0.00ns\n"
                                   "  Latency.Minimum: 0.00ns\n"
                                   "  RefreshTimestamp: 7\n"
                                   "  Rx.ByteCount.Header: 0 B\n"
                                   "  Rx.ByteCount.Payload: 0 B\n"
                                   "  Rx.ByteCount.Rate: (unknown)\n"
                                   "  Rx.ByteCount.Total: 0 B\n"
                                   "  Rx.Time.First: (not available)\n"
                                   "  Rx.Time.Last: 2.00ms\n"
                                   "  Tx.ByteCount.Header: 100 B\n"
                                   "  Tx.ByteCount.Payload: 1000 B\n"
                                   "  Tx.ByteCount.Rate: 1.07 KiB/s\n"
                                   "  Tx.ByteCount.Total: 1.07 KiB\n"
                                   "  Tx.Time.First: 0.00ns\n"
                                   "  Tx.Time.Last: 1.00s\n"
                                   "}\n");
}

// ---- Refreshing ---------------------------------------------------------------------

TEST_F(HTTPResultsTest, ResultsRefreshSendsOneBatchOrOneRequestPerSnapshotInOrder) {
    // Runs once with the batch command available and once with it removed from the server.
    for (const bool batched : {true, false}) {
        SCOPED_TRACE(batched ? "batched" : "one by one");
        restart(batched ? "{}" : R"({"remove_commands": ["HTTP.SessionInfo.GetCumulativeSnapshot/Batch"]})");
        std::vector<HTTPResultSnapshot*> snapshots;
        std::vector<std::string> ids;
        for (int i = 0; i < 3; ++i) {
            HTTPClient* c = client();
            snapshots.push_back(c->ResultGet());
            ids.push_back(Id(*c->HttpSessionInfoGet()));
        }
        // Reversed so the expected order follows the order passed to ResultsRefresh, not the order
        // of creation.
        std::reverse(snapshots.begin(), snapshots.end());
        std::reverse(ids.begin(), ids.end());
        mark();
        root().ResultsRefresh({snapshots.begin(), snapshots.end()});
        const std::string command = "HTTP.SessionInfo.GetCumulativeSnapshot";
        if (batched) {
            // With the batch command, one request carries all ids joined by commas; without it,
            // one request per snapshot is sent in the same order.
            EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{command + "/Batch", {ids[0] + "," + ids[1] + "," + ids[2]}}}));
        } else {
            EXPECT_EQ(sentSinceMark(),
                      (std::vector<Sent>{{command, {ids[0]}}, {command, {ids[1]}}, {command, {ids[2]}}}));
        }
    }
}

// ---- Histories ------------------------------------------------------------------------

TEST_F(HTTPResultsTest, AHistoryIsFetchedOnceAndHoldsItsSettingsUntilTheySucceedInChanging) {
    HTTPClient* c = client();
    const std::string sid = Id(*c->HttpSessionInfoGet());
    mark();
    // The history is fetched once; the interval duration and buffer length are each asked once and
    // then held.
    HTTPResultHistory* h = c->ResultHistoryGet();
    EXPECT_EQ(c->ResultHistoryGet(), h);
    EXPECT_EQ(h->SamplingIntervalDurationGet(), 1000000000);
    EXPECT_EQ(h->SamplingIntervalDurationGet(), 1000000000);
    EXPECT_EQ(h->SamplingBufferLengthGet(), 60);
    EXPECT_EQ(h->SamplingBufferLengthGet(), 60);
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.SessionInfo.GetCombinedSnapshotHistory", {sid}},
                                                  {"HTTP.SessionInfo.GetIntervalDuration", {sid}},
                                                  {"HTTP.SessionInfo.GetBufferLength", {sid}}}));
    ASSERT_EQ(h->CumulativeLengthGet(), 1u);
    const std::int64_t refreshed = h->RefreshTimestampGet();

    // Changing the buffer length keeps the samples.
    h->SamplingBufferLengthSet(30);
    EXPECT_EQ(h->CumulativeLengthGet(), 1u);
    // The simulated server refuses an interval of 5 ns with "Invalid config: 5"; the samples and
    // the held interval stay as they were.
    EXPECT_EQ(messageOf<API::ConfigError>([&] { h->SamplingIntervalDurationSet(5); }), "Invalid config: 5");
    EXPECT_EQ(h->CumulativeLengthGet(), 1u);
    // An accepted interval change empties both sample lists but leaves the refresh time stamp as
    // it was.
    h->SamplingIntervalDurationSet(500000000);
    EXPECT_EQ(h->CumulativeLengthGet(), 0u);
    EXPECT_EQ(h->IntervalLengthGet(), 0u);
    EXPECT_EQ(h->RefreshTimestampGet(), refreshed);
    EXPECT_EQ(h->SamplingIntervalDurationGet(), 500000000);
    EXPECT_EQ(h->SamplingBufferLengthGet(), 30);
    // Clear sends no request; the list below holds only the three set commands, the refused one
    // included.
    h->Clear();
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.SessionInfo.SetIntervalBufferLength", {sid, "30"}},
                                                  {"HTTP.SessionInfo.SetIntervalDuration", {sid, "5"}},
                                                  {"HTTP.SessionInfo.SetIntervalDuration", {sid, "500000000"}}}));
    for (const auto& get : {std::function<void()>([&] { h->CumulativeLatestGet(); }),
                            std::function<void()>([&] { h->IntervalLatestGet(); }),
                            std::function<void()>([&] { h->CumulativeGetByIndex(0); })}) {
        // On an empty history the latest and by-index getters raise OutOfRange, which is caught as
        // a ConfigError and has its message.
        EXPECT_EQ(messageOf<API::ConfigError>(get), messageOf<API::ConfigError>([] { throw API::PrivateExceptions::OutOfRange(); }));
    }
}

TEST_F(HTTPResultsTest, TheSamplesOfAFinishedSessionAddUpToItsBytes) {
    HTTPClient* c = client(HTTPRequestMethod::Get, 4000);
    HTTPResultHistory* h = c->ResultHistoryGet();
    // Set before the run, so the 20 ms payload falls into intervals of 10 ms each.
    h->SamplingIntervalDurationSet(10000000);  // 10 ms
    run(*c);
    // The pause gives the history time for samples after the session ends, before the refresh
    // reads them.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    h->Refresh();
    ASSERT_GE(h->CumulativeLengthGet(), 3u);
    ASSERT_EQ(h->IntervalLengthGet(), h->CumulativeLengthGet());
    EXPECT_EQ(h->CumulativeLatestGet()->RxByteCountPayloadGet(), 4000);
    EXPECT_EQ(h->CumulativeLatestGet()->RxByteCountTotalGet(), 4180);
    std::int64_t moved = 0;
    for (HTTPResultData* sample : h->IntervalGet()) {
        EXPECT_EQ(sample->TypeGet(), API::Interval);
        EXPECT_EQ(sample->IntervalDurationGet() <= 10000000, true);
        moved += sample->RxByteCountPayloadGet();
        // An interval's rate is over the interval, whatever the time stamps.
        if (sample->RxByteCountTotalGet() > 0 && sample->IntervalDurationGet() > 0) {
            // An interval rate is its total bytes over its duration, e.g. 2090 B × 1e9 / 10000000
            // ns = 209000 B/s.
            EXPECT_DOUBLE_EQ(sample->RxByteCountRateGet().ByteRateGet(),
                             sample->RxByteCountTotalGet() * 1e9 / sample->IntervalDurationGet());
        }
    }
    EXPECT_EQ(moved, 4000);
    std::int64_t previous = 0;
    for (HTTPResultData* sample : h->CumulativeGet()) {
        EXPECT_EQ(sample->TypeGet(), API::Cumulative);
        // Looking up a sample by its own time stamp returns that same object; the stamps rise
        // strictly from above 0.
        EXPECT_EQ(h->CumulativeGetByTime(sample->TimestampGet()), sample);
        EXPECT_GT(sample->TimestampGet(), previous);
        previous = sample->TimestampGet();
    }
    // A cumulative sample's rate is over its first and last packet; the
    // client's GET session receives its payload.
    HTTPResultData* last = h->CumulativeLatestGet();
    EXPECT_DOUBLE_EQ(last->RxByteCountRateGet().ByteRateGet(), 4180.0 / 0.02);
    EXPECT_DOUBLE_EQ(last->AverageDataSpeedGet().ByteRateGet(), 4180.0 / 0.02);
    // The newest interval sample is expected to be the second-to-last entry of the interval list.
    EXPECT_EQ(h->IntervalLatestGet(), h->IntervalGetByIndex(h->IntervalLengthGet() - 2));
}

// One history reply: time stamp, interval maps, cumulative maps, each map
// as [[ids], [values]].
std::string HistoryReply(long long timestamp, const std::string& interval, const std::string& cumulative) {
    // Each reply is used once, so successive refreshes consume successive replies.
    return R"({"code": 100, "once": true, "payload": {"LIST": [{"INT64": [)" + std::to_string(timestamp) +
           R"(]}, {"LIST": [)" + interval + R"(]}, {"LIST": [)" + cumulative + "]}]}}";
}
std::string Map(const std::string& ids, const std::string& values) {
    return R"({"LIST": [{"INT32": [)" + ids + R"(]}, {"INT64": [)" + values + "]}]}";
}

TEST_F(HTTPResultsTest, ASampleOfTheNewestTimeUpdatesItOthersAppendAndUnstampedOnesAreSkipped) {
    // Counter 120 is the sample's time stamp and 180 the received header count; maps without 120
    // are unstamped. The second reply has one such interval map and one such cumulative map, and
    // the third reply is a refusal.
    restart(R"({"replies": {"HTTP.SessionInfo.GetCombinedSnapshotHistory": [)" +
            HistoryReply(10, Map("120, 180", "100, 1"), Map("120, 180", "100, 1")) + "," +
            HistoryReply(11, Map("120, 180", "100, 2") + "," + Map("180", "9"),
                         Map("120, 180", "100, 2") + "," + Map("120, 180", "50, 3") + "," + Map("180", "4") + "," +
                             Map("120, 180", "50, 5")) +
            "," + R"({"error": "ConfigError", "message": "refused", "once": true}]}})");
    HTTPResultHistory* h = client()->ResultHistoryGet();
    // Taken from the first reply: time 100, header count 1.
    HTTPResultData* first = h->CumulativeLatestGet();
    ASSERT_EQ(first->RxByteCountHeaderGet(), 1);
    omtest::LogCapture log(Orvanta::Logging::WARNING);
    // Both unstamped maps are skipped, each with its own warning.
    h->Refresh();
    EXPECT_EQ(omtest::Warnings(log), (std::vector<std::string>{
                                         "HTTPSessionInfo History: Skipping received snapshot without a time stamp",
                                         "HTTPSessionInfo History: Skipping received snapshot without a time stamp"}));
    EXPECT_EQ(h->RefreshTimestampGet(), 11);
    ASSERT_EQ(h->CumulativeLengthGet(), 2u);
    // The sample of time 100 matches the newest held one, so it is updated in place (1 to 2) and
    // keeps its index and address.
    EXPECT_EQ(h->CumulativeGetByIndex(0), first);
    EXPECT_EQ(first->RxByteCountHeaderGet(), 2);
    // The older sample was appended and then updated by the same time.
    EXPECT_EQ(h->CumulativeGetByIndex(1)->TimestampGet(), 50);
    EXPECT_EQ(h->CumulativeGetByIndex(1)->RxByteCountHeaderGet(), 5);
    // The held interval sample of time 100 is updated in place to 2 rather than appended.
    ASSERT_EQ(h->IntervalLengthGet(), 1u);
    EXPECT_EQ(h->IntervalLatestGet()->RxByteCountHeaderGet(), 2);

    // A refused refresh leaves the refresh time stamp and the samples unchanged.
    EXPECT_EQ(messageOf<API::ConfigError>([&] { h->Refresh(); }), "Config error: refused");
    EXPECT_EQ(h->RefreshTimestampGet(), 11);
    EXPECT_EQ(h->CumulativeLengthGet(), 2u);
}

// ---- Faults ---------------------------------------------------------------------------

// A reply LIST[time stamp, LIST[ids, values]] of counter 180 alone.
std::string HttpSnapshotReply(long long timestamp, long long rxHeader) {
    return R"({"LIST": [{"INT64": [)" + std::to_string(timestamp) + R"(]}, {"LIST": [{"INT32": [180]}, {"INT64": [)" +
           std::to_string(rxHeader) + "]}]}]}";
}

TEST_F(HTTPResultsTest, AFailedOrMalformedRefreshLeavesTheSnapshotAsItWas) {
    const std::string onlyTheTimeStamp = R"({"LIST": [{"INT64": [7]}]})";
    // The creation consumes the first reply (time 5, counters 180 and 190 as 11 and 22); the next
    // four fail in turn, and the last is well formed.
    restart(R"({"replies": {"HTTP.SessionInfo.GetCumulativeSnapshot": [
        {"code": 100, "payload": {"LIST": [{"INT64": [5]}, {"LIST": [{"INT32": [180, 190]}, {"INT64": [11, 22]}]}]},
         "once": true},
        {"error": "ConfigError", "message": "refused", "once": true},
        {"code": 100, "payload": {"LIST": [{"INT64": [6]}, {"LIST": [{"INT32": [180, 190]}, {"INT64": [33]}]}]},
         "once": true},
        {"code": 100, "payload": )" + onlyTheTimeStamp + R"(, "once": true},
        {"code": 100, "payload": {"LIST": []}, "once": true},
        {"code": 100, "payload": )" + HttpSnapshotReply(8, 44) + R"(, "once": true}]}})");
    // Creating the snapshot uses the first reply.
    HTTPResultSnapshot* s = client()->ResultGet();
    const struct {
        const char* label;
        std::string error;
    } cases[] = {
        {"refused", "API::ConfigError: Config error: refused"},
        {"unpaired lists", "std::runtime_error: Counter map holds 2 ids and 1 values"},
        {"only the time stamp",
         "std::out_of_range: vector::_M_range_check: __n (which is 1) >= this->size() (which is 1)"},
        {"no element", "std::out_of_range: vector::_M_range_check: __n (which is 0) >= this->size() (which is 0)"},
    };
    // Each failing refresh raises and leaves the time stamp 5 and both counters as the creation
    // set them.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        EXPECT_EQ(errorOf([&] { s->Refresh(); }), k.error);
        EXPECT_EQ(s->TimeSnapshotRequested(), 5);
        EXPECT_EQ(s->RxByteCountHeaderGet(), 11);
        EXPECT_EQ(s->RxByteCountPayloadGet(), 22);
    }
    // The well-formed reply replaces the whole counter map, so counter 190, absent from it,
    // becomes unavailable.
    s->Refresh();
    EXPECT_EQ(s->TimeSnapshotRequested(), 8);
    EXPECT_EQ(s->RxByteCountHeaderGet(), 44);
    EXPECT_EQ(messageOf<API::DomainError>([&] { s->RxByteCountPayloadGet(); }),
              "The counter RxPayloadBytes is unavailable");
}

// One malformed element of a batched reply fails the refresh before any
// snapshot of the group takes its element.
TEST_F(HTTPResultsTest, AMalformedElementOfABatchedReplyChangesNoSnapshot) {
    const std::string good = HttpSnapshotReply(21, 210) + "," + HttpSnapshotReply(22, 220) + "," +
                             HttpSnapshotReply(23, 230);
    // Single snapshot requests always answer time 9, header 90; the first batch reply's middle
    // element lacks its counter map, and the second batch reply is well formed.
    restart(R"({"replies": {
        "HTTP.SessionInfo.GetCumulativeSnapshot": {"payload": )" + HttpSnapshotReply(9, 90) + R"(},
        "HTTP.SessionInfo.GetCumulativeSnapshot/Batch": [
            {"payload": {"LIST": [)" + HttpSnapshotReply(11, 110) + R"(, {"LIST": [{"INT64": [12]}]}, )" +
            HttpSnapshotReply(13, 130) + R"(]}, "once": true},
            {"payload": {"LIST": [)" + good + R"(]}, "once": true}]}})");
    std::vector<HTTPResultSnapshot*> snapshots;
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        HTTPClient* c = client();
        snapshots.push_back(c->ResultGet());
        ids.push_back(Id(*c->HttpSessionInfoGet()));
    }
    // Reads each snapshot's time stamp and header count as "time header".
    const auto held = [&] {
        std::vector<std::string> values;
        for (HTTPResultSnapshot* s : snapshots) {
            values.push_back(std::to_string(s->TimeSnapshotRequested()) + " " +
                             std::to_string(s->RxByteCountHeaderGet()));
        }
        return values;
    };
    const std::string command = "HTTP.SessionInfo.GetCumulativeSnapshot/Batch";
    const Sent batch{command, {ids[0] + "," + ids[1] + "," + ids[2]}};
    mark();
    // The malformed middle element fails the refresh before any snapshot takes its element, so
    // even the first, well-formed one stays at "9 90".
    EXPECT_EQ(errorOf([&] { root().ResultsRefresh({snapshots.begin(), snapshots.end()}); }),
              "std::out_of_range: vector::_M_range_check: __n (which is 1) >= this->size() (which is 1)");
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{batch});
    EXPECT_EQ(held(), (std::vector<std::string>{"9 90", "9 90", "9 90"}));
    // The next batch succeeds and hands out elements in the order of the snapshots.
    root().ResultsRefresh({snapshots.begin(), snapshots.end()});
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{batch});
    EXPECT_EQ(held(), (std::vector<std::string>{"21 210", "22 220", "23 230"}));
}

TEST_F(HTTPResultsTest, ACreationThatFailsAfterTheCreateSendsTheDestroyAndKeepsNothing) {
    // In every case the creation succeeds and a later step fails; the information must then be
    // destroyed and nothing kept.
    const struct {
        const char* label;
        const char* scenario;
        const char* error;
        std::vector<std::string> after;  // commands after the create
    } cases[] = {
        {"a refused read",
         R"({"replies": {"HTTP.SessionInfo.GetMethod": {"error": "ConfigError", "message": "no", "once": true}}})",
         "API::ConfigError: Config error: no",
         {"HTTP.SessionInfo.GetRequestType", "HTTP.SessionInfo.GetRequestValue", "HTTP.SessionInfo.GetMethod",
          "HTTP.SessionInfo.Destroy"}},
        {"a request type without meaning",
         R"({"replies": {"HTTP.SessionInfo.GetRequestType": {"payload": {"INT32": [3]}, "once": true}}})",
         "API::InvalidEnumException<Orvanta::Communication::HTTP::RequestType>: "
         "localhost\tInvalidEnumException\tOrvanta::Communication::HTTP::RequestType: 3",
         {"HTTP.SessionInfo.GetRequestType", "HTTP.SessionInfo.GetRequestValue", "HTTP.SessionInfo.GetMethod",
          "HTTP.SessionInfo.Destroy"}},
        {"a refused first snapshot",
         R"({"replies": {"HTTP.SessionInfo.GetCumulativeSnapshot": {"error": "ConfigError", "message": "no", "once": true}}})",
         "API::ConfigError: Config error: no",
         {"HTTP.SessionInfo.GetRequestType", "HTTP.SessionInfo.GetRequestValue", "HTTP.SessionInfo.GetMethod",
          "HTTP.SessionInfo.GetCumulativeSnapshot", "HTTP.SessionInfo.Destroy"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        restart(k.scenario);
        HTTPClient* c = client();
        mark();
        EXPECT_EQ(errorOf([&] { c->HttpSessionInfoGet(); }), k.error);
        // Waits for the Destroy, sent without waiting, to reach the journal.
        std::vector<Sent> sent = sentAfterDestroys(1);
        ASSERT_EQ(sent.size(), k.after.size() + 1);
        EXPECT_EQ(sent.front().first, "HTTP.SessionInfo.CreateClientInfo");
        // The id appears only in the destroy's argument, since the failed get returned no object.
        const std::string sid = sent.back().second.at(0);
        for (std::size_t i = 0; i < k.after.size(); ++i) {
            EXPECT_EQ(sent[i + 1], (Sent{k.after[i], {sid}}));
        }
        // Nothing kept: the next get starts again and succeeds.
        HTTPSessionInfo* info = c->HttpSessionInfoGet();
        EXPECT_NE(Id(*info), sid);
    }
}

}  // namespace
