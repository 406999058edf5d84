// The HTTP clients of the endpoints and their session information.
//
// A client's request begins at its agent's run start plus its initial
// wait and goes to its remote address and port: the far end is an HTTP
// server on port 80 of any IPv4 address but those of the ports' stacks,
// where it is the port's HTTP server (areas/http/, a server serving both
// roles), which then knows the session by the client's id. A request
// without a remote address, to another port, or to a port address without
// an HTTP server ends in Error as it begins. Otherwise it
// connects at once and moves its payload at its rate limit (12.5 MB/s
// without one): a size request until its bytes have moved, a duration
// request for its duration; the run's end stops it. GET, and every method
// but PUT, receives the payload; PUT sends it. At the connection the client
// sends a 120-byte request header and receives a 180-byte response header.
//
// Status: Configuration before the agent's first run, Scheduled until the
// request begins, Running while it moves bytes, then Finished, Stopped or
// Error. Settings: ports 1 to 65535 (InvalidPortNumber), a method of the
// eight texts (ConfigError), a type of service 0 to 255, sizes, durations,
// rates and waits from 0, a history interval from 10 ms (InvalidConfig).
// A client's local port reads 49152 plus its id modulo 16384 until set.
// Session counters count from the connection; histories sample from the
// session information's making (core/Sampling.h).
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "areas/endpointtraffic/EndpointCommandSupport.h"
#include "areas/endpointtraffic/EndpointTrafficObjects.h"
#include "areas/http/HTTPObjects.h"
#include "areas/http/results/HTTPResultObjects.h"
#include "areas/port/PortObjects.h"
#include "areas/tcp/results/TCPResultObjects.h"
#include "communication/Exceptions.h"
#include "communication/HTTPSessionTypes.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Sampling.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using HttpReply = RecursiveAttribute;
using SessionId = Orvanta::Communication::HTTP::SessionInfo::CounterId;

constexpr long long kMobileDefaultRate = 12500000;  // bytes per second
constexpr long long kMobileRequestHeader = 120;
constexpr long long kMobileResponseHeader = 180;
constexpr long long kSecondNs = 1000000000;

enum MobileHttpStatus : int {
    kHttpConfiguration = 100,
    kHttpScheduled = 110,
    kHttpRunning = 130,
    kHttpFinished = 140,
    kHttpStopped = 150,
    kHttpError = 160,
};

class MobileHttpClient : public Object {
public:
    static constexpr const char* kKind = "HTTPClient";
    const char* kind() const override { return kKind; }

    bool sizeRequest = false;
    long long requestValue = 0;
    long long rateLimit = 0;
    long long initialTimeToWait = 0;
    std::string method = "GET";
    std::string remoteAddress;
    int remotePort = 80;
    int localPort = 0;  // 0: the chosen one
    int typeOfService = 0;
    bool latency = false;
    bool restart = false;
    bool prague = false;
    long long historyInterval = kSecondNs;
};

// One request as it ran (or runs) in the agent's current or last run.
struct MobileRequest {
    int status = kHttpConfiguration;
    long long begin = 0;  // when it began (connected unless it failed)
    long long end = 0;    // when its bytes stop moving
    long long rate = kMobileDefaultRate;
};

MobileRequest RequestOf(ServerState& state, const MobileHttpClient& client, long long now) {
    MobileRequest request;
    const MobileRun run = RunOf(*AgentOf(state, client));
    if (run.begin == std::numeric_limits<long long>::max()) return request;
    request.rate = client.rateLimit > 0 ? client.rateLimit : kMobileDefaultRate;
    request.begin = run.begin + std::min(client.initialTimeToWait, std::numeric_limits<long long>::max() - run.begin);
    if (now < request.begin) {
        request.status = run.end <= request.begin ? kHttpStopped : kHttpScheduled;
        return request;
    }
    if (client.remoteAddress.empty() || client.remotePort != 80 ||
        (IsPortAddress(state, client.remoteAddress) && !HTTPServerAt(state, client.remoteAddress))) {
        request.status = kHttpError;
        request.end = request.begin;
        return request;
    }
    const long long length = client.sizeRequest
                                 ? static_cast<long long>(static_cast<double>(client.requestValue) * kSecondNs /
                                                          static_cast<double>(request.rate))
                                 : client.requestValue;
    const long long finish = request.begin + std::min(length, std::numeric_limits<long long>::max() - request.begin);
    request.end = std::min(finish, run.end);
    if (now < request.end) request.status = kHttpRunning;
    else request.status = finish <= run.end ? kHttpFinished : kHttpStopped;
    return request;
}

