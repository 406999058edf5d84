// The simulated server's TCP session information over the wire: creation
// and refused arguments, the connection states over an HTTP session, the
// counters against the session's bytes, batches and histories.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "areas/tcp/results/TCPResultObjects.h"
#include "core/WireCallSupport.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {
namespace {

using Counters = ReplyCounters;

// Nanoseconds in one millisecond; the times and durations on the wire here are in nanoseconds, so
// 10000 * kMs is ten seconds.
constexpr long long kMs = 1000000;
// The wire numbers of TCPState; the bare 6, 7, 9, 10 and 11 further down are FinWait1, FinWait2,
// CloseWait, LastAck and TimeWait.
constexpr int kClosed = 1, kListen = 2, kSynSent = 4, kEstablished = 5;


// One snapshot reply split into its timestamp and its counter map.
struct Reading {
    long long time;
    Counters counters;
};
// The reply must hold exactly the time and then the counters; EXPECT_EQ lets a longer reply go on,
// while a shorter one fails through at() throwing.
Reading ToReading(const RecursiveAttribute& reply) {
    const auto& parts = reply.checkedElements<RecursiveAttribute>();
    EXPECT_EQ(parts.size(), 2u);
    return {RPC::Extract<long long>(parts.at(0)), ToCounters(parts.at(1))};
}

using History = ReplyHistory;

// The counter ids that count (an interval sample holds what they moved).
const std::vector<int> kCountIds = {130, 140, 150, 160, 170, 180, 190, 290, 300, 362, 372, 392, 402, 430, 440};

// An HTTP client on one port whose request goes to an HTTP server on
// another, with the session informations of both sides and the TCP
// informations made on them.
class TCPSessionInfo : public WireCallTest {
protected:
    // Sets up the client (a GET of `duration` ns at 1 MB/s) and its TCP
    // information, not yet started.
    void prepare(long long duration) {
        // The object store is read on the server's loop thread through onLoop; the first interface
        // carries both ports below.
        const RemoteId interface = server().onLoop([this] {
            return server().server().state().objects.all<Interface>().at(0)->id();
        });
        // Two ports on the same interface, the client's and the server's.
        const RecursiveAttribute port = ok("Port.Create", {wire::Id(interface), wire::Text("a@h")});
        const RecursiveAttribute serverPort = ok("Port.Create", {wire::Id(interface), wire::Text("b@h")});
        ok("Port.SetMAC", {serverPort, wire::Text("02:00:00:00:00:41")});
        const RecursiveAttribute stack = ok("IPv4.AddIPv4Protocol", {serverPort});
        ok("IPv4.SetIP", {stack, wire::Text("10.0.0.41")});
        httpServer_ = ok("HTTP.Server.Create", {serverPort});
        httpClient_ = ok("HTTP.Client.Create", {port});
        ok("HTTP.Client.SetRemoteAddress", {httpClient_, wire::Text("10.0.0.41")});
        ok("HTTP.Client.SetRequestDuration", {httpClient_, wire::Int64(duration)});
        // The schedule is made here but started only by startRequest.
        schedule_ = ok("HTTP.Client.CreatePageRequestSchedule", {httpClient_});
        // The TCP information is made from the client's HTTP session information before any
        // request runs, which is why its first state reads SynSent.
        clientInfo_ = ok("HTTP.SessionInfo.CreateClientInfo", {httpClient_});
        tcpClient_ = ok("TCP.SessionInfo.Create", {clientInfo_});
    }
    // Starts the request and makes the server side's informations.
    void startRequest() {
        // The server side's informations are made after the start, from the id the client reports
        // for its peer on the server.
        ok("Schedule.Start", {schedule_});
        const RecursiveAttribute clientId = ok("HTTP.Client.GetServerClientId", {httpClient_});
        serverInfo_ = ok("HTTP.SessionInfo.CreateServerInfoForClient", {httpServer_, clientId});
        tcpServer_ = ok("TCP.SessionInfo.Create", {serverInfo_});
    }
    void stopRequest() { ok("Schedule.Stop", {schedule_}); }

