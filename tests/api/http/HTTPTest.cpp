// HTTP clients and servers end to end against the simulated server: what
// creating, setting, reading and destroying send, the cache that follows
// only accepted settings, sessions between two ports started by a schedule
// group or by the page-request schedule, a refused connection's message,
// and clients that leave their schedule groups with their port.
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
#include "api/http/HTTPScheduleRequestPage.h"
#include "api/http/HTTPServer.h"
#include "api/l3/IPv4Configuration.h"
#include "api/l3/IPv6Configuration.h"
#include "api/schedule/ScheduleGroup.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "communication/HTTPClientCommands.h"
#include "tests/api/l3/Layer3TestSupport.h"

namespace {

using API::HTTPClient;
using API::HTTPRequestMethod;
using API::HTTPRequestStatus;
using l3test::Sent;
namespace PE = API::PrivateExceptions;

using srvtest::Id;

// Adds HTTP helpers on top of the layer-3 fixture, whose port, mark, sentSinceMark, root, start
// and errorOf the tests use.
class HTTPTest : public l3test::Layer3Test {
protected:
    // A port with the IPv4 address `ip` and an HTTP server.
    API::HTTPServer* serverAt(const std::string& mac, const std::string& ip) {
        API::KestrixPort* p = port(mac);
        // The server is reached at this address, which clientTo then takes as its remote address.
        p->Layer3IPv4Set()->IpSet(ip);
        return p->ProtocolHttpServerAdd();
    }
    // A client on a port of its own, with its remote address set.
    HTTPClient* clientTo(const std::string& address) {
        // Every call adds another client to the same port 02:00:00:00:00:0c; tests that make
        // several clients remove each one when done.
        HTTPClient* client = port("02:00:00:00:00:0c")->ProtocolHttpClientAdd();
        client->RemoteAddressSet(address);
        return client;
    }
    // The status once it is no longer `passing` (at most 5 s).
    static HTTPRequestStatus settled(HTTPClient& client, const std::vector<HTTPRequestStatus>& passing) {
        // Polls every 10 ms for up to 500 tries. The first status not in `passing` ends the wait;
        // after the last try, whatever status is current is returned, whether or not it is still
        // passing.
        HTTPRequestStatus status = client.RequestStatusGet();
        for (int i = 0; i < 500; ++i) {
            if (std::find(passing.begin(), passing.end(), status) == passing.end()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            status = client.RequestStatusGet();
        }
        return status;
    }
    // Comparing texts makes a failed expectation print a readable status name.
    static std::string statusText(HTTPRequestStatus status) { return API::ConvertHTTPRequestStatusToString(status); }
};

// ---- Creating and destroying ----------------------------------------------

TEST_F(HTTPTest, CreateAndDestroySendTheirCommandsAndThePortReleasesClientsBeforeServers) {
    // Counts the commands for creating and destroying servers, clients and a page-request
    // schedule, and the order in which the port releases them.
    API::KestrixPort* p = port("02:00:00:00:00:01");
    const std::string pid = Id(*p);
    // Each later sentSinceMark call lists only what was sent since the call before it, as the
    // successive expectations show.
    mark();
    API::HTTPServer* web = p->ProtocolHttpServerAdd();
    HTTPClient* first = p->ProtocolHttpClientAdd();
    HTTPClient* second = p->ProtocolHttpClientAdd();
    // Only the scheduled start type creates a page-request schedule, the fourth command; the first
    // client never gets one.
    second->RequestStartTypeSet(HTTPClient::RequestStartType::Scheduled);
    const std::string schedule = Id(*second->ScheduleGet().at(0));
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.Server.Create", {pid}},
                                                  {"HTTP.Client.Create", {pid}},
                                                  {"HTTP.Client.Create", {pid}},
                                                  {"HTTP.Client.CreatePageRequestSchedule", {Id(*second)}}}));
    EXPECT_EQ(p->ProtocolHttpClientGet(), (std::vector<HTTPClient*>{first, second}));

    const std::string firstId = Id(*first);
    const std::string secondId = Id(*second);
    const std::string serverId = Id(*web);
    // Removing one client destroys it on the server and drops it from the port's list. The test
    // waits for the journal entry before comparing.
    p->ProtocolHttpClientRemove(*first);
    ASSERT_TRUE(server().waitJournal("HTTP.Client.Destroy"));
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.Client.Destroy", {firstId}}}));
    EXPECT_EQ(p->ProtocolHttpClientGet(), (std::vector<HTTPClient*>{second}));

    // Destroying the port releases the client's schedule, then the client, then the HTTP server,
    // and the port last.
    p->ServerGet()->PortDestroy(*p);
    ASSERT_TRUE(server().waitJournal("Port.Destroy"));
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"Schedule.Destroy", {schedule}},
                                                  {"HTTP.Client.Destroy", {secondId}},
                                                  {"HTTP.Server.Destroy", {serverId}},
                                                  {"Port.Destroy", {pid}}}));
}

