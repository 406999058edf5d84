// Multi-session HTTP clients against the simulated server, whose
// multi-session commands answer from fixed replies: what creating, using
// and removing a client sends, every setting with its caching rule, the
// status codes, the results made on first use and the release order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Proxy.h"
#include "api/http/HTTPClient.h"
#include "api/http/HTTPEnumerations.h"
#include "api/http/HTTPServer.h"
#include "api/http/multi/HTTPMultiClient.h"
#include "api/http/multi/HTTPMultiClientStatus.h"
#include "api/http/multi/HTTPMultiResultHistory.h"
#include "api/http/multi/HTTPMultiResultSnapshot.h"
#include "api/http/multi/HTTPMultiServer.h"
#include "api/server/KestrixServer.h"
#include "tests/api/http/multi/HTTPMultiTestSupport.h"
#include "tests/support/ObjectModelSupport.h"

namespace {

using API::HTTPMultiClient;
using API::HTTPMultiClientStatus;
using API::HTTPRequestMethod;
using API::TCPCongestionAvoidanceAlgorithm;
using multitest::Always;
using multitest::History;
using multitest::List;
using multitest::Map;
using multitest::Once;
using multitest::RefusedOnce;
using multitest::Rule;
using multitest::Sent;
using multitest::Setting;
using srvtest::Id;

// Tests that drive a multi-session HTTP client on a port of a restarted simulated server and
// compare the commands it sent, the values it returns and the errors it throws with fixed
// expectations. Each test begins from the restart() done in SetUp. A test that needs particular
// replies calls restart again with a reply fragment built from Once, Always, RefusedOnce, Map and
// History before it creates any port. Tests call mark() before the calls under test, so
// sentSinceMark() holds only the commands those calls produced. Errors are compared as the single
// string errorOf returns.
class HTTPMultiClientTest : public multitest::MultiTest {
protected:
    // Every test gets a freshly restarted server here, so replies scripted by one test cannot leak
    // into the next.
    void SetUp() override {
        MultiTest::SetUp();
        restart();
    }
};

// Formats any of the getters' integer types as decimal text, so settings of different types can be
// compared as one string vector.
std::string Text(long long value) { return std::to_string(value); }

// ---- Creating, describing, removing ---------------------------------------------

TEST_F(HTTPMultiClientTest, CreatingSendsOnlyTheCreateAndTheHeldSettingsStartAtTheirInitialValues) {
    // Port creation happens before mark(), so its commands are not part of the expectation below.
    API::KestrixPort* p = multiPort();
    mark();
    // Adding a client sends exactly one Create, whose only argument is the port's id; the client's
    // id is then "8001".
    HTTPMultiClient* c = p->ProtocolHttpMultiClientAdd();
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.MultiClient.Create", {Id(*p)}}}));
    EXPECT_EQ(Id(*c), "8001");
    EXPECT_EQ(c->ParentGet(), p);
    EXPECT_EQ(p->ProtocolHttpMultiClientGet(), std::vector<HTTPMultiClient*>{c});

    // Each of these twelve settings is read back from a value the client already holds. The empty
    // sentSinceMark() check at the end of the test shows that no getter, and not DescriptionGet,
    // asked the server.
    const std::vector<std::string> initial = {
        c->RemoteAddressGet(),
        Text(c->RemotePortGet()),
        Text(c->MaximumConcurrentRequestsGet()),
        Text(c->CumulativeConnectionLimitGet()),
        Text(c->DurationGet()),
        Text(c->SizeGet()),
        Text(c->SessionDurationGet()),
        Text(c->SessionSizeGet()),
        Text(c->SessionRateLimitGet()),
        Text(c->InitialTimeToWaitGet()),
        Text(c->TypeOfServiceGet()),
        Text(c->FlowLabelGet()),
    };
    // MaximumConcurrentRequests starts at 1; every other setting starts at 0, or at an empty text
    // for the address.
    EXPECT_EQ(initial, (std::vector<std::string>{"", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    // The description lists eight settings in alphabetical order. Durations are shown in ns with
    // two decimals, sizes in " B", and an empty address as "(empty)".
    EXPECT_EQ(c->DescriptionGet(), "HTTPMultiClient: {\n"
                                   "  CumulativeConnectionLimit: 0\n"
                                   "  Duration: 0.00ns\n"
                                   "  NumberOfConnections: 1\n"
                                   "  RemoteAddress: (empty)\n"
                                   "  RemotePort: 0\n"
                                   "  SessionDuration: 0.00ns\n"
                                   "  SessionSize: 0 B\n"
                                   "  Size: 0 B\n"
                                   "}\n");
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
}

TEST_F(HTTPMultiClientTest, ARefusedCreationLeavesNoClient) {
    // The bracketed list scripts a single refusal of Create carrying the text "no room".
    restart(R"("HTTP.MultiClient.Create": )" + std::string("[") + RefusedOnce("no room") + "]");
    API::KestrixPort* p = multiPort();
    // errorOf returns the type and message of the caught exception; a refusal surfaces as a
    // ConfigError that carries the server's text.
    EXPECT_EQ(errorOf([&] { p->ProtocolHttpMultiClientAdd(); }), "API::ConfigError: Config error: no room");
    // Neither the typed client list nor the generic children list holds a half-made client after a
    // refused Create.
    EXPECT_EQ(p->ProtocolHttpMultiClientGet(), std::vector<HTTPMultiClient*>{});
    EXPECT_EQ(p->GetChildrenByType<HTTPMultiClient>(), std::vector<HTTPMultiClient*>{});
}

TEST_F(HTTPMultiClientTest, RemovingSendsTheDestroyOnceAndThenReleasesTheHistoryAndTheSnapshot) {
    // Both result commands always answer, so the snapshot, the history and a sample of the history
    // can all exist before removal.
    restart(R"("HTTP.MultiClient.GetCumulativeSnapshot": )" + Always(Map("100", "1")) +
            R"(, "HTTP.MultiClient.GetHistory": )" + Always(History(5, "", Map("100", "1"))));
    API::KestrixPort* p = multiPort();
    HTTPMultiClient* c = newClient();
    HTTPMultiClient* other = newClient();
    // The proxies outlive the objects they point to; get() turning null after removal shows each
    // object was released.
    proxy::Proxy<API::HTTPMultiResultSnapshot> snapshot(c->ResultGet());
    proxy::Proxy<API::HTTPMultiResultHistory> history(c->ResultHistoryGet());
    // The latest cumulative sample is a third child, an HTTPMultiResultData, and it must be
    // released together with its history.
    proxy::Proxy<API::HTTPMultiResultData> sample(history->CumulativeLatestGet());
    mark();
    {
        // Trace logging is captured only while the removal runs, and only lines that begin with
        // "Finalizing" are kept; rfind(…, 0) == 0 is a prefix test.
        omtest::LogCapture log(Orvanta::Logging::TRACE);
        p->ProtocolHttpMultiClientRemove(*c);
        std::vector<std::string> finalizing;
        for (const auto& line : log.lines()) {
            if (line.second.rfind("Finalizing", 0) == 0) finalizing.push_back(line.second);
        }
        // The release order is the client first, then the history, then the history's data sample,
        // and the snapshot last.
        EXPECT_EQ(finalizing, (std::vector<std::string>{"Finalizing API::ChildObject<API::HTTPMultiClient>*",
                                                        "Finalizing API::ChildObject<API::HTTPMultiResultHistory>*",
                                                        "Finalizing API::ChildObject<API::HTTPMultiResultData>*",
                                                        "Finalizing API::ChildObject<API::HTTPMultiResultSnapshot>*"}));
    }
    // Removal sends exactly one Destroy, with the client's id as its only argument.
    EXPECT_EQ(sentAfter("HTTP.MultiClient.Destroy"), (std::vector<Sent>{{"HTTP.MultiClient.Destroy", {"8001"}}}));
    EXPECT_EQ(snapshot.get(), nullptr);
    EXPECT_EQ(history.get(), nullptr);
    EXPECT_EQ(sample.get(), nullptr);
    // The other client of the same port stays in the list.
    EXPECT_EQ(p->ProtocolHttpMultiClientGet(), std::vector<HTTPMultiClient*>{other});

    // A client of another port is not in the list: nothing happens.
    HTTPMultiClient* foreign = port("02:00:00:00:00:0e")->ProtocolHttpMultiClientAdd();
    mark();
    // Removing a client that belongs to another port sends nothing and leaves that client under
    // its own parent.
    p->ProtocolHttpMultiClientRemove(*foreign);
    EXPECT_EQ(p->ProtocolHttpMultiClientGet(), std::vector<HTTPMultiClient*>{other});
    EXPECT_EQ(foreign->ParentGet()->GetChildrenByType<HTTPMultiClient>(), std::vector<HTTPMultiClient*>{foreign});
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
}

// The creation order (web server, HTTP client, two multi-session clients, multi-session server)
// differs from the destroy order checked below, so the order comes from the type and not from when
// each child was added.
TEST_F(HTTPMultiClientTest, APortReleasesMultiSessionServersThenClientsAfterStreamsAndBeforeHTTPClients) {
    API::KestrixPort* p = multiPort();
    // All ids are read before PortDestroy, so the expectation never touches released objects.
    const std::string pid = Id(*p);
    API::HTTPServer* web = p->ProtocolHttpServerAdd();
    API::HTTPClient* single = p->ProtocolHttpClientAdd();
    HTTPMultiClient* first = p->ProtocolHttpMultiClientAdd();
    HTTPMultiClient* second = p->ProtocolHttpMultiClientAdd();
    API::HTTPMultiServer* multi = p->ProtocolHttpMultiServerAdd();
    const std::vector<std::string> ids{Id(*web), Id(*single), Id(*first), Id(*second), Id(*multi)};
    mark();
    p->ServerGet()->PortDestroy(*p);
    // The multi-session server goes first, then the two clients in the order they were added, then
    // the HTTP client, then the HTTP server, and the port itself last.
    EXPECT_EQ(sentAfter("Port.Destroy"), (std::vector<Sent>{{"HTTP.MultiServer.Destroy", {ids[4]}},
                                                            {"HTTP.MultiClient.Destroy", {ids[2]}},
                                                            {"HTTP.MultiClient.Destroy", {ids[3]}},
                                                            {"HTTP.Client.Destroy", {ids[1]}},
                                                            {"HTTP.Server.Destroy", {ids[0]}},
                                                            {"Port.Destroy", {pid}}}));
}

// ---- Settings ------------------------------------------------------------------

TEST_F(HTTPMultiClientTest, EverySettingSendsItsCommandAndIsHeldByItsRuleOnlyOnceAccepted) {
    // c stays null until the factory passed to expectRules makes a client. The setter and reader
    // lambdas capture c by reference, so they act on whichever client was made last.
    HTTPMultiClient* c = nullptr;
    const auto text = [](auto value) { return std::to_string(value); };
    // Each entry holds a name, a rule, the setter call, the expected command with only its value
    // arguments, and the getter command, which is empty where the getter never asks. It then holds
    // the reader and the values before and after the set. Values go out as plain decimal text with
    // no range check: -8080 is sent as "-8080" and 300 as "300". Local ports (30000, 20000) are
    // sent in the order given.
    const std::vector<Setting> settings = {
        {"duration", Rule::Cached, [&] { c->DurationSet(3000000000); },
         {"HTTP.MultiClient.SetTotalDuration", {"3000000000"}}, "", [&] { return text(c->DurationGet()); }, "0",
         "3000000000"},
        {"size", Rule::Cached, [&] { c->SizeSet(5000000); }, {"HTTP.MultiClient.SetTotalSize", {"5000000"}}, "",
         [&] { return text(c->SizeGet()); }, "0", "5000000"},
        {"session duration", Rule::Cached, [&] { c->SessionDurationSet(2000000); },
         {"HTTP.MultiClient.SetSessionDuration", {"2000000"}}, "", [&] { return text(c->SessionDurationGet()); },
         "0", "2000000"},
        {"session size", Rule::Cached, [&] { c->SessionSizeSet(4096); },
         {"HTTP.MultiClient.SetSessionSize", {"4096"}}, "", [&] { return text(c->SessionSizeGet()); }, "0",
         "4096"},
        {"session rate limit", Rule::Cached, [&] { c->SessionRateLimitSet(125000); },
         {"HTTP.MultiClient.SetSessionRateLimit", {"125000"}}, "", [&] { return text(c->SessionRateLimitGet()); },
         "0", "125000"},
        {"initial time to wait", Rule::Cached, [&] { c->InitialTimeToWaitSet(7000); },
         {"HTTP.MultiClient.SetInitialTimeToWait", {"7000"}}, "", [&] { return text(c->InitialTimeToWaitGet()); },
         "0", "7000"},
        {"concurrent requests", Rule::Cached, [&] { c->MaximumConcurrentRequestsSet(16); },
         {"HTTP.MultiClient.SetMaximumConcurrentRequests", {"16"}}, "",
         [&] { return text(c->MaximumConcurrentRequestsGet()); }, "1", "16"},
        {"connection limit", Rule::Cached, [&] { c->CumulativeConnectionLimitSet(40); },
         {"HTTP.MultiClient.SetCumulativeConnectionLimit", {"40"}}, "",
         [&] { return text(c->CumulativeConnectionLimitGet()); }, "0", "40"},
        {"remote address", Rule::Cached, [&] { c->RemoteAddressSet("fe80::1%eth0"); },
         {"HTTP.MultiClient.SetRemoteAddress", {"fe80::1%eth0"}}, "", [&] { return c->RemoteAddressGet(); }, "",
         "fe80::1%eth0"},
        {"remote port", Rule::Cached, [&] { c->RemotePortSet(-8080); }, {"HTTP.MultiClient.SetRemotePort", {"-8080"}},
         "", [&] { return text(c->RemotePortGet()); }, "0", "-8080"},
        {"type of service", Rule::Cached, [&] { c->TypeOfServiceSet(300); },
         {"HTTP.MultiClient.SetTypeOfService", {"300"}}, "", [&] { return text(c->TypeOfServiceGet()); }, "0",
         "300"},
        {"flow label", Rule::Cached, [&] { c->FlowLabelSet(77); }, {"HTTP.MultiClient.SetFlowLabel", {"77"}}, "",
         [&] { return text(c->FlowLabelGet()); }, "0", "77"},
        {"connection attempts", Rule::FetchedOnce, [&] { c->MaximumConcurrentConnectionAttemptsSet(12); },
         {"HTTP.MultiClient.SetMaximumConcurrentConnectionAttempts", {"12"}},
         "HTTP.MultiClient.GetMaximumConcurrentConnectionAttempts",
         [&] { return text(c->MaximumConcurrentConnectionAttemptsGet()); }, "4", "12"},
        {"segment size", Rule::FetchedOnce, [&] { c->MaximumSegmentSizeSet(1200); },
         {"HTTP.MultiClient.SetMaximumSegmentSize", {"1200"}}, "HTTP.MultiClient.GetMaximumSegmentSize",
         [&] { return text(c->MaximumSegmentSizeGet()); }, "1460", "1200"},
        {"window scale", Rule::FetchedOnce, [&] { c->ReceiveWindowScalingValueSet(0); },
         {"HTTP.MultiClient.SetReceiveWindowScale", {"0"}}, "HTTP.MultiClient.GetReceiveWindowScale",
         [&] { return text(c->ReceiveWindowScalingValueGet()); }, "7", "0"},
        {"sampling interval", Rule::FetchedOnce, [&] { c->SamplingIntervalDurationSet(500000000); },
         {"HTTP.MultiClient.SetSnapshotInterval", {"500000000"}}, "HTTP.MultiClient.GetSnapshotInterval",
         [&] { return text(c->SamplingIntervalDurationGet()); }, "1000000000", "500000000"},
        {"sampling buffer", Rule::FetchedOnce, [&] { c->SamplingBufferLengthSet(0); },
         {"HTTP.MultiClient.SetSnapshotBufferLength", {"0"}}, "HTTP.MultiClient.GetSnapshotBufferLength",
         [&] { return text(c->SamplingBufferLengthGet()); }, "60", "0"},
        {"method", Rule::FetchedOnce, [&] { c->HttpMethodSet(HTTPRequestMethod::Put); },
         {"HTTP.MultiClient.SetHTTPMethod", {"PUT"}}, "HTTP.MultiClient.GetHTTPMethod",
         [&] { return API::ConvertHTTPRequestMethodToString(c->HttpMethodGet()); }, "POST", "PUT"},
        {"local ports", Rule::FetchedOnce, [&] { c->LocalPortRangeSet(30000, 20000); },
         {"HTTP.MultiClient.SetLocalPortRange", {"30000", "20000"}}, "HTTP.MultiClient.GetLocalPortRange",
         [&] {
             // Wraps each entry in brackets, so the count and the order of entries show in one
             // string. For example, the reply [1024, 2047, 9] gives "[1024][2047][9]", with all
             // three values kept.
             std::string ports;
             for (std::int32_t port : c->LocalPortRangeGet()) ports += "[" + text(port) + "]";
             return ports;
         },
         "[1024][2047][9]", "[30000][20000]"},
        {"prague", Rule::SetterOnly, [&] { c->TcpPragueEnable(false); },
         {"HTTP.MultiClient.SetPragueEnabled", {"0"}}, "HTTP.MultiClient.IsPragueEnabled",
         [&] { return text(c->TcpPragueIsEnabled()); }, "1", "0"},
        {"initial window", Rule::NotCached, [&] { c->ReceiveWindowInitialSizeSet(8192); },
         {"HTTP.MultiClient.SetInitialWindowSize", {"8192"}}, "HTTP.MultiClient.GetInitialWindowSize",
         [&] { return text(c->ReceiveWindowInitialSizeGet()); }, "65535", "8192"},
        {"window scaling", Rule::NotCached, [&] { c->ReceiveWindowScalingEnable(true); },
         {"HTTP.MultiClient.SetWindowScaleEnabled", {"1"}}, "HTTP.MultiClient.IsWindowScaleEnabled",
         [&] { return text(c->ReceiveWindowScalingIsEnabled()); }, "0", "1"},
        {"slow start threshold", Rule::NotCached, [&] { c->SlowStartThresholdSet(-5); },
         {"HTTP.MultiClient.SetSlowStartThreshold", {"-5"}}, "HTTP.MultiClient.GetSlowStartThreshold",
         [&] { return text(c->SlowStartThresholdGet()); }, "65535", "-5"},
        {"congestion avoidance", Rule::NotCached,
         [&] { c->TcpCongestionAvoidanceAlgorithmSet(TCPCongestionAvoidanceAlgorithm::SackWithCubic); },
         {"HTTP.MultiClient.SetCongestionAvoidanceAlgorithm", {"sack-with-cubic"}},
         "HTTP.MultiClient.GetCongestionAvoidanceAlgorithm",
         [&] { return API::ConvertTCPCongestionAvoidanceAlgorithmToString(c->TcpCongestionAvoidanceAlgorithmGet()); },
         "newreno", "sack-with-cubic"},
    };
    // Twelve Cached, seven FetchedOnce, one SetterOnly and four NotCached entries; the count check
    // fails if an entry is added or dropped without updating this number.
    ASSERT_EQ(settings.size(), 24u);
    // The twelve getter replies cover exactly the getter commands named above. The method reply
    // "post" is read as POST and the algorithm reply "NewReno" as newreno, which shows that
    // replies are read ignoring case.
    restart(multitest::SettingReplies(
        settings, {{"HTTP.MultiClient.GetMaximumConcurrentConnectionAttempts", R"({"INT32": [4]})"},
                   {"HTTP.MultiClient.GetMaximumSegmentSize", R"({"INT32": [1460]})"},
                   {"HTTP.MultiClient.GetReceiveWindowScale", R"({"INT32": [7]})"},
                   {"HTTP.MultiClient.GetSnapshotInterval", R"({"INT64": [1000000000]})"},
                   {"HTTP.MultiClient.GetSnapshotBufferLength", R"({"INT64": [60]})"},
                   {"HTTP.MultiClient.GetHTTPMethod", R"({"STRING": ["post"]})"},
                   {"HTTP.MultiClient.GetLocalPortRange", R"({"INT32": [1024, 2047, 9]})"},
                   {"HTTP.MultiClient.IsPragueEnabled", R"({"INT32": [1]})"},
                   {"HTTP.MultiClient.GetInitialWindowSize", R"({"INT32": [65535]})"},
                   {"HTTP.MultiClient.IsWindowScaleEnabled", R"({"INT32": [0]})"},
                   {"HTTP.MultiClient.GetSlowStartThreshold", R"({"INT32": [65535]})"},
                   {"HTTP.MultiClient.GetCongestionAvoidanceAlgorithm", R"({"STRING": ["NewReno"]})"}}));
    // The factory makes a fresh client, points c at it and returns its id, which the expected
    // commands are matched against.
    expectRules(settings, [&] {
        c = newClient();
        return Id(*c);
    });
}

TEST_F(HTTPMultiClientTest, ValuesThatStandForNoneAreAskedAgainAndConversionFailuresSendNothing) {
    // The segment size getter answers 0 once and 536 from then on; the range getter answers an
    // empty list once and then [5000, 6000]. The method getter answers FETCH once and then Trace.
    // The setters answer {"code": 100}, the same reply the successful Start and Stop get below.
    restart(R"("HTTP.MultiClient.GetMaximumSegmentSize": [)" + Once(R"({"INT32": [0]})") + ", " +
            Always(R"({"INT32": [536]})") + R"(], "HTTP.MultiClient.SetMaximumSegmentSize": {"code": 100},
            "HTTP.MultiClient.GetLocalPortRange": [)" + Once(R"({"INT32": []})") + ", " +
            Always(R"({"INT32": [5000, 6000]})") + R"(],
            "HTTP.MultiClient.GetHTTPMethod": [)" + Once(R"({"STRING": ["FETCH"]})") + ", " +
            Always(R"({"STRING": ["Trace"]})") + R"(], "HTTP.MultiClient.SetHTTPMethod": {"code": 100},
            "HTTP.MultiClient.GetCongestionAvoidanceAlgorithm": )" + Always(R"({"STRING": ["cubic"]})") + "," +
            R"("HTTP.MultiClient.SetCongestionAvoidanceAlgorithm": {"code": 100})");
    HTTPMultiClient* c = newClient();
    const std::string me = Id(*c);
    mark();
    // A reply of 0 is returned but not held: the second read asks again and gets 536, and the
    // third is answered from the held 536 without sending.
    EXPECT_EQ(c->MaximumSegmentSizeGet(), 0);
    EXPECT_EQ(c->MaximumSegmentSizeGet(), 536);
    EXPECT_EQ(c->MaximumSegmentSizeGet(), 536);
    // Setting 0 is sent, but afterwards nothing is held, so the next read asks again and gets 536
    // back.
    c->MaximumSegmentSizeSet(0);
    EXPECT_EQ(c->MaximumSegmentSizeGet(), 536);
    // An empty range works like 0: it is returned, the next read asks again, and only the
    // non-empty [5000, 6000] is held.
    EXPECT_EQ(c->LocalPortRangeGet(), std::vector<std::int32_t>{});
    EXPECT_EQ(c->LocalPortRangeGet(), (std::vector<std::int32_t>{5000, 6000}));
    EXPECT_EQ(c->LocalPortRangeGet(), (std::vector<std::int32_t>{5000, 6000}));
    // A reply with no matching method throws and is not held, so the next read asks again and
    // reads "Trace" as Trace.
    EXPECT_EQ(errorOf([&] { c->HttpMethodGet(); }),
              "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: FETCH");
    EXPECT_EQ(c->HttpMethodGet(), HTTPRequestMethod::Trace);
    // Eight commands in all. The third segment size read and the third range read are missing,
    // because those values were already held.
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.MultiClient.GetMaximumSegmentSize", {me}},
                                                  {"HTTP.MultiClient.GetMaximumSegmentSize", {me}},
                                                  {"HTTP.MultiClient.SetMaximumSegmentSize", {me, "0"}},
                                                  {"HTTP.MultiClient.GetMaximumSegmentSize", {me}},
                                                  {"HTTP.MultiClient.GetLocalPortRange", {me}},
                                                  {"HTTP.MultiClient.GetLocalPortRange", {me}},
                                                  {"HTTP.MultiClient.GetHTTPMethod", {me}},
                                                  {"HTTP.MultiClient.GetHTTPMethod", {me}}}));

