// Multi-session HTTP servers against the simulated server, whose
// multi-session commands answer from fixed replies: the status kept from
// Start and Stop, every setting held once accepted or answered, the
// listening port refused below 1 before sending, the description and the
// results made on first use.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "api/http/HTTPEnumerations.h"
#include "api/http/multi/HTTPMultiResultHistory.h"
#include "api/http/multi/HTTPMultiResultSnapshot.h"
#include "api/http/multi/HTTPMultiServer.h"
#include "tests/api/http/multi/HTTPMultiTestSupport.h"

namespace {

using API::HTTPMultiServer;
using API::HTTPMultiServerStatus;
using API::TCPCongestionAvoidanceAlgorithm;
using multitest::Always;
using multitest::History;
using multitest::Map;
using multitest::Once;
using multitest::RefusedOnce;
using multitest::Rule;
using multitest::Sent;
using multitest::Setting;
using srvtest::Id;

// Fixture whose tests each start from the default scenario, in which multi-server creations answer
// with the ids 9001, 9002, … and every destroy succeeds; a test that needs more replies calls
// restart again with its own scenario members.
class HTTPMultiServerTest : public multitest::MultiTest {
protected:
    void SetUp() override {
        MultiTest::SetUp();
        restart();
    }
    // Streams the status through its output operator, so tests compare text; values outside the
    // enumeration print as "(Invalid: n)".
    static std::string StatusText(HTTPMultiServerStatus status) {
        std::ostringstream os;
        os << status;
        return os.str();
    }
};

// The status is kept by the object itself: no status request appears among the sent commands, only
// the creation, the three starts and the two stops.
TEST_F(HTTPMultiServerTest, TheStatusFollowsAcceptedStartsAndStopsWithoutAskingTheServer) {
    // The first Start is refused with "no port" and every later one is accepted; every Stop is
    // accepted.
    restart(R"("HTTP.MultiServer.Start": [)" + RefusedOnce("no port") +
            R"(, {"code": 100}], "HTTP.MultiServer.Stop": {"code": 100})");
    API::KestrixPort* p = multiPort();
    // Marked before the creation, so the Create request, which carries the port's id, is part of
    // what sentSinceMark returns.
    mark();
    HTTPMultiServer* s = p->ProtocolHttpMultiServerAdd();
    const std::vector<std::string> id{Id(*s)};
    std::vector<std::string> statuses{StatusText(s->StatusGet())};
    // A refused Start raises and leaves the status at Stopped, as the second entry of the expected
    // list shows.
    EXPECT_EQ(errorOf([&] { s->Start(); }), "API::ConfigError: Config error: no port");
    statuses.push_back(StatusText(s->StatusGet()));
    s->Start();
    statuses.push_back(StatusText(s->StatusGet()));
    // A Start on a server already started is still sent, and a Stop on one already stopped is too;
    // nothing is skipped because of the held status.
    s->Start();
    s->Stop();
    statuses.push_back(StatusText(s->StatusGet()));
    s->Stop();
    statuses.push_back(StatusText(s->StatusGet()));
    // Traced: Stopped on creation, Stopped after the refusal, Started after the accepted start,
    // then Stopped after each of the two stops.
    EXPECT_EQ(statuses, (std::vector<std::string>{"Stopped", "Stopped", "Started", "Stopped", "Stopped"}));
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.MultiServer.Create", {Id(*p)}},
                                                  {"HTTP.MultiServer.Start", id},
                                                  {"HTTP.MultiServer.Start", id},
                                                  {"HTTP.MultiServer.Start", id},
                                                  {"HTTP.MultiServer.Stop", id},
                                                  {"HTTP.MultiServer.Stop", id}}));
    EXPECT_EQ(p->ProtocolHttpMultiServerGet(), std::vector<HTTPMultiServer*>{s});
    // Neither 2 nor -1 is a status, so both print in the invalid form with their number.
    EXPECT_EQ(StatusText(static_cast<HTTPMultiServerStatus>(2)), "(Invalid: 2)");
    EXPECT_EQ(StatusText(static_cast<HTTPMultiServerStatus>(-1)), "(Invalid: -1)");

    // The Destroy is sent without waiting, so sentAfter waits until the journal holds it before
    // reading the requests.
    p->ProtocolHttpMultiServerRemove(*s);
    EXPECT_EQ(sentAfter("HTTP.MultiServer.Destroy"), (std::vector<Sent>{{"HTTP.MultiServer.Destroy", id}}));
    EXPECT_EQ(p->ProtocolHttpMultiServerGet(), std::vector<HTTPMultiServer*>{});
}