// A create answered with a value that is no object id fails, naming the
// command; the port holds nothing of it and the connection goes on.
TEST_F(HTTPTest, ACreateReplyOfTheWrongTypeFailsTheCreate) {
    // The first two Create replies, one a double and one an INT32, each come once and neither is
    // an object id.
    start(R"({"replies": {"HTTP.Client.Create": [{"payload": {"DOUBLE": [2.5]}, "once": true},
                                                 {"payload": {"INT32": [7]}, "once": true}]}})");
    API::KestrixPort* p = port("02:00:00:00:00:01");
    mark();
    // Each bad reply throws a runtime_error naming the command and leaves the port's client list
    // empty. The third create gets the default reply and succeeds, and all three creates were
    // sent.
    for (const char* kind : {"DOUBLE", "INT32"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(errorOf([&] { p->ProtocolHttpClientAdd(); }),
                  "std::runtime_error: HTTP.Client.Create: the reply carries no object id");
        EXPECT_EQ(p->ProtocolHttpClientGet(), std::vector<HTTPClient*>{});
    }
    HTTPClient* made = p->ProtocolHttpClientAdd();
    EXPECT_EQ(p->ProtocolHttpClientGet(), std::vector<HTTPClient*>{made});
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.Client.Create", {Id(*p)}},
                                                  {"HTTP.Client.Create", {Id(*p)}},
                                                  {"HTTP.Client.Create", {Id(*p)}}}));
}

// ---- Settings and readings --------------------------------------------------

