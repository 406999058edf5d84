/*
 * Implements the DHCPv6 client object by turning each call into one DHCPv6 command addressed with
 * the object's remote id, and waiting for the reply except in PerformAsync. A private state object
 * holds the pending-start tracker and the session information, which is made on first request.
 * Perform and PerformAsync share the tracker, so the next Perform reports an asynchronous start
 * instead of running a new exchange. The timing setters, getters and description attributes all
 * come from the KESTRIX_DHCPV6_TIMINGS list, so one list entry yields all three. The
 * retransmission policy passes through RetransmissionPolicyWire codes in both directions.
 */
#include "api/dhcp/DHCPv6Protocol.h"

#include <tuple>

#include "api/core/ChildObject.h"
#include "api/dhcp/DHCPv6SessionInfo.h"
#include "api/dhcp/PendingStart.h"
#include "api/l3/IPv6Configuration.h"
#include "api/port/KestrixPort.h"
#include "api/units/Duration.h"
#include "communication/Layer3Commands.h"

namespace API {

namespace {

namespace DHCPv6Cmd = Orvanta::Communication::DHCPv6;

// The attribute text of a timing value: a duration, or a count.
Duration DHCPv6AttributeValue(long long nanoseconds) { return Duration(nanoseconds); }
// This overload is picked when the getter returns int, so a retry count shows as a plain number; a
// long long getter picks the Duration overload above instead.
int DHCPv6AttributeValue(int count) { return count; }

}  // namespace

// Released member by member in reverse order: the session information,
// then the pending starts (unread).
class DHCPv6ProtocolImpl {
public:
    // Named "DHCPv6" so that a dropped start's logged failure says which client it came from.
    DHCPPendingStart pending{"DHCPv6"};
    // Empty until DHCPv6SessionInfoGet first succeeds.
    ChildObject<DHCPv6SessionInfo> sessionInfo;
};

DHCPv6Protocol::DHCPv6Protocol(IPv6Configuration& configuration, const Orvanta::RPC::RemoteId& id)
    : RemoteObject(configuration, "DHCPv6", id) {
    // Perform, PerformAsync and DHCPv6SessionInfoGet all reach this state through impl(), so it
    // must exist before the constructor returns.
    ImplReset(new DHCPv6ProtocolImpl);
}

DHCPv6Protocol::~DHCPv6Protocol() = default;

bool DHCPv6Protocol::Initialize() {
    // The lambdas capture this const pointer, so each attribute read calls the getter again and
    // asks the server at that moment; registration stores no value.
    const DHCPv6Protocol* self = this;
    RegisterAttribute("RetransmissionPolicy",
                      [self] { return ConvertRetransmissionPolicyToString(self->RetransmissionPolicyGet()); });
// Stringizing both names joins them, so Solicit and InitialTimeout give "SolicitInitialTimeout".
// The getter's return type picks which DHCPv6AttributeValue overload formats the value.
#define KESTRIX_DHCPV6_TIMING_ATTRIBUTE(Exchange, Parameter, Type) \
    RegisterAttribute(#Exchange #Parameter,                        \
                      [self] { return DHCPv6AttributeValue(self->Exchange##Parameter##Get()); });
    KESTRIX_DHCPV6_TIMINGS(KESTRIX_DHCPV6_TIMING_ATTRIBUTE)
#undef KESTRIX_DHCPV6_TIMING_ATTRIBUTE
    return RemoteObject::Initialize();
}

bool DHCPv6Protocol::Finalize() { return RemoteObject::Finalize(); }

void DHCPv6Protocol::Perform() {
    Impl& state = impl();
    // A start left by PerformAsync takes the place of a new exchange: Collect waits for it,
    // empties the tracker and rethrows its failure, and no command is sent.
    if (state.pending.Pending()) {
        state.pending.Collect();
        return;
    }
    getClient().do_send<DHCPv6Cmd::Perform>(std::make_tuple(getRemoteId()));
}

void DHCPv6Protocol::PerformAsync() {
    Impl& state = impl();
    // A server without the command fails the call here, sending nothing.
    if (!getClient().hasCommand<DHCPv6Cmd::Perform>()) {
        getClient().do_send<DHCPv6Cmd::Perform>(std::make_tuple(getRemoteId()));
    }
    // This line is reached only after do_send_async returns, so a send that throws leaves the
    // pending start untouched. Replace moves any older start to the dropped list.
    state.pending.Replace(getClient().do_send_async<DHCPv6Cmd::Perform>(std::make_tuple(getRemoteId())));
}

void DHCPv6Protocol::Release() { getClient().do_send<DHCPv6Cmd::Release>(std::make_tuple(getRemoteId())); }

void DHCPv6Protocol::ReleaseEnable(bool enable) {
    getClient().do_send<DHCPv6Cmd::SetReleaseEnabled>(std::make_tuple(getRemoteId(), enable));
}

bool DHCPv6Protocol::ReleaseIsEnabled() const {
    return getClient().do_send<DHCPv6Cmd::GetReleaseEnabled>(std::make_tuple(getRemoteId()));
}

void DHCPv6Protocol::RetransmissionPolicySet(RetransmissionPolicy policy) {
    std::int32_t code = 0;
    // Unknown, or any value ToCode has no code for, returns here without a command.
    if (!RetransmissionPolicyWire::ToCode(policy, code)) return;
    // The code comes from the DHCPv4 constants. RetransmissionPolicy.cpp asserts at compile time
    // that they equal the DHCPv6 ones, so this cast keeps the same meaning.
    getClient().do_send<DHCPv6Cmd::SetRetransmissionPolicy>(
        std::make_tuple(getRemoteId(), static_cast<DHCPv6Cmd::RetransmissionPolicy>(code)));
}

RetransmissionPolicy DHCPv6Protocol::RetransmissionPolicyGet() const {
    // Any code other than the two known ones maps to Unknown instead of throwing.
    return RetransmissionPolicyWire::FromCode(
        getClient().do_send<DHCPv6Cmd::GetRetransmissionPolicy>(std::make_tuple(getRemoteId())));
}

// Expands once per KESTRIX_DHCPV6_TIMINGS entry into a Set/Get pair. Each sends the Set or Get
// command whose name is pasted from the exchange and parameter.
#define KESTRIX_DHCPV6_TIMING_DEFINITIONS(Exchange, Parameter, Type)                                  \
    void DHCPv6Protocol::Exchange##Parameter##Set(Type value) {                                       \
        getClient().do_send<DHCPv6Cmd::Set##Exchange##Parameter>(std::make_tuple(getRemoteId(), value)); \
    }                                                                                                 \
    Type DHCPv6Protocol::Exchange##Parameter##Get() const {                                           \
        return getClient().do_send<DHCPv6Cmd::Get##Exchange##Parameter>(std::make_tuple(getRemoteId()));  \
    }
KESTRIX_DHCPV6_TIMINGS(KESTRIX_DHCPV6_TIMING_DEFINITIONS)
#undef KESTRIX_DHCPV6_TIMING_DEFINITIONS

DHCPv6SessionInfo* DHCPv6Protocol::DHCPv6SessionInfoGet() {
    Impl& state = impl();
    // The slot is assigned only after the DHCPv6SessionInfo constructor returns. If its create or
    // first statistics command throws, the slot stays empty and the next call tries again.
    if (!state.sessionInfo) state.sessionInfo = ChildObject<DHCPv6SessionInfo>::Create(new DHCPv6SessionInfo(*this));
    return state.sessionInfo.Get();
}

// The IPv6 configuration's DHCP slot: the client is created on the
// server first, with the port's id.
DHCPv6Protocol* IPv6Configuration::ProtocolDhcpGet() {
    // A filled slot is returned as it is, so the create command is sent only while no client
    // exists.
    ChildObject<DHCPv6Protocol>& slot = protocolSlots().dhcp;
    if (slot) return slot.Get();
    // The create command carries the owner's remote id, and the server's answer becomes the new
    // client's id. If the command throws, the slot stays empty.
    const Orvanta::RPC::RemoteId id = getClient().do_send<Orvanta::Communication::DHCPv6::Create>(
        std::make_tuple(OwnerGet().getRemoteId()));
    // SetChild stores the new object in the slot and returns it.
    return SetChild(slot, new DHCPv6Protocol(*this, id));
}

}  // namespace API
