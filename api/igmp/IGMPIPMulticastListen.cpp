/*
 * Builds the multicast-listen schedule of a version-3 session. The create command is sent while
 * the ScheduleHelper base is being initialised, and the constructor then pushes the default filter
 * so the server and the cache agree from the start. Each setter converts its argument before
 * sending anything and updates the cache only after the send returns.
 */
#include "api/igmp/IGMPIPMulticastListen.h"

#include <tuple>
#include <utility>

#include "api/igmp/IGMPv3MemberSession.h"

namespace API {

namespace {

Orvanta::RPC::RemoteId CreateListenScheduleFor(const IGMPv3MemberSession& session) {
    return session.getClient().do_send<Orvanta::Communication::IGMP::CreateIPMulticastListenSchedule>(
        std::make_tuple(session.getRemoteId()));
}

}  // namespace

IGMPIPMulticastListen::IGMPIPMulticastListen(IGMPv3MemberSession& session)
    : ScheduleHelper(session, CreateListenScheduleFor(session), "IpMulticastListen") {
    KeepServerScheduleOnDelete();
    // filter_ already holds Exclude from its member initialiser, so this sends Exclude; the source
    // list stays empty and no source command is sent for it.
    SourceFilterSet(filter_);
}

IGMPIPMulticastListen::~IGMPIPMulticastListen() = default;

void IGMPIPMulticastListen::SourceFilterSet(MulticastSourceFilter filter) {
    const Orvanta::Communication::IGMP::FilterMode mode = Detail::IGMPFilterModeOf(filter);
    getClient().do_send<Orvanta::Communication::IGMP::Schedule::SetFilterMode>(std::make_tuple(getRemoteId(), mode));
    // Cached only after the send returns, so a refused command keeps the previous filter.
    filter_ = filter;
}

MulticastSourceFilter IGMPIPMulticastListen::SourceFilterGet() const { return filter_; }

void IGMPIPMulticastListen::MulticastSourcesSet(std::vector<std::string> sources) {
    std::vector<Orvanta::IPv4Address> addresses = Detail::IPv4AddressesOf(sources);
    getClient().do_send<Orvanta::Communication::IGMP::Schedule::SetSourceList>(
        std::make_tuple(getRemoteId(), std::move(addresses)));
    // The texts are cached as given, not as reformatted addresses, and only after the send has
    // returned.
    sources_ = std::move(sources);
}

std::vector<std::string> IGMPIPMulticastListen::MulticastSourcesGet() const { return sources_; }

}  // namespace API
