// Multi-session HTTP client and server commands. Both are created on a
// port and leave with it.
//
// A run: "HTTP.MultiClient.Start" needs a remote address and port
// (IncompleteConfig "remote address not set" / "remote port not set") and
// starts a new run with the settings as they are then (a run still going
// is stopped first). The run takes the first started multi-server (in id
// order) that listens on the remote port at an address of its port's IPv4
// or IPv6 stacks. The client waits its initial time to wait (Scheduled),
// then runs (Running): sessions of one size and time start in waves of the
// maximum concurrent requests, back to back. A session moves its payload
// at the session rate limit (1 MB/s without one) until it has moved the
// session size or run the session duration, whichever comes first
// (neither: it has no end of its own). Sessions start while the cumulative
// connection limit allows and while the planned payload stays within the
// total size, the last one carrying what is left of it (a session without
// size or duration carries all of it). The run is Finished when its last
// session ends, or when the total duration (from Start) is over, which
// aborts the sessions in flight; "HTTP.MultiClient.Stop" aborts them too
// and ends it Stopped. Without a listening server the first wave of
// connection attempts is refused once the wait is over, which ends the run
// Finished. A multi-server's Stop, or its removal, resets the sessions of
// the runs it took and ends them Finished; a client's removal aborts its
// run. A server takes no new runs while stopped.
//
// Counters, worked out when read: the client's are those of its last run,
// the server's those of every run it took, seen the other way round. PUT
// and POST send the payload, every other method receives it. Each session
// connects at once (the client sends SYN and ACK, receives SYN-ACK), sends
// its payload in segments of the smaller of both sides' segment sizes and
// closes with a FIN and an ACK each way when it finishes; an aborted
// session sends a RST, a reset one receives it. A refused attempt sends a
// SYN and receives a RST. TCP bytes are the payload and 20 header bytes a
// segment. A direction's first times are the run's begin, its last the
// time read (or the run's end), its durations the time between (summed
// over runs); the round-trip times read 2 ms average, 1 ms minimum, 3 ms
// maximum once a connection is made; there are no retransmissions.
// The ports receive these segments as frames, unicast, each with 54
// header bytes (Ethernet, IPv4, TCP) beside its payload and at least 60
// bytes: a client's port those its client receives, a server's port
// those its server receives. Each arrives when the counters count it: the
// handshake's at the session's start, a payload segment once its first
// byte has moved at the session rate (so a session's segments spread
// evenly over the time it moves its payload; the last one of a session
// cut short counts whole), the close's at the session's end, a RST at the
// cut. Only a client's last run reaches its port.
// Finished (120) reads 1 once a client's run is Finished or Stopped, and
// while a server is stopped; the connection states count ended sessions
// as Closed, sessions in flight as Established and a started server as
// Listen, and the connection table holds those in flight and the
// listener. A snapshot is stamped now with the sampling interval. Histories
// sample from the object's making (core/Sampling.h): a sample is stamped
// with its interval's start, the cumulative one holds the counters at the
// interval's end, the interval one what the counts and durations moved
// within it.
//
// A new client: no limits, 1 request at once, no remote address or port,
// GET, type of service and flow label 0, 16 connection attempts at once,
// segment size 1460, window scaling on with scale 7, initial window 65535,
// slow-start threshold 1 MiB, newreno, Prague off, local ports
// 49152..65535. A new server: port 80 and the same TCP values.
//
// Values a real server refuses: InvalidConfig (the value as message) for a
// negative duration, rate limit, initial wait or connection limit, fewer
// than 1 concurrent request or connection attempt or more than 65535, a
// type of service outside 0..255, a flow label outside 0..1048575, a
// segment size or initial window outside 1..65535, a slow-start threshold
// below 1, a flag other than 0 or 1, sampling values out of the range of
// core/Sampling.h, and ("method <text>") a method other than OPTIONS, GET,
// HEAD, POST, PUT, DELETE or TRACE; InvalidRequestSize for a negative size;
// InvalidPortNumber for a port outside 1..65535; InvalidWindowScaleFactor
// for a window scale outside 0..8; InvalidCongestionAvoider for an
// algorithm other than none, newreno, newreno-with-cubic, sack or
// sack-with-cubic; BadIPAddress for a remote address that is no IPv4 or
// IPv6 address. A local port range takes its two ports in either order.
#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "areas/http/multi/HTTPMultiObjects.h"
#include "areas/port/PortObjects.h"
#include "communication/IPv4Address.h"
#include "communication/IPv6Address.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Sampling.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
namespace MultiErrors = Orvanta::Communication;

