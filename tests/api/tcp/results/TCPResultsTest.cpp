// The TCP connection beneath an HTTP session end to end against the
// simulated server: what reaching, reading and releasing it sends, the
// held and the asked facts, the snapshot's counters and description, its
// refreshes alone and in batches, and the history's merge, settings and
// strict decoding. Replies the tests fix come from scenarios.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "api/core/Exception.h"
#include "api/http/HTTPClient.h"
#include "api/http/HTTPEnumerations.h"
#include "api/http/HTTPServer.h"
#include "api/http/results/HTTPResultSnapshot.h"
#include "api/http/results/HTTPSessionInfo.h"
#include "api/l3/IPv4Configuration.h"
#include "api/schedule/Schedule.h"
#include "api/server/Kestrix.h"
#include "api/tcp/TCPConnectionState.h"
#include "api/tcp/results/TCPResultData.h"
#include "api/tcp/results/TCPResultHistory.h"
#include "api/tcp/results/TCPResultSnapshot.h"
#include "api/tcp/results/TCPSessionInfo.h"
#include "tests/api/l3/Layer3TestSupport.h"
#include "tests/support/ObjectModelSupport.h"

namespace {

using API::HTTPSessionInfo;
using API::TCPConnectionState;
using API::TCPResultData;
using API::TCPResultHistory;
using API::TCPResultSnapshot;
using API::TCPSessionInfo;
using l3test::Sent;
using srvtest::Id;

// A counter map as [[ids], [values]].
std::string Map(const std::string& ids, const std::string& values) {
    // Builds a counter map payload: an INT32 list of ids paired by position with an INT64 list of
    // values. For example, Map("160, 170", "11, 22") gives {"LIST": [{"INT32": [160, 170]},
    // {"INT64": [11, 22]}]}. The two lists are not checked for equal length. Tests pass unequal
    // ones on purpose, such as "160, 170" with "33", to make decoding fail.
    return R"({"LIST": [{"INT32": [)" + ids + R"(]}, {"INT64": [)" + values + "]}]}";
}
// A snapshot reply's payload: time stamp and counters.
std::string Snapshot(long long timestamp, const std::string& counters) {
    // Puts the reply's time stamp first as a one-element INT64 list, then the counter map.
    // Snapshot(9, …) is what later shows as RefreshTimestampGet() == 9. It is separate from the
    // counter with id 100, which TimestampGet() reads.
    return R"({"LIST": [{"INT64": [)" + std::to_string(timestamp) + "]}, " + counters + "]}";
}
// A history reply's payload: time stamp, interval maps, cumulative maps.
std::string History(long long timestamp, const std::string& interval, const std::string& cumulative) {
    // Builds a three-element list: the stamp, a LIST of interval maps, then a LIST of cumulative
    // maps. Callers join several maps with commas. An empty string gives an empty list, so
    // History(1, "", "") is a history with no samples.
    return R"({"LIST": [{"INT64": [)" + std::to_string(timestamp) + R"(]}, {"LIST": [)" + interval +
           R"(]}, {"LIST": [)" + cumulative + "]}]}";
}
// One fixed reply answering one request.
std::string Once(const std::string& payload) { return R"({"code": 100, "once": true, "payload": )" + payload + "}"; }
// Builds a reply that refuses exactly one request with a ConfigError. The tests expect it to
// surface as "API::ConfigError: Config error: <message>", or as "Config error: <message>" when
// only the message is read.
std::string RefusedOnce(const std::string& message) {
    return R"({"error": "ConfigError", "message": ")" + message + R"(", "once": true})";
}

// Every counter of a session, in the order of their ids, with a FIN sent
// and none received.
const char* const kAllIds =
    "100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 232, 240, 242, 250, 252, 260, 270, "
    "280, 290, 300, 310, 312, 320, 330, 340, 350, 360, 362, 370, 372, 380, 390, 392, 400, 402, 410, 420, 430, 440";
// Pairs by position with kAllIds: 43 ids and 43 values. The tests below pin a few of these ids.
// 100 is the sample time stamp, 110 the time the other times are measured from, 130 the received
// segments, 160 and 170 the received header and payload bytes, 400 the time the FIN went out, and
// 402 the FIN count.
const char* const kAllValues =
    "5000000000, 1000000000, 5000000100, 13, 1, 11, 260, 4000, 220, 120, 65535, 1000, 65535, 14600, 2920, 2920, "
    "0, 29200, 5840, 65535, 65535, 65535, 2, 1, 2000000, 2500000, 1000000, 4000000, 1020000000, 1030000000, "
    "0, 0, 1000000000, 1, 1001000000, 0, 0, 1040000000, 1, 7, 1000000000, 3, 4";

// Each test starts its own simulated server through restart(). Requests are read back with mark()
// and sentSinceMark(). The expectations rely on each sentSinceMark() read starting where the
// previous read or mark ended.
class TCPResultsTest : public l3test::Layer3Test {
protected:
    // A new server with this scenario, reached by a new connection.
    void restart(const std::string& scenario) {
        // Releases the old root before dropping the pointers into it. client_ is also cleared, so
        // client() adds a fresh HTTP client on the new server instead of returning one that
        // belonged to the released root.
        releaseRoot();
        connection_ = nullptr;
        mark_ = 0;
        client_ = nullptr;
        start(scenario);
    }
    API::HTTPClient* client() {
        // Added on first use only. Every later call until the next restart returns the same
        // client, so session() keeps naming one HTTP session.
        if (!client_) client_ = port("02:00:00:00:00:0c")->ProtocolHttpClientAdd();
        return client_;
    }
    // The session information of the HTTP client.
    HTTPSessionInfo* session() { return client()->HttpSessionInfoGet(); }
    // The scenario whose TCP session information is 9001 with the given
    // further replies (members of the "replies" object) and snapshots of
    // every counter.
    static std::string Fixed(const std::string& more = "") {
        // Every scenario built here answers TCP.SessionInfo.Create with 9001 and every cumulative
        // snapshot with stamp 77 and all counters. An empty `more` adds nothing, so no stray comma
        // breaks the JSON object. A non-empty one is appended as further members after a comma.
        return R"({"replies": {"TCP.SessionInfo.Create": {"payload": {"INT64": [9001]}},
                   "TCP.SessionInfo.GetCumulativeSnapshot": {"payload": )" +
               Snapshot(77, Map(kAllIds, kAllValues)) + "}" + (more.empty() ? "" : ", " + more) + "}}";
    }
    // The requests since the last mark once `count` HTTP session destroys
    // (sent without waiting) are in the journal.
    std::vector<Sent> sentAfterDestroys(std::size_t count) {
        // A session destroy is sent without waiting for its answer, so it may not be in the
        // journal when the call returns. Waiting for `count` entries first keeps the read from
        // racing the send. EXPECT_TRUE lets a timeout be reported while still returning whatever
        // did arrive.
        EXPECT_TRUE(server().waitJournal("HTTP.SessionInfo.Destroy", count));
        return sentSinceMark();
    }