TEST_F(HTTPTest, SettingsAreSentAndCachedOnlyOnceTheServerAcceptedThem) {
    // The client's defaults read with no command sent; setting each value then sends one command
    // and caches it, and refused values leave the cache as it was.
    HTTPClient* c = port("02:00:00:00:00:01")->ProtocolHttpClientAdd();
    const std::string me = Id(*c);
    // A new client reads as a duration request of 0 with GET, without asking.
    mark();
    EXPECT_EQ(c->RequestDurationGet(), 0);
    EXPECT_EQ(c->RequestSizeGet(), 0);
    EXPECT_EQ(c->HttpMethodGet(), HTTPRequestMethod::Get);
    EXPECT_EQ(c->RequestRateLimitGet(), 0);
    EXPECT_EQ(c->RequestInitialTimeToWaitGet(), 0);
    EXPECT_EQ(c->TypeOfServiceGet(), 0);
    EXPECT_FALSE(c->RestartIsEnabled());
    EXPECT_FALSE(c->IsCaptureEnabled());
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});

    // A row: the trace label, the setter, the one command it must send, a reader, and what the
    // reader must give afterwards.
    struct Case {
        const char* label;
        std::function<void()> set;
        Sent sent;
        std::function<std::string()> read;
        std::string after;
    };
    // Turns any number or bool into decimal text, so an enabled flag reads "1".
    const auto text = [](auto value) { return std::to_string(value); };
    // Size and duration exclude each other: setting a size of 5000 reads as "5000/0", and the
    // later duration of 7000000 sets the size back to 0. The method text "dElEtE" is parsed
    // ignoring case and sent as "DELETE". The latency rows have no reader.
    const std::vector<Case> accepted = {
        {"size", [&] { c->RequestSizeSet(5000); }, {"HTTP.Client.SetRequestSize", {me, "5000"}},
         [&] { return text(c->RequestSizeGet()) + "/" + text(c->RequestDurationGet()); }, "5000/0"},
        {"duration", [&] { c->RequestDurationSet(7000000); }, {"HTTP.Client.SetRequestDuration", {me, "7000000"}},
         [&] { return text(c->RequestSizeGet()) + "/" + text(c->RequestDurationGet()); }, "0/7000000"},
        {"rate", [&] { c->RequestRateLimitSet(125000); }, {"HTTP.Client.SetRateLimit", {me, "125000"}},
         [&] { return text(c->RequestRateLimitGet()); }, "125000"},
        {"wait", [&] { c->RequestInitialTimeToWaitSet(3000); },
         {"HTTP.Client.SetRequestInitialTimeToWait", {me, "3000"}},
         [&] { return text(c->RequestInitialTimeToWaitGet()); }, "3000"},
        {"method", [&] { c->HttpMethodSet(HTTPRequestMethod::Put); }, {"HTTP.Client.SetMethod", {me, "PUT"}},
         [&] { return API::ConvertHTTPRequestMethodToString(c->HttpMethodGet()); }, "PUT"},
        {"method text", [&] { c->HttpMethodSet(std::string("dElEtE")); }, {"HTTP.Client.SetMethod", {me, "DELETE"}},
         [&] { return API::ConvertHTTPRequestMethodToString(c->HttpMethodGet()); }, "DELETE"},
        {"address", [&] { c->RemoteAddressSet("10.1.2.3"); }, {"HTTP.Client.SetRemoteAddress", {me, "10.1.2.3"}},
         [&] { return c->RemoteAddressGet(); }, "10.1.2.3"},
        {"remote port", [&] { c->RemotePortSet(8080); }, {"HTTP.Client.SetRemotePort", {me, "8080"}},
         [&] { return text(c->RemotePortGet()); }, "8080"},
        {"type of service", [&] { c->TypeOfServiceSet(184); }, {"HTTP.Client.SetTypeOfService", {me, "184"}},
         [&] { return text(c->TypeOfServiceGet()); }, "184"},
        {"restart", [&] { c->RestartEnable(true); }, {"HTTP.Client.EnableTcpRestart", {me, "1"}},
         [&] { return text(c->RestartIsEnabled()); }, "1"},
        {"capture", [&] { c->CaptureEnable(true); }, {"HTTP.Client.SetCaptureEnabled", {me, "1"}},
         [&] { return text(c->IsCaptureEnabled()); }, "1"},
        {"history", [&] { c->HistorySamplingIntervalDurationSet(250000000); },
         {"HTTP.Client.SetHistoryIntervalDuration", {me, "250000000"}},
         [&] { return text(c->HistorySamplingIntervalDurationGet()); }, "250000000"},
        {"latency", [&] { c->LatencyEnable(); }, {"HTTP.Client.SetLatencyEnabled", {me, "1"}}, [] { return ""; },
         ""},
        {"latency off", [&] { c->LatencyEnable(false); }, {"HTTP.Client.SetLatencyEnabled", {me, "0"}},
         [] { return ""; }, ""},
    };
    // The reader runs before sentSinceMark, so an expected list holding only the setter's command
    // shows the read was served from the cache.
    for (const Case& k : accepted) {
        SCOPED_TRACE(k.label);
        k.set();
        EXPECT_EQ(k.read(), k.after);
        EXPECT_EQ(sentSinceMark(), std::vector<Sent>{k.sent});
    }

    // Refused values: the server's error, and the cache keeps what it held.
    const std::vector<Case> refused = {
        {"size", [&] { c->RequestSizeSet(-1); }, {"HTTP.Client.SetRequestSize", {me, "-1"}},
         [&] { return text(c->RequestSizeGet()) + "/" + text(c->RequestDurationGet()); }, "0/7000000"},
        {"duration", [&] { c->RequestDurationSet(-5); }, {"HTTP.Client.SetRequestDuration", {me, "-5"}},
         [&] { return text(c->RequestDurationGet()); }, "7000000"},
        {"rate", [&] { c->RequestRateLimitSet(-2); }, {"HTTP.Client.SetRateLimit", {me, "-2"}},
         [&] { return text(c->RequestRateLimitGet()); }, "125000"},
        {"wait", [&] { c->RequestInitialTimeToWaitSet(-3); }, {"HTTP.Client.SetRequestInitialTimeToWait", {me, "-3"}},
         [&] { return text(c->RequestInitialTimeToWaitGet()); }, "3000"},
        {"method", [&] { c->HttpMethodSet(HTTPRequestMethod::Undefined); },
         {"HTTP.Client.SetMethod", {me, "UNDEFINED"}},
         [&] { return API::ConvertHTTPRequestMethodToString(c->HttpMethodGet()); }, "DELETE"},
        {"address", [&] { c->RemoteAddressSet("web.example"); },
         {"HTTP.Client.SetRemoteAddress", {me, "web.example"}}, [&] { return c->RemoteAddressGet(); }, "10.1.2.3"},
        {"remote port", [&] { c->RemotePortSet(65536); }, {"HTTP.Client.SetRemotePort", {me, "65536"}},
         [&] { return text(c->RemotePortGet()); }, "8080"},
        {"type of service", [&] { c->TypeOfServiceSet(256); }, {"HTTP.Client.SetTypeOfService", {me, "256"}},
         [&] { return text(c->TypeOfServiceGet()); }, "184"},
        {"history", [&] { c->HistorySamplingIntervalDurationSet(0); },
         {"HTTP.Client.SetHistoryIntervalDuration", {me, "0"}},
         [&] { return text(c->HistorySamplingIntervalDurationGet()); }, "250000000"},
    };
    // These are in the same order as `refused`; the ASSERT stops the loop before the indices could
    // fall out of step.
    const std::vector<std::string> errors = {"ConfigError: Invalid request size. Minimum request size is -1.",
                                             "ConfigError: Invalid config: -5",
                                             "ConfigError: Invalid config: -2",
                                             "ConfigError: Invalid config: -3",
                                             "ConfigError: Invalid config: method UNDEFINED",
                                             "ConfigError: Bad IP address: web.example",
                                             "ConfigError: Invalid port number 65536",
                                             "ConfigError: Invalid config: 256",
                                             "ConfigError: Invalid config: 0"};
    ASSERT_EQ(refused.size(), errors.size());
    for (std::size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(refused[i].label);
        // A refused size keeps the duration at 7000000: size and duration read "0/7000000", so the
        // size refusal did not clear the other value.
        EXPECT_EQ(srvtest::Raised(refused[i].set), errors[i]);
        EXPECT_EQ(refused[i].read(), refused[i].after);
        EXPECT_EQ(sentSinceMark(), std::vector<Sent>{refused[i].sent});
    }
}