    // Values without a text and texts without a value are refused before
    // anything is sent; the method's text is read ignoring case.
    EXPECT_EQ(errorOf([&] { c->HttpMethodSet(static_cast<HTTPRequestMethod>(8)); }),
              "API::InvalidEnumException<API::HTTPRequestMethod>: localhost\tInvalidEnumException\t"
              "API::HTTPRequestMethod: 8");
    // The text setter parses before sending and rejects FETCH with the same exception the getter
    // raised.
    EXPECT_EQ(errorOf([&] { c->HttpMethodSet(std::string("FETCH")); }),
              "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: FETCH");
    EXPECT_EQ(errorOf([&] { c->TcpCongestionAvoidanceAlgorithmSet(static_cast<TCPCongestionAvoidanceAlgorithm>(-1)); }),
              "API::InvalidEnumException<API::TCPCongestionAvoidanceAlgorithm>: localhost\tInvalidEnumException\t"
              "API::TCPCongestionAvoidanceAlgorithm: -1");
    // None of the three refused calls reached the server.
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
    // The mixed-case text is sent as "DELETE". The getter then answers Delete without a command,
    // so the set value is held.
    c->HttpMethodSet(std::string("dElEtE"));
    EXPECT_EQ(c->HttpMethodGet(), HTTPRequestMethod::Delete);
    // None is sent as "none". The algorithm is asked on every read, and the reply "cubic" matches
    // no enumerator, so the read throws InvalidCongestionAvoider naming that text.
    c->TcpCongestionAvoidanceAlgorithmSet(TCPCongestionAvoidanceAlgorithm::None);
    EXPECT_EQ(errorOf([&] { c->TcpCongestionAvoidanceAlgorithmGet(); }),
              "API::PrivateExceptions::InvalidCongestionAvoider: Invalid TCP congestion avoidance algorithm: cubic");
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.MultiClient.SetHTTPMethod", {me, "DELETE"}},
                                                  {"HTTP.MultiClient.SetCongestionAvoidanceAlgorithm", {me, "none"}},
                                                  {"HTTP.MultiClient.GetCongestionAvoidanceAlgorithm", {me}}}));
}