    // The state as a plain int, to compare with the k constants.
    int state(const RecursiveAttribute& tcp) {
        return RPC::Extract<int>(ok("TCP.SessionInfo.GetConnectionState", {tcp}));
    }
    Reading snapshot(const RecursiveAttribute& tcp) { return ToReading(ok("TCP.SessionInfo.GetCumulativeSnapshot", {tcp})); }
    // Polls (bounded) until both sides are CLOSED.
    void awaitClosed() {
        // Up to 400 polls 2 ms apart, about 0.8 s plus the calls' own time; the loop leaves as
        // soon as both sides read Closed.
        for (int poll = 0; poll < 400 && (state(tcpClient_) != kClosed || state(tcpServer_) != kClosed); ++poll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Compared as a pair so that a failure prints both sides' states.
        ASSERT_EQ(std::make_pair(state(tcpClient_), state(tcpServer_)), std::make_pair(kClosed, kClosed));
    }

    // Handles returned by the server: prepare sets the client's, and serverInfo_ and tcpServer_
    // stay empty until startRequest.
    RecursiveAttribute httpServer_, httpClient_, schedule_, clientInfo_, serverInfo_, tcpClient_, tcpServer_;
};

// A new information per call, owned by the HTTP client; every command
// refuses what a server would.
TEST_F(TCPSessionInfo, CreateMakesANewInformationAndCommandsRefuseBadArguments) {
    // Ten seconds of request, prepared but never started in this test.
    prepare(10000 * kMs);
    // A second Create on the same HTTP information gives a new id rather than the existing one.
    const RecursiveAttribute another = ok("TCP.SessionInfo.Create", {clientInfo_});
    EXPECT_FALSE(another == tcpClient_);
    // Owner id and kind of every TCP record, read on the loop thread.
    const auto kinds = [this] {
        std::vector<std::string> found;
        for (const auto& record : server().server().state().objects.all<TCPSessionRecord>()) {
            found.push_back(record->session->client->id().toString() + " " + record->kind());
        }
        return found;
    };
    const std::string owner = RemoteId(RPC::Extract<long long>(httpClient_)).toString();
    // Both records are owned by the HTTP client that owns the session.
    EXPECT_EQ(server().onLoop(kinds), (std::vector<std::string>{owner + " TCPSessionInfo", owner + " TCPSessionInfo"}));

    struct Row {
        std::string name;
        std::vector<RecursiveAttribute> args;
        std::string error;
        std::string message;
    };
    const std::string client = owner;
    const std::string info = RemoteId(RPC::Extract<long long>(tcpClient_)).toString();
    // Each refusal with its error name and exact message: unknown ids, ids of the wrong kind,
    // wrong argument counts, a nested list where a batch wants an id list, and setter values
    // refused with just the number as message.
    const std::vector<Row> rows = {
        {"TCP.SessionInfo.Create", {wire::Int64(9999)}, "InvalidConfig", "no object with remote id 9999"},
        {"TCP.SessionInfo.Create", {httpClient_}, "InvalidConfig",
         "remote id " + client + " is of kind HTTPClient, not HTTPSessionInfo"},
        {"TCP.SessionInfo.Create", {tcpClient_}, "InvalidConfig",
         "remote id " + info + " is of kind TCPSessionInfo, not HTTPSessionInfo"},
        {"TCP.SessionInfo.Create", {}, "TechnicalError",
         "TCP.SessionInfo.Create: expected a LIST of 1 arguments, got LIST[0]"},
        {"TCP.SessionInfo.GetConnectionState", {clientInfo_}, "InvalidConfig",
         "remote id " + RemoteId(RPC::Extract<long long>(clientInfo_)).toString() +
             " is of kind HTTPSessionInfo, not TCPSessionInfo"},
        {"TCP.SessionInfo.GetMaximumSegmentSize", {wire::Int64(9999)}, "InvalidConfig",
         "no object with remote id 9999"},
        {"TCP.SessionInfo.GetCumulativeSnapshot", {tcpClient_, tcpClient_}, "TechnicalError",
         "TCP.SessionInfo.GetCumulativeSnapshot: expected a LIST of 1 arguments, got LIST[2]"},
        {"TCP.SessionInfo.GetCumulativeSnapshot/Batch", {L({tcpClient_, wire::Int64(9999)})}, "TechnicalError",
         "TCP.SessionInfo.GetCumulativeSnapshot/Batch: argument 1: expected a remote-id list (INT64 or STRING), got "
         "LIST[2]"},
        {"TCP.SessionInfo.GetCombinedSnapshotHistory/Batch", {wire::IdList({RemoteId(9999)})}, "InvalidConfig",
         "no object with remote id 9999"},
        {"TCP.SessionInfo.SetIntervalDuration", {tcpClient_, wire::Int64(kMs)}, "InvalidConfig", "1000000"},
        {"TCP.SessionInfo.SetIntervalBufferLength", {tcpClient_, wire::Int64(0)}, "InvalidConfig", "0"},
    };
    for (const Row& row : rows) {
        const Answer answer = call(row.name, row.args);
        // Every refusal answers code 101; the command name tags a failure.
        ASSERT_EQ(answer.code, 101) << row.name;
        EXPECT_EQ(answer.errorNames(), Names(row.error.c_str())) << row.name;
        EXPECT_EQ(answer.errorMessage(), row.message) << row.name;
    }

    // Destroying the client takes both TCP records with it.
    ok("HTTP.Client.Destroy", {httpClient_});
    EXPECT_EQ(server().onLoop(kinds), std::vector<std::string>{});
}

// The states each side passes through over one session, at chosen times
// around the connection and the transfer's end, and as read while it runs
// and after it ends.
TEST_F(TCPSessionInfo, EachSidePassesThroughTheStatesOfItsClose) {
    // Ten seconds of request, so only stopRequest ends the transfer.
    prepare(10000 * kMs);
    EXPECT_EQ(state(tcpClient_), kSynSent);
    // The idle reading keeps its own key set; only the values are checked: all zero except times
    // 100 and 120 (the reading's time), 110 as reported, 410 the SynSent state and 420 the 1000 ms
    // default interval.
    const Reading idle = snapshot(tcpClient_);
    Counters zeros;
    for (const auto& entry : idle.counters) zeros[entry.first] = 0;
    zeros[100] = zeros[120] = idle.time;
    zeros[110] = idle.counters.at(110);
    zeros[410] = kSynSent;
    zeros[420] = 1000 * kMs;
    EXPECT_EQ(idle.counters, zeros);

    // Right after the start both sides read Established.
    startRequest();
    EXPECT_EQ(std::make_pair(state(tcpClient_), state(tcpServer_)), std::make_pair(kEstablished, kEstablished));
    // About 3 ms of transfer, then a stop ends it.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    stopRequest();
    awaitClosed();

    // Offsets from the transfer's end, with pairs on each side of the 1 ms and 103 ms boundaries.
    const std::vector<long long> offsets = {-1, 0, 1 * kMs - 1, 1 * kMs, 2 * kMs, 3 * kMs, 4 * kMs,
                                            103 * kMs - 1, 103 * kMs};
    // Per side (keyed by serverSide): the state just before the connection, just before the
    // transfer's end, then at each offset, computed directly with TCPStateAt on the loop thread.
    const auto states = [&] {
        std::map<bool, std::vector<int>> found;
        for (const auto& record : server().server().state().objects.all<TCPSessionRecord>()) {
            const HTTPClient& client = *record->session->client;
            std::vector<int>& side = found[record->session->serverSide];
            side.push_back(static_cast<int>(TCPStateAt(*record->session, client.connectedAt() - 1)));
            side.push_back(static_cast<int>(TCPStateAt(*record->session, client.transferEnd() - 1)));
            for (long long offset : offsets) {
                side.push_back(static_cast<int>(TCPStateAt(*record->session, client.transferEnd() + offset)));
            }
        }
        return found;
    };
    // Client: FinWait1 from the end through 1 ms, FinWait2 at 2 ms, TimeWait from 3 ms until
    // Closed at 103 ms. Server: Listen before the connection, Established until just before 1 ms,
    // CloseWait at 1 ms, LastAck at 2 and 3 ms, Closed from 4 ms.
    EXPECT_EQ(server().onLoop(states), (std::map<bool, std::vector<int>>{
                                           {false, {kSynSent, kEstablished, kEstablished, 6, 6, 6, 7, 11, 11, 11, 1}},
                                           {true, {kListen, kEstablished, kEstablished, 5, 5, 9, 10, 10, 1, 1, 1}}}));
}

// After the end each side's counters follow from the HTTP session's bytes
// and times of the same side; a batch answers as the single requests.
TEST_F(TCPSessionInfo, CountersFollowTheHTTPSessionOfTheSameSide) {
    // A 20 ms request, so the transfer ends on its own.
    prepare(20 * kMs);
    startRequest();
    // While running, each middle id must lie between the other two, e.g. r[210] <= r[200] <=
    // r[220]; the failure message names the middle id.
    const Reading running = snapshot(tcpClient_);
    const auto& r = running.counters;
    for (const auto& bounds : std::vector<std::vector<int>>{{210, 200, 220}, {240, 230, 250}, {242, 232, 252},
                                                            {270, 260, 280}, {320, 310, 330}, {320, 312, 330}}) {
        EXPECT_LE(r.at(bounds[0]), r.at(bounds[1])) << bounds[1];
        EXPECT_LE(r.at(bounds[1]), r.at(bounds[2])) << bounds[1];
    }
    awaitClosed();

    // Each side is checked against the HTTP session snapshot of that same side.
    for (const bool serverSide : {false, true}) {
        const RecursiveAttribute& tcp = serverSide ? tcpServer_ : tcpClient_;
        const Reading http = ToReading(ok("HTTP.SessionInfo.GetCumulativeSnapshot", {serverSide ? serverInfo_ : clientInfo_}));
        const Reading reading = snapshot(tcp);
        const Counters& h = http.counters;
        // HTTP: 140/150 first received/sent, 160/170 last received/sent,
        // 180/190 received header/payload, 200/210 sent header/payload.
        const long long connected = h.at(140), end = serverSide ? h.at(170) : h.at(160);
        const long long rxBytes = h.at(180) + h.at(190), txBytes = h.at(200) + h.at(210);
        // Bytes rounded up to 1460-byte segments: 3000 bytes give (3000 + 1459) / 1460 = 3, and 0
        // bytes give 0.
        const auto segments = [](long long bytes) { return (bytes + 1459) / 1460; };
        // Plus the segments without payload: the client receives 3 and sends 4, the server
        // receives 4 and sends 3.
        const long long rxSegments = segments(rxBytes) + (serverSide ? 4 : 3);
        const long long txSegments = segments(txBytes) + (serverSide ? 3 : 4);
        // The window grows by the bytes sent from 14600 up to a 1048576 cap, e.g. 30180 bytes sent
        // give 44780.
        const long long cwnd = std::min(14600 + txBytes, 1048576LL);
        // Counters 160 and 180 are 20 per segment, 170 and 190 the byte totals; 340 to 400 are the
        // end or the connection plus a fixed number of ms per side, and 410 and 420 read Closed
        // and the default interval.
        const Counters expected = {
            {100, reading.time}, {110, reading.counters.at(110)}, {120, reading.time},
            {130, rxSegments}, {140, 0}, {150, txSegments},
            {160, 20 * rxSegments}, {170, rxBytes}, {180, 20 * txSegments}, {190, txBytes},
            {200, 65535}, {210, 64240}, {220, 65535},
            {230, cwnd}, {232, 0}, {240, 14600}, {242, 0}, {250, cwnd}, {252, std::min({txBytes, cwnd, 65535LL})},
            {260, 1048576}, {270, 1048576}, {280, 1048576}, {290, 0}, {300, 0},
            {310, 2 * kMs}, {312, 2 * kMs}, {320, kMs}, {330, 3 * kMs},
            {340, end + (serverSide ? 4 : 3) * kMs}, {350, end + (serverSide ? 2 : 3) * kMs},
            {360, connected}, {362, 1}, {370, connected}, {372, 1}, {380, connected},
            {390, end + (serverSide ? 1 : 3) * kMs}, {392, 1}, {400, end + (serverSide ? 2 : 0) * kMs}, {402, 1},
            {410, kClosed}, {420, 1000 * kMs}, {430, 0}, {440, 0}};
        EXPECT_EQ(reading.counters, expected) << (serverSide ? "server" : "client");
        // The side that gets the payload moved some, so the counts are not those of an empty
        // transfer.
        EXPECT_GT(h.at(serverSide ? 210 : 190), 0);
    }

    // A separate snapshot is read at another time, so its stamps 100 and 120 are set to the batch
    // entry's time before comparing.
    const auto single = [this](const RecursiveAttribute& tcp, long long time) {
        Counters counters = snapshot(tcp).counters;
        counters[100] = counters[120] = time;
        return counters;
    };
    // Ids given server first; the answers come back in that order.
    const RecursiveAttribute batch = ok("TCP.SessionInfo.GetCumulativeSnapshot/Batch",
                                        {wire::IdList({RemoteId(RPC::Extract<long long>(tcpServer_)),
                                                       RemoteId(RPC::Extract<long long>(tcpClient_))})});
    std::vector<Reading> batched;
    for (const auto& entry : batch.checkedElements<RecursiveAttribute>()) batched.push_back(ToReading(entry));
    ASSERT_EQ(batched.size(), 2u);
    EXPECT_EQ(batched[0].counters, single(tcpServer_, batched[0].time));
    EXPECT_EQ(batched[1].counters, single(tcpClient_, batched[1].time));
}

// Each sample is stamped with its interval's start; the cumulative one
// counts to its end, the interval one what moved within it; a batch hands
// a new connection the same closed samples.
TEST_F(TCPSessionInfo, HistorySamplesAddUpToTheSnapshot) {
    prepare(30 * kMs);
    // 10 ms samples on the client's information only.
    ok("TCP.SessionInfo.SetIntervalDuration", {tcpClient_, wire::Int64(10 * kMs)});
    // Sleeps past one interval so that a sample closes before the request starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(12));  // a first sample before the request
    startRequest();
    awaitClosed();
    const History history = ToHistory(ok("TCP.SessionInfo.GetCombinedSnapshotHistory", {tcpClient_}));
    const Reading last = snapshot(tcpClient_);
    ASSERT_EQ(history.interval.size(), history.cumulative.size());
    // Over 110 ms of 10 ms samples give at least 12.
    ASSERT_GE(history.cumulative.size(), 12u);  // over 110 ms in 10 ms samples

    Counters sums;
    for (std::size_t k = 0; k < history.cumulative.size(); ++k) {
        const Counters& interval = history.interval[k];
        const Counters& cumulative = history.cumulative[k];
        // Stamp 100 is the interval's start: a multiple of 10 ms, and each sample lies 10 ms after
        // the one before it, so none is missing.
        const long long start = cumulative.at(100);
        EXPECT_EQ(start % (10 * kMs), 0);
        if (k > 0) {
            EXPECT_EQ(start, history.cumulative[k - 1].at(100) + 10 * kMs);
        }
        EXPECT_EQ(interval.at(100), start);
        EXPECT_EQ(cumulative.at(420), 10 * kMs);
        // The interval length is cut at the history's time, e.g. an interval starting at 110 ms
        // read at 114 ms gives 4 ms.
        EXPECT_EQ(interval.at(420), std::min(start + 10 * kMs, history.time) - start);
        Counters counts, expectedCounts;
        // Running sums of the interval counts must equal each cumulative sample's counts.
        for (int id : kCountIds) {
            sums[id] += interval.at(id);
            counts[id] = cumulative.at(id);
            expectedCounts[id] = sums[id];
        }
        EXPECT_EQ(counts, expectedCounts) << "sample " << k;
        // Apart from the counting ids and 420, an interval sample and its cumulative sample hold
        // the same values.
        Counters rest = interval, cumulativeRest = cumulative;
        for (int id : kCountIds) rest.erase(id), cumulativeRest.erase(id);
        rest.erase(420), cumulativeRest.erase(420);
        EXPECT_EQ(rest, cumulativeRest) << "sample " << k;
    }
    // After the close nothing moves, so the newest sample equals the current snapshot except for
    // its times and interval.
    Counters newest = history.cumulative.back(), now = last.counters;
    for (int id : {100, 120, 420}) newest.erase(id), now.erase(id);
    EXPECT_EQ(newest, now);
    EXPECT_EQ(history.cumulative.front().at(410), kSynSent);
    EXPECT_EQ(history.cumulative.back().at(410), kClosed);

    // A second connection reads the same history through the batch command.
    std::unique_ptr<RPC::Client> other = Connect(server());
    const RecursiveAttribute batch =
        Call(*other, "TCP.SessionInfo.GetCombinedSnapshotHistory/Batch",
             L({wire::IdList({RemoteId(RPC::Extract<long long>(tcpClient_))})}))
            .payload;
    const auto& entries = batch.checkedElements<RecursiveAttribute>();
    ASSERT_EQ(entries.size(), 1u);
    const History again = ToHistory(entries[0]);
    // The newest sample may still be open, so only the earlier ones are compared, leaving counter
    // 120 out.
    const std::size_t closed = history.cumulative.size() - 1;  // all but the newest
    ASSERT_GE(again.cumulative.size(), closed);
    for (std::size_t k = 0; k < closed; ++k) {
        Counters first = history.cumulative[k], second = again.cumulative[k];
        first.erase(120), second.erase(120);
        EXPECT_EQ(first, second) << "sample " << k;
    }
}

// Informations made after their connection, once a whole sampling
// interval has passed, still sample it from its start: the interval
// samples add up to the counters, on the HTTP session and on its TCP
// connection.
TEST_F(TCPSessionInfo, InformationsMadeAfterTheirConnectionSampleItFromItsStart) {
    constexpr long long kSecond = 1000 * kMs;  // the default interval
    // Only the schedule starts; no server-side information exists during the transfer.
    prepare(30 * kMs);
    ok("Schedule.Start", {schedule_});
    for (int poll = 0; poll < 400 && state(tcpClient_) != kClosed; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(state(tcpClient_), kClosed);
    // Counter 380 holds the connection time.
    const long long connected = snapshot(tcpClient_).counters.at(380);
    ASSERT_GT(connected, 0);
    // Waits until the clock passes into the next whole second, e.g. connected at 5.3 s waits until
    // 6 s, so that a full default interval has gone by before the server's informations are made.
    while (ServerState::Now() / kSecond == connected / kSecond) {  // at most one second
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const RecursiveAttribute clientId = ok("HTTP.Client.GetServerClientId", {httpClient_});
    serverInfo_ = ok("HTTP.SessionInfo.CreateServerInfoForClient", {httpServer_, clientId});
    tcpServer_ = ok("TCP.SessionInfo.Create", {serverInfo_});

    struct Row {
        const char* command;
        RecursiveAttribute info;
        int stampId;
        std::vector<int> countIds;
        Counters counts;  // of the newest cumulative sample
    };
    // For the TCP row with 120 bytes received and 30180 sent: 1 + 4 = 5 segments received, 21 + 3
    // = 24 sent, 20 * 5 = 100 and 20 * 24 = 480.
    const std::vector<Row> rows = {
        {"HTTP.SessionInfo.GetCombinedSnapshotHistory", serverInfo_, 120, {180, 190, 200, 210},
         {{180, 120}, {190, 0}, {200, 180}, {210, 30000}}},
        {"TCP.SessionInfo.GetCombinedSnapshotHistory", tcpServer_, 100, kCountIds,
         {{130, 5}, {140, 0}, {150, 24}, {160, 100}, {170, 120}, {180, 480}, {190, 30180}, {290, 0}, {300, 0},
          {362, 1}, {372, 1}, {392, 1}, {402, 1}, {430, 0}, {440, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        const History history = ToHistory(ok(row.command, {row.info}));
        ASSERT_FALSE(history.cumulative.empty());
        // The first sample is stamped at the connection's whole second, e.g. 5.3 s gives 5 s, not
        // at the information's creation.
        EXPECT_EQ(history.cumulative.front().at(row.stampId), connected / kSecond * kSecond);
        Counters sums, counts;
        // Both the sum of the interval samples and the newest cumulative sample must equal the
        // listed counts.
        for (const Counters& interval : history.interval) {
            for (int id : row.countIds) sums[id] += interval.at(id);
        }
        for (int id : row.countIds) counts[id] = history.cumulative.back().at(id);
        EXPECT_EQ(counts, row.counts);
        EXPECT_EQ(sums, row.counts);
    }
}

// The scenario's omitted counters of the kind leave every map.
TEST_F(TCPSessionInfo, ScenarioLeavesOutCountersOfTheKind) {
    // Restarts the server under a scenario that omits counters 140, 430 and 440 of
    // TCP.SessionInfo, dropping the old client first and connecting a new one after.
    client_.reset();
    start(R"({"omit_counters": {"TCP.SessionInfo": [140, 430, 440]}})");
    client_ = Connect(server());
    prepare(10000 * kMs);
    std::vector<int> ids;
    for (const auto& entry : snapshot(tcpClient_).counters) ids.push_back(entry.first);
    // The full id set less 140, 430 and 440.
    EXPECT_EQ(ids, (std::vector<int>{100, 110, 120, 130, 150, 160, 170, 180, 190, 200, 210, 220, 230, 232,
                                     240, 242, 250, 252, 260, 270, 280, 290, 300, 310, 312, 320, 330, 340,
                                     350, 360, 362, 370, 372, 380, 390, 392, 400, 402, 410, 420}));
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
