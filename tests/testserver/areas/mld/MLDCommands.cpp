// Commands of the MLD area ("MLD.*"): the protocol object on a port's IPv6
// stack, listener sessions of versions 1 and 2 (one group each), their
// schedules and the statistics of protocols and sessions.
//
// Listener state is kept per port, in the sessions of the port's MLD
// objects: whether each session listens to its group and, for version 2,
// with which filter mode and sources. The messages a session sends are
// counted on the session and on its protocol object (which keeps them when
// the session goes); nothing is received, as no querier runs:
// - "MLD.StartListening" sends a version 1 report, also while listening;
// - "MLD.StopListening" sends a done message while listening, else nothing;
// - "MLD.IPv6MulticastListen" sends a version 2 report each time; a session
//   listens unless its filter is include with no sources.
// A started schedule does what its command does: the start and stop
// schedules of a version 1 session start and stop listening, the listen
// schedule applies the filter and sources set on it (include and none until
// they are set).
//
// Statistics snapshots are LIST[INT64 server time, LIST[INT32 ids, INT64
// values]]; sessions report 100 (received), 101 (queries received), 102
// (version 1 reports received), 200 (sent), 201 (version 1 reports), 202
// (done messages), 203 (version 2 reports); protocols 100 to 107 (received,
// all 0), 200 (sent), 201 (reports), 202 (version 1 reports), 203 (done
// messages), 204 (version 2 reports).
//
// Values a real server refuses: InvalidConfig for a version other than 1
// or 2 and a filter mode other than 0 or 1; BadIPv6Address for a group or
// source that is no IPv6 address; the kind errors of the store for an id of
// the wrong kind (a version 2 session given to "MLD.StartListening").
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "areas/l3/L3Objects.h"
#include "areas/mld/MLDObjects.h"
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
using Orvanta::RPC::RemoteId;

MLDSession::Bytes MLDAddress(const std::string& text) {
    Orvanta::IPv6Address address;
    if (text.empty() || !address.assign(text)) Raise<Orvanta::Communication::BadIPv6Address>(text);
    return address.bytes();
}

// Argument i: a LIST of STRING[1] addresses.
std::vector<MLDSession::Bytes> MLDSources(const Arguments& args, std::size_t i) {
    const RecursiveAttribute& node = args.at(i);
    const auto* items = node.elements<RecursiveAttribute>();
    if (items == nullptr && node.size() != 0) args.fail(i, "expected a LIST of addresses, got " + Describe(node));
    std::vector<MLDSession::Bytes> sources;
    if (items == nullptr) return sources;
    for (const RecursiveAttribute& item : *items) {
        const auto* text = item.elements<std::string>();
        if (text == nullptr || text->size() != 1) args.fail(i, "expected STRING[1] addresses, got " + Describe(item));
        sources.push_back(MLDAddress(text->front()));
    }
    return sources;
}

int MLDFilterMode(const Arguments& args, std::size_t i) {
    const int mode = args.int32(i);
    CheckRange(mode, 0, 1);
    return mode;
}

// [protocol id, version, group] -> a session of that version.
RecursiveAttribute MLDCreateSession(Request& request) {
    request.args.expectCount(3);
    auto protocol = request.state.objects.get<MLDObject>(request.args.remoteId(0));
    const int version = request.args.int32(1);
    CheckRange(version, 1, 2);
    const MLDSession::Bytes group = MLDAddress(request.args.text(2));
    std::shared_ptr<MLDSession> session;
    if (version == 1)
        session = std::make_shared<MLDv1Session>();
    else
        session = std::make_shared<MLDv2Session>();
    session->group = group;
    session->protocolCounters = protocol->counters;
    return wire::Id(request.state.objects.add(session, protocol->owner()));
}

RecursiveAttribute MLDStartListening(Request& request) {
    Target<MLDv1Session>(request, 1)->startListening();
    return wire::List();
}

RecursiveAttribute MLDStopListening(Request& request) {
    Target<MLDv1Session>(request, 1)->stopListening();
    return wire::List();
}

RecursiveAttribute MLDListen(Request& request) {
    auto session = Target<MLDv2Session>(request, 3);
    const int mode = MLDFilterMode(request.args, 1);
    session->listen(mode, MLDSources(request.args, 2));
    return wire::List();
}

// [session id] -> a schedule of kind S for the session of kind Session.
template <class S, class Session>
RecursiveAttribute MLDCreateSchedule(Request& request) {
    auto session = Target<Session>(request, 1);
    auto schedule = std::make_shared<S>();
    schedule->session = session;
    return wire::Id(request.state.objects.add(schedule, session->id()));
}

RecursiveAttribute MLDScheduleFilterMode(Request& request) {
    auto schedule = Target<MLDv2ListenSchedule>(request, 2);
    schedule->filterMode = MLDFilterMode(request.args, 1);
    return wire::List();
}