constexpr long long kMultiSegmentHeaderBytes = 20;

// Readers of one argument value (argument 1), each refusing what a real
// server refuses with Error and the value as message.
template <class Error, long long Low, long long High = kHTTPMultiNever>
struct MultiInt64 {
    static long long read(Request& request) {
        const long long value = request.args.int64(1);
        if (value < Low || value > High) Raise<Error>(std::to_string(value));
        return value;
    }
};
template <class Error, int Low, int High>
struct MultiInt32 {
    static int read(Request& request) {
        const int value = request.args.int32(1);
        if (value < Low || value > High) Raise<Error>(std::to_string(value));
        return value;
    }
};
struct MultiFlag {
    static bool read(Request& request) { return MultiInt32<MultiErrors::InvalidConfig, 0, 1>::read(request) != 0; }
};
using MultiCount = MultiInt32<MultiErrors::InvalidConfig, 1, 65535>;
using MultiTcpPort = MultiInt32<MultiErrors::InvalidPortNumber, 1, 65535>;
using MultiWindow = MultiInt32<MultiErrors::InvalidConfig, 1, 65535>;
using MultiScale = MultiInt32<MultiErrors::InvalidWindowScaleFactor, 0, 8>;
using MultiThreshold = MultiInt32<MultiErrors::InvalidConfig, 1, 2147483647>;
using MultiNonNegative = MultiInt64<MultiErrors::InvalidConfig, 0>;
using MultiSize = MultiInt64<MultiErrors::InvalidRequestSize, 0>;

// The text argument when it is one of `names`; "" otherwise.
std::string MultiOneOf(Request& request, std::initializer_list<const char*> names) {
    std::string text = request.args.text(1);
    for (const char* name : names) {
        if (text == name) return text;
    }
    return std::string();
}
struct MultiMethod {
    static std::string read(Request& request) {
        std::string text = MultiOneOf(request, {"OPTIONS", "GET", "HEAD", "POST", "PUT", "DELETE", "TRACE"});
        if (text.empty()) Raise<MultiErrors::InvalidConfig>("method " + request.args.text(1));
        return text;
    }
};
struct MultiAlgorithm {
    static std::string read(Request& request) {
        std::string text = MultiOneOf(request, {"none", "newreno", "newreno-with-cubic", "sack", "sack-with-cubic"});
        if (text.empty()) Raise<MultiErrors::InvalidCongestionAvoider>(request.args.text(1));
        return text;
    }
};
struct MultiAddress {
    static std::string read(Request& request) {
        std::string text = request.args.text(1);
        if (!Orvanta::IPv4Address::IsValidAddress(text) && !Orvanta::IPv6Address::IsValidAddress(text)) {
            Raise<MultiErrors::BadIPAddress>(text);
        }
        return text;
    }
};

// [id, value] -> empty; stores the value Reader read in `field`.
template <class T, class Reader, class V, V T::*field>
RecursiveAttribute MultiSet(Request& request) {
    auto object = Target<T>(request, 2);
    (*object).*field = Reader::read(request);
    return wire::List();
}

RecursiveAttribute MultiWire(int value) { return wire::Int32(value); }
RecursiveAttribute MultiWire(bool value) { return wire::Int32(value ? 1 : 0); }
RecursiveAttribute MultiWire(const std::string& value) { return wire::Text(value); }
RecursiveAttribute MultiWire(const std::vector<int>& value) { return RecursiveAttribute(value); }

// [id] -> the value of `field`.
template <class T, class V, V T::*field>
RecursiveAttribute MultiGet(Request& request) {
    return MultiWire((*Target<T>(request, 1)).*field);
}