TEST_F(HTTPTest, ValuesTheClientRefusesSendNothing) {
    HTTPClient* c = port("02:00:00:00:00:01")->ProtocolHttpClientAdd();
    mark();
    // A port below 1 is the traffic server's InvalidConfig, naming it.
    const std::string host = c->PortGet()->ServerGet()->HostGet();
    const std::vector<std::pair<std::function<void()>, std::string>> ports = {
        {[&] { c->LocalPortSet(0); }, "ConfigError|" + host + "|0|Invalid config: 0"},
        {[&] { c->RemotePortSet(-7); }, "ConfigError|" + host + "|-7|Invalid config: -7"},
    };
    // Catches InvalidConfig by type to read its public name, host, extra information and message,
    // joined by "|".
    for (const auto& k : ports) {
        std::string raised;
        try {
            k.first();
        } catch (const API::PrivateExceptions::InvalidConfig& e) {
            raised = e.GetPublicName() + "|" + e.GetServer() + "|" + e.GetAdditionalInfo() + "|" + e.getMessage();
        }
        EXPECT_EQ(raised, k.second);
    }
    // An enumerator past the last one, and a text that names no method, are refused by the
    // conversion before any command is built.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { c->HttpMethodSet(static_cast<HTTPRequestMethod>(8)); },
         "API::InvalidEnumException<API::HTTPRequestMethod>: "
         "localhost\tInvalidEnumException\tAPI::HTTPRequestMethod: 8"},
        {[&] { c->HttpMethodSet(std::string("FETCH")); },
         "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: FETCH"},
    };
    for (const auto& k : cases) EXPECT_EQ(errorOf(k.first), k.second);
    // None of the four sent a command, and the remote port still reads 80.
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
    EXPECT_EQ(c->RemotePortGet(), 80);
}

