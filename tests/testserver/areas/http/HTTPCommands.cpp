// HTTP client and server commands. Each object is created on a port and
// destroyed with it; an HTTP client also owns its page-request schedules
// and joins schedule groups.
//
// Sessions between the ports of this server: an HTTP server listens on TCP
// port 80 at every IPv4 and IPv6 address of its port. A client's request
// begins when a schedule group starts the client, or when its started
// page-request schedule's initial time to wait is over; the request then
// waits the client's own initial time to wait (status Scheduled), and
// connects to its remote address and port. Where a server listens there,
// it runs (Running) for its duration, or for its size at its rate limit
// (without a limit: a round trip of 2 ms, then the size at the line rate
// of its port's interface), then is Finished; elsewhere it ends in Error
// with TCPConnectionRefused "<address> port <port>" (IncompleteConfig
// "remote address not set" without an address), which
// "HTTP.Client.RethrowException" raises until the next request begins.
// Stopping the client, or its started schedule, stops a request that
// waits or runs. Statuses are worked out when a command reads them.
//
// Values a real server refuses: InvalidRequestSize for a negative size;
// InvalidConfig for a negative duration, rate limit or initial wait, a
// history interval below 1, a type of service outside 0..255, a flag other
// than 0 or 1 and a method other than OPTIONS, GET, HEAD, POST, PUT,
// DELETE or TRACE; InvalidPortNumber for a port outside 1..65535;
// BadIPAddress for a remote address that is no IPv4 or IPv6 address.
//
// A new client: a duration request of 0, GET, no rate limit or wait,
// remote port 80, local port 0 (chosen per connection), history interval
// 1 s. Its client id is its remote id; its server id that of the server
// that took its last request ("" before); its server-client id the two
// joined by "/" ("" before).
#include <memory>
#include <string>

#include "areas/http/HTTPObjects.h"
#include "areas/port/PortObjects.h"
#include "areas/schedule/ScheduleObjects.h"
#include "communication/IPv4Address.h"
#include "communication/IPv6Address.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;
namespace HTTPErrors = Orvanta::Communication;

RecursiveAttribute HTTPClientCreate(Request& request) {
    request.args.expectCount(1);
    const RemoteId port = request.args.remoteId(0);
    request.state.objects.get<Port>(port);
    return wire::Id(request.state.objects.add(std::make_shared<HTTPClient>(request.state), port));
}

RecursiveAttribute HTTPPageRequestCreate(Request& request) {
    request.args.expectCount(1);
    const RemoteId owner = request.args.remoteId(0);
    auto client = request.state.objects.get<HTTPClient>(owner);
    return wire::Id(request.state.objects.add(std::make_shared<HTTPPageRequest>(request.state, client), owner));
}

// The client named by the first argument, its schedules settled.
std::shared_ptr<HTTPClient> SettledHTTPClient(Request& request) {
    SettleHTTPSchedules(request.state);
    auto client = Target<HTTPClient>(request, 1);
    client->status(ServerState::Now());
    return client;
}

// Readers of one argument value, each refusing what a real server refuses.
// A 64-bit value of at least Min (InvalidConfig otherwise).
template <long long Min>
struct HTTPAtLeast {
    static long long read(Request& request) {
        const long long value = request.args.int64(1);
        if (value < Min) OutOfRange(value);
        return value;
    }
};
// A 32-bit value within Low..High (InvalidConfig otherwise); flags are 0..1.
template <int Low, int High>
struct HTTPWithin {
    static int read(Request& request) {
        const int value = request.args.int32(1);
        CheckRange(value, Low, High);
        return value;
    }
};
struct HTTPTcpPort {
    static int read(Request& request) {
        const int value = request.args.int32(1);
        if (value < 1 || value > 65535) Raise<HTTPErrors::InvalidPortNumber>(std::to_string(value));
        return value;
    }
};
struct HTTPMethod {
    static std::string read(Request& request) {
        std::string text = request.args.text(1);
        for (const char* method : {"OPTIONS", "GET", "HEAD", "POST", "PUT", "DELETE", "TRACE"}) {
            if (text == method) return text;
        }
        Raise<HTTPErrors::InvalidConfig>("method " + text);
    }
};
struct HTTPAddress {
    static std::string read(Request& request) {
        std::string text = request.args.text(1);
        if (!Orvanta::IPv4Address::IsValidAddress(text) && !Orvanta::IPv6Address::IsValidAddress(text)) {
            Raise<HTTPErrors::BadIPAddress>(text);
        }
        return text;
    }
};

// [client id, value] -> empty; stores the value Reader read in `field`.
template <class Reader, class T, T HTTPClient::*field>
RecursiveAttribute HTTPSet(Request& request) {
    auto client = Target<HTTPClient>(request, 2);
    (*client).*field = Reader::read(request);
    return wire::List();
}

RecursiveAttribute HTTPWire(int value) { return wire::Int32(value); }
RecursiveAttribute HTTPWire(bool value) { return wire::Int32(value ? 1 : 0); }
RecursiveAttribute HTTPWire(long long value) { return wire::Int64(value); }
RecursiveAttribute HTTPWire(const std::string& value) { return wire::Text(value); }

// [client id] -> the value of `field`.
template <class T, T HTTPClient::*field>
RecursiveAttribute HTTPGet(Request& request) {
    return HTTPWire((*Target<HTTPClient>(request, 1)).*field);
}

