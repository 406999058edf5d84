// The IGMP area's object kinds: member sessions with their membership and
// the messages they sent, the join, leave and multicast-listen schedules of
// a session, and the statistics objects of a protocol and of a session.
// The rules they follow are told in IGMPCommands.cpp. Loop thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "areas/schedule/ScheduleObjects.h"
#include "core/ObjectStore.h"
#include "core/ServerState.h"

namespace kestrix {
namespace testserver {

constexpr int kIGMPExclude = 0;
constexpr int kIGMPInclude = 1;

// The messages a session sent.
struct IGMPTxCounts {
    long long v1Reports = 0;
    long long v2Reports = 0;
    long long v2Leaves = 0;
    long long v3Reports = 0;
};

class IGMPMember : public Object {
public:
    static constexpr const char* kKind = "IGMPMemberSession";
    const char* kind() const override { return kKind; }

    int version = 1;
    std::uint32_t group = 0;
    bool member = false;
    int filter = kIGMPInclude;           // version 3
    std::vector<std::uint32_t> sources;  // version 3, as last given
    IGMPTxCounts counts;
};

// What a join, a leave and a multicast listen do to a session.
void IGMPJoinGroup(IGMPMember& session);
void IGMPLeaveGroup(IGMPMember& session);
void IGMPListen(IGMPMember& session, int filter, std::vector<std::uint32_t> sources);

// A schedule that acts on its session once started and its wait is over.
class IGMPAction : public Schedule {
public:
    static constexpr const char* kKind = "IGMPSchedule";
    const char* kind() const override { return kKind; }

    enum class Action { Join, Leave, Listen };

    IGMPAction(Action action, const std::shared_ptr<IGMPMember>& session) : action(action), session_(session) {}

    void start() override;
    void stop() override;
    // Acts when started, not yet acted and the wait is over at `now`.
    void settle(long long now);

    const Action action;
    int filter = kIGMPExclude;           // Listen
    std::vector<std::uint32_t> sources;  // Listen
    int actions = 0;                     // times it acted

private:
    std::weak_ptr<IGMPMember> session_;
    long long startedAt_ = 0;
    bool pending_ = false;
};

// Acts for every schedule whose wait is over.
void SettleIGMPSchedules(ServerState& state);

class IGMPProtocolStatistics : public Object {
public:
    static constexpr const char* kKind = "IGMPProtocolInfo";
    const char* kind() const override { return kKind; }
};

class IGMPMemberInfo : public Object {
public:
    static constexpr const char* kKind = "IGMPMemberSessionInfo";
    const char* kind() const override { return kKind; }
};

// The groups the port is a member of, with the number of its sessions that
// are members of each.
std::map<std::uint32_t, int> IGMPPortGroups(const ServerState& state, const Orvanta::RPC::RemoteId& port);

}  // namespace testserver
}  // namespace kestrix