TEST_F(HTTPTest, ReadingsAskTheServerAsOftenAsTheirKindSays) {
    HTTPClient* c = port("02:00:00:00:00:01")->ProtocolHttpClientAdd();
    const std::string me = Id(*c);
    mark();
    // Asked until answered with something: the address reads "" twice.
    EXPECT_EQ(c->RemoteAddressGet(), "");
    EXPECT_EQ(c->RemoteAddressGet(), "");
    // Asked once.
    EXPECT_EQ(c->RemotePortGet(), 80);
    EXPECT_EQ(c->RemotePortGet(), 80);
    // The history interval reads 1000000000 before any setting.
    EXPECT_EQ(c->HistorySamplingIntervalDurationGet(), 1000000000);
    EXPECT_EQ(c->HistorySamplingIntervalDurationGet(), 1000000000);
    EXPECT_EQ(c->ServerClientIdGet(), "");
    EXPECT_EQ(c->ServerClientIdGet(), "");
    // Asked at every call.
    EXPECT_EQ(c->LocalPortGet(), 0);
    c->LocalPortSet(40000);
    EXPECT_EQ(c->LocalPortGet(), 40000);
    // The client id the server reports is this client's own object id.
    EXPECT_EQ(c->ClientIdGet(), me);
    EXPECT_EQ(c->ServerIdGet(), "");
    EXPECT_EQ(c->RequestStatusGet(), HTTPRequestStatus::Configuration);
    // The error message is fetched through RethrowException; with no error it reads as "".
    EXPECT_EQ(c->ErrorMessageGet(), "");
    // The Prague setting caches the server's answer; a false one is asked again.
    EXPECT_FALSE(c->TcpPragueIsEnabled());
    c->TcpPragueEnable(true);
    EXPECT_TRUE(c->TcpPragueIsEnabled());
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.Client.GetRemoteAddress", {me}},
                                                  {"HTTP.Client.GetRemoteAddress", {me}},
                                                  {"HTTP.Client.GetRemotePort", {me}},
                                                  {"HTTP.Client.GetHistoryIntervalDuration", {me}},
                                                  {"HTTP.Client.GetServerClientId", {me}},
                                                  {"HTTP.Client.GetLocalPort", {me}},
                                                  {"HTTP.Client.SetLocalPort", {me, "40000"}},
                                                  {"HTTP.Client.GetLocalPort", {me}},
                                                  {"HTTP.Client.GetClientId", {me}},
                                                  {"HTTP.Client.GetServerId", {me}},
                                                  {"HTTP.Client.GetRequestStatus", {me}},
                                                  {"HTTP.Client.RethrowException", {me}},
                                                  {"HTTP.Client.IsPragueEnabled", {me}},
                                                  {"HTTP.Client.SetPragueEnabled", {me, "1"}},
                                                  {"HTTP.Client.IsPragueEnabled", {me}}}));
}

