// The base of an MLD listener session: the client of one listener that the
// server runs on a port's IPv6 stack for one IPv6 multicast group, with
// MLD version 1 or 2 (MLDv1MulticastListenerSession.h,
// MLDv2MulticastListenerSession.h).
//
// Made by the protocol object (MLDProtocol.h) after the server created the
// session, owned by the protocol's handle. Group and version are fixed for
// the session's life. The session owns the schedules of its list
// (SchedulableObject.h). A schedule made for the session outside that list
// (a script's) is not told when the session goes: the session's destructor
// deletes it, without a command, so it never reaches a session that is
// gone; whoever held it must not delete it afterwards.
//
// One thread at a time; Finalize waits on the network.
#pragma once

#include <string>

#include "api/core/PrivateImpl.h"
#include "api/multicast/MulticastEnumerations.h"
#include "api/schedule/SchedulableObject.h"
#include "communication/IPv6Address.h"
#include "communication/MLDCommands.h"
#include "rpc/ClientObject.h"

namespace API {

class MLDMulticastListenerSessionInfo;
class MLDProtocol;

class MLDMulticastListenerSession : public SchedulableObject,
                                    public Orvanta::RPC::ClientObject<MLDMulticastListenerSession> {
public:
    // Deletes the schedules made for this session outside its list, then
    // releases what Finalize did not.
    ~MLDMulticastListenerSession() override;

    // Registers "MulticastAddress" and "Version".
    bool Initialize() override;
    // Releases the statistics with the private state, then sends
    // "MLD.DestroySession" and waits;
    // a failure leaves here, before the listed schedules are released
    // (the destructor releases them).
    bool Finalize() override;

    // The full text form of the group: eight four-digit lowercase groups.
    std::string MulticastAddressGet() const;
    // InvalidEnumException<Orvanta::Communication::MLD::Version> for a
    // stored code other than 1 or 2.
    MLDVersion VersionGet() const;

    // The session's statistics, made (and read once) on the first call and
    // owned by the session; a failed creation keeps nothing.
    MLDMulticastListenerSessionInfo* SessionInfoGet();
    // Finalises and deletes the statistics ("MLD.SessionInfo.Destroy"); a
    // later SessionInfoGet makes new ones. std::runtime_error
    // "API::ChildObject<API::MLDMulticastListenerSessionInfo>*: value not
    // set." when there are none, "MLDMulticastListenerSession:
    // MLDMulticastListenerSessionInfo not registered." for another object.
    void SessionInfoDestroy(MLDMulticastListenerSessionInfo& info);

    // The parent as a protocol object; PrivateExceptions::NullPointerException
    // "MLDProtocol" when it is none.
    MLDProtocol* GetMLDProtocol();

    // A schedule of this session's server-side kinds, for the version
    // classes.
    Schedule* createSchedule(const std::type_info& type) override = 0;

protected:
    // For the session the server made under `id`; sends nothing.
    MLDMulticastListenerSession(MLDProtocol& protocol, const Orvanta::RPC::RemoteId& id,
                                const Orvanta::Communication::MLD::Version& version, Orvanta::IPv6Address group);

private:
    class Impl;
    Impl& impl() const { return impl_.Get(); }
    PrivateImpl<MLDMulticastListenerSession, Impl> impl_;
};

namespace Detail {
// "<session class>::createSchedule did not implement: <readable type name>".
[[noreturn]] void RefuseScheduleKind(const char* sessionClass, const std::type_info& type);
}  // namespace Detail

}  // namespace API