// ---- The flow and its status ----------------------------------------------------------

TEST_F(HTTPMultiClientTest, StartStopStatusAndFinishedAskTheServerOnEveryCall) {
    // Seven one-shot status replies follow each other in order; after them the getter always
    // answers 120.
    std::string statuses;
    for (const char* code : {"100", "110", "120", "130", "140", "125", "0"}) {
        statuses += Once(std::string(R"({"INT32": [)") + code + "]}") + ", ";
    }
    // Start is refused once and then answers {"code": 100} to every call. IsFinished answers 0
    // once and then 1.
    restart(R"("HTTP.MultiClient.GetStatus": [)" + statuses + Always(R"({"INT32": [120]})") +
            R"(], "HTTP.MultiClient.Start": [)" + RefusedOnce("no remote address") +
            R"(, {"code": 100}], "HTTP.MultiClient.Stop": {"code": 100},
            "HTTP.MultiClient.IsFinished": [)" + Once(R"({"INT32": [0]})") + ", " + Always(R"({"INT32": [1]})") + "]");
    HTTPMultiClient* c = newClient();
    const std::string me = Id(*c);
    mark();
    // Each case pairs a status code as sent on the wire with the text the client prints, or with
    // the exception text when the code has no status.
    const struct {
        const char* wire;
        std::string read;
    } cases[] = {
        {"100", "Configuration"},
        {"110", "Scheduled"},
        {"120", "Running"},
        {"130", "Finished"},
        {"140", "Stopped"},
        {"125", "API::InvalidEnumException<Orvanta::Communication::HTTP::MultiClient::Status>: "
                "localhost\tInvalidEnumException\tOrvanta::Communication::HTTP::MultiClient::Status: 125"},
        {"0", "API::InvalidEnumException<Orvanta::Communication::HTTP::MultiClient::Status>: "
              "localhost\tInvalidEnumException\tOrvanta::Communication::HTTP::MultiClient::Status: 0"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.wire);
        std::string read;
        // errorOf wraps the read, so a code without a status yields the exception text instead of
        // aborting the loop.
        const std::string error = errorOf([&] {
            std::ostringstream os;
            os << c->StatusGet();
            read = os.str();
        });
        // errorOf returns "no error" when nothing was thrown, and in that case the printed status
        // is compared instead.
        EXPECT_EQ(error == "no error" ? read : error, k.read);
    }
    // The first Start throws the server's refusal. The two later calls each send a Start, so the
    // client does not block starting twice.
    EXPECT_EQ(errorOf([&] { c->Start(); }), "API::ConfigError: Config error: no remote address");
    c->Start();
    c->Start();
    c->Stop();
    // The first IsFinished reply 0 gives false and the second reply 1 gives true, so each call
    // asks the server.
    EXPECT_FALSE(c->FinishedGet());
    EXPECT_TRUE(c->FinishedGet());
    const std::vector<std::string> id{me};
    // Seven status reads, three Starts (the refused one included), one Stop and two IsFinished,
    // with nothing cached in between.
    EXPECT_EQ(sentSinceMark(),
              (std::vector<Sent>{{"HTTP.MultiClient.GetStatus", id}, {"HTTP.MultiClient.GetStatus", id},
                                 {"HTTP.MultiClient.GetStatus", id}, {"HTTP.MultiClient.GetStatus", id},
                                 {"HTTP.MultiClient.GetStatus", id}, {"HTTP.MultiClient.GetStatus", id},
                                 {"HTTP.MultiClient.GetStatus", id}, {"HTTP.MultiClient.Start", id},
                                 {"HTTP.MultiClient.Start", id}, {"HTTP.MultiClient.Start", id},
                                 {"HTTP.MultiClient.Stop", id}, {"HTTP.MultiClient.IsFinished", id},
                                 {"HTTP.MultiClient.IsFinished", id}}));
}