    // Lazily set by client() and reset by restart(). Clients added straight through port(), as in
    // the batch test, never touch it.
    API::HTTPClient* client_ = nullptr;
};

// ---- Reaching and releasing --------------------------------------------------

TEST_F(TCPResultsTest, TheFirstGetCreatesAndFetchesTheSnapshotAndLaterOnesSendNothing) {
    // A history reply stamped 1 with no samples is added so that ResultHistoryGet() later succeeds
    // without filling any list.
    restart(Fixed(R"("TCP.SessionInfo.GetCombinedSnapshotHistory": {"payload": )" + History(1, "", "") + "}"));
    // Read before mark(), so the HTTP session's own creation is not among the requests compared
    // below.
    const std::string sid = Id(*session());
    mark();
    // The first get sends Create with the HTTP session's id. It then fetches the cumulative
    // snapshot with the id 9001 that Create returned.
    TCPSessionInfo* tcp = session()->TcpSessionInfoGet();
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"TCP.SessionInfo.Create", {sid}},
                                                  {"TCP.SessionInfo.GetCumulativeSnapshot", {"9001"}}}));
    // The repeated gets return the held objects. 77 is the stamp of Fixed's snapshot reply. The
    // empty list at the end shows that none of these calls sent anything.
    EXPECT_EQ(session()->TcpSessionInfoGet(), tcp);
    EXPECT_EQ(tcp->ResultGet(), tcp->ResultGet());
    EXPECT_EQ(tcp->ResultGet()->RefreshTimestampGet(), 77);
    EXPECT_EQ(tcp->ParentGet(), session());
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});

    // Releasing the session releases the TCP session information, its
    // history and its snapshot; only the session's own destroy goes out.
    tcp->ResultHistoryGet();
    mark();
    // Destroying the HTTP session is expected to send only its own destroy. No TCP destroy goes
    // out for the TCP object, its history or its snapshot.
    client()->HttpSessionInfoDestroy();
    EXPECT_EQ(sentAfterDestroys(1), (std::vector<Sent>{{"HTTP.SessionInfo.Destroy", {sid}}}));
}

// Two ways the first get can fail. In both, a "once" error is followed by a lasting success reply,
// so the retry inside each case succeeds.
TEST_F(TCPResultsTest, AFailedCreationKeepsNothingAndTheNextGetStartsAgain) {
    const struct {
        const char* label;
        const char* replies;
        std::vector<std::string> sent;
    } cases[] = {
        {"a refused create",
         R"("TCP.SessionInfo.Create": [{"error": "ConfigError", "message": "no", "once": true},
                                       {"payload": {"INT64": [9001]}}],
            "TCP.SessionInfo.GetCumulativeSnapshot": {"payload": {"LIST": [{"INT64": [1]}, {"LIST": [{"INT32": []}, {"INT64": []}]}]}})",
         {"TCP.SessionInfo.Create"}},
        {"a refused first snapshot",
         R"("TCP.SessionInfo.Create": {"payload": {"INT64": [9001]}},
            "TCP.SessionInfo.GetCumulativeSnapshot": [{"error": "ConfigError", "message": "no", "once": true},
                                                      {"payload": {"LIST": [{"INT64": [1]}, {"LIST": [{"INT32": []}, {"INT64": []}]}]}}])",
         {"TCP.SessionInfo.Create", "TCP.SessionInfo.GetCumulativeSnapshot"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        // The scenario is built from the case's replies alone, without Fixed, so each case decides
        // both the Create and the snapshot answer.
        restart(std::string(R"({"replies": {)") + k.replies + "}}");
        const std::string sid = Id(*session());
        mark();
        // errorOf prefixes the exception's type name. A refused Create stops before any snapshot
        // request. A refused snapshot comes after Create was already sent.
        EXPECT_EQ(errorOf([&] { session()->TcpSessionInfoGet(); }), "API::ConfigError: Config error: no");
        std::vector<std::string> sent;
        for (const Sent& s : sentSinceMark()) sent.push_back(s.first);
        EXPECT_EQ(sent, k.sent);
        // Neither failure leaves a TCPSessionInfo child behind. This is why the next get must send
        // Create again.
        EXPECT_EQ(session()->GetChildrenByType<TCPSessionInfo>(), std::vector<TCPSessionInfo*>{});
        // The retry sends the full Create-then-snapshot pair again and leaves exactly one child.
        TCPSessionInfo* tcp = session()->TcpSessionInfoGet();
        EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"TCP.SessionInfo.Create", {sid}},
                                                      {"TCP.SessionInfo.GetCumulativeSnapshot", {"9001"}}}));
        EXPECT_EQ(session()->GetChildrenByType<TCPSessionInfo>(), std::vector<TCPSessionInfo*>{tcp});
    }
}

// ---- Facts of the connection ---------------------------------------------------

