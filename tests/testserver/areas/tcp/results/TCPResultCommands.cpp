// TCP session information commands. A TCP session information is made for
// an HTTP session information and reads the connection beneath that
// session from the same side; each Create makes a new one, which belongs
// to the session's client.
//
// The connection, worked out when read from the HTTP session's counts
// (areas/http/results/HTTPSessionModel.h): before the client connected
// (or when it never did) the client side is SYN_SENT and the server side
// LISTEN, with every counter and time stamp 0. At the connection time the
// handshake (SYN, SYN-ACK, ACK) completes at once and both sides are
// ESTABLISHED. When the transfer ends the client closes, each segment
// taking 1 ms one way: its FIN goes out at the end (FIN_WAIT_1), is acked
// 2 ms later (FIN_WAIT_2), the server's FIN, sent 2 ms after the end,
// arrives 3 ms after it (TIME_WAIT for 100 ms, then CLOSED); the server
// is CLOSE_WAIT from the FIN's arrival to its own FIN, then LAST_ACK until
// the last ACK arrives 4 ms after the end (CLOSED). SYN and FIN counts and
// times show once sent or received. Payload bytes are the HTTP session's
// header and payload bytes of each direction; segments are the
// handshake's and the close's sent or received by then plus the payload
// bytes in 1460-byte segments, each with a 20-byte header. Once connected:
// the receiver window reads 64240 at least (the SYN's) and 65535 at most
// and now; the congestion window grows from 10 segments by every payload
// byte sent, up to the slow-start threshold of 1 MiB, so its maximum is
// its current value; the flight size is the payload sent, bounded by both
// windows, while this side sends the payload (the client for PUT, the
// server otherwise) and 0 otherwise, at least 0 and at most its bound; the
// round-trip time reads 2 ms now and on average, 1 ms at least and 3 ms
// at most; retransmissions, out-of-order segments and congestion
// notifications stay 0. The congestion avoidance is "newreno", the
// segment size 1460, Prague the HTTP client's setting. Each snapshot is
// stamped now and carries the first snapshot's time, the history interval
// and the time of asking. Histories sample the connection from the
// information's making, or from the connection time when the connection
// came first (core/Sampling.h): a sample is stamped with its
// interval's start, the cumulative one holds the counters at the
// interval's end, the interval one the same but for the counts (segments,
// bytes, SYNs, FINs, retransmissions, notifications), which hold what
// moved within it.
//
// The ports receive these segments as frames: a client's port those of the
// client side, the port of the HTTP server that took the session those of
// the server side (ForEachReceivedSegment, TCPResultObjects.h).
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "areas/http/HTTPObjects.h"
#include "areas/http/results/HTTPResultObjects.h"
#include "areas/http/results/HTTPSessionModel.h"
#include "areas/port/PortObjects.h"
#include "areas/tcp/results/TCPResultObjects.h"
#include "core/Commands.h"
#include "core/ObjectCommands.h"
#include "core/Sampling.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;

constexpr long long kOneWay = 1000000;        // 1 ms
constexpr long long kTimeWait = 100000000;    // 100 ms
constexpr long long kSegmentSize = 1460;
constexpr long long kSegmentHeaderBytes = 20;
constexpr long long kSynWindow = 64240;
constexpr long long kReceiverWindow = 65535;
constexpr long long kInitialCongestionWindow = 10 * kSegmentSize;
constexpr long long kSlowStartThreshold = 1048576;
constexpr long long kFrameHeaderBytes = 14 + 20;  // Ethernet and IPv4, beside the segment's
constexpr long long kSmallestFrame = 60;
constexpr long long kReceivedSegmentLimit = 1000000;

// A segment of the handshake (from the connection time) or of the close
// (from the transfer's end): when it leaves and arrives after that time.
struct ControlSegment {
    bool closing;
    long long leaves, arrives;
    bool fromClient, syn, fin;
};

constexpr ControlSegment kControlSegments[] = {
    {false, 0, 0, true, true, false},                         // SYN
    {false, 0, 0, false, true, false},                        // SYN-ACK
    {false, 0, 0, true, false, false},                        // ACK
    {true, 0, kOneWay, true, false, true},                    // client FIN
    {true, kOneWay, 2 * kOneWay, false, false, false},        // its ACK
    {true, 2 * kOneWay, 3 * kOneWay, false, false, true},     // server FIN
    {true, 3 * kOneWay, 4 * kOneWay, true, false, false},     // last ACK
};

// Whether `offset` after `from` has come by `now` (no overflow near the
// end of time).
bool Reached(long long from, long long offset, long long now) { return now >= from && now - from >= offset; }