RecursiveAttribute MLDScheduleSources(Request& request) {
    auto schedule = Target<MLDv2ListenSchedule>(request, 2);
    schedule->sources = MLDSources(request.args, 1);
    return wire::List();
}

// The counters as LIST[INT32 ids, INT64 values].
RecursiveAttribute MLDCounterMap(const std::vector<std::pair<int, long long>>& counters) {
    std::vector<int> ids;
    std::vector<long long> values;
    for (const auto& counter : counters) {
        ids.push_back(counter.first);
        values.push_back(counter.second);
    }
    return CounterMap(ids, values);
}

RecursiveAttribute MLDProtocolInfoCreate(Request& request) {
    request.args.expectCount(1);
    auto protocol = request.state.objects.get<MLDObject>(request.args.remoteId(0));
    auto statistics = std::make_shared<MLDProtocolStatistics>();
    statistics->counters = protocol->counters;
    return wire::Id(request.state.objects.add(statistics, protocol->owner()));
}

RecursiveAttribute MLDSnapshotOf(ServerState&, const MLDProtocolStatistics& statistics) {
    const MLDCounters& c = *statistics.counters;
    std::vector<std::pair<int, long long>> counters;
    for (int id = 100; id <= 107; ++id) counters.emplace_back(id, 0);
    counters.insert(counters.end(), {{200, c.sent()},
                                     {201, c.version1Reports + c.version2Reports},
                                     {202, c.version1Reports},
                                     {203, c.version1Dones},
                                     {204, c.version2Reports}});
    return wire::List({wire::Int64(ServerState::Now()), MLDCounterMap(counters)});
}

RecursiveAttribute MLDSnapshotOf(ServerState& state, const MLDSessionStatistics& statistics) {
    const MLDCounters& c = state.objects.get<MLDSession>(statistics.owner())->counters;
    return wire::List({wire::Int64(ServerState::Now()),
                       MLDCounterMap({{100, 0},
                                      {101, 0},
                                      {102, 0},
                                      {200, c.sent()},
                                      {201, c.version1Reports},
                                      {202, c.version1Dones},
                                      {203, c.version2Reports}})});
}

template <class Statistics>
RecursiveAttribute MLDSnapshot(Request& request) {
    return MLDSnapshotOf(request.state, *Target<Statistics>(request, 1));
}

// Every id must name a statistics object of the kind; one record per id.
template <class Statistics>
RecursiveAttribute MLDSnapshots(Request& request) {
    request.args.expectCount(1);
    std::vector<RecursiveAttribute> records;
    for (const auto& statistics : request.state.objects.getEach<Statistics>(request.args.remoteIdList(0))) {
        records.push_back(MLDSnapshotOf(request.state, *statistics));
    }
    return wire::List(std::move(records));
}

const CommandEntry kMLDCommands[] = {
    {"MLD.Create", CreateOn<MLDObject, IPv6Stack>},
    {"MLD.Destroy", Destroy<MLDObject>},
    {"MLD.CreateSession", MLDCreateSession},
    {"MLD.DestroySession", Destroy<MLDSession>},
    {"MLD.StartListening", MLDStartListening},
    {"MLD.StopListening", MLDStopListening},
    {"MLD.CreateStartSchedule", MLDCreateSchedule<MLDv1StartSchedule, MLDv1Session>},
    {"MLD.CreateStopSchedule", MLDCreateSchedule<MLDv1StopSchedule, MLDv1Session>},
    {"MLD.IPv6MulticastListen", MLDListen},
    {"MLD.CreateIPMulticastListenSchedule", MLDCreateSchedule<MLDv2ListenSchedule, MLDv2Session>},
    {"MLD.Schedule.SetFilterMode", MLDScheduleFilterMode},
    {"MLD.Schedule.SetSourceList", MLDScheduleSources},
    {"MLD.ProtocolInfo.Create", MLDProtocolInfoCreate},
    {"MLD.ProtocolInfo.Destroy", Destroy<MLDProtocolStatistics>},
    {"MLD.ProtocolInfo.GetCumulativeSnapshot", MLDSnapshot<MLDProtocolStatistics>},
    {"MLD.ProtocolInfo.GetCumulativeSnapshot/Batch", MLDSnapshots<MLDProtocolStatistics>},
    {"MLD.SessionInfo.CreateSessionInfo", CreateOn<MLDSessionStatistics, MLDSession>},
    {"MLD.SessionInfo.Destroy", Destroy<MLDSessionStatistics>},
    {"MLD.SessionInfo.GetCumulativeSnapshot", MLDSnapshot<MLDSessionStatistics>},
    {"MLD.SessionInfo.GetCumulativeSnapshot/Batch", MLDSnapshots<MLDSessionStatistics>},
};

}  // namespace

KESTRIX_TESTSERVER_AREA(mld) { server.registerCommands(kMLDCommands); }

}  // namespace testserver
}  // namespace kestrix