// [id, first, last] -> empty.
RecursiveAttribute SetLocalPortRange(Request& request) {
    auto client = Target<HTTPMultiClient>(request, 3);
    std::vector<int> range;
    for (std::size_t i : {1, 2}) {
        const int port = request.args.int32(i);
        if (port < 1 || port > 65535) Raise<MultiErrors::InvalidPortNumber>(std::to_string(port));
        range.push_back(port);
    }
    client->localPortRange = std::move(range);
    return wire::List();
}

RecursiveAttribute ClientStart(Request& request) {
    Target<HTTPMultiClient>(request, 1)->start(request.state, ServerState::Now());
    return wire::List();
}
RecursiveAttribute ClientStop(Request& request) {
    Target<HTTPMultiClient>(request, 1)->stop(ServerState::Now());
    return wire::List();
}
RecursiveAttribute ClientStatus(Request& request) {
    return wire::Int32(static_cast<int>(Target<HTTPMultiClient>(request, 1)->status(ServerState::Now())));
}
bool ClientDone(const HTTPMultiClient& client, long long at) {
    const HTTPMultiStatus status = client.status(at);
    return status == HTTPMultiStatus::Finished || status == HTTPMultiStatus::Stopped;
}
RecursiveAttribute ClientIsFinished(Request& request) {
    return MultiWire(ClientDone(*Target<HTTPMultiClient>(request, 1), ServerState::Now()));
}
RecursiveAttribute ServerStart(Request& request) {
    Target<HTTPMultiServer>(request, 1)->start();
    return wire::List();
}
RecursiveAttribute ServerStop(Request& request) {
    Target<HTTPMultiServer>(request, 1)->stop(ServerState::Now());
    return wire::List();
}

void AddDirection(std::vector<long long>& values, const HTTPMultiDirection& d) {
    values.insert(values.end(), {d.bytes, d.duration, d.first, d.last});
}
void AddTcpDirection(std::vector<long long>& values, const HTTPMultiDirection& d) {
    values.insert(values.end(), {d.bytes + kMultiSegmentHeaderBytes * d.segments, d.segments, d.tcpDuration,
                                 d.tcpFirst, d.tcpLast});
}

// The counter map of `c`, stamped `stamp`, covering `interval` ns.
RecursiveAttribute MultiCounters(const HTTPMultiCounts& c, long long stamp, long long interval, bool finished,
                                 bool listening) {
    static const std::vector<int> ids = {100, 110, 120, 200, 210, 220, 230, 250, 260, 270, 280, 300, 310, 320,
                                         330, 340, 350, 360, 370, 380, 390, 400, 410, 420, 430, 510, 520, 530,
                                         540, 550, 560, 570, 580, 600, 601, 602, 603, 604, 605, 606, 607, 608,
                                         609, 610, 700};
    std::vector<long long> values = {stamp, interval, finished ? 1 : 0};
    AddDirection(values, c.rx);
    AddDirection(values, c.tx);
    AddTcpDirection(values, c.rx);
    AddTcpDirection(values, c.tx);
    const bool connected = c.established > 0;
    const long long listen = listening ? 1 : 0;
    values.insert(values.end(), {connected ? 2000000 : 0, connected ? 1000000 : 0, connected ? 3000000 : 0, 0,
                                 c.attempts, c.established, 0, c.refused, c.active, c.finished, c.aborted,
                                 c.resetByPeer, c.finished + c.aborted + c.resetByPeer, listen, 0, 0, c.active, 0,
                                 0, 0, 0, 0, 0, c.active + listen});
    return CounterMap(ids, values);
}

// Each side's counts and flags at a time.
struct ClientSide {
    static HTTPMultiCounts counts(const HTTPMultiClient& client, long long t) {
        return client.run() ? client.run()->countsAt(t) : HTTPMultiCounts();
    }
    static bool finished(const HTTPMultiClient& client, long long t) { return ClientDone(client, t); }
    static bool listening(const HTTPMultiClient&) { return false; }
};
struct ServerSide {
    static HTTPMultiCounts counts(const HTTPMultiServer& server, long long t) { return server.countsAt(t); }
    static bool finished(const HTTPMultiServer& server, long long) { return !server.started(); }
    static bool listening(const HTTPMultiServer& server) { return server.started(); }
};