// The connection seen from one side at a time.
struct TCPCounts {
    TCPState state = TCPState::SynSent;
    bool connected = false;
    long long rxSegments = 0, txSegments = 0, rxHeader = 0, rxPayload = 0, txHeader = 0, txPayload = 0;
    long long synReceived = 0, synSent = 0, finReceived = 0, finSent = 0;
    long long lastReceived = 0, lastSent = 0, synReceivedAt = 0, synSentAt = 0, establishedAt = 0;
    long long finReceivedAt = 0, finSentAt = 0;
    long long congestionWindow = 0, flight = 0, maximumFlight = 0;
};

long long Segments(long long bytes) { return (bytes + kSegmentSize - 1) / kSegmentSize; }

TCPCounts TCPCountsAt(const HTTPSessionRecord& session, long long now) {
    TCPCounts c;
    c.state = TCPStateAt(session, now);
    const HTTPClient& client = *session.client;
    const long long at = client.connectedAt();
    if (at == 0 || at > now) return c;
    const HTTPSessionCounts http = HTTPSessionCountsAt(session, now);
    const bool clientSide = !session.serverSide;
    c.connected = true;
    c.establishedAt = at;
    c.txPayload = http.sentHeader + http.sentPayload;
    c.rxPayload = http.receivedHeader + http.receivedPayload;
    c.txSegments = Segments(c.txPayload);
    c.rxSegments = Segments(c.rxPayload);
    c.lastSent = http.lastSent;
    c.lastReceived = http.lastReceived;
    for (const ControlSegment& s : kControlSegments) {
        const long long from = s.closing ? client.transferEnd() : at;
        const bool sent = s.fromClient == clientSide;
        const long long offset = sent ? s.leaves : s.arrives;
        if (!Reached(from, offset, now)) continue;
        const long long time = from + offset;
        (sent ? c.txSegments : c.rxSegments) += 1;
        long long& last = sent ? c.lastSent : c.lastReceived;
        last = std::max(last, time);
        if (s.syn) {
            (sent ? c.synSent : c.synReceived) += 1;
            (sent ? c.synSentAt : c.synReceivedAt) = time;
        }
        if (s.fin) {
            (sent ? c.finSent : c.finReceived) += 1;
            (sent ? c.finSentAt : c.finReceivedAt) = time;
        }
    }
    c.txHeader = kSegmentHeaderBytes * c.txSegments;
    c.rxHeader = kSegmentHeaderBytes * c.rxSegments;
    c.congestionWindow = std::min(kInitialCongestionWindow + c.txPayload, kSlowStartThreshold);
    c.maximumFlight = std::min({c.txPayload, c.congestionWindow, kReceiverWindow});
    const bool sendsPayload = (client.method == "PUT") == clientSide;
    if (sendsPayload && now < client.transferEnd()) c.flight = c.maximumFlight;
    return c;
}

// `total` with its counts less those of `before`.
TCPCounts Moved(TCPCounts total, const TCPCounts& before) {
    for (auto count : {&TCPCounts::rxSegments, &TCPCounts::txSegments, &TCPCounts::rxHeader, &TCPCounts::rxPayload,
                       &TCPCounts::txHeader, &TCPCounts::txPayload, &TCPCounts::synReceived, &TCPCounts::synSent,
                       &TCPCounts::finReceived, &TCPCounts::finSent}) {
        total.*count -= before.*count;
    }
    return total;
}

// A counter map of the connection: `c` stamped `stamp`, covering
// `interval` ns, asked for at `asked`.
RecursiveAttribute TCPCounters(const TCPSessionRecord& record, const TCPCounts& c, long long stamp,
                               long long interval, long long asked) {
    const auto up = [&](long long value) { return c.connected ? value : 0; };
    const std::pair<int, long long> rows[] = {
        {100, stamp}, {110, record.firstSnapshot}, {120, asked},
        {130, c.rxSegments}, {140, 0}, {150, c.txSegments},
        {160, c.rxHeader}, {170, c.rxPayload}, {180, c.txHeader}, {190, c.txPayload},
        {200, up(kReceiverWindow)}, {210, up(kSynWindow)}, {220, up(kReceiverWindow)},
        {230, c.congestionWindow}, {232, c.flight}, {240, up(kInitialCongestionWindow)}, {242, 0},
        {250, c.congestionWindow}, {252, c.maximumFlight},
        {260, up(kSlowStartThreshold)}, {270, up(kSlowStartThreshold)}, {280, up(kSlowStartThreshold)},
        {290, 0}, {300, 0},
        {310, up(2000000)}, {312, up(2000000)}, {320, up(1000000)}, {330, up(3000000)},
        {340, c.lastReceived}, {350, c.lastSent},
        {360, c.synReceivedAt}, {362, c.synReceived}, {370, c.synSentAt}, {372, c.synSent},
        {380, c.establishedAt},
        {390, c.finReceivedAt}, {392, c.finReceived}, {400, c.finSentAt}, {402, c.finSent},
        {410, static_cast<long long>(c.state)}, {420, interval}, {430, 0}, {440, 0}};
    std::vector<int> ids;
    std::vector<long long> values;
    for (const auto& row : rows) {
        ids.push_back(row.first);
        values.push_back(row.second);
    }
    return CounterMap(ids, values);
}