// The session information of a client's request.
class MobileHttpSession : public Object {
public:
    static constexpr const char* kKind = "HTTPSessionInfo";
    const char* kind() const override { return kKind; }
    SamplingWindow window;
    long long firstSnapshot = 0;
};

std::shared_ptr<MobileHttpClient> ClientOfSession(ServerState& state, const MobileHttpSession& session) {
    return state.objects.get<MobileHttpClient>(session.owner());
}

// What a session moved by `at`, its time stamps included.
struct MobileHttpCounts {
    long long payload = 0;
    long long headersSent = 0;
    long long headersReceived = 0;
    long long first = 0;
    long long last = 0;
};

MobileHttpCounts CountsAt(const MobileRequest& request, long long at) {
    MobileHttpCounts counts;
    if (request.status == kHttpConfiguration || request.status == kHttpError || at < request.begin ||
        request.end < request.begin || (request.status == kHttpStopped && request.end == 0)) {
        return counts;
    }
    const long long until = std::min(at, request.end);
    counts.headersSent = kMobileRequestHeader;
    counts.headersReceived = kMobileResponseHeader;
    counts.payload = static_cast<long long>(static_cast<double>(until - request.begin) * request.rate / kSecondNs);
    counts.first = request.begin;
    counts.last = until;
    return counts;
}

RecursiveAttribute SessionMap(const MobileHttpClient& client, const MobileHttpSession& session,
                              const MobileHttpCounts& counts, long long stamp, long long requested) {
    const bool sends = client.method == "PUT";
    std::vector<int> ids{static_cast<int>(SessionId::TimeFirstSnapshotCreated),
                         static_cast<int>(SessionId::IntervalDuration),
                         static_cast<int>(SessionId::TimeSnapshotCreated),
                         static_cast<int>(SessionId::TimeSnapshotRequested),
                         static_cast<int>(SessionId::TxHeaderBytes),
                         static_cast<int>(SessionId::RxHeaderBytes),
                         static_cast<int>(SessionId::TxPayloadBytes),
                         static_cast<int>(SessionId::RxPayloadBytes)};
    std::vector<long long> values{session.firstSnapshot, client.historyInterval, stamp, requested,
                                  counts.headersSent, counts.headersReceived, sends ? counts.payload : 0,
                                  sends ? 0 : counts.payload};
    if (counts.first != 0) {
        ids.insert(ids.end(), {static_cast<int>(SessionId::TimeFirstSent), static_cast<int>(SessionId::TimeLastSent),
                               static_cast<int>(SessionId::TimeFirstReceived),
                               static_cast<int>(SessionId::TimeLastReceived)});
        values.insert(values.end(), {counts.first, counts.last, counts.first, counts.last});
    }
    return CounterMap(ids, values);
}

HttpReply SessionSnapshot(const std::shared_ptr<MobileHttpSession>& session, ServerState& state, long long now) {
    const auto client = ClientOfSession(state, *session);
    if (session->firstSnapshot == 0) session->firstSnapshot = now;
    const MobileHttpCounts counts = CountsAt(RequestOf(state, *client, now), now);
    return wire::List({wire::Int64(now), SessionMap(*client, *session, counts, now, now)});
}

HttpReply SessionHistory(const std::shared_ptr<MobileHttpSession>& session, ServerState& state,
                         const SampleTimeline& timeline) {
    const auto client = ClientOfSession(state, *session);
    const MobileRequest request = RequestOf(state, *client, timeline.now);
    return HistoryReply<2>(timeline, [&](long long start, long long end) {
        const MobileHttpCounts before = CountsAt(request, start);
        MobileHttpCounts own = CountsAt(request, end);
        own.payload -= before.payload;
        own.headersSent -= before.headersSent;
        own.headersReceived -= before.headersReceived;
        return std::array<RecursiveAttribute, 2>{SessionMap(*client, *session, own, start, timeline.now),
                                                 SessionMap(*client, *session, CountsAt(request, end), start,
                                                            timeline.now)};
    });
}

