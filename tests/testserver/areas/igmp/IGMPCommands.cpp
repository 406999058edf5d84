// Commands of IGMP group membership ("IGMP.*"). The protocol object itself
// is made and destroyed by the layer-3 area ("IGMP.Create" on an IPv4
// stack); its member sessions, their schedules and the statistics objects
// belong to it and leave the store with it (and so with the port).
//
// Memberships, kept per port through the sessions of its IGMP object: a
// version-1 or version-2 session is a member of its group after a join
// until a leave; a version-3 session is a member unless its filter is
// Include with no sources. The same group may be joined by several
// sessions of a port (IGMPPortGroups counts them).
//
// Counters (no querier runs on the simulated link, so every Rx counter
// stays 0):
//   - a join sends one report of the session's version (a repeated join
//     sends another, as an unsolicited report is repeated);
//   - a leave of a version-2 member sends one leave; a version-1 leave
//     and a leave of a session that is no member send nothing;
//   - a multicast listen (version 3) sends one version-3 report;
//   - a session's Tx counts its reports and leaves; the protocol's counters
//     are the sums over its present sessions (TxReports: the reports of all
//     versions).
// A schedule acts as its command would once started and its initial time
// to wait has passed: at once for a wait of 0, else when the next IGMP
// command arrives after that time (so counters move while schedules wait).
//
// Values a real server refuses: InvalidConfig (message: the value) for a
// version outside 1..3 and a filter mode outside 0..1, InvalidConfig for a
// group outside 224.0.0.0/4, BadIPAddress for a group or source that is no
// IPv4 address, ConfigError for a command the session's version does not
// offer (joins and leaves on version 3, source filters on versions 1 and
// 2). Snapshot records: [time stamp, [INT32 counter ids, INT64 values]]
// with every counter of the family, in code order.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "areas/igmp/IGMPObjects.h"
#include "areas/l3/L3Objects.h"
#include "areas/schedule/ScheduleObjects.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;
namespace IGMPErrors = Orvanta::Communication;

std::uint32_t RequireIGMPAddress(const std::string& text) {
    const std::optional<std::uint32_t> address = ReadIPv4Number(text);
    if (!address) Raise<IGMPErrors::BadIPAddress>(text);
    return *address;
}

std::vector<std::uint32_t> RequireIGMPSources(const RecursiveAttribute& list) {
    std::vector<std::string> texts;
    for (const RecursiveAttribute& node : list.checkedElements<RecursiveAttribute>()) {
        for (const std::string& text : node.checkedElements<std::string>()) texts.push_back(text);
    }
    std::vector<std::uint32_t> sources;
    for (const std::string& text : texts) sources.push_back(RequireIGMPAddress(text));
    return sources;
}

int RequireFilterMode(int mode) {
    CheckRange(mode, 0, 1);
    return mode;
}

void RequireVersion(const IGMPMember& session, bool listens, const char* command) {
    if ((session.version == 3) != listens) {
        Raise<IGMPErrors::ConfigError>(std::string(command) + " is not offered by a version " +
                                       std::to_string(session.version) + " session");
    }
}

// ---- Protocol and sessions -------------------------------------------------------

RecursiveAttribute CreateSession(Request& request) {
    request.args.expectCount(3);
    const RemoteId protocol = request.args.remoteId(0);
    request.state.objects.get<IGMPObject>(protocol);
    const int version = request.args.int32(1);
    CheckRange(version, 1, 3);
    const std::string text = request.args.text(2);
    const std::uint32_t group = RequireIGMPAddress(text);
    if ((group >> 28) != 0xe) Raise<IGMPErrors::InvalidConfig>(text + " is not a multicast group");
    auto session = std::make_shared<IGMPMember>();
    session->version = version;
    session->group = group;
    session->filter = kIGMPInclude;
    return wire::Id(request.state.objects.add(session, protocol));
}

RecursiveAttribute DestroySession(Request& request) {
    SettleIGMPSchedules(request.state);
    return Destroy<IGMPMember>(request);
}

template <void (*Act)(IGMPMember&)>
RecursiveAttribute MemberAct(Request& request) {
    SettleIGMPSchedules(request.state);
    auto session = Target<IGMPMember>(request, 1);
    RequireVersion(*session, false, request.command.c_str());
    Act(*session);
    return wire::List();
}

RecursiveAttribute Listen(Request& request) {
    SettleIGMPSchedules(request.state);
    auto session = Target<IGMPMember>(request, 3);
    RequireVersion(*session, true, request.command.c_str());
    const int mode = RequireFilterMode(request.args.int32(1));
    std::vector<std::uint32_t> sources = RequireIGMPSources(request.args.at(2));
    IGMPListen(*session, mode, std::move(sources));
    return wire::List();
}

// ---- Schedules ------------------------------------------------------------------

template <IGMPAction::Action action>
RecursiveAttribute CreateSchedule(Request& request) {
    SettleIGMPSchedules(request.state);
    auto session = Target<IGMPMember>(request, 1);
    RequireVersion(*session, action == IGMPAction::Action::Listen, request.command.c_str());
    auto schedule = std::make_shared<IGMPAction>(action, session);
    return wire::Id(request.state.objects.add(schedule, session->id()));
}

std::shared_ptr<IGMPAction> ListenSchedule(Request& request) {
    auto schedule = Target<IGMPAction>(request, 2);
    if (schedule->action != IGMPAction::Action::Listen) {
        Raise<IGMPErrors::ConfigError>("schedule " + schedule->id().toString() + " has no source filter");
    }
    return schedule;
}

RecursiveAttribute ScheduleSetFilterMode(Request& request) {
    SettleIGMPSchedules(request.state);
    auto schedule = ListenSchedule(request);
    schedule->filter = RequireFilterMode(request.args.int32(1));
    return wire::List();
}

