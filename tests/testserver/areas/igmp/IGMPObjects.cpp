/*
 * Applies joins, leaves and multicast listens to IGMP member sessions and counts each message by
 * the version in use. An IGMPAction records when it started and acts once through settle after its
 * initial wait. Start acts at once when the wait is zero; otherwise SettleIGMPSchedules acts for
 * it later. IGMPPortGroups follows owners from session to protocol, stack and port.
 */
#include "areas/igmp/IGMPObjects.h"

#include <utility>

#include "areas/l3/L3Objects.h"

namespace kestrix {
namespace testserver {

void IGMPJoinGroup(IGMPMember& session) {
    session.member = true;
    // Every version other than 1, version 3 included, counts a v2 report.
    if (session.version == 1)
        ++session.counts.v1Reports;
    else
        ++session.counts.v2Reports;
}

void IGMPLeaveGroup(IGMPMember& session) {
    // Only a version-2 member counts a leave; other versions just drop membership.
    if (session.member && session.version == 2) ++session.counts.v2Leaves;
    session.member = false;
}

void IGMPListen(IGMPMember& session, int filter, std::vector<std::uint32_t> sources) {
    session.filter = filter;
    session.sources = std::move(sources);
    // Include with no sources means no membership, while exclude with an empty list, as filter 0
    // with [], is a member.
    session.member = !(filter == kIGMPInclude && session.sources.empty());
    ++session.counts.v3Reports;
}

void IGMPAction::start() {
    Schedule::start();
    startedAt_ = ServerState::Now();
    pending_ = true;
    if (initialTimeToWait == 0) settle(startedAt_);
}

void IGMPAction::stop() {
    Schedule::stop();
    pending_ = false;
}

void IGMPAction::settle(long long now) {
    if (!pending_ || now - startedAt_ < initialTimeToWait) return;
    // Cleared before acting, so it acts at most once until start runs again.
    pending_ = false;
    std::shared_ptr<IGMPMember> session = session_.lock();
    if (!session) return;
    ++actions;
    switch (action) {
        case Action::Join:
            IGMPJoinGroup(*session);
            break;
        case Action::Leave:
            IGMPLeaveGroup(*session);
            break;
        case Action::Listen:
            IGMPListen(*session, filter, sources);
            break;
    }
}

void SettleIGMPSchedules(ServerState& state) {
    const long long now = ServerState::Now();
    for (const auto& schedule : state.objects.all<IGMPAction>()) schedule->settle(now);
}

std::map<std::uint32_t, int> IGMPPortGroups(const ServerState& state, const Orvanta::RPC::RemoteId& port) {
    std::map<std::uint32_t, int> groups;
    for (const auto& session : state.objects.all<IGMPMember>()) {
        if (!session->member) continue;
        const auto protocol = state.objects.find(session->owner());
        // A missing protocol or stack skips the session.
        const auto stack = protocol ? state.objects.find(protocol->owner()) : nullptr;
        if (stack && stack->owner() == port) ++groups[session->group];
    }
    return groups;
}

}  // namespace testserver
}  // namespace kestrix