// ---- settings ----------------------------------------------------------------------

HttpReply HttpCreate(Request& request) {
    HandleOf(request, 1);
    return wire::Id(request.state.objects.add(std::make_shared<MobileHttpClient>(), request.args.remoteId(0)));
}

HttpReply HttpSetRequestSize(Request& request) {
    auto client = Target<MobileHttpClient>(request, 2);
    client->requestValue = NonNegativeArgument(request, 1);
    client->sizeRequest = true;
    return wire::List();
}
HttpReply HttpSetRequestDuration(Request& request) {
    auto client = Target<MobileHttpClient>(request, 2);
    client->requestValue = NonNegativeArgument(request, 1);
    client->sizeRequest = false;
    return wire::List();
}
// One of the eight method texts, else ConfigError.
std::string MethodArgument(const Request& request, std::size_t i) {
    const std::string method = request.args.text(i);
    static const char* const kMethods[] = {"UNDEFINED", "OPTIONS", "GET", "HEAD", "POST", "PUT", "DELETE", "TRACE"};
    if (std::find(std::begin(kMethods), std::end(kMethods), method) == std::end(kMethods)) {
        Raise<Orvanta::Communication::ConfigError>("unknown HTTP method " + method);
    }
    return method;
}
HttpReply HttpGetLocalPort(Request& request) {
    auto client = Target<MobileHttpClient>(request, 1);
    const Orvanta::RPC::RemoteId id = request.args.remoteId(0);
    if (client->localPort != 0) return wire::Int32(client->localPort);
    return wire::Int32(static_cast<int>(49152 + (id.isInt64() ? id.asInt64() : 0) % 16384));
}
HttpReply HttpGetRequestStatus(Request& request) {
    UpdateMobileRuns(request.state, ServerState::Now());
    auto client = Target<MobileHttpClient>(request, 1);
    return wire::Int32(RequestOf(request.state, *client, ServerState::Now()).status);
}
HttpReply HttpGetClientId(Request& request) {
    Target<MobileHttpClient>(request, 1);
    return wire::Text("client-" + request.args.remoteId(0).toString());
}
HttpReply HttpGetServerId(Request& request) {
    auto client = Target<MobileHttpClient>(request, 1);
    if (client->remoteAddress.empty()) return wire::Text("");
    if (const auto server = HTTPServerAt(request.state, client->remoteAddress)) {
        return wire::Text(server->id().toString());
    }
    return wire::Text("server-" + client->remoteAddress);
}
// What the client reports as its id at the server, by which a server finds
// its session: "<device id>-<client id>".
std::string ServerClientId(const ServerState& state, const MobileHttpClient& client) {
    return AgentOf(state, client)->spec.deviceId + "-" + client.id().toString();
}

HttpReply HttpGetServerClientId(Request& request) {
    return wire::Text(ServerClientId(request.state, *Target<MobileHttpClient>(request, 1)));
}

HttpReply SessionCreate(Request& request) {
    request.args.expectCount(1);
    const Orvanta::RPC::RemoteId client = request.args.remoteId(0);
    request.state.objects.get<MobileHttpClient>(client);
    auto session = std::make_shared<MobileHttpSession>();
    session->window.start(ServerState::Now());
    return wire::Id(request.state.objects.add(session, client));
}
HttpReply SessionRequestType(Request& request) {
    auto session = Target<MobileHttpSession>(request, 1);
    return wire::Int32(ClientOfSession(request.state, *session)->sizeRequest ? 1 : 2);
}
HttpReply SessionRequestValue(Request& request) {
    auto session = Target<MobileHttpSession>(request, 1);
    return wire::Int64(ClientOfSession(request.state, *session)->requestValue);
}
HttpReply SessionMethod(Request& request) {
    auto session = Target<MobileHttpSession>(request, 1);
    return wire::Text(ClientOfSession(request.state, *session)->method);
}
HttpReply SessionRequestStatus(Request& request) {
    UpdateMobileRuns(request.state, ServerState::Now());
    auto session = Target<MobileHttpSession>(request, 1);
    return wire::Int32(RequestOf(request.state, *ClientOfSession(request.state, *session), ServerState::Now()).status);
}

