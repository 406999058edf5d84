// HTTP session information commands. A session information is made for an
// HTTP client, or for an HTTP server and a client whose last request it
// took (SessionUnavailable otherwise): a port's, named by its server-client
// id ("<server id>/<client id>", as HTTP.Client.GetServerClientId answers),
// or one a finder knows (an endpoint's, AddForeignHTTPClientFinder); it reads the
// client's request type (1 size, 2 duration), value, method and status.
//
// Session counters, worked out when read, from the client's last request
// once it connected: the client sends a 120-byte request header and
// receives a 180-byte response header at the connection time; the payload
// flows to the client for every method but PUT, which sends it. A size
// request moves its bytes evenly over its transfer time (HTTPCommands.cpp;
// without a rate limit the round trip is part of it), a duration request moves rate-limit bytes per
// second (1 MB/s without a limit) until it ends or is stopped. A server
// session shows the same bytes in the other direction. With latency
// enabled the latency counters read 2 ms average, 1 ms minimum, 3 ms
// maximum and 0.5 ms jitter, one sample per ms of transfer. Counters of a
// direction without bytes keep time stamps of 0. Each snapshot carries
// the session's first snapshot time, the client's history interval and
// the time of asking. Histories sample the session from its making, or
// from the connection time when the session connected first
// (core/Sampling.h): a sample is stamped with its interval's start, the
// cumulative one counts to the interval's end, the interval one what moved
// within it.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "areas/http/HTTPObjects.h"
#include "areas/http/results/HTTPResultObjects.h"
#include "areas/http/results/HTTPSessionModel.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Sampling.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;

struct ForeignHTTPClientFinders {
    std::vector<ForeignHTTPClientFinder> finders;
};

// The record named by the first argument, its client's status settled.
std::shared_ptr<HTTPSessionRecord> SettledSession(Request& request, std::size_t count, long long now) {
    SettleHTTPSchedules(request.state);
    auto record = Target<HTTPSessionRecord>(request, count);
    record->settle(now);
    return record;
}

RecursiveAttribute CreateClientInfo(Request& request) {
    request.args.expectCount(1);
    const RemoteId client = request.args.remoteId(0);
    auto record = std::make_shared<HTTPSessionRecord>(request.state.objects.get<HTTPClient>(client), false);
    const long long now = ServerState::Now();
    SettleHTTPSchedules(request.state);
    record->settle(now);
    record->window.start(record->samplingStart(now));
    return wire::Id(request.state.objects.add(record, client));
}

RecursiveAttribute CreateServerInfoForClient(Request& request) {
    request.args.expectCount(2);
    const RemoteId server = request.args.remoteId(0);
    const auto httpServer = request.state.objects.get<HTTPServer>(server);
    const std::string clientId = request.args.text(1);
    SettleHTTPSchedules(request.state);
    const long long now = ServerState::Now();
    for (const auto& find : request.state.areas.get<ForeignHTTPClientFinders>().finders) {
        std::optional<ForeignHTTPClient> foreign = find(clientId, *httpServer);
        if (!foreign) continue;
        auto record = std::make_shared<HTTPSessionRecord>(foreign->client, true);
        record->follow = std::move(foreign->follow);
        record->settle(now);
        record->window.start(record->samplingStart(now));
        return wire::Id(request.state.objects.add(record, foreign->owner));
    }
    // A port's client is named as it reports itself: "<server id>/<client id>".
    for (const auto& client : HTTPClientsServedBy(request.state, *httpServer)) {
        client->status(now);
        if (client->serverId() + "/" + client->id().toString() != clientId) continue;
        auto record = std::make_shared<HTTPSessionRecord>(client, true);
        record->window.start(record->samplingStart(now));
        return wire::Id(request.state.objects.add(record, client->id()));
    }
    Raise<Orvanta::Communication::SessionUnavailable>("client " + clientId);
}

RecursiveAttribute GetRequestType(Request& request) {
    return wire::Int32(Target<HTTPSessionRecord>(request, 1)->client->sizeRequest ? 1 : 2);
}
RecursiveAttribute GetRequestValue(Request& request) {
    return wire::Int64(Target<HTTPSessionRecord>(request, 1)->client->requestValue);
}
RecursiveAttribute GetMethod(Request& request) { return wire::Text(Target<HTTPSessionRecord>(request, 1)->client->method); }
RecursiveAttribute GetRequestStatus(Request& request) {
    const long long now = ServerState::Now();
    return wire::Int32(static_cast<int>(SettledSession(request, 1, now)->client->status(now)));
}

