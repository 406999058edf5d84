// An IGMP version-3 member session: source-filtered membership of one
// group. MulticastListen gives the server a filter mode with its source
// list at once (IGMPIPMulticastListen does it at a set time); the session
// keeps the last filter the server accepted, Include with no sources at
// first. Made and owned by its IGMP protocol object. One thread at a time;
// MulticastListen waits on the network.
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/igmp/IGMPMemberSession.h"

namespace API {

class IGMPv3MemberSession : public IGMPMemberSession, public proxy::Proxiable<IGMPv3MemberSession> {
public:
    // Sends nothing.
    IGMPv3MemberSession(IGMPProtocol& protocol, const Orvanta::RPC::RemoteId& id, Orvanta::IPv4Address group);
    ~IGMPv3MemberSession() override;

    // Also registers "SourceFilterMode" and "SourceList".
    bool Initialize() override;
    // Drops the cached filter, then as IGMPMemberSession::Finalize.
    bool Finalize() override;

    // Checks the filter (PrivateExceptions::ParseEnumException with the
    // value), then every source in order (Orvanta::IPv4Address::ParseError),
    // then sends "IGMP.IPMulticastListen" with the session's id, the
    // filter's code and the sources in dotted decimal, and waits. Only an
    // accepted command replaces the cached filter and sources; the sources
    // are kept as given.
    void MulticastListen(MulticastSourceFilter filter, const std::vector<std::string>& sources);
    MulticastSourceFilter SourceFilterModeGet() const;
    // A copy of the cached sources.
    std::vector<std::string> SourceListGet() const;

    // A new IGMPIPMulticastListen for this session (its commands sent),
    // owned by the caller and not listed; API::TechnicalError
    // "IGMPv3MemberSession::createSchedule did not implement: <type>" for
    // any other type.
    Schedule* createSchedule(const std::type_info& type) override;

private:
    class Impl;
    Impl& impl() const { return impl_.Get(); }
    PrivateImpl<IGMPv3MemberSession, Impl> impl_;
};

}  // namespace API