TEST_F(TCPResultsTest, TheStateIsAskedEachTimeAndTheOtherFactsUntilOneAnswerCame) {
    // Each fact gets replies that change between calls. This shows which facts are re-asked and
    // which are held. MSS and Prague change after one answer, the state changes on every answer,
    // and the algorithm's first answer is a name the client rejects.
    restart(Fixed(R"(
        "TCP.SessionInfo.GetConnectionState": [{"payload": {"INT32": [5]}, "once": true},
                                               {"payload": {"INT32": [0]}, "once": true},
                                               {"payload": {"INT32": [12]}, "once": true}],
        "TCP.SessionInfo.GetMaximumSegmentSize": [{"payload": {"INT32": [1460]}, "once": true},
                                                  {"payload": {"INT32": [536]}}],
        "TCP.SessionInfo.IsPragueEnabled": [{"payload": {"INT32": [2]}, "once": true},
                                            {"payload": {"INT32": [0]}}],
        "TCP.SessionInfo.GetCongestionAvoidanceAlgorithm": [{"payload": {"STRING": ["reno"]}, "once": true},
                                                            {"payload": {"STRING": ["NewReno-With-Cubic"]}, "once": true},
                                                            {"payload": {"STRING": ["sack"]}}])"));
    TCPSessionInfo* tcp = session()->TcpSessionInfoGet();
    mark();
    {
        // Captures ERROR log lines for this block only. The unknown state values 0 and 12 are
        // expected to be logged and to read as CLOSED.
        omtest::LogCapture log(Orvanta::Logging::ERROR);
        EXPECT_EQ(tcp->ConnectionStateGet(), TCPConnectionState::ESTABLISHED);
        EXPECT_EQ(tcp->ConnectionStateGet(), TCPConnectionState::CLOSED);
        EXPECT_EQ(tcp->ConnectionStateGet(), TCPConnectionState::CLOSED);
        std::vector<std::string> errors;
        // Keeps only each captured line's text, so the comparison ignores whatever else a captured
        // entry carries.
        for (const auto& line : log.lines()) errors.push_back(line.second);
        EXPECT_EQ(errors, (std::vector<std::string>{"Invalid connection state: 0", "Invalid connection state: 12"}));
    }
    // The second MSS read still gives 1460 while the scenario now answers 536. The value was held
    // after the first answer.
    EXPECT_EQ(tcp->MaximumSegmentSizeGet(), 1460);
    EXPECT_EQ(tcp->MaximumSegmentSizeGet(), 1460);
    // 2 reads as enabled, and the later 0 is never asked for because the flag is held.
    EXPECT_TRUE(tcp->PragueIsEnabled());
    EXPECT_TRUE(tcp->PragueIsEnabled());
    // "reno" is rejected with a ConfigError and is not held. The next call asks again and gets
    // "NewReno-With-Cubic", which is held, so the final "sack" reply is never used.
    EXPECT_EQ(messageOf<API::ConfigError>([&] { tcp->CongestionAvoidanceAlgorithmGet(); }),
              "Invalid TCP congestion avoidance algorithm: reno");
    EXPECT_EQ(tcp->CongestionAvoidanceAlgorithmGet(), API::TCPCongestionAvoidanceAlgorithm::NewRenoWithCubic);
    EXPECT_EQ(tcp->CongestionAvoidanceAlgorithmGet(), API::TCPCongestionAvoidanceAlgorithm::NewRenoWithCubic);
    const std::vector<std::string> id{"9001"};
    // Three state requests, one each for MSS and Prague, and two for the algorithm: one failed and
    // one held.
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"TCP.SessionInfo.GetConnectionState", id},
                                                  {"TCP.SessionInfo.GetConnectionState", id},
                                                  {"TCP.SessionInfo.GetConnectionState", id},
                                                  {"TCP.SessionInfo.GetMaximumSegmentSize", id},
                                                  {"TCP.SessionInfo.IsPragueEnabled", id},
                                                  {"TCP.SessionInfo.GetCongestionAvoidanceAlgorithm", id},
                                                  {"TCP.SessionInfo.GetCongestionAvoidanceAlgorithm", id}}));
}

TEST_F(TCPResultsTest, ThePragueFlagShowsAsOneOrZero) {
    // Any nonzero reply shows as "1" and zero as "0". For example, 3 gives "1".
    for (const char* reply : {"3", "0"}) {
        SCOPED_TRACE(reply);
        restart(Fixed(std::string(R"("TCP.SessionInfo.IsPragueEnabled": {"payload": {"INT32": [)") + reply + "]}}"));
        TCPSessionInfo* tcp = session()->TcpSessionInfoGet();
        // The attribute getter returns the flag as text, which is how it appears in descriptions.
        EXPECT_EQ(tcp->GetAttributeGetters().at("PragueEnabled")(), std::string(reply) == "0" ? "0" : "1");
    }
}