template <class T, class Side>
RecursiveAttribute MultiSnapshot(const std::shared_ptr<T>& object, ServerState&, long long now) {
    return MultiCounters(Side::counts(*object, now), now, object->window.intervalDuration(),
                         Side::finished(*object, now), Side::listening(*object));
}

// The kept samples: each stamped with its start, the cumulative one with
// the counts at its end, the interval one with what moved within it.
template <class T, class Side>
RecursiveAttribute MultiHistory(const std::shared_ptr<T>& object, ServerState&, const SampleTimeline& timeline) {
    return HistoryReply<2>(timeline, [&](long long start, long long end) {
        const HTTPMultiCounts total = Side::counts(*object, end);
        const bool finished = Side::finished(*object, end), listening = Side::listening(*object);
        return std::array<RecursiveAttribute, 2>{
            MultiCounters(HTTPMultiMoved(total, Side::counts(*object, start)), start, end - start, finished,
                          listening),
            MultiCounters(total, start, timeline.duration, finished, listening)};
    });
}

using ClientSampling = SamplingCommands<HTTPMultiClient, &HTTPMultiClient::window>;
using ServerSampling = SamplingCommands<HTTPMultiServer, &HTTPMultiServer::window>;
using C = HTTPMultiClient;
using S = HTTPMultiServer;