// Each row is run by expectRules on a new server whose set commands are refused once and then
// accepted, while every get command has a fixed answer.
TEST_F(HTTPMultiServerTest, EverySettingIsSentAndHeldOnceAcceptedOrAnswered) {
    // Stays null until expectRules calls the make function; the rows capture it by reference, so
    // each row's setter and getter act on the server made for that row.
    HTTPMultiServer* s = nullptr;
    // Numbers and bools become text through std::to_string, so true and false are compared as "1"
    // and "0".
    const auto text = [](auto value) { return std::to_string(value); };
    // Worked row, port (FetchedOnce): the refused SetPort is sent, the first get sends GetPort and
    // gives "80", the second sends nothing. The accepted SetPort 70000 is then held, so both later
    // gets give "70000" without asking. Prague (SetterOnly) sends a get on both reads after the
    // refusal but none after the accepted set. The window-scaling answer of 2 reads back as "1",
    // and the answer "SACK" converts back to "sack".
    const std::vector<Setting> settings = {
        {"port", Rule::FetchedOnce, [&] { s->PortSet(70000); }, {"HTTP.MultiServer.SetPort", {"70000"}},
         "HTTP.MultiServer.GetPort", [&] { return text(s->PortGet()); }, "80", "70000"},
        {"segment size", Rule::FetchedOnce, [&] { s->MaximumSegmentSizeSet(0); },
         {"HTTP.MultiServer.SetMaximumSegmentSize", {"0"}}, "HTTP.MultiServer.GetMaximumSegmentSize",
         [&] { return text(s->MaximumSegmentSizeGet()); }, "1460", "0"},
        {"initial window", Rule::FetchedOnce, [&] { s->ReceiveWindowInitialSizeSet(4096); },
         {"HTTP.MultiServer.SetInitialWindowSize", {"4096"}}, "HTTP.MultiServer.GetInitialWindowSize",
         [&] { return text(s->ReceiveWindowInitialSizeGet()); }, "65535", "4096"},
        {"window scaling", Rule::FetchedOnce, [&] { s->ReceiveWindowScalingEnable(false); },
         {"HTTP.MultiServer.SetWindowScaleEnabled", {"0"}}, "HTTP.MultiServer.IsWindowScaleEnabled",
         [&] { return text(s->ReceiveWindowScalingIsEnabled()); }, "1", "0"},
        {"window scale", Rule::FetchedOnce, [&] { s->ReceiveWindowScalingValueSet(14); },
         {"HTTP.MultiServer.SetWindowScaleFactor", {"14"}}, "HTTP.MultiServer.GetWindowScaleFactor",
         [&] { return text(s->ReceiveWindowScalingValueGet()); }, "7", "14"},
        {"slow start threshold", Rule::FetchedOnce, [&] { s->SlowStartThresholdSet(-1); },
         {"HTTP.MultiServer.SetSlowStartThreshold", {"-1"}}, "HTTP.MultiServer.GetSlowStartThreshold",
         [&] { return text(s->SlowStartThresholdGet()); }, "65535", "-1"},
        {"congestion avoidance", Rule::FetchedOnce,
         [&] { s->TcpCongestionAvoidanceAlgorithmSet(TCPCongestionAvoidanceAlgorithm::NewReno); },
         {"HTTP.MultiServer.SetCongestionAvoidanceAlgorithm", {"newreno"}},
         "HTTP.MultiServer.GetCongestionAvoidanceAlgorithm",
         [&] { return API::ConvertTCPCongestionAvoidanceAlgorithmToString(s->TcpCongestionAvoidanceAlgorithmGet()); },
         "sack", "newreno"},
        {"prague", Rule::SetterOnly, [&] { s->TcpPragueEnable(false); }, {"HTTP.MultiServer.SetPragueEnabled", {"0"}},
         "HTTP.MultiServer.IsPragueEnabled", [&] { return text(s->TcpPragueIsEnabled()); }, "1", "0"},
        {"sampling interval", Rule::FetchedOnce, [&] { s->SamplingIntervalDurationSet(250000000); },
         {"HTTP.MultiServer.SetSnapshotInterval", {"250000000"}}, "HTTP.MultiServer.GetSnapshotInterval",
         [&] { return text(s->SamplingIntervalDurationGet()); }, "1000000000", "250000000"},
        {"sampling buffer", Rule::FetchedOnce, [&] { s->SamplingBufferLengthSet(3); },
         {"HTTP.MultiServer.SetSnapshotBufferLength", {"3"}}, "HTTP.MultiServer.GetSnapshotBufferLength",
         [&] { return text(s->SamplingBufferLengthGet()); }, "-1", "3"},
    };
    // Makes each row's set command refused once with "refused" and then accepted, and answers each
    // get command with its payload on every request.
    restart(multitest::SettingReplies(settings, {{"HTTP.MultiServer.GetPort", R"({"INT32": [80]})"},
                                                 {"HTTP.MultiServer.GetMaximumSegmentSize", R"({"INT32": [1460]})"},
                                                 {"HTTP.MultiServer.GetInitialWindowSize", R"({"INT32": [65535]})"},
                                                 {"HTTP.MultiServer.IsWindowScaleEnabled", R"({"INT32": [2]})"},
                                                 {"HTTP.MultiServer.GetWindowScaleFactor", R"({"INT32": [7]})"},
                                                 {"HTTP.MultiServer.GetSlowStartThreshold", R"({"INT32": [65535]})"},
                                                 {"HTTP.MultiServer.GetCongestionAvoidanceAlgorithm",
                                                  R"({"STRING": ["SACK"]})"},
                                                 {"HTTP.MultiServer.IsPragueEnabled", R"({"INT32": [1]})"},
                                                 {"HTTP.MultiServer.GetSnapshotInterval", R"({"INT64": [1000000000]})"},
                                                 {"HTTP.MultiServer.GetSnapshotBufferLength", R"({"INT64": [-1]})"}}));
    expectRules(settings, [&] {
        s = newServer();
        return Id(*s);
    });
}