// The state 9 is expected to read as CLOSE_WAIT. The algorithm is refused once, then answers
// "newreno".
TEST_F(TCPResultsTest, TheDescriptionShowsTheFactsInNameOrderThenTheSnapshot) {
    restart(Fixed(R"(
        "TCP.SessionInfo.GetConnectionState": {"payload": {"INT32": [9]}},
        "TCP.SessionInfo.GetMaximumSegmentSize": {"payload": {"INT32": [1460]}},
        "TCP.SessionInfo.IsPragueEnabled": {"payload": {"INT32": [0]}},
        "TCP.SessionInfo.GetCongestionAvoidanceAlgorithm": [{"error": "ConfigError", "message": "busy", "once": true},
                                                            {"payload": {"STRING": ["newreno"]}}])"));
    TCPSessionInfo* tcp = session()->TcpSessionInfoGet();
    mark();
    // Each description refreshes the snapshot first. It then asks only for facts not yet held: the
    // algorithm is re-asked after its failure, and the state is asked every time.
    const std::string first = tcp->DescriptionGet();
    const std::string second = tcp->DescriptionGet();
    // The figures come from kAllValues. Rx total is 260 + 4000 = 4260 B, or 4.16 KiB. The
    // congestion window is 14600 B, or 14.26 KiB. The retransmissions total 2 + 1 = 3.
    // Time.FinSent is 1040000000 − 1000000000 = 40 ms. The expected rates agree with total bytes
    // over the last time: 4260 B / 20 ms ≈ 208.01 KiB/s and 340 B / 30 ms ≈ 11.07 KiB/s.
    // Time.FinReceived is not available because no FIN was received. Timestamp is counter 100, not
    // the reply stamp 77.
    const std::string snapshot = "  TCPResultSnapshot: {\n"
                                 "    CongestionWindow.Current: 14.26 KiB\n"
                                 "    CongestionWindow.Maximum: 28.52 KiB\n"
                                 "    CongestionWindow.Minimum: 2.85 KiB\n"
                                 "    Cumulative/Interval: Cumulative\n"
                                 "    FlightSize.Current: 2.85 KiB\n"
                                 "    FlightSize.Maximum: 5.70 KiB\n"
                                 "    FlightSize.Minimum: 0 B\n"
                                 "    ReceiverWindow.Current: 64.00 KiB\n"
                                 "    ReceiverWindow.Maximum: 64.00 KiB\n"
                                 "    ReceiverWindow.Minimum: 1000 B\n"
                                 "    RetransmissionCount.Fast: 2\n"
                                 "    RetransmissionCount.Slow: 1\n"
                                 "    RetransmissionCount.Total: 3\n"
                                 "    RoundTripTime.Average: 2.50ms\n"
                                 "    RoundTripTime.Current: 2.00ms\n"
                                 "    RoundTripTime.Maximum: 4.00ms\n"
                                 "    RoundTripTime.Minimum: 1.00ms\n"
                                 "    Rx.ByteCount.Header: 260 B\n"
                                 "    Rx.ByteCount.Payload: 3.91 KiB\n"
                                 "    Rx.ByteCount.Rate: 208.01 KiB/s\n"
                                 "    Rx.ByteCount.Total: 4.16 KiB\n"
                                 "    Rx.LocalCongestionNotificationCount: 3\n"
                                 "    Rx.RemoteCongestionNotificationCount: 4\n"
                                 "    Rx.SegmentCount: 13\n"
                                 "    Rx.SegmentCount.OutOfOrder: 1\n"
                                 "    Rx.Time.Last: 20.00ms\n"
                                 "    SlowStartThreshold.Current: 64.00 KiB\n"
                                 "    SlowStartThreshold.Maximum: 64.00 KiB\n"
                                 "    SlowStartThreshold.Minimum: 64.00 KiB\n"
                                 "    Time.Established: 1.00ms\n"
                                 "    Time.FinReceived: (not available)\n"
                                 "    Time.FinSent: 40.00ms\n"
                                 "    Time.SynReceived: -1000000000.00ns\n"
                                 "    Time.SynSent: 0.00ns\n"
                                 "    Timestamp: 5000000000\n"
                                 "    Tx.ByteCount.Header: 220 B\n"
                                 "    Tx.ByteCount.Payload: 120 B\n"
                                 "    Tx.ByteCount.Rate: 11.07 KiB/s\n"
                                 "    Tx.ByteCount.Total: 340 B\n"
                                 "    Tx.SegmentCount: 11\n"
                                 "    Tx.Time.Last: 30.00ms\n"
                                 "  }\n"
                                 "}\n";
    // The algorithm's failure shows in its place; once asked, it is held.
    EXPECT_EQ(first, "TCPSessionInfo: {\n"
                     "  CongestionAvoidanceAlgorithm: (Error: Config error: busy)\n"
                     "  ConnectionState: CLOSE_WAIT\n"
                     "  MaximumSegmentSize: 1460\n"
                     "  PragueEnabled: 0\n" +
                         snapshot);
    // Only the algorithm line differs from the first description. Its value was asked again and is
    // now held.
    EXPECT_EQ(second, "TCPSessionInfo: {\n"
                      "  CongestionAvoidanceAlgorithm: newreno\n"
                      "  ConnectionState: CLOSE_WAIT\n"
                      "  MaximumSegmentSize: 1460\n"
                      "  PragueEnabled: 0\n" +
                          snapshot);
    // The order shows the snapshot refresh first, then the facts in name order. The second
    // description re-asks only the algorithm and the state; MSS and Prague are held.
    std::vector<std::string> sent;
    for (const Sent& s : sentSinceMark()) sent.push_back(s.first);
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "TCP.SessionInfo.GetCumulativeSnapshot", "TCP.SessionInfo.GetCongestionAvoidanceAlgorithm",
                        "TCP.SessionInfo.GetConnectionState", "TCP.SessionInfo.GetMaximumSegmentSize",
                        "TCP.SessionInfo.IsPragueEnabled", "TCP.SessionInfo.GetCumulativeSnapshot",
                        "TCP.SessionInfo.GetCongestionAvoidanceAlgorithm", "TCP.SessionInfo.GetConnectionState"}));
}

// ---- The snapshot ---------------------------------------------------------------