// Replies 110, 120 and 150 read as Scheduled, Connecting and Stopped. Reply 7 matches no status,
// so the conversion throws InvalidEnumException naming the wire enumeration and 7.
TEST_F(HTTPTest, StatusCodesMapToStatusesAndAnUnknownCodeIsRefused) {
    start(R"({"replies": {"HTTP.Client.GetRequestStatus": [
        {"payload": {"INT32": [110]}, "once": true}, {"payload": {"INT32": [120]}, "once": true},
        {"payload": {"INT32": [150]}, "once": true}, {"payload": {"INT32": [7]}, "once": true}],
        "HTTP.Client.RethrowException": [{"error": "TechnicalError", "message": "boom", "once": true}]}})");
    HTTPClient* c = port("02:00:00:00:00:01")->ProtocolHttpClientAdd();
    EXPECT_EQ(c->RequestStatusGet(), HTTPRequestStatus::Scheduled);
    EXPECT_EQ(c->RequestStatusGet(), HTTPRequestStatus::Connecting);
    EXPECT_EQ(c->RequestStatusGet(), HTTPRequestStatus::Stopped);
    EXPECT_EQ(errorOf([&] { c->RequestStatusGet(); }),
              "API::InvalidEnumException<Orvanta::Communication::HTTP::RequestStatus>: "
              "localhost\tInvalidEnumException\tOrvanta::Communication::HTTP::RequestStatus: 7");
    // When RethrowException fails with the message "boom", ErrorMessageGet still gives the fixed
    // text "No error message available.".
    EXPECT_EQ(c->ErrorMessageGet(), "No error message available.");
}

// With RethrowException removed from the server, ErrorMessageGet throws UnsupportedFeature naming
// that command instead of returning a message.
TEST_F(HTTPTest, AServerWithoutTheErrorCommandRaisesInsteadOfGivingAMessage) {
    start(R"({"remove_commands": ["HTTP.Client.RethrowException"]})");
    HTTPClient* c = port("02:00:00:00:00:01")->ProtocolHttpClientAdd();
    EXPECT_EQ(srvtest::Raised([&] { c->ErrorMessageGet(); }),
              "UnsupportedFeature: Feature not supported by Kestrix server: HTTP.Client.RethrowException. "
              "Please update your server.");
}

// ---- Sessions ------------------------------------------------------------------

// How a request is started: the client in a schedule group, its
// page-request schedule alone, or that schedule in a schedule group.
enum class StartBy { Group, Schedule, ScheduleInGroup };