// The record named by the first argument, its HTTP client's status
// settled.
std::shared_ptr<TCPSessionRecord> SettledConnection(Request& request, std::size_t count, long long now) {
    SettleHTTPSchedules(request.state);
    auto record = Target<TCPSessionRecord>(request, count);
    record->session->client->status(now);
    return record;
}

RecursiveAttribute CreateConnectionInfo(Request& request) {
    request.args.expectCount(1);
    const auto session = request.state.objects.get<HTTPSessionRecord>(request.args.remoteId(0));
    auto record = std::make_shared<TCPSessionRecord>(session);
    const long long now = ServerState::Now();
    SettleHTTPSchedules(request.state);
    session->settle(now);
    record->window.start(session->samplingStart(now));
    return wire::Id(request.state.objects.add(record, session->client->id()));
}

RecursiveAttribute GetConnectionState(Request& request) {
    const long long now = ServerState::Now();
    return wire::Int32(static_cast<int>(TCPStateAt(*SettledConnection(request, 1, now)->session, now)));
}
RecursiveAttribute GetCongestionAvoidance(Request& request) {
    Target<TCPSessionRecord>(request, 1);
    return wire::Text("newreno");
}
RecursiveAttribute GetSegmentSize(Request& request) {
    Target<TCPSessionRecord>(request, 1);
    return wire::Int32(static_cast<int>(kSegmentSize));
}
RecursiveAttribute IsPragueEnabled(Request& request) {
    return wire::Int32(Target<TCPSessionRecord>(request, 1)->session->client->prague ? 1 : 0);
}

// The connection's cumulative counters at `now`, its HTTP client's status
// settled.
RecursiveAttribute ConnectionRecord(const std::shared_ptr<TCPSessionRecord>& record, ServerState& state,
                                    long long now) {
    SettleHTTPSchedules(state);
    record->session->client->status(now);
    if (record->firstSnapshot == 0) record->firstSnapshot = now;
    return wire::List({wire::Int64(now), TCPCounters(*record, TCPCountsAt(*record->session, now), now,
                                                     record->window.intervalDuration(), now)});
}

// The kept samples: each stamped with its start, the cumulative one with
// the counters at its end, the interval one with the counts that moved
// within it.
RecursiveAttribute ConnectionHistory(const std::shared_ptr<TCPSessionRecord>& record, ServerState& state,
                                     const SampleTimeline& timeline) {
    SettleHTTPSchedules(state);
    record->session->client->status(timeline.now);
    if (record->firstSnapshot == 0) record->firstSnapshot = timeline.now;
    return HistoryReply<2>(timeline, [&](long long start, long long end) {
        const TCPCounts total = TCPCountsAt(*record->session, end);
        const TCPCounts moved = Moved(total, TCPCountsAt(*record->session, start));
        return std::array<RecursiveAttribute, 2>{
            TCPCounters(*record, moved, start, end - start, timeline.now),
            TCPCounters(*record, total, start, timeline.duration, timeline.now)};
    });
}

using TCPSessionSampling = SamplingCommands<TCPSessionRecord, &TCPSessionRecord::window>;

const CommandEntry kTCPResultCommands[] = {
    {"TCP.SessionInfo.Create", CreateConnectionInfo},
    {"TCP.SessionInfo.GetConnectionState", GetConnectionState},
    {"TCP.SessionInfo.GetCongestionAvoidanceAlgorithm", GetCongestionAvoidance},
    {"TCP.SessionInfo.GetMaximumSegmentSize", GetSegmentSize},
    {"TCP.SessionInfo.IsPragueEnabled", IsPragueEnabled},
    {"TCP.SessionInfo.GetCumulativeSnapshot", ReadOne<TCPSessionRecord, ConnectionRecord>},
    {"TCP.SessionInfo.GetCumulativeSnapshot/Batch", ReadEach<TCPSessionRecord, ConnectionRecord>},
    {"TCP.SessionInfo.GetCombinedSnapshotHistory", TCPSessionSampling::history<ConnectionHistory>},
    {"TCP.SessionInfo.GetCombinedSnapshotHistory/Batch", TCPSessionSampling::histories<ConnectionHistory>},
    {"TCP.SessionInfo.GetIntervalDuration", TCPSessionSampling::getIntervalDuration},
    {"TCP.SessionInfo.SetIntervalDuration", TCPSessionSampling::setIntervalDuration},
    {"TCP.SessionInfo.GetBufferLength", TCPSessionSampling::getBufferLength},
    {"TCP.SessionInfo.SetIntervalBufferLength", TCPSessionSampling::setBufferLength},
};

}  // namespace