TEST_F(TCPResultsTest, MissingCountersRaiseWithTheirNamesAndTotalsNameTheirFirstTerm) {
    // Only the time stamp (100), the received payload bytes (170) and the connection state (410)
    // are present, plus an id, 999, that no getter below reads.
    restart(Fixed(R"("TCP.SessionInfo.GetCumulativeSnapshot": {"payload": )" +
                  Snapshot(9, Map("100, 170, 410, 999", "50, 4000, 12, 1")) + "}"));
    // The snapshot was filled once, by the first get. None of the reads below send anything.
    const TCPResultSnapshot& s = *session()->TcpSessionInfoGet()->ResultGet();
    const struct {
        const char* label;
        std::function<std::int64_t()> read;
        std::string expected;  // the value, or the message
    } cases[] = {
        {"TxSegmentCountTotalGet", [&] { return s.TxSegmentCountTotalGet(); }, "The counter TxSegments is unavailable"},
        {"RxByteCountPayloadGet", [&] { return s.RxByteCountPayloadGet(); }, "4000"},
        {"RxByteCountTotalGet", [&] { return s.RxByteCountTotalGet(); }, "The counter RxHeaderBytes is unavailable"},
        {"TxByteCountTotalGet", [&] { return s.TxByteCountTotalGet(); }, "The counter TxHeaderBytes is unavailable"},
        {"RetransmissionCountTotalGet", [&] { return s.RetransmissionCountTotalGet(); },
         "The counter RxtFast is unavailable"},
        {"NumberOfFinSentGet", [&] { return s.NumberOfFinSentGet(); }, "The counter NumFinSent is unavailable"},
        {"TimestampGet", [&] { return s.TimestampGet(); }, "50"},
        {"ConnectionStateGet", [&] { return static_cast<std::int64_t>(s.ConnectionStateGet()); }, "12"},
        {"RefreshTimestampGet", [&] { return s.RefreshTimestampGet(); }, "9"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        std::string got;
        // messageOf returns an empty string when nothing is thrown, and the value in `got` is used
        // instead.
        const std::string message = messageOf<API::DomainError>([&] { got = std::to_string(k.read()); });
        EXPECT_EQ(message.empty() ? got : message, k.expected);
    }
}

TEST_F(TCPResultsTest, AFailedRefreshLeavesTheSnapshotAsItWasAndAnAcceptedOneReplacesItWhole) {
    // The replies are used in order. Stamp 5 goes to the snapshot fetch made by the first get.
    // Then come a refusal, a map with two ids but one value, a reply with only a stamp, and
    // finally stamp 8 holding only counter 160.
    restart(Fixed(R"("TCP.SessionInfo.GetCumulativeSnapshot": [)" +
                  Once(Snapshot(5, Map("160, 170", "11, 22"))) + "," + RefusedOnce("refused") + "," +
                  Once(Snapshot(6, Map("160, 170", "33"))) + "," + Once(R"({"LIST": [{"INT64": [7]}]})") + "," +
                  Once(Snapshot(8, Map("160", "44"))) + "]"));
    TCPResultSnapshot* s = session()->TcpSessionInfoGet()->ResultGet();
    // 11 + 22 = 33 from the first reply's header and payload counters.
    ASSERT_EQ(s->RxByteCountTotalGet(), 33);
    EXPECT_EQ(errorOf([&] { s->Refresh(); }), "API::ConfigError: Config error: refused");
    // Unpaired id and value lists fail while decoding the map. A stamp-only reply fails on reading
    // element 1 of a one-element list.
    EXPECT_EQ(errorOf([&] { s->Refresh(); }),
              "std::runtime_error: Deserialization failed for std::map: number of keys != number of values.");
    EXPECT_EQ(errorOf([&] { s->Refresh(); }),
              "std::out_of_range: vector::_M_range_check: __n (which is 1) >= this->size() (which is 1)");
    // After all three failures the stamp and both counters are still those of reply 5, so no
    // partial decode was kept.
    EXPECT_EQ(s->RefreshTimestampGet(), 5);
    EXPECT_EQ(s->RxByteCountHeaderGet(), 11);
    EXPECT_EQ(s->RxByteCountPayloadGet(), 22);
    // The accepted reply replaces the counters whole rather than merging. The payload counter from
    // reply 5 is gone, so reading it now throws.
    s->Refresh();
    EXPECT_EQ(s->RefreshTimestampGet(), 8);
    EXPECT_EQ(s->RxByteCountHeaderGet(), 44);
    EXPECT_EQ(messageOf<API::DomainError>([&] { s->RxByteCountPayloadGet(); }),
              "The counter RxPayloadBytes is unavailable");
}

TEST_F(TCPResultsTest, ResultsRefreshSendsOneBatchOrOneRequestPerSnapshotInOrder) {
    // Runs once with the batch command available and once without it, so both ways of refreshing
    // many snapshots are checked against the same three sessions.
    for (const bool batched : {true, false}) {
        SCOPED_TRACE(batched ? "batched" : "one by one");
        const std::string batch = R"("TCP.SessionInfo.GetCumulativeSnapshot/Batch": {"payload": {"LIST": [)" +
                                  Snapshot(1, Map("160", "1")) + "," + Snapshot(2, Map("160", "2")) + "," +
                                  Snapshot(3, Map("160", "3")) + "]}}";
        // In the second run the scenario drops the batch command. The expected requests are then
        // one plain snapshot request per session.
        restart(std::string(R"({)") + (batched ? "" : R"("remove_commands": ["TCP.SessionInfo.GetCumulativeSnapshot/Batch"], )") +
                R"("replies": {"TCP.SessionInfo.Create": [{"payload": {"INT64": [7001]}, "once": true},
                                                         {"payload": {"INT64": [7002]}, "once": true},
                                                         {"payload": {"INT64": [7003]}, "once": true}],
                               "TCP.SessionInfo.GetCumulativeSnapshot": {"payload": )" +
                Snapshot(9, Map("160", "9")) + "}, " + batch + "}}");
        std::vector<TCPResultSnapshot*> snapshots;
        for (int i = 0; i < 3; ++i) {
            // New clients are added straight on the port, so client_ is untouched and each loop
            // pass gets its own HTTP and TCP session.
            API::HTTPClient* c = port("02:00:00:00:00:0c")->ProtocolHttpClientAdd();
            snapshots.push_back(c->HttpSessionInfoGet()->TcpSessionInfoGet()->ResultGet());
        }
        // Reverses the list to 7003, 7002, 7001. This shows the requests follow the order given,
        // not the order of creation.
        std::swap(snapshots[0], snapshots[2]);
        mark();
        // Refreshes every snapshot in the range with one call.
        root().ResultsRefresh({snapshots.begin(), snapshots.end()});
        const std::string command = "TCP.SessionInfo.GetCumulativeSnapshot";
        std::vector<std::int64_t> held;
        for (TCPResultSnapshot* s : snapshots) held.push_back(s->RxByteCountHeaderGet());
        if (batched) {
            // The batch joins the ids with commas in the given order. Its replies are assigned by
            // position: 7003 gets 1, 7002 gets 2, 7001 gets 3.
            EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{command + "/Batch", {"7003,7002,7001"}}}));
            EXPECT_EQ(held, (std::vector<std::int64_t>{1, 2, 3}));
        } else {
            // Without the batch command, one request is sent per snapshot in the same order, and
            // each gets the plain reply 9.
            EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{command, {"7003"}}, {command, {"7002"}}, {command, {"7001"}}}));
            EXPECT_EQ(held, (std::vector<std::int64_t>{9, 9, 9}));
        }
    }
}

// ---- The history ----------------------------------------------------------------

TEST_F(TCPResultsTest, ASampleOfTheNewestTimeUpdatesItOthersAppendAndUnstampedOnesAreSkipped) {
    // The first reply holds one interval and one cumulative sample at time 100 with 1 segment. The
    // second reply adds a stampless interval map and, among the cumulative maps, samples at time
    // 100, at time 50 twice, and one with no stamp.
    restart(Fixed(R"("TCP.SessionInfo.GetCombinedSnapshotHistory": [)" +
                  Once(History(10, Map("100, 130", "100, 1"), Map("100, 130", "100, 1"))) + "," +
                  Once(History(11, Map("100, 130", "100, 2") + "," + Map("130", "9"),
                               Map("100, 130", "100, 2") + "," + Map("100, 130", "50, 3") + "," + Map("130", "4") +
                                   "," + Map("100, 130", "50, 5"))) +
                  "]"));
    // Getting the history uses the first reply, so `first` is the sample at time 100.
    TCPResultHistory* h = session()->TcpSessionInfoGet()->ResultHistoryGet();
    TCPResultData* first = h->CumulativeLatestGet();
    ASSERT_EQ(first->RxSegmentCountTotalGet(), 1);
    omtest::LogCapture log(Orvanta::Logging::WARNING);
    // The two stampless maps, one interval and one cumulative, each log one warning and add
    // nothing.
    h->Refresh();
    EXPECT_EQ(omtest::Warnings(log), (std::vector<std::string>{
                                         "TCPSessionInfo History: Skipping received snapshot without a time stamp",
                                         "TCPSessionInfo History: Skipping received snapshot without a time stamp"}));
    EXPECT_EQ(h->RefreshTimestampGet(), 11);
    ASSERT_EQ(h->CumulativeLengthGet(), 2u);
    // The time-100 sample keeps its object and takes the new count 2. The time-50 sample is
    // appended after it, even though it is older.
    EXPECT_EQ(h->CumulativeGetByIndex(0), first);
    EXPECT_EQ(first->RxSegmentCountTotalGet(), 2);
    // The older sample was appended, then updated by the same time.
    EXPECT_EQ(h->CumulativeGetByIndex(1)->TimestampGet(), 50);
    EXPECT_EQ(h->CumulativeGetByIndex(1)->RxSegmentCountTotalGet(), 5);
    // The second time-50 map updates the appended sample to 5 instead of adding a third, so lookup
    // by time 50 finds that one object.
    EXPECT_EQ(h->CumulativeGetByTime(50), h->CumulativeGetByIndex(1));
    ASSERT_EQ(h->IntervalLengthGet(), 1u);
    EXPECT_EQ(h->IntervalLatestGet()->RxSegmentCountTotalGet(), 2);
}