// 7 methods times 3 start ways gives 21 clients. n alternates size-bound and duration-bound
// requests; because each method has an odd number of start ways, every start way gets size for one
// method and duration for the next.
TEST_F(HTTPTest, RequestsOfEachMethodAndKindRunToFinishedHoweverTheyAreStarted) {
    API::HTTPServer* web = serverAt("02:00:00:00:00:0a", "10.0.0.10");
    const std::vector<HTTPRequestMethod> methods = {
        HTTPRequestMethod::Options, HTTPRequestMethod::Get,    HTTPRequestMethod::Head, HTTPRequestMethod::Post,
        HTTPRequestMethod::Put,     HTTPRequestMethod::Delete, HTTPRequestMethod::Trace};
    const std::vector<StartBy> starts = {StartBy::Group, StartBy::Schedule, StartBy::ScheduleInGroup};
    int n = 0;
    for (HTTPRequestMethod method : methods) {
        for (StartBy by : starts) {
            const bool bySize = (n++ % 2) == 0;
            SCOPED_TRACE(API::ConvertHTTPRequestMethodToString(method) + " start " +
                         std::to_string(static_cast<int>(by)) + (bySize ? " size" : " duration"));
            HTTPClient* c = clientTo("10.0.0.10");
            c->HttpMethodSet(method);
            if (bySize) {
                c->RequestSizeSet(4000);
                c->RequestRateLimitSet(200000);  // 20 ms
            } else {
                // 20000000 is 20 ms, on the same nanosecond scale as the 100 ms wait used later.
                c->RequestDurationSet(20000000);
            }
            // Before any start, the status is Configuration.
            EXPECT_EQ(c->RequestStatusGet(), HTTPRequestStatus::Configuration);
            API::ScheduleGroup* g = root().ScheduleGroupCreate();
            // Group puts the client itself in the group. The other two ways switch to the
            // scheduled start type and use its page-request schedule, either started alone after
            // Prepare or placed in the group.
            if (by != StartBy::Group) {
                c->RequestStartTypeSet(HTTPClient::RequestStartType::Scheduled);
                API::Schedule* s = c->ScheduleGet().at(0);
                if (by == StartBy::Schedule) {
                    s->Prepare();
                    s->Start();
                } else {
                    g->MembersAdd(*s);
                }
            } else {
                g->MembersAdd(*c);
            }
            // The group is prepared and started only when it holds a member; in the Schedule case
            // it stays empty.
            if (by != StartBy::Schedule) {
                g->Prepare();
                g->Start();
            }
            // Waiting passes through Scheduled and Running only, and the request must end as
            // Finished.
            EXPECT_EQ(statusText(settled(*c, {HTTPRequestStatus::Scheduled, HTTPRequestStatus::Running})),
                      "Finished");
            EXPECT_EQ(c->ErrorMessageGet(), "");
            EXPECT_EQ(c->ServerIdGet(), Id(*web));
            // The server's client id is the HTTP server's id and this client's id joined by "/".
            EXPECT_EQ(c->ServerClientIdGet(), Id(*web) + "/" + Id(*c));
            // Removing each client keeps one client on the shared port per round.
            c->PortGet()->ProtocolHttpClientRemove(*c);
        }
    }
}

TEST_F(HTTPTest, AScheduledRequestWaitsForItsScheduleAndStopsWhenTheScheduleStops) {
    serverAt("02:00:00:00:00:0a", "10.0.0.10");
    HTTPClient* c = clientTo("10.0.0.10");
    c->RequestDurationSet(20000000);
    c->RequestStartTypeSet(HTTPClient::RequestStartType::Scheduled);
    API::Schedule* s = c->ScheduleGet().at(0);
    // With a 100 ms initial wait, the status right after Start is still Scheduled.
    s->InitialTimeToWaitSet(100000000);  // 100 ms
    s->Start();
    EXPECT_EQ(c->RequestStatusGet(), HTTPRequestStatus::Scheduled);
    EXPECT_EQ(statusText(settled(*c, {HTTPRequestStatus::Scheduled, HTTPRequestStatus::Running})), "Finished");

    // A one-minute request is still running when Stop comes, so the status reads Stopped at once.
    c->RequestDurationSet(60000000000);  // a minute
    s->Start();
    s->Stop();
    EXPECT_EQ(c->RequestStatusGet(), HTTPRequestStatus::Stopped);
}

TEST_F(HTTPTest, ARequestWhereNoServerListensEndsInErrorWithTheRefusal) {
    serverAt("02:00:00:00:00:0a", "10.0.0.10");
    struct Case {
        const char* address;
        int remotePort;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"10.0.0.11", 80, "TCP connection refused. Info: 10.0.0.11 port 80"},
        {"10.0.0.10", 8080, "TCP connection refused. Info: 10.0.0.10 port 8080"},
        {"2001:db8::a", 80, "TCP connection refused. Info: 2001:db8::a port 80"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.address);
        HTTPClient* c = clientTo(k.address);
        c->RemotePortSet(k.remotePort);
        API::ScheduleGroup* g = root().ScheduleGroupCreate();
        g->MembersAdd(*c);
        g->Prepare();
        g->Start();
        // Only Scheduled is passed through, so the status may go straight to Error.
        EXPECT_EQ(statusText(settled(*c, {HTTPRequestStatus::Scheduled})), "Error");
        EXPECT_EQ(c->ErrorMessageGet(), k.message);
        // A refused request has no server id.
        EXPECT_EQ(c->ServerIdGet(), "");
    }
    // Without an address the request cannot begin.
    HTTPClient* lost = port("02:00:00:00:00:0d")->ProtocolHttpClientAdd();
    API::ScheduleGroup* g = root().ScheduleGroupCreate();
    g->MembersAdd(*lost);
    g->Prepare();
    g->Start();
    // The status reads Error right after Start, without polling.
    EXPECT_EQ(lost->RequestStatusGet(), HTTPRequestStatus::Error);
    EXPECT_EQ(lost->ErrorMessageGet(), "Incomplete config: remote address not set");
}