using SessionSampling = SamplingCommands<MobileHttpSession, &MobileHttpSession::window>;

// ---- the port HTTP servers' view ---------------------------------------------------

// Brings `mirror`, an endpoint client's session as a port's HTTP server
// sees it, up to `now`.
void FollowRequest(ServerState& state, const MobileHttpClient& client, HTTPClient& mirror, long long now) {
    UpdateMobileRuns(state, now);
    const MobileRequest request = RequestOf(state, client, now);
    mirror.sizeRequest = client.sizeRequest;
    mirror.requestValue = client.requestValue;
    mirror.rateLimit = request.rate;
    mirror.method = client.method;
    mirror.remoteAddress = client.remoteAddress;
    mirror.remotePort = client.remotePort;
    mirror.latency = client.latency;
    mirror.historyInterval = client.historyInterval;
    const bool connected = request.status == kHttpRunning || request.status == kHttpFinished ||
                           (request.status == kHttpStopped && request.end != 0);
    mirror.follow(static_cast<HTTPStatusCode>(request.status), connected ? request.begin : 0, request.end);
}

// The endpoint client named by its server-client id whose request `server` took.
std::optional<ForeignHTTPClient> ServedEndpointClient(ServerState& state, const std::string& clientId,
                                                      const HTTPServer& server) {
    for (const auto& client : state.objects.all<MobileHttpClient>()) {
        if (ServerClientId(state, *client) != clientId) continue;
        if (client->remotePort != 80 || HTTPServerAt(state, client->remoteAddress).get() != &server) break;
        auto mirror = std::make_shared<HTTPClient>(state);
        const long long now = ServerState::Now();
        FollowRequest(state, *client, *mirror, now);
        if (mirror->connectedAt() == 0) break;
        std::weak_ptr<MobileHttpClient> followed = client;
        return ForeignHTTPClient{mirror, client->id(), [&state, followed](HTTPClient& session, long long at) {
                                     if (auto alive = followed.lock()) FollowRequest(state, *alive, session, at);
                                 }};
    }
    return std::nullopt;
}