TEST_F(TCPResultsTest, AReplyThatFailsToDecodeOrIsRefusedChangesNothing) {
    // good is a well-formed map at time 300. It is used to show that even a valid map in a failing
    // reply is not applied.
    const std::string good = Map("100, 130", "300, 3");
    // After the first reply, the replies in order are: a refusal; a list of only the stamp and
    // interval maps; a cumulative list whose second map has one id and one value too few; and one
    // whose second map lacks its value list.
    restart(Fixed(R"("TCP.SessionInfo.GetCombinedSnapshotHistory": [)" +
                  Once(History(10, Map("100, 130", "100, 1"), Map("100, 130", "100, 1"))) + "," +
                  RefusedOnce("refused") + "," +
                  Once(R"({"LIST": [{"INT64": [12]}, {"LIST": [)" + good + "]}]}") + "," +
                  Once(History(13, good, good + "," + Map("100, 130", "400"))) + "," +
                  Once(History(14, good, good + "," + R"({"LIST": [{"INT32": [100]}]})")) + "]"));
    TCPResultHistory* h = session()->TcpSessionInfoGet()->ResultHistoryGet();
    const struct {
        const char* label;
        const char* error;
    } cases[] = {
        {"refused", "API::ConfigError: Config error: refused"},
        {"two elements", "std::out_of_range: vector::_M_range_check: __n (which is 2) >= this->size() (which is 2)"},
        {"unpaired lists",
         "std::runtime_error: Deserialization failed for std::map: number of keys != number of values."},
        {"half a map", "std::out_of_range: vector::_M_range_check: __n (which is 1) >= this->size() (which is 1)"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        // Each failure leaves the stamp at 10, one sample in each list, and the first sample's
        // count at 1. The good map that came before a bad one in the same reply is not kept
        // either.
        EXPECT_EQ(errorOf([&] { h->Refresh(); }), k.error);
        EXPECT_EQ(h->RefreshTimestampGet(), 10);
        EXPECT_EQ(h->CumulativeLengthGet(), 1u);
        EXPECT_EQ(h->IntervalLengthGet(), 1u);
        EXPECT_EQ(h->CumulativeLatestGet()->RxSegmentCountTotalGet(), 1);
    }
}

TEST_F(TCPResultsTest, TheSettingsAreAskedOnceAndHeldAndANewIntervalEmptiesTheLists) {
    // The history reply holds samples at times 100 and 200 in both lists. The first duration set
    // is refused once, and later sets are accepted.
    restart(Fixed(R"(
        "TCP.SessionInfo.GetCombinedSnapshotHistory": {"payload": )" +
                  History(10, Map("100", "100") + "," + Map("100", "200"), Map("100", "100") + "," + Map("100", "200")) + R"(},
        "TCP.SessionInfo.GetIntervalDuration": {"payload": {"INT64": [1000000000]}},
        "TCP.SessionInfo.GetBufferLength": {"payload": {"INT64": [60]}},
        "TCP.SessionInfo.SetIntervalBufferLength": {"code": 100},
        "TCP.SessionInfo.SetIntervalDuration": [)" + RefusedOnce("Invalid config: 5") + R"(, {"code": 100}])"));
    TCPSessionInfo* tcp = session()->TcpSessionInfoGet();
    mark();
    // Only the first ResultHistoryGet sends the history request. The settings are each asked once,
    // on first read, and then held.
    TCPResultHistory* h = tcp->ResultHistoryGet();
    EXPECT_EQ(tcp->ResultHistoryGet(), h);
    EXPECT_EQ(h->SamplingIntervalDurationGet(), 1000000000);
    EXPECT_EQ(h->SamplingIntervalDurationGet(), 1000000000);
    EXPECT_EQ(h->SamplingBufferLengthGet(), 60);
    EXPECT_EQ(h->SamplingBufferLengthGet(), 60);
    const std::vector<std::string> id{"9001"};
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"TCP.SessionInfo.GetCombinedSnapshotHistory", id},
                                                  {"TCP.SessionInfo.GetIntervalDuration", id},
                                                  {"TCP.SessionInfo.GetBufferLength", id}}));
    // With the samples given in the same order in both lists, the interval latest is at index 0
    // while the cumulative latest is at the last index.
    ASSERT_EQ(h->IntervalLengthGet(), 2u);
    EXPECT_EQ(h->IntervalLatestGet(), h->IntervalGetByIndex(0));
    EXPECT_EQ(h->CumulativeLatestGet(), h->CumulativeGetByIndex(1));

    // Setting the buffer length sends the new length and holds it, so it is not asked for again.
    // It leaves both lists as they were.
    h->SamplingBufferLengthSet(30);
    EXPECT_EQ(h->CumulativeLengthGet(), 2u);
    // A refused duration change leaves the lists and the held duration untouched.
    EXPECT_EQ(messageOf<API::ConfigError>([&] { h->SamplingIntervalDurationSet(5); }), "Config error: Invalid config: 5");
    EXPECT_EQ(h->CumulativeLengthGet(), 2u);
    EXPECT_EQ(h->SamplingIntervalDurationGet(), 1000000000);
    // An accepted new duration empties both lists. The refresh stamp stays 10.
    h->SamplingIntervalDurationSet(500000000);
    EXPECT_EQ(h->CumulativeLengthGet(), 0u);
    EXPECT_EQ(h->IntervalLengthGet(), 0u);
    EXPECT_EQ(h->RefreshTimestampGet(), 10);
    EXPECT_EQ(h->SamplingIntervalDurationGet(), 500000000);
    EXPECT_EQ(h->SamplingBufferLengthGet(), 30);
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"TCP.SessionInfo.SetIntervalBufferLength", {"9001", "30"}},
                                                  {"TCP.SessionInfo.SetIntervalDuration", {"9001", "5"}},
                                                  {"TCP.SessionInfo.SetIntervalDuration", {"9001", "500000000"}}}));
    // The same history reply refills the cumulative list to two samples.
    h->Refresh();
    ASSERT_EQ(h->CumulativeLengthGet(), 2u);
    // Clear empties both lists locally, without a request, and also keeps the stamp.
    h->Clear();
    EXPECT_EQ(h->CumulativeLengthGet(), 0u);
    EXPECT_EQ(h->IntervalLengthGet(), 0u);
    EXPECT_EQ(h->RefreshTimestampGet(), 10);
    // The message an OutOfRange carries when read as a ConfigError. Each lookup on an empty list
    // is expected to raise exactly it, including by time 100, which was held before the clear.
    const std::string none = messageOf<API::ConfigError>([] { throw API::PrivateExceptions::OutOfRange(); });
    for (const auto& get : {std::function<void()>([&] { h->CumulativeLatestGet(); }),
                            std::function<void()>([&] { h->IntervalLatestGet(); }),
                            std::function<void()>([&] { h->CumulativeGetByIndex(0); }),
                            std::function<void()>([&] { h->IntervalGetByTime(100); })}) {
        EXPECT_EQ(messageOf<API::ConfigError>(get), none);
    }
    // Of everything since the last read, only the Refresh sent a request. Clear, the lookups and
    // the held settings sent nothing.
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"TCP.SessionInfo.GetCombinedSnapshotHistory", id}}));
}