TEST_F(HTTPTest, AnIPv6ServerAnswersAndAStoppedGroupStopsItsRunningClient) {
    API::KestrixPort* p = port("02:00:00:00:00:0b");
    // The server listens only on the manually added IPv6 address that the client targets.
    p->Layer3IPv6Set()->IpManualAdd("2001:db8::b");
    p->ProtocolHttpServerAdd();
    HTTPClient* c = clientTo("2001:db8::b");
    // A one-minute request reads Running right after Start, and stopping the group stops it.
    c->RequestDurationSet(60000000000);
    API::ScheduleGroup* g = root().ScheduleGroupCreate();
    g->MembersAdd(*c);
    g->Prepare();
    g->Start();
    EXPECT_EQ(c->RequestStatusGet(), HTTPRequestStatus::Running);
    g->Stop();
    EXPECT_EQ(c->RequestStatusGet(), HTTPRequestStatus::Stopped);
}

// ---- Schedule groups -------------------------------------------------------------

// A client that leaves its port leaves every group that listed it: later
// group starts do not send its id and the descriptions do not count it.
TEST_F(HTTPTest, AClientLeavingItsPortLeavesEveryGroupThatListedIt) {
    serverAt("02:00:00:00:00:0a", "10.0.0.10");
    API::KestrixPort* p = port("02:00:00:00:00:0c");
    HTTPClient* kept = p->ProtocolHttpClientAdd();
    HTTPClient* removed = p->ProtocolHttpClientAdd();
    API::KestrixPort* gone = port("02:00:00:00:00:0d");
    HTTPClient* withPort = gone->ProtocolHttpClientAdd();
    API::ScheduleGroup* g1 = root().ScheduleGroupCreate();
    API::ScheduleGroup* g2 = root().ScheduleGroupCreate();
    for (API::ScheduleGroup* g : {g1, g2}) {
        g->MembersAdd(*kept);
        g->MembersAdd(*removed);
        g->MembersAdd(*withPort);
    }
    // removed gets g1 as its own schedule group as well as being listed in both groups.
    removed->SetScheduleGroup(*g1);
    const std::string removedId = Id(*removed);
    const std::string withPortId = Id(*withPort);
    const std::string goneId = Id(*gone);
    mark();
    // Removing a client and destroying another client's port send only their Destroy commands;
    // nothing is sent to the groups.
    p->ProtocolHttpClientRemove(*removed);
    gone->ServerGet()->PortDestroy(*gone);
    ASSERT_TRUE(server().waitJournal("Port.Destroy"));
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"HTTP.Client.Destroy", {removedId}},
                                                  {"HTTP.Client.Destroy", {withPortId}},
                                                  {"Port.Destroy", {goneId}}}));

    // Both groups keep only `kept`, count one member, and send only its id on Prepare and Start.
    for (API::ScheduleGroup* g : {g1, g2}) {
        EXPECT_EQ(g->MembersGet(), std::vector<API::AbstractObject*>{kept});
        EXPECT_EQ(g->DescriptionGet(), "ScheduleGroup: {\n  Number of members: 1\n  Status: configure\n}\n");
        g->Prepare();
        g->Start();
        EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"ScheduleGroup.Prepare", {Id(*kept)}},
                                                      {"ScheduleGroup.Start", {Id(*kept)}}}));
    }
}

}  // namespace