// Every port below 1 must raise InvalidConfig from PortSet itself; the requests sent after the
// mark are then compared with an empty list.
TEST_F(HTTPMultiServerTest, AListeningPortBelowOneIsRefusedBeforeSendingWithTheTrafficServersInvalidConfig) {
    restart(R"("HTTP.MultiServer.GetPort": )" + Always(R"({"INT32": [8080]})"));
    HTTPMultiServer* s = newServer();
    // The exception names the server's host, so the expected text is built from it.
    const std::string host = s->KestrixServerGet()->HostGet();
    mark();
    // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // in an int.
    for (const int port : {0, -1, -2147483647 - 1}) {
        SCOPED_TRACE(port);
        std::string raised;
        try {
            s->PortSet(port);
        } catch (const API::PrivateExceptions::InvalidConfig& e) {
            // Joins the public name, server, additional info and message, so a single comparison
            // checks all four parts.
            raised = e.GetPublicName() + "|" + e.GetServer() + "|" + e.GetAdditionalInfo() + "|" + e.getMessage();
        }
        EXPECT_EQ(raised, "ConfigError|" + host + "|" + std::to_string(port) + "|Invalid config: " +
                              std::to_string(port));
    }
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
    // None of the refused values was held, so the getter asks the server and gets its answer,
    // 8080.
    EXPECT_EQ(s->PortGet(), 8080);
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.MultiServer.GetPort", {Id(*s)}}}));
}