const CommandEntry kHTTPMultiClientCommands[] = {
    {"HTTP.MultiClient.Create", CreateOn<C, Port>},
    {"HTTP.MultiClient.Destroy", Destroy<C>},
    {"HTTP.MultiClient.Start", ClientStart},
    {"HTTP.MultiClient.Stop", ClientStop},
    {"HTTP.MultiClient.GetStatus", ClientStatus},
    {"HTTP.MultiClient.IsFinished", ClientIsFinished},
    {"HTTP.MultiClient.SetTotalDuration", MultiSet<C, MultiNonNegative, long long, &C::totalDuration>},
    {"HTTP.MultiClient.SetTotalSize", MultiSet<C, MultiSize, long long, &C::totalSize>},
    {"HTTP.MultiClient.SetSessionDuration", MultiSet<C, MultiNonNegative, long long, &C::sessionDuration>},
    {"HTTP.MultiClient.SetSessionSize", MultiSet<C, MultiSize, long long, &C::sessionSize>},
    {"HTTP.MultiClient.SetSessionRateLimit", MultiSet<C, MultiNonNegative, long long, &C::sessionRateLimit>},
    {"HTTP.MultiClient.SetInitialTimeToWait", MultiSet<C, MultiNonNegative, long long, &C::initialTimeToWait>},
    {"HTTP.MultiClient.SetMaximumConcurrentRequests", MultiSet<C, MultiCount, int, &C::maximumConcurrentRequests>},
    {"HTTP.MultiClient.SetCumulativeConnectionLimit",
     MultiSet<C, MultiInt32<MultiErrors::InvalidConfig, 0, 2147483647>, int, &C::cumulativeConnectionLimit>},
    {"HTTP.MultiClient.SetRemoteAddress", MultiSet<C, MultiAddress, std::string, &C::remoteAddress>},
    {"HTTP.MultiClient.SetRemotePort", MultiSet<C, MultiTcpPort, int, &C::remotePort>},
    {"HTTP.MultiClient.SetTypeOfService",
     MultiSet<C, MultiInt32<MultiErrors::InvalidConfig, 0, 255>, int, &C::typeOfService>},
    {"HTTP.MultiClient.SetFlowLabel", MultiSet<C, MultiInt32<MultiErrors::InvalidConfig, 0, 1048575>, int, &C::flowLabel>},
    {"HTTP.MultiClient.SetMaximumConcurrentConnectionAttempts",
     MultiSet<C, MultiCount, int, &C::maximumConcurrentConnectionAttempts>},
    {"HTTP.MultiClient.GetMaximumConcurrentConnectionAttempts",
     MultiGet<C, int, &C::maximumConcurrentConnectionAttempts>},
    {"HTTP.MultiClient.SetMaximumSegmentSize", MultiSet<C, MultiWindow, int, &C::maximumSegmentSize>},
    {"HTTP.MultiClient.GetMaximumSegmentSize", MultiGet<C, int, &C::maximumSegmentSize>},
    {"HTTP.MultiClient.SetReceiveWindowScale", MultiSet<C, MultiScale, int, &C::receiveWindowScale>},
    {"HTTP.MultiClient.GetReceiveWindowScale", MultiGet<C, int, &C::receiveWindowScale>},
    {"HTTP.MultiClient.SetSnapshotInterval", ClientSampling::setIntervalDuration},
    {"HTTP.MultiClient.GetSnapshotInterval", ClientSampling::getIntervalDuration},
    {"HTTP.MultiClient.SetSnapshotBufferLength", ClientSampling::setBufferLength},
    {"HTTP.MultiClient.GetSnapshotBufferLength", ClientSampling::getBufferLength},
    {"HTTP.MultiClient.SetHTTPMethod", MultiSet<C, MultiMethod, std::string, &C::method>},
    {"HTTP.MultiClient.GetHTTPMethod", MultiGet<C, std::string, &C::method>},
    {"HTTP.MultiClient.SetLocalPortRange", SetLocalPortRange},
    {"HTTP.MultiClient.GetLocalPortRange", MultiGet<C, std::vector<int>, &C::localPortRange>},
    {"HTTP.MultiClient.SetPragueEnabled", MultiSet<C, MultiFlag, bool, &C::prague>},
    {"HTTP.MultiClient.IsPragueEnabled", MultiGet<C, bool, &C::prague>},
    {"HTTP.MultiClient.SetInitialWindowSize", MultiSet<C, MultiWindow, int, &C::initialWindowSize>},
    {"HTTP.MultiClient.GetInitialWindowSize", MultiGet<C, int, &C::initialWindowSize>},
    {"HTTP.MultiClient.SetWindowScaleEnabled", MultiSet<C, MultiFlag, bool, &C::windowScaleEnabled>},
    {"HTTP.MultiClient.IsWindowScaleEnabled", MultiGet<C, bool, &C::windowScaleEnabled>},
    {"HTTP.MultiClient.SetSlowStartThreshold", MultiSet<C, MultiThreshold, int, &C::slowStartThreshold>},
    {"HTTP.MultiClient.GetSlowStartThreshold", MultiGet<C, int, &C::slowStartThreshold>},
    {"HTTP.MultiClient.SetCongestionAvoidanceAlgorithm",
     MultiSet<C, MultiAlgorithm, std::string, &C::congestionAvoidance>},
    {"HTTP.MultiClient.GetCongestionAvoidanceAlgorithm", MultiGet<C, std::string, &C::congestionAvoidance>},
    {"HTTP.MultiClient.GetCumulativeSnapshot", ReadOne<C, MultiSnapshot<C, ClientSide>>},
    {"HTTP.MultiClient.GetCumulativeSnapshot/Batch", ReadEach<C, MultiSnapshot<C, ClientSide>>},
    {"HTTP.MultiClient.GetHistory", ClientSampling::history<MultiHistory<C, ClientSide>>},
    {"HTTP.MultiClient.GetHistory/Batch", ClientSampling::histories<MultiHistory<C, ClientSide>>},
};