TEST_F(TCPResultsTest, ASampleShowsItsCountersAndItsCloseTimesOnlyOnceAFinWentOrCame) {
    // Five cumulative samples stamped 1 to 5. The FIN count is 0, absent, 1, 1 and 2. The FIN time
    // is present only in the last two, and the reference time only in the last.
    restart(Fixed(R"("TCP.SessionInfo.GetCombinedSnapshotHistory": {"payload": )" +
                  History(10, "",
                          Map("100, 402", "1, 0") + "," + Map("100", "2") + "," + Map("100, 402", "3, 1") + "," +
                              Map("100, 402, 400", "4, 1, 5") + "," + Map("100, 110, 402, 400", "5, 1, 2, 41")) +
                  R"(},
                  "TCP.SessionInfo.GetIntervalDuration": {"payload": {"INT64": [1000000000]}},
                  "TCP.SessionInfo.GetBufferLength": {"payload": {"INT64": [60]}})"));
    TCPResultHistory* h = session()->TcpSessionInfoGet()->ResultHistoryGet();
    ASSERT_EQ(h->CumulativeLengthGet(), 5u);
    // Sample 1 has a FIN count of 0, so it shows not available. The others raise on the first
    // absent counter they need: the count, then the FIN time, then the reference time. Sample 5
    // shows 41 − 1 = 40 ns.
    const char* const expected[] = {"(not available)", "The counter NumFinSent is unavailable",
                                    "The counter TimeFinSent is unavailable",
                                    "The counter TimeFirstSnapshotCreated is unavailable", "40.00ns"};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto& text = h->CumulativeGetByIndex(i)->GetAttributeGetters().at("Time.FinSent");
        std::string shown;
        // The getter either returns text or throws a DomainError. Whichever happened is compared
        // against the same table.
        const std::string message = messageOf<API::DomainError>([&] { shown = text(); });
        EXPECT_EQ(message.empty() ? shown : message, expected[i]);
    }
    TCPResultData* sample = h->CumulativeGetByIndex(0);
    EXPECT_EQ(sample->ParentGet(), h);
    // The history's description gives the stamp and the two held settings. 1000000000 ns shows as
    // 1.00s.
    EXPECT_EQ(h->DescriptionGet(), "TCPResultHistory: {\n"
                                   "  Refresh timestamp: 10\n"
                                   "  Sampling buffer length: 60\n"
                                   "  Sampling interval duration: 1.00s\n"
                                   "}\n");
    // A sample of only a time stamp and a FIN count of 0 still describes
    // itself whole.
    EXPECT_EQ(sample->DescriptionGet(), "TCPResultData: {\n"
                                        "  CongestionWindow.Current: (unavailable)\n"
                                        "  CongestionWindow.Maximum: (unavailable)\n"
                                        "  CongestionWindow.Minimum: (unavailable)\n"
                                        "  FlightSize.Current: (unavailable)\n"
                                        "  FlightSize.Maximum: (unavailable)\n"
                                        "  FlightSize.Minimum: (unavailable)\n"
                                        "  ReceiverWindow.Current: (unavailable)\n"
                                        "  ReceiverWindow.Maximum: (unavailable)\n"
                                        "  ReceiverWindow.Minimum: (unavailable)\n"
                                        "  RetransmissionCount.Fast: (unavailable)\n"
                                        "  RetransmissionCount.Slow: (unavailable)\n"
                                        "  RetransmissionCount.Total: (unavailable)\n"
                                        "  RoundTripTime.Average: (unavailable)\n"
                                        "  RoundTripTime.Current: (unavailable)\n"
                                        "  RoundTripTime.Maximum: (unavailable)\n"
                                        "  RoundTripTime.Minimum: (unavailable)\n"
                                        "  Rx.ByteCount.Header: (unavailable)\n"
                                        "  Rx.ByteCount.Payload: (unavailable)\n"
                                        "  Rx.ByteCount.Total: (unavailable)\n"
                                        "  Rx.LocalCongestionNotificationCount: (unavailable)\n"
                                        "  Rx.RemoteCongestionNotificationCount: (unavailable)\n"
                                        "  Rx.SegmentCount: (unavailable)\n"
                                        "  Rx.SegmentCount.OutOfOrder: (unavailable)\n"
                                        "  Rx.Time.Last: (unavailable)\n"
                                        "  SlowStartThreshold.Current: (unavailable)\n"
                                        "  SlowStartThreshold.Maximum: (unavailable)\n"
                                        "  SlowStartThreshold.Minimum: (unavailable)\n"
                                        "  Time.Established: (unavailable)\n"
                                        "  Time.FinReceived: (unavailable)\n"
                                        "  Time.FinSent: (not available)\n"
                                        "  Time.SynReceived: (unavailable)\n"
                                        "  Time.SynSent: (unavailable)\n"
                                        "  Timestamp: 1\n"
                                        "  Tx.ByteCount.Header: (unavailable)\n"
                                        "  Tx.ByteCount.Payload: (unavailable)\n"
                                        "  Tx.ByteCount.Total: (unavailable)\n"
                                        "  Tx.SegmentCount: (unavailable)\n"
                                        "  Tx.Time.Last: (unavailable)\n"
                                        "}\n");
}

