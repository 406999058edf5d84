/*
 * Implements the IGMP protocol object. Unlike the ICMP objects it is a RemoteObject: its
 * construction sends the create command under the configuration and registers the destroy command
 * to be sent later. IGMPProtocolImpl holds the member sessions and an optional statistics object,
 * and its destructor clears the sessions before the statistics. Each SessionVxAdd goes through one
 * template that parses the group, sends CreateSession with the matching version and appends a
 * session of the matching class.
 */
#include "api/igmp/IGMPProtocol.h"

#include <stdexcept>
#include <tuple>

#include "api/core/ChildObject.h"
#include "api/igmp/IGMPProtocolInfo.h"
#include "api/igmp/IGMPv1MemberSession.h"
#include "api/igmp/IGMPv2MemberSession.h"
#include "api/igmp/IGMPv3MemberSession.h"
#include "api/l3/IPv4Configuration.h"
#include "communication/IGMPCommands.h"

namespace API {

namespace IGMPWire = Orvanta::Communication::IGMP;

class IGMPProtocolImpl {
public:
    explicit IGMPProtocolImpl(IGMPProtocol& self) : owner(&self) {}
    // The sessions go first to last, then the statistics object.
    ~IGMPProtocolImpl() {
        // The order is spelled out: the sessions go first, in creation order, then the statistics
        // object.
        sessions.Clear();
        info.reset();
    }

    IGMPProtocol* owner;
    ChildObject<IGMPProtocolInfo> info;
    ChildObjects<IGMPMemberSession> sessions;  // creation order
};

IGMPProtocol::IGMPProtocol(IPv4Configuration& configuration)
    : RemoteObject(configuration, "IGMPProtocol", CreateUnder<IGMPWire::Create>(configuration),
                   &SendDestroy<IGMPWire::Destroy>) {
    // The state is installed in the body, after the base has been built with the created server
    // object's id.
    ImplReset(new IGMPProtocolImpl(*this));
}

IGMPProtocol::~IGMPProtocol() = default;

bool IGMPProtocol::Initialize() { return RemoteObject::Initialize(); }

namespace {

// "IGMP.CreateSession" for `group` with `version`, then the session of
// class Session, initialised and appended to `sessions`.
template <class Session>
Session* AddIGMPSession(IGMPProtocol& protocol, ChildObjects<IGMPMemberSession>& sessions, IGMPWire::Version version,
                        const std::string& group) {
    // The group is parsed before anything is sent, so a bad text raises with no command sent and
    // no session listed.
    const Orvanta::IPv4Address address = Orvanta::IPv4Address::FromString(group);
    const Orvanta::RPC::RemoteId id = protocol.getClient().do_send<IGMPWire::CreateSession>(
        std::make_tuple(protocol.getRemoteId(), version, address));
    // The list stores the base type; the cast returns the concrete Session that was just built.
    return static_cast<Session*>(sessions.Add(new Session(protocol, id, address)));
}

}  // namespace

IGMPv1MemberSession* IGMPProtocol::SessionV1Add(const std::string& group) {
    return AddIGMPSession<IGMPv1MemberSession>(*this, impl().sessions, IGMPWire::IGMPv1, group);
}

IGMPv2MemberSession* IGMPProtocol::SessionV2Add(const std::string& group) {
    return AddIGMPSession<IGMPv2MemberSession>(*this, impl().sessions, IGMPWire::IGMPv2, group);
}

IGMPv3MemberSession* IGMPProtocol::SessionV3Add(const std::string& group) {
    return AddIGMPSession<IGMPv3MemberSession>(*this, impl().sessions, IGMPWire::IGMPv3, group);
}

std::vector<IGMPMemberSession*> IGMPProtocol::SessionGet() { return impl().sessions.Objects(); }

// All three SessionDestroy overloads end here and remove the session by its address.
void IGMPProtocol::Destroy(const IGMPMemberSession& session) { impl().sessions.Remove(&session); }

void IGMPProtocol::SessionDestroy(IGMPv1MemberSession& session) { Destroy(session); }
void IGMPProtocol::SessionDestroy(IGMPv2MemberSession& session) { Destroy(session); }
void IGMPProtocol::SessionDestroy(IGMPv3MemberSession& session) { Destroy(session); }

IGMPProtocolInfo* IGMPProtocol::ProtocolInfoGet() {
    IGMPProtocolImpl& state = impl();
    // Made on the first call only; every later call returns the held object.
    if (!state.info) state.info = ChildObject<IGMPProtocolInfo>::Create(new IGMPProtocolInfo(*this));
    return state.info.Get();
}

void IGMPProtocol::ProtocolInfoDestroy(IGMPProtocolInfo& info) {
    IGMPProtocolImpl& state = impl();
    // Accepts only the object this protocol handed out, compared by address.
    if (state.info.Get() != &info) throw std::runtime_error("IGMPProtocol: IGMPProtocolInfo not registered.");
    state.info.reset();
}

// The IPv4 configuration's IGMP slot.
IGMPProtocol* IPv4Configuration::ProtocolIgmpGet() {
    ChildObject<IGMPProtocol>& slot = protocolSlots().igmp;
    // The first call creates the IGMP protocol object, which sends its create command; every later
    // call returns the stored one.
    return slot ? slot.Get() : SetChild(slot, new IGMPProtocol(*this));
}

}  // namespace API
