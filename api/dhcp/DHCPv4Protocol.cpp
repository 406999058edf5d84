/*
 * Implements the DHCPv4 client object: each setting is one waited command on the protocol's remote
 * id, and the description attributes wrap those getters. The private state holds one pending
 * asynchronous start and the lazily made session information. PerformAsync stores a start that
 * Perform later collects, so one Perform answers the earlier PerformAsync.
 * IPv4Configuration::ProtocolDhcpGet creates the server object and the client that wraps it.
 */
#include "api/dhcp/DHCPv4Protocol.h"

#include <tuple>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/dhcp/DHCPv4SessionInfo.h"
#include "api/dhcp/PendingStart.h"
#include "api/l3/IPv4Configuration.h"
#include "api/port/KestrixPort.h"
#include "api/units/Duration.h"
#include "communication/DHCPCommands.h"
#include "communication/Layer3Commands.h"

namespace API {

namespace {
namespace DHCPv4Cmd = Orvanta::Communication::DHCPv4;
}  // namespace

// Released member by member in reverse order: the session information,
// then the pending start (unread).
class DHCPv4ProtocolImpl {
public:
    // Set only by PerformAsync's Replace and emptied by Perform's Collect.
    DHCPPendingStart pending{"DHCPv4"};
    // Empty until DHCPv4SessionInfoGet first makes it.
    ChildObject<DHCPv4SessionInfo> sessionInfo;
};

DHCPv4Protocol::DHCPv4Protocol(IPv4Configuration& configuration, const Orvanta::RPC::RemoteId& id)
    : RemoteObject(configuration, "DHCPv4", id) {
    // No creation command here, since the id came from ProtocolDhcpGet; no destroy function is
    // passed, so Finalize sends none.
    ImplReset(new DHCPv4ProtocolImpl);
}

DHCPv4Protocol::~DHCPv4Protocol() = default;

bool DHCPv4Protocol::Initialize() {
    // The lambdas capture a const pointer and call only const getters; every attribute read is a
    // fresh query, so printing the object sends up to seven commands.
    const DHCPv4Protocol* self = this;
    RegisterAttribute("RetransmissionPolicy",
                      [self] { return ConvertRetransmissionPolicyToString(self->RetransmissionPolicyGet()); });
    // Timeouts arrive in nanoseconds and are wrapped in Duration for display; counts and flags are
    // registered as member pointers.
    RegisterAttribute("InitialDiscoverTimeout", [self] { return Duration(self->DiscoverInitialTimeoutGet()); });
    RegisterAttribute("MaximumDiscoverRetries", &DHCPv4Protocol::DiscoverMaxRetriesGet);
    RegisterAttribute("InitialRequestTimeout", [self] { return Duration(self->RequestInitialTimeoutGet()); });
    RegisterAttribute("MaximumRequestRetries", &DHCPv4Protocol::RequestMaxRetriesGet);
    RegisterAttribute("BroadcastFlag.Enabled", &DHCPv4Protocol::BroadcastFlagIsEnabled);
    RegisterAttribute("Release.Enabled", &DHCPv4Protocol::ReleaseIsEnabled);
    return RemoteObject::Initialize();
}

// RemoteObject's Finalize releases the state, session information first and then the pending
// start, and sends no command.
bool DHCPv4Protocol::Finalize() { return RemoteObject::Finalize(); }

void DHCPv4Protocol::Perform() {
    Impl& state = impl();
    // A pending start is collected instead of sending again.
    if (state.pending.Pending()) {
        state.pending.Collect();
        return;
    }
    getClient().do_send<DHCPv4Cmd::Perform>(std::make_tuple(getRemoteId()));
}

void DHCPv4Protocol::PerformAsync() {
    Impl& state = impl();
    // Checked before the pending test, so a lost connection fails the call even with a start
    // pending.
    getClient().requireConnection();
    if (state.pending.Pending()) return;
    // A server without the command fails the call here, sending nothing.
    if (!getClient().hasCommand<DHCPv4Cmd::Perform>()) {
        getClient().do_send<DHCPv4Cmd::Perform>(std::make_tuple(getRemoteId()));
    }
    // do_send_async runs before Replace, so a failed send throws with nothing stored.
    state.pending.Replace(getClient().do_send_async<DHCPv4Cmd::Perform>(std::make_tuple(getRemoteId())));
}

void DHCPv4Protocol::Release() { getClient().do_send<DHCPv4Cmd::Release>(std::make_tuple(getRemoteId())); }

void DHCPv4Protocol::BroadcastFlagEnable(bool enable) {
    if (!getClient().hasCommand<DHCPv4Cmd::SetBroadcastFlag>()) {
        throw UnsupportedFeature("Unable to configure the Broadcast flag in DHCP.  Please update your server.");
    }
    getClient().do_send<DHCPv4Cmd::SetBroadcastFlag>(std::make_tuple(getRemoteId(), enable));
}

bool DHCPv4Protocol::BroadcastFlagIsEnabled() const {
    // A server without the getter reports the flag as enabled.
    if (!getClient().hasCommand<DHCPv4Cmd::GetBroadcastFlag>()) return true;
    return getClient().do_send<DHCPv4Cmd::GetBroadcastFlag>(std::make_tuple(getRemoteId()));
}

void DHCPv4Protocol::ReleaseEnable(bool enable) {
    getClient().do_send<DHCPv4Cmd::SetReleaseEnabled>(std::make_tuple(getRemoteId(), enable));
}

bool DHCPv4Protocol::ReleaseIsEnabled() const {
    return getClient().do_send<DHCPv4Cmd::GetReleaseEnabled>(std::make_tuple(getRemoteId()));
}

void DHCPv4Protocol::RetransmissionPolicySet(RetransmissionPolicy policy) {
    std::int32_t code = 0;
    // ToCode fails both for Unknown and for values outside the enumeration; only the message tells
    // them apart.
    if (!RetransmissionPolicyWire::ToCode(policy, code)) {
        throw PrivateExceptions::InvalidArgumentException(policy == RetransmissionPolicy::Unknown
                                                              ? "Unknown policy cannot be set"
                                                              : "Unknown policy!");
    }
    getClient().do_send<DHCPv4Cmd::SetRetransmissionPolicy>(
        std::make_tuple(getRemoteId(), static_cast<DHCPv4Cmd::RetransmissionPolicy>(code)));
}

RetransmissionPolicy DHCPv4Protocol::RetransmissionPolicyGet() const {
    return RetransmissionPolicyWire::FromCode(
        getClient().do_send<DHCPv4Cmd::GetRetransmissionPolicy>(std::make_tuple(getRemoteId())));
}

void DHCPv4Protocol::DiscoverInitialTimeoutSet(long long timeout) {
    getClient().do_send<DHCPv4Cmd::SetInitialDiscoverTimeout>(std::make_tuple(getRemoteId(), timeout));
}
long long DHCPv4Protocol::DiscoverInitialTimeoutGet() const {
    return getClient().do_send<DHCPv4Cmd::GetInitialDiscoverTimeout>(std::make_tuple(getRemoteId()));
}
void DHCPv4Protocol::DiscoverMaxRetriesSet(int retries) {
    getClient().do_send<DHCPv4Cmd::SetMaximumDiscoverRetries>(std::make_tuple(getRemoteId(), retries));
}
int DHCPv4Protocol::DiscoverMaxRetriesGet() const {
    return getClient().do_send<DHCPv4Cmd::GetMaximumDiscoverRetries>(std::make_tuple(getRemoteId()));
}
void DHCPv4Protocol::RequestInitialTimeoutSet(long long timeout) {
    getClient().do_send<DHCPv4Cmd::SetInitialRequestTimeout>(std::make_tuple(getRemoteId(), timeout));
}
long long DHCPv4Protocol::RequestInitialTimeoutGet() const {
    return getClient().do_send<DHCPv4Cmd::GetInitialRequestTimeout>(std::make_tuple(getRemoteId()));
}
void DHCPv4Protocol::RequestMaxRetriesSet(int retries) {
    getClient().do_send<DHCPv4Cmd::SetMaximumRequestRetries>(std::make_tuple(getRemoteId(), retries));
}
int DHCPv4Protocol::RequestMaxRetriesGet() const {
    return getClient().do_send<DHCPv4Cmd::GetMaximumRequestRetries>(std::make_tuple(getRemoteId()));
}

DHCPv4SessionInfo* DHCPv4Protocol::DHCPv4SessionInfoGet() {
    Impl& state = impl();
    // A throwing DHCPv4SessionInfo constructor, whose creation or statistics command failed,
    // leaves the slot empty, so the next call tries again.
    if (!state.sessionInfo) state.sessionInfo = ChildObject<DHCPv4SessionInfo>::Create(new DHCPv4SessionInfo(*this));
    return state.sessionInfo.Get();
}

// The IPv4 configuration's DHCP slot: the client is created on the
// server first, with the port's id.
DHCPv4Protocol* IPv4Configuration::ProtocolDhcpGet() {
    // Once the slot is filled, later calls return the same object without a command.
    ChildObject<DHCPv4Protocol>& slot = protocolSlots().dhcp;
    if (slot) return slot.Get();
    // The create command carries the id of the configuration's owner, the port, not the
    // configuration's; the answered id goes to the new client.
    const Orvanta::RPC::RemoteId id = getClient().do_send<Orvanta::Communication::DHCPv4::Create>(
        std::make_tuple(OwnerGet().getRemoteId()));
    return SetChild(slot, new DHCPv4Protocol(*this, id));
}

}  // namespace API