// The first GetPort is refused with "busy" and later ones answer 8080; Start is accepted.
TEST_F(HTTPMultiServerTest, ADescriptionShowsTheStatusAndAsksForThePortOnce) {
    restart(R"("HTTP.MultiServer.GetPort": [)" + RefusedOnce("busy") + ", " + Always(R"({"INT32": [8080]})") +
            R"(], "HTTP.MultiServer.Start": {"code": 100})");
    HTTPMultiServer* s = newServer();
    mark();
    // The failed port read is written into the text as "(Error: …)" instead of raising, and
    // nothing is held, so the next description asks again.
    const std::string first = s->DescriptionGet();
    s->Start();
    const std::string second = s->DescriptionGet();
    // The port from the second description is now held, so this one sends nothing and gives the
    // same text.
    const std::string third = s->DescriptionGet();
    EXPECT_EQ(first, "HTTPMultiServer: {\n"
                     "  Port: (Error: Config error: busy)\n"
                     "  Status: Stopped\n"
                     "}\n");
    EXPECT_EQ(second, "HTTPMultiServer: {\n"
                      "  Port: 8080\n"
                      "  Status: Started\n"
                      "}\n");
    EXPECT_EQ(third, second);
    const std::vector<std::string> id{Id(*s)};
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.MultiServer.GetPort", id},
                                                  {"HTTP.MultiServer.Start", id},
                                                  {"HTTP.MultiServer.GetPort", id}}));
}

// The cumulative snapshot maps counter 250 to 12; the history has time stamp 3, one interval map
// (counter 100 to 1) and no cumulative maps.
TEST_F(HTTPMultiServerTest, TheResultsAreMadeOnFirstUseWithTheServersCommandsAndReleasedAfterTheDestroy) {
    restart(R"("HTTP.MultiServer.GetCumulativeSnapshot": )" + Always(Map("250", "12")) +
            R"(, "HTTP.MultiServer.GetHistory": )" + Always(History(3, Map("100", "1"), "")));
    HTTPMultiServer* s = newServer();
    const std::vector<std::string> id{Id(*s)};
    mark();
    // The first use of each result sends its command once; the repeated calls below return the
    // same objects and send nothing more.
    API::HTTPMultiResultSnapshot* snapshot = s->ResultGet();
    API::HTTPMultiResultHistory* history = s->ResultHistoryGet();
    EXPECT_EQ(s->ResultGet(), snapshot);
    EXPECT_EQ(s->ResultHistoryGet(), history);
    EXPECT_EQ(snapshot->TxByteCountGet(), 12);
    // The single interval map gives one interval sample.
    EXPECT_EQ(history->IntervalLengthGet(), 1u);
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.MultiServer.GetCumulativeSnapshot", id},
                                                  {"HTTP.MultiServer.GetHistory", id}}));
    // The proxies follow the result objects, so both reading null after the removal shows the
    // results were released with the server's Destroy.
    proxy::Proxy<API::HTTPMultiResultSnapshot> held(snapshot);
    proxy::Proxy<API::HTTPMultiResultHistory> heldHistory(history);
    s->KestrixPortGet()->ProtocolHttpMultiServerRemove(*s);
    EXPECT_EQ(sentAfter("HTTP.MultiServer.Destroy"), (std::vector<Sent>{{"HTTP.MultiServer.Destroy", id}}));
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(heldHistory.get(), nullptr);
}

}  // namespace
