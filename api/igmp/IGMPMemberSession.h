// The base of the IGMP member sessions of versions 1, 2 and 3: one
// multicast group that the server's IGMP instance serves with one version.
//
// Made only by its IGMP protocol object (after "IGMP.CreateSession" has
// answered its id), which owns it. It keeps the group, the version and, on
// request, one statistics object; it talks through the protocol's
// connection.
//
// Schedules made for a session by their constructors (IGMPJoin, IGMPLeave,
// IGMPIPMulticastListen) are not entered in its schedule list. The session
// keeps them as description children until they are deleted, and when it
// is destroyed itself it deletes those still alive, sending nothing for
// them: their creator holds a dangling pointer from then on (a
// proxy::Proxy to the schedule reads null).
//
// One thread at a time; SessionInfoGet and Finalize wait on the network.
#pragma once

#include <string>

#include "api/core/PrivateImpl.h"
#include "api/multicast/MulticastEnumerations.h"
#include "api/schedule/SchedulableObject.h"
#include "communication/IGMPCommands.h"
#include "rpc/ClientObject.h"

namespace API {

class IGMPMemberSessionInfo;
class IGMPProtocol;

class IGMPMemberSession : public SchedulableObject, public Orvanta::RPC::ClientObject<IGMPMemberSession> {
public:
    // Releases what Finalize did not (the statistics object, without the
    // session's own destroy command), then deletes the schedules made for
    // this session that are still alive.
    ~IGMPMemberSession() override;

    // Registers "MulticastAddress" and "Version".
    bool Initialize() override;
    // Releases the statistics object (its destroy command waited for, its
    // errors logged), sends "IGMP.DestroySession" and waits (its error
    // leaves Finalize), then releases the listed schedules.
    bool Finalize() override;

    // The group in dotted decimal.
    std::string MulticastAddressGet() const;
    // The version the session serves; InvalidEnumException of the wire
    // version for a stored code other than 1, 2 and 3.
    IGMPVersion VersionGet() const;
    // The parent; PrivateExceptions::NullPointerException "IGMPProtocol"
    // when it is not an IGMP protocol object.
    IGMPProtocol* GetIGMPProtocol();

    // The statistics object, made on the first call ("IGMP.SessionInfo.
    // CreateMemberInfo" and a first snapshot, waiting); the same object
    // afterwards. A failure keeps nothing.
    IGMPMemberSessionInfo* SessionInfoGet();
    // Finalises and deletes the statistics object. std::runtime_error
    // "API::ChildObject<API::IGMPMemberSessionInfo>*: value not set." when
    // there is none, "IGMPMemberSession: IGMPMemberSessionInfo not
    // registered." when `info` is not this session's.
    void SessionInfoDestroy(IGMPMemberSessionInfo& info);

protected:
    // Sends nothing.
    IGMPMemberSession(IGMPProtocol& protocol, const Orvanta::RPC::RemoteId& id,
                      const Orvanta::Communication::IGMP::Version& version, Orvanta::IPv4Address group);

    // "<session class>::createSchedule did not implement: <type>".
    [[noreturn]] static void RefuseSchedule(const char* sessionClass, const std::type_info& type);

private:
    class Impl;
    Impl& impl() const { return impl_.Get(); }
    PrivateImpl<IGMPMemberSession, Impl> impl_;
};

namespace Detail {
// The wire code of a filter mode; PrivateExceptions::ParseEnumException
// with the value for any other value than Exclude and Include.
Orvanta::Communication::IGMP::FilterMode IGMPFilterModeOf(MulticastSourceFilter filter);
// Every text parsed in order; the first that is no IPv4 address raises
// Orvanta::IPv4Address::ParseError.
std::vector<Orvanta::IPv4Address> IPv4AddressesOf(const std::vector<std::string>& texts);
}  // namespace Detail

}  // namespace API