TEST_F(HTTPMultiClientTest, StatusTextsAndTheErrorOfAValueWithoutOne) {
    std::vector<std::string> texts;
    // The client status values 0 to 5 are used here, not the wire codes 100 to 140 seen above.
    for (int value = 0; value <= 5; ++value) {
        // For a value with a text, the lambda pushes "stream/converted" first, and then errorOf's
        // "no error" is pushed. For 5, streaming throws before the push, so only the exception
        // text is added and the vector has eleven entries.
        texts.push_back(errorOf([&] {
            std::ostringstream os;
            os << static_cast<HTTPMultiClientStatus>(value);
            texts.push_back(os.str() + "/" + API::ConvertHTTPMultiClientStatusToString(static_cast<HTTPMultiClientStatus>(value)));
        }));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Configuration/Configuration", "no error", "Scheduled/Scheduled", "no error",
                         "Running/Running", "no error", "Finished/Finished", "no error", "Stopped/Stopped", "no error",
                         "API::InvalidEnumException<API::HTTPMultiClientStatus>: localhost\tInvalidEnumException\t"
                         "API::HTTPMultiClientStatus: 5"}));
}

// ---- Results made on first use ----------------------------------------------------

TEST_F(HTTPMultiClientTest, TheFirstResultGetsFetchAndLaterOnesReturnTheSameObjectsSendingNothing) {
    // Each result command is refused once with "busy" and answers from then on.
    restart(R"("HTTP.MultiClient.GetCumulativeSnapshot": [)" + RefusedOnce("busy") + ", " +
            Always(Map("200", "4000")) + R"(], "HTTP.MultiClient.GetHistory": [)" + RefusedOnce("busy") + ", " +
            Always(History(77, "", Map("100", "5"))) + "]");
    HTTPMultiClient* c = newClient();
    const std::vector<std::string> id{Id(*c)};
    mark();
    // A refused fetch throws a ConfigError and leaves no result child, as the empty
    // GetChildrenByType check shows.
    EXPECT_EQ(errorOf([&] { c->ResultGet(); }), "API::ConfigError: Config error: busy");
    EXPECT_EQ(errorOf([&] { c->ResultHistoryGet(); }), "API::ConfigError: Config error: busy");
    EXPECT_EQ(c->GetChildrenByType<API::AbstractRefreshableResult>(), std::vector<API::AbstractRefreshableResult*>{});
    // The second attempts fetch and create the objects. Commands go out in call order, one per
    // fetch, the refused ones included.
    API::HTTPMultiResultSnapshot* snapshot = c->ResultGet();
    API::HTTPMultiResultHistory* history = c->ResultHistoryGet();
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.MultiClient.GetCumulativeSnapshot", id},
                                                  {"HTTP.MultiClient.GetHistory", id},
                                                  {"HTTP.MultiClient.GetCumulativeSnapshot", id},
                                                  {"HTTP.MultiClient.GetHistory", id}}));
    // Later calls return the same pointers, and the final empty sentSinceMark() shows that they
    // send nothing.
    EXPECT_EQ(c->ResultGet(), snapshot);
    EXPECT_EQ(c->ResultHistoryGet(), history);
    // The snapshot's received byte count is 4000 from the map reply. The history's timestamp is 77
    // from the History reply, and it holds the one cumulative entry that reply carried.
    EXPECT_EQ(snapshot->RxByteCountGet(), 4000);
    EXPECT_EQ(history->RefreshTimestampGet(), 77);
    EXPECT_EQ(history->CumulativeLengthGet(), 1u);
    // Both results are children of the client and carry the client's id, not ids of their own.
    EXPECT_EQ(snapshot->ParentGet(), c);
    EXPECT_EQ(history->ParentGet(), c);
    EXPECT_EQ(Id(*snapshot), id[0]);
    EXPECT_EQ(Id(*history), id[0]);
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
}

}  // namespace