const CommandEntry kEndpointHTTPCommands[] = {
    {"HTTP.Client.Create", HttpCreate},
    {"HTTP.Client.Destroy", Destroy<MobileHttpClient>},
    {"HTTP.Client.SetRequestSize", HttpSetRequestSize},
    {"HTTP.Client.SetRequestDuration", HttpSetRequestDuration},
    {"HTTP.Client.SetRateLimit", SetMember<MobileHttpClient, &MobileHttpClient::rateLimit, NonNegativeArgument>},
    {"HTTP.Client.SetRequestInitialTimeToWait",
     SetMember<MobileHttpClient, &MobileHttpClient::initialTimeToWait, NonNegativeArgument>},
    {"HTTP.Client.SetMethod", SetMember<MobileHttpClient, &MobileHttpClient::method, MethodArgument>},
    {"HTTP.Client.GetMethod", GetMember<MobileHttpClient, &MobileHttpClient::method>},
    {"HTTP.Client.SetRemoteAddress", SetMember<MobileHttpClient, &MobileHttpClient::remoteAddress, AddressArgument>},
    {"HTTP.Client.GetRemoteAddress", GetMember<MobileHttpClient, &MobileHttpClient::remoteAddress>},
    {"HTTP.Client.SetLocalPort", SetMember<MobileHttpClient, &MobileHttpClient::localPort, PortArgument>},
    {"HTTP.Client.GetLocalPort", HttpGetLocalPort},
    {"HTTP.Client.SetRemotePort", SetMember<MobileHttpClient, &MobileHttpClient::remotePort, PortArgument>},
    {"HTTP.Client.GetRemotePort", GetMember<MobileHttpClient, &MobileHttpClient::remotePort>},
    {"HTTP.Client.SetTypeOfService", SetMember<MobileHttpClient, &MobileHttpClient::typeOfService, ByteArgument>},
    {"HTTP.Client.SetLatencyEnabled", SetMember<MobileHttpClient, &MobileHttpClient::latency, FlagArgument>},
    {"HTTP.Client.EnableTcpRestart", SetMember<MobileHttpClient, &MobileHttpClient::restart, FlagArgument>},
    {"HTTP.Client.SetPragueEnabled", SetMember<MobileHttpClient, &MobileHttpClient::prague, FlagArgument>},
    {"HTTP.Client.IsPragueEnabled", GetMember<MobileHttpClient, &MobileHttpClient::prague>},
    {"HTTP.Client.SetHistoryIntervalDuration",
     SetMember<MobileHttpClient, &MobileHttpClient::historyInterval, IntervalArgument>},
    {"HTTP.Client.GetHistoryIntervalDuration", GetMember<MobileHttpClient, &MobileHttpClient::historyInterval>},
    {"HTTP.Client.GetRequestStatus", HttpGetRequestStatus},
    {"HTTP.Client.GetClientId", HttpGetClientId},
    {"HTTP.Client.GetServerId", HttpGetServerId},
    {"HTTP.Client.GetServerClientId", HttpGetServerClientId},
    {"HTTP.SessionInfo.CreateClientInfo", SessionCreate},
    {"HTTP.SessionInfo.GetRequestType", SessionRequestType},
    {"HTTP.SessionInfo.GetRequestValue", SessionRequestValue},
    {"HTTP.SessionInfo.GetMethod", SessionMethod},
    {"HTTP.SessionInfo.GetRequestStatus", SessionRequestStatus},
    {"HTTP.SessionInfo.Destroy", Destroy<MobileHttpSession>},
    {"HTTP.SessionInfo.GetCumulativeSnapshot", Current<ReadOne<MobileHttpSession, SessionSnapshot>>},
    {"HTTP.SessionInfo.GetCumulativeSnapshot/Batch", Current<ReadEach<MobileHttpSession, SessionSnapshot>>},
    {"HTTP.SessionInfo.GetCombinedSnapshotHistory", Current<SessionSampling::history<SessionHistory>>},
    {"HTTP.SessionInfo.GetCombinedSnapshotHistory/Batch", Current<SessionSampling::histories<SessionHistory>>},
    {"HTTP.SessionInfo.GetIntervalDuration", SessionSampling::getIntervalDuration},
    {"HTTP.SessionInfo.SetIntervalDuration", SessionSampling::setIntervalDuration},
    {"HTTP.SessionInfo.GetBufferLength", SessionSampling::getBufferLength},
    {"HTTP.SessionInfo.SetIntervalBufferLength", SessionSampling::setBufferLength},
};

}  // namespace

void RegisterEndpointHTTPCommands(TestServer& server) {
    server.registerCommands(kEndpointHTTPCommands);
    ServerState& state = server.state();
    AddForeignHTTPClientFinder(state, [&state](const std::string& clientId, const HTTPServer& httpServer) {
        return ServedEndpointClient(state, clientId, httpServer);
    });
    // A port whose HTTP server serves an endpoint's client receives that
    // session's segments.
    PortDeliveries::Of(state).add([](ServerState& world, const Port& port, long long from, long long to,
                                     const PortDeliveries::Visit& visit) {
        if (world.objects.ownedBy<HTTPServer>(port.id()).empty()) return;
        const long long now = ServerState::Now();
        for (const auto& client : world.objects.all<MobileHttpClient>()) {
            if (client->remotePort != 80) continue;
            const auto httpServer = HTTPServerAt(world, client->remoteAddress);
            if (!httpServer || httpServer->owner() != port.id()) continue;
            auto mirror = std::make_shared<HTTPClient>(world);
            FollowRequest(world, *client, *mirror, now);
            ForEachReceivedSegment(HTTPSessionRecord(mirror, true), from, to,
                                   [&](long long at, long long bytes) { visit(DeliveredFrame{at, bytes, false}); });
        }
    });
}

}  // namespace testserver
}  // namespace kestrix