// The request kinds share one value.
template <bool size, class Reader>
RecursiveAttribute HTTPSetRequest(Request& request) {
    auto client = Target<HTTPClient>(request, 2);
    client->requestValue = Reader::read(request);
    client->sizeRequest = size;
    return wire::List();
}

struct HTTPRequestSize {
    static long long read(Request& request) {
        const long long value = request.args.int64(1);
        if (value < 0) Raise<HTTPErrors::InvalidRequestSize>(std::to_string(value));
        return value;
    }
};

RecursiveAttribute HTTPGetRequestStatus(Request& request) {
    SettleHTTPSchedules(request.state);
    auto client = Target<HTTPClient>(request, 1);
    return wire::Int32(static_cast<int>(client->status(ServerState::Now())));
}

RecursiveAttribute HTTPRethrowException(Request& request) {
    auto client = SettledHTTPClient(request);
    if (client->errorName() == "TCPConnectionRefused") Raise<HTTPErrors::TCPConnectionRefused>(client->errorMessage());
    if (client->errorName() == "IncompleteConfig") Raise<HTTPErrors::IncompleteConfig>(client->errorMessage());
    return wire::List();
}

RecursiveAttribute HTTPGetClientId(Request& request) {
    return wire::Text(Target<HTTPClient>(request, 1)->id().toString());
}
RecursiveAttribute HTTPGetServerId(Request& request) { return wire::Text(SettledHTTPClient(request)->serverId()); }
RecursiveAttribute HTTPGetServerClientId(Request& request) {
    auto client = SettledHTTPClient(request);
    return wire::Text(client->serverId().empty() ? "" : client->serverId() + "/" + client->id().toString());
}

const CommandEntry kHTTPCommands[] = {
    {"HTTP.Client.Create", HTTPClientCreate},
    {"HTTP.Client.Destroy", Destroy<HTTPClient>},
    {"HTTP.Client.CreatePageRequestSchedule", HTTPPageRequestCreate},
    {"HTTP.Client.SetRequestSize", HTTPSetRequest<true, HTTPRequestSize>},
    {"HTTP.Client.SetRequestDuration", HTTPSetRequest<false, HTTPAtLeast<0>>},
    {"HTTP.Client.SetRateLimit", HTTPSet<HTTPAtLeast<0>, long long, &HTTPClient::rateLimit>},
    {"HTTP.Client.SetRequestInitialTimeToWait", HTTPSet<HTTPAtLeast<0>, long long, &HTTPClient::initialTimeToWait>},
    {"HTTP.Client.SetMethod", HTTPSet<HTTPMethod, std::string, &HTTPClient::method>},
    {"HTTP.Client.GetMethod", HTTPGet<std::string, &HTTPClient::method>},
    {"HTTP.Client.SetRemoteAddress", HTTPSet<HTTPAddress, std::string, &HTTPClient::remoteAddress>},
    {"HTTP.Client.GetRemoteAddress", HTTPGet<std::string, &HTTPClient::remoteAddress>},
    {"HTTP.Client.SetLocalPort", HTTPSet<HTTPTcpPort, int, &HTTPClient::localPort>},
    {"HTTP.Client.GetLocalPort", HTTPGet<int, &HTTPClient::localPort>},
    {"HTTP.Client.SetRemotePort", HTTPSet<HTTPTcpPort, int, &HTTPClient::remotePort>},
    {"HTTP.Client.GetRemotePort", HTTPGet<int, &HTTPClient::remotePort>},
    {"HTTP.Client.SetTypeOfService", HTTPSet<HTTPWithin<0, 255>, int, &HTTPClient::typeOfService>},
    {"HTTP.Client.SetLatencyEnabled", HTTPSet<HTTPWithin<0, 1>, bool, &HTTPClient::latency>},
    {"HTTP.Client.EnableTcpRestart", HTTPSet<HTTPWithin<0, 1>, bool, &HTTPClient::restart>},
    {"HTTP.Client.SetPragueEnabled", HTTPSet<HTTPWithin<0, 1>, bool, &HTTPClient::prague>},
    {"HTTP.Client.IsPragueEnabled", HTTPGet<bool, &HTTPClient::prague>},
    {"HTTP.Client.SetHistoryIntervalDuration", HTTPSet<HTTPAtLeast<1>, long long, &HTTPClient::historyInterval>},
    {"HTTP.Client.GetHistoryIntervalDuration", HTTPGet<long long, &HTTPClient::historyInterval>},
    {"HTTP.Client.SetCaptureEnabled", HTTPSet<HTTPWithin<0, 1>, bool, &HTTPClient::capture>},
    {"HTTP.Client.GetRequestStatus", HTTPGetRequestStatus},
    {"HTTP.Client.RethrowException", HTTPRethrowException},
    {"HTTP.Client.GetClientId", HTTPGetClientId},
    {"HTTP.Client.GetServerId", HTTPGetServerId},
    {"HTTP.Client.GetServerClientId", HTTPGetServerClientId},
    {"HTTP.Server.Create", CreateOn<HTTPServer, Port>},
    {"HTTP.Server.Destroy", Destroy<HTTPServer>},
};

}  // namespace

KESTRIX_TESTSERVER_AREA(http) {
    server.registerCommands(kHTTPCommands);
    GroupMembers::Of(server.state()).add<HTTPClient>();
}

}  // namespace testserver
}  // namespace kestrix