// ---- A simulated session ----------------------------------------------------------

// The state `tcp` reaches within 2 s, asking every 10 ms.
TCPConnectionState SettledState(TCPSessionInfo& tcp, TCPConnectionState wanted) {
    // Polls at most 200 times at 10 ms, about 2 s. It returns the last state seen even if it is
    // not the wanted one, so the caller's EXPECT_EQ reports what was actually reached.
    TCPConnectionState state = tcp.ConnectionStateGet();
    for (int i = 0; i < 200 && state != wanted; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        state = tcp.ConnectionStateGet();
    }
    return state;
}

TEST_F(TCPResultsTest, AFinishedSessionsConnectionCarriesItsHttpBytesAndEndsClosedOnBothSides) {
    // The server side listens on its own port with an address, and the client below is pointed at
    // that address.
    API::KestrixPort* webPort = port("02:00:00:00:00:0a");
    webPort->Layer3IPv4Set()->IpSet("10.0.0.10");
    API::HTTPServer* web = webPort->ProtocolHttpServerAdd();
    API::HTTPClient* c = client();
    c->RemoteAddressSet("10.0.0.10");
    c->RequestSizeSet(4000);
    c->RequestRateLimitSet(200000);
    // With a scheduled start nothing runs until the schedule starts, so the facts read next
    // describe a connection not yet under way.
    c->RequestStartTypeSet(API::HTTPClient::RequestStartType::Scheduled);
    TCPSessionInfo* mine = session()->TcpSessionInfoGet();
    // Before the start the simulated connection is expected to be in SYN_SENT with an MSS of 1460
    // and NewReno.
    EXPECT_EQ(mine->ConnectionStateGet(), TCPConnectionState::SYN_SENT);
    EXPECT_EQ(mine->MaximumSegmentSizeGet(), 1460);
    EXPECT_EQ(mine->CongestionAvoidanceAlgorithmGet(), API::TCPCongestionAvoidanceAlgorithm::NewReno);

    // Starts the first schedule entry, then waits up to 500 × 10 ms, about 5 s, for the request to
    // finish.
    c->ScheduleGet().at(0)->Start();
    for (int i = 0; i < 500 && c->RequestStatusGet() != API::HTTPRequestStatus::Finished; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // ASSERT stops the test here if it never finished, since the server-side lookups below need a
    // finished exchange.
    ASSERT_EQ(c->RequestStatusGet(), API::HTTPRequestStatus::Finished);
    // The client's id on the server finds the server's HTTP session, and from it the server's TCP
    // session.
    HTTPSessionInfo* served = web->HttpSessionInfoGet(c->ServerClientIdGet());
    TCPSessionInfo* theirs = served->TcpSessionInfoGet();
    // Both ends are given time to settle, since closing may finish after the HTTP request is
    // reported done.
    EXPECT_EQ(SettledState(*mine, TCPConnectionState::CLOSED), TCPConnectionState::CLOSED);
    EXPECT_EQ(SettledState(*theirs, TCPConnectionState::CLOSED), TCPConnectionState::CLOSED);

    struct Side {
        const char* name;
        HTTPSessionInfo* http;
        TCPSessionInfo* tcp;
    };
    for (const Side& side : {Side{"client", session(), mine}, Side{"server", served, theirs}}) {
        SCOPED_TRACE(side.name);
        API::HTTPResultSnapshot* bytes = side.http->ResultGet();
        TCPResultSnapshot* s = side.tcp->ResultGet();
        // Both snapshots are refreshed first, because they were filled when first got, before the
        // exchange ran.
        bytes->Refresh();
        s->Refresh();
        // The TCP payload bytes each way equal the HTTP byte totals. The received header bytes are
        // 20 per received segment.
        EXPECT_EQ(s->RxByteCountPayloadGet(), bytes->RxByteCountTotalGet());
        EXPECT_EQ(s->TxByteCountPayloadGet(), bytes->TxByteCountTotalGet());
        EXPECT_EQ(s->RxByteCountHeaderGet(), 20 * s->RxSegmentCountTotalGet());
        EXPECT_EQ(s->ConnectionStateGet(), TCPConnectionState::CLOSED);
        // Each side sent and received exactly one FIN, and each range is ordered with minimum ≤
        // current or average ≤ maximum.
        EXPECT_EQ(s->NumberOfFinSentGet(), 1);
        EXPECT_EQ(s->NumberOfFinReceivedGet(), 1);
        EXPECT_LE(s->CongestionWindowMinimumGet(), s->CongestionWindowCurrentGet());
        EXPECT_LE(s->CongestionWindowCurrentGet(), s->CongestionWindowMaximumGet());
        EXPECT_LE(s->RoundTripTimeMinimumGet(), s->RoundTripTimeAverageGet());
        EXPECT_LE(s->RoundTripTimeAverageGet(), s->RoundTripTimeMaximumGet());
        // The history's interval samples add up to the cumulative counts.
        TCPResultHistory* h = side.tcp->ResultHistoryGet();
        std::int64_t received = 0;
        // Adding up the interval samples' received payload bytes must give both the latest
        // cumulative sample's count and the snapshot's.
        for (TCPResultData* sample : h->IntervalGet()) received += sample->RxByteCountPayloadGet();
        EXPECT_EQ(received, h->CumulativeLatestGet()->RxByteCountPayloadGet());
        EXPECT_EQ(received, s->RxByteCountPayloadGet());
    }
    // The client took its 4000 payload bytes and the 180-byte response
    // header; the server the 120-byte request.
    EXPECT_EQ(mine->ResultGet()->RxByteCountPayloadGet(), 4180);
    // The server received only the 120-byte request.
    EXPECT_EQ(theirs->ResultGet()->RxByteCountPayloadGet(), 120);
}

}  // namespace