RecursiveAttribute ScheduleSetSourceList(Request& request) {
    SettleIGMPSchedules(request.state);
    auto schedule = ListenSchedule(request);
    schedule->sources = RequireIGMPSources(request.args.at(1));
    return wire::List();
}

// ---- Statistics -------------------------------------------------------------------

RecursiveAttribute CounterRecord(const std::vector<std::pair<int, long long>>& counters) {
    std::vector<int> ids;
    std::vector<long long> values;
    for (const auto& counter : counters) {
        ids.push_back(counter.first);
        values.push_back(counter.second);
    }
    return wire::List({wire::Int64(ServerState::Now()),
                       wire::List({RecursiveAttribute(std::move(ids)), RecursiveAttribute(std::move(values))})});
}

RecursiveAttribute ProtocolRecord(const ServerState& state, const IGMPProtocolStatistics& statistics) {
    IGMPTxCounts sum;
    for (const auto& session : state.objects.all<IGMPMember>()) {
        if (session->owner() != statistics.owner()) continue;
        sum.v1Reports += session->counts.v1Reports;
        sum.v2Reports += session->counts.v2Reports;
        sum.v2Leaves += session->counts.v2Leaves;
        sum.v3Reports += session->counts.v3Reports;
    }
    const long long reports = sum.v1Reports + sum.v2Reports + sum.v3Reports;
    return CounterRecord({{100, 0},
                          {101, 0},
                          {102, 0},
                          {103, 0},
                          {104, 0},
                          {105, 0},
                          {106, 0},
                          {107, 0},
                          {108, 0},
                          {109, 0},
                          {200, reports + sum.v2Leaves},
                          {201, reports},
                          {202, sum.v1Reports},
                          {203, sum.v2Reports},
                          {204, sum.v2Leaves},
                          {205, sum.v3Reports}});
}

RecursiveAttribute SessionRecord(const ServerState& state, const IGMPMemberInfo& statistics) {
    const IGMPTxCounts& c = state.objects.get<IGMPMember>(statistics.owner())->counts;
    const long long reports = c.v1Reports + c.v2Reports + c.v3Reports;
    return CounterRecord({{100, 0},
                          {101, 0},
                          {102, 0},
                          {103, 0},
                          {200, reports + c.v2Leaves},
                          {201, c.v1Reports},
                          {202, c.v2Reports},
                          {203, c.v2Leaves},
                          {204, c.v3Reports}});
}

template <class Statistics, class Owner>
RecursiveAttribute CreateStatistics(Request& request) {
    SettleIGMPSchedules(request.state);
    return CreateOn<Statistics, Owner>(request);
}

template <class Statistics>
RecursiveAttribute DestroyStatistics(Request& request) {
    SettleIGMPSchedules(request.state);
    return Destroy<Statistics>(request);
}

template <class Statistics, RecursiveAttribute (*Record)(const ServerState&, const Statistics&)>
RecursiveAttribute Snapshot(Request& request) {
    SettleIGMPSchedules(request.state);
    return Record(request.state, *Target<Statistics>(request, 1));
}

// Every id must name a statistics object of the family; one record per id.
template <class Statistics, RecursiveAttribute (*Record)(const ServerState&, const Statistics&)>
RecursiveAttribute Snapshots(Request& request) {
    SettleIGMPSchedules(request.state);
    request.args.expectCount(1);
    std::vector<RecursiveAttribute> records;
    for (const auto& statistics : request.state.objects.getEach<Statistics>(request.args.remoteIdList(0))) {
        records.push_back(Record(request.state, *statistics));
    }
    return wire::List(std::move(records));
}

const CommandEntry kIGMPCommands[] = {
    {"IGMP.CreateSession", CreateSession},
    {"IGMP.DestroySession", DestroySession},
    {"IGMP.Join", MemberAct<IGMPJoinGroup>},
    {"IGMP.Leave", MemberAct<IGMPLeaveGroup>},
    {"IGMP.IPMulticastListen", Listen},
    {"IGMP.CreateJoinSchedule", CreateSchedule<IGMPAction::Action::Join>},
    {"IGMP.CreateLeaveSchedule", CreateSchedule<IGMPAction::Action::Leave>},
    {"IGMP.CreateIPMulticastListenSchedule", CreateSchedule<IGMPAction::Action::Listen>},
    {"IGMP.Schedule.SetFilterMode", ScheduleSetFilterMode},
    {"IGMP.Schedule.SetSourceList", ScheduleSetSourceList},
    {"IGMP.ProtocolInfo.Create", CreateStatistics<IGMPProtocolStatistics, IGMPObject>},
    {"IGMP.ProtocolInfo.Destroy", DestroyStatistics<IGMPProtocolStatistics>},
    {"IGMP.ProtocolInfo.GetCumulativeSnapshot", Snapshot<IGMPProtocolStatistics, ProtocolRecord>},
    {"IGMP.ProtocolInfo.GetCumulativeSnapshot/Batch", Snapshots<IGMPProtocolStatistics, ProtocolRecord>},
    {"IGMP.SessionInfo.CreateMemberInfo", CreateStatistics<IGMPMemberInfo, IGMPMember>},
    {"IGMP.SessionInfo.Destroy", DestroyStatistics<IGMPMemberInfo>},
    {"IGMP.SessionInfo.GetCumulativeSnapshot", Snapshot<IGMPMemberInfo, SessionRecord>},
    {"IGMP.SessionInfo.GetCumulativeSnapshot/Batch", Snapshots<IGMPMemberInfo, SessionRecord>},
};

}  // namespace

KESTRIX_TESTSERVER_AREA(igmp) { server.registerCommands(kIGMPCommands); }

}  // namespace testserver
}  // namespace kestrix