const CommandEntry kHTTPMultiServerCommands[] = {
    {"HTTP.MultiServer.Create", CreateOn<S, Port>},
    {"HTTP.MultiServer.Destroy", Destroy<S>},
    {"HTTP.MultiServer.Start", ServerStart},
    {"HTTP.MultiServer.Stop", ServerStop},
    {"HTTP.MultiServer.SetPort", MultiSet<S, MultiTcpPort, int, &S::port>},
    {"HTTP.MultiServer.GetPort", MultiGet<S, int, &S::port>},
    {"HTTP.MultiServer.SetMaximumSegmentSize", MultiSet<S, MultiWindow, int, &S::maximumSegmentSize>},
    {"HTTP.MultiServer.GetMaximumSegmentSize", MultiGet<S, int, &S::maximumSegmentSize>},
    {"HTTP.MultiServer.SetInitialWindowSize", MultiSet<S, MultiWindow, int, &S::initialWindowSize>},
    {"HTTP.MultiServer.GetInitialWindowSize", MultiGet<S, int, &S::initialWindowSize>},
    {"HTTP.MultiServer.SetWindowScaleEnabled", MultiSet<S, MultiFlag, bool, &S::windowScaleEnabled>},
    {"HTTP.MultiServer.IsWindowScaleEnabled", MultiGet<S, bool, &S::windowScaleEnabled>},
    {"HTTP.MultiServer.SetWindowScaleFactor", MultiSet<S, MultiScale, int, &S::windowScaleFactor>},
    {"HTTP.MultiServer.GetWindowScaleFactor", MultiGet<S, int, &S::windowScaleFactor>},
    {"HTTP.MultiServer.SetSlowStartThreshold", MultiSet<S, MultiThreshold, int, &S::slowStartThreshold>},
    {"HTTP.MultiServer.GetSlowStartThreshold", MultiGet<S, int, &S::slowStartThreshold>},
    {"HTTP.MultiServer.SetCongestionAvoidanceAlgorithm",
     MultiSet<S, MultiAlgorithm, std::string, &S::congestionAvoidance>},
    {"HTTP.MultiServer.GetCongestionAvoidanceAlgorithm", MultiGet<S, std::string, &S::congestionAvoidance>},
    {"HTTP.MultiServer.SetPragueEnabled", MultiSet<S, MultiFlag, bool, &S::prague>},
    {"HTTP.MultiServer.IsPragueEnabled", MultiGet<S, bool, &S::prague>},
    {"HTTP.MultiServer.SetSnapshotInterval", ServerSampling::setIntervalDuration},
    {"HTTP.MultiServer.GetSnapshotInterval", ServerSampling::getIntervalDuration},
    {"HTTP.MultiServer.SetSnapshotBufferLength", ServerSampling::setBufferLength},
    {"HTTP.MultiServer.GetSnapshotBufferLength", ServerSampling::getBufferLength},
    {"HTTP.MultiServer.GetCumulativeSnapshot", ReadOne<S, MultiSnapshot<S, ServerSide>>},
    {"HTTP.MultiServer.GetCumulativeSnapshot/Batch", ReadEach<S, MultiSnapshot<S, ServerSide>>},
    {"HTTP.MultiServer.GetHistory", ServerSampling::history<MultiHistory<S, ServerSide>>},
    {"HTTP.MultiServer.GetHistory/Batch", ServerSampling::histories<MultiHistory<S, ServerSide>>},
};

// A port receives what the run of each of its multi-clients carries to the
// client side and what the runs each of its multi-servers took carry to
// the server side.
void DeliverMultiSessions(ServerState& state, const Port& port, long long fromNs, long long toNs,
                          const PortDeliveries::Visit& visit) {
    const auto deliver = [&](const HTTPMultiRun& run, bool serverSide) {
        run.forEachReceived(serverSide, fromNs, toNs, [&](long long at, long long bytes, long long count) {
            visit(DeliveredFrame{at, bytes, false, count});
        });
    };
    for (const auto& client : state.objects.ownedBy<HTTPMultiClient>(port.id())) {
        if (client->run()) deliver(*client->run(), false);
    }
    for (const auto& server : state.objects.ownedBy<HTTPMultiServer>(port.id())) {
        for (const auto& run : server->runs()) deliver(*run, true);
    }
}

}  // namespace

KESTRIX_TESTSERVER_AREA(http_multi) {
    server.registerCommands(kHTTPMultiClientCommands);
    server.registerCommands(kHTTPMultiServerCommands);
    PortDeliveries::Of(server.state()).add(DeliverMultiSessions);
}

}  // namespace testserver
}  // namespace kestrix