// A counter map of the session: `c` stamped `stamp`, covering `interval`
// ns, asked for at `asked`.
RecursiveAttribute SessionCounters(const HTTPSessionRecord& record, const HTTPSessionCounts& c, long long stamp,
                                   long long interval, long long asked) {
    std::vector<int> ids = {100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210};
    std::vector<long long> values = {record.firstSnapshot, interval,         stamp,         asked,
                                     c.firstReceived,      c.firstSent,      c.lastReceived, c.lastSent,
                                     c.receivedHeader,     c.receivedPayload, c.sentHeader,   c.sentPayload};
    if (record.client->latency && record.client->connectedAt() != 0) {
        ids.insert(ids.end(), {220, 230, 240, 250, 260});
        values.insert(values.end(), {2000000, 1000000, 3000000, 500000, c.latencySamples});
    }
    return CounterMap(ids, values);
}

// The session's cumulative counters now.
RecursiveAttribute SessionRecord(HTTPSessionRecord& record, long long now) {
    if (record.firstSnapshot == 0) record.firstSnapshot = now;
    return wire::List({wire::Int64(now), SessionCounters(record, HTTPSessionCountsAt(record, now), now,
                                                         record.client->historyInterval, now)});
}

RecursiveAttribute Snapshot(Request& request) {
    const long long now = ServerState::Now();
    return SessionRecord(*SettledSession(request, 1, now), now);
}

// The kept samples: each stamped with its start, the cumulative one with
// the counts at its end, the interval one with what moved within it.
RecursiveAttribute SessionHistory(const std::shared_ptr<HTTPSessionRecord>& record, ServerState& state,
                                  const SampleTimeline& timeline) {
    SettleHTTPSchedules(state);
    record->settle(timeline.now);
    if (record->firstSnapshot == 0) record->firstSnapshot = timeline.now;
    return HistoryReply<2>(timeline, [&](long long start, long long end) {
        const HTTPSessionCounts total = HTTPSessionCountsAt(*record, end);
        const HTTPSessionCounts before = HTTPSessionCountsAt(*record, start);
        HTTPSessionCounts moved = total;
        moved.sentHeader -= before.sentHeader;
        moved.receivedHeader -= before.receivedHeader;
        moved.sentPayload -= before.sentPayload;
        moved.receivedPayload -= before.receivedPayload;
        moved.latencySamples -= before.latencySamples;
        return std::array<RecursiveAttribute, 2>{
            SessionCounters(*record, moved, start, end - start, timeline.now),
            SessionCounters(*record, total, start, timeline.duration, timeline.now)};
    });
}

using HTTPSessionSampling = SamplingCommands<HTTPSessionRecord, &HTTPSessionRecord::window>;

// Every id must name a session information; one record per id, all at one
// time.
RecursiveAttribute Snapshots(Request& request) {
    request.args.expectCount(1);
    SettleHTTPSchedules(request.state);
    const long long now = ServerState::Now();
    std::vector<RecursiveAttribute> records;
    for (const auto& record : request.state.objects.getEach<HTTPSessionRecord>(request.args.remoteIdList(0))) {
        record->settle(now);
        records.push_back(SessionRecord(*record, now));
    }
    return wire::List(std::move(records));
}

const CommandEntry kHTTPResultCommands[] = {
    {"HTTP.SessionInfo.CreateClientInfo", CreateClientInfo},
    {"HTTP.SessionInfo.CreateServerInfoForClient", CreateServerInfoForClient},
    {"HTTP.SessionInfo.GetRequestType", GetRequestType},
    {"HTTP.SessionInfo.GetRequestValue", GetRequestValue},
    {"HTTP.SessionInfo.GetMethod", GetMethod},
    {"HTTP.SessionInfo.GetRequestStatus", GetRequestStatus},
    {"HTTP.SessionInfo.Destroy", Destroy<HTTPSessionRecord>},
    {"HTTP.SessionInfo.GetCumulativeSnapshot", Snapshot},
    {"HTTP.SessionInfo.GetCumulativeSnapshot/Batch", Snapshots},
    {"HTTP.SessionInfo.GetCombinedSnapshotHistory", HTTPSessionSampling::history<SessionHistory>},
    {"HTTP.SessionInfo.GetCombinedSnapshotHistory/Batch", HTTPSessionSampling::histories<SessionHistory>},
    {"HTTP.SessionInfo.GetIntervalDuration", HTTPSessionSampling::getIntervalDuration},
    {"HTTP.SessionInfo.SetIntervalDuration", HTTPSessionSampling::setIntervalDuration},
    {"HTTP.SessionInfo.GetBufferLength", HTTPSessionSampling::getBufferLength},
    {"HTTP.SessionInfo.SetIntervalBufferLength", HTTPSessionSampling::setBufferLength},
};

}  // namespace

void AddForeignHTTPClientFinder(ServerState& state, ForeignHTTPClientFinder finder) {
    state.areas.get<ForeignHTTPClientFinders>().finders.push_back(std::move(finder));
}

KESTRIX_TESTSERVER_AREA(http_results) { server.registerCommands(kHTTPResultCommands); }

}  // namespace testserver
}  // namespace kestrix