TCPState TCPStateAt(const HTTPSessionRecord& session, long long now) {
    const HTTPClient& client = *session.client;
    const long long at = client.connectedAt();
    if (at == 0 || at > now) return session.serverSide ? TCPState::Listen : TCPState::SynSent;
    const long long end = client.transferEnd();
    if (now < end) return TCPState::Established;
    const long long since = now - end;
    if (!session.serverSide) {
        if (since < 2 * kOneWay) return TCPState::FinWait1;
        if (since < 3 * kOneWay) return TCPState::FinWait2;
        return since < 3 * kOneWay + kTimeWait ? TCPState::TimeWait : TCPState::Closed;
    }
    if (since < kOneWay) return TCPState::Established;
    if (since < 2 * kOneWay) return TCPState::CloseWait;
    return since < 4 * kOneWay ? TCPState::LastAck : TCPState::Closed;
}

void ForEachReceivedSegment(const HTTPSessionRecord& session, long long fromNs, long long toNs,
                            const std::function<void(long long at, long long bytes)>& visit) {
    const HTTPClient& client = *session.client;
    const long long at = client.connectedAt();
    if (at == 0 || toNs <= fromNs) return;
    const auto frameOf = [](long long payload) {
        return std::max(kSmallestFrame, kFrameHeaderBytes + kSegmentHeaderBytes + payload);
    };
    const bool clientSide = !session.serverSide;
    for (const ControlSegment& s : kControlSegments) {
        if (s.fromClient == clientSide) continue;  // this side sends it
        const long long from = s.closing ? client.transferEnd() : at;
        if (from > kHTTPNever - s.arrives) continue;
        const long long time = from + s.arrives;
        if (time >= fromNs && time < toNs) visit(time, frameOf(0));
    }
    const HTTPSessionCounts total = HTTPSessionCountsAt(session, std::max(at, client.transferEnd()));
    const long long header = total.receivedHeader;
    const long long bytes = header + total.receivedPayload;
    const HTTPSessionCounts before = HTTPSessionCountsAt(session, fromNs - 1);
    long long k = (before.receivedHeader + before.receivedPayload) / kSegmentSize;  // the first not arrived before
    for (long long visited = 0; visited < kReceivedSegmentLimit && k * kSegmentSize < bytes; ++visited, ++k) {
        const long long last = std::min(k * kSegmentSize + kSegmentSize, bytes);
        const long long time = last <= header ? at : HTTPPayloadReachedAt(client, last - header);
        if (time >= toNs) return;
        if (time >= fromNs) visit(time, frameOf(last - k * kSegmentSize));
    }
}

namespace {

// The HTTP sessions between the ports: a port receives what its clients'
// sessions and the sessions its HTTP servers took carry to it.
void DeliverHTTPSessions(ServerState& state, const Port& port, long long fromNs, long long toNs,
                         const PortDeliveries::Visit& visit) {
    SettleHTTPSchedules(state);
    const long long now = ServerState::Now();
    const auto deliver = [&](const std::shared_ptr<HTTPClient>& client, bool serverSide) {
        ForEachReceivedSegment(HTTPSessionRecord(client, serverSide), fromNs, toNs,
                               [&](long long at, long long bytes) { visit(DeliveredFrame{at, bytes, false}); });
    };
    for (const auto& client : state.objects.ownedBy<HTTPClient>(port.id())) {
        client->status(now);
        deliver(client, false);
    }
    for (const auto& server : state.objects.ownedBy<HTTPServer>(port.id())) {
        for (const auto& client : HTTPClientsServedBy(state, *server)) {
            client->status(now);
            deliver(client, true);
        }
    }
}

}  // namespace

KESTRIX_TESTSERVER_AREA(tcp_results) {
    server.registerCommands(kTCPResultCommands);
    PortDeliveries::Of(server.state()).add(DeliverHTTPSessions);
}

}  // namespace testserver
}  // namespace kestrix
