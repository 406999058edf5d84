/*
 * IGMP version-3 member session. A private Impl caches the last source filter and source list the
 * server accepted. MulticastListen converts and checks its arguments, sends one command, waits,
 * and only then writes the cache, so a throw at any step leaves the old filter in place. The
 * cached values become two attributes on a successful Initialize. Finalize releases the Impl
 * before the base finalisation runs.
 */
#include "api/igmp/IGMPv3MemberSession.h"

#include <tuple>

#include "api/igmp/IGMPIPMulticastListen.h"

namespace API {

class IGMPv3MemberSession::Impl {
public:
    Impl(IGMPv3MemberSession& self, const Orvanta::RPC::RemoteId& id) : owner(&self), remoteId(id) {}

    IGMPv3MemberSession* owner;
    Orvanta::RPC::RemoteId remoteId;
    // Include with an empty list until the first accepted MulticastListen replaces both fields.
    MulticastSourceFilter filter = MulticastSourceFilter::Include;
    std::vector<std::string> sources;
};

IGMPv3MemberSession::IGMPv3MemberSession(IGMPProtocol& protocol, const Orvanta::RPC::RemoteId& id,
                                         Orvanta::IPv4Address group)
    : IGMPMemberSession(protocol, id, Orvanta::Communication::IGMP::IGMPv3, group), impl_(new Impl(*this, id)) {}

IGMPv3MemberSession::~IGMPv3MemberSession() = default;

bool IGMPv3MemberSession::Initialize() {
    const bool initialized = IGMPMemberSession::Initialize();
    // The two filter attributes are registered only when the base initialisation succeeded.
    if (initialized) {
        RegisterAttribute("SourceFilterMode", &IGMPv3MemberSession::SourceFilterModeGet);
        RegisterAttribute("SourceList", &IGMPv3MemberSession::SourceListGet);
    }
    return initialized;
}

bool IGMPv3MemberSession::Finalize() {
    impl_.Release();
    return IGMPMemberSession::Finalize();
}

void IGMPv3MemberSession::MulticastListen(MulticastSourceFilter filter, const std::vector<std::string>& sources) {
    // Both conversions run before the send, so an unknown filter or an unparsable source throws
    // with nothing sent.
    const Orvanta::Communication::IGMP::FilterMode mode = Detail::IGMPFilterModeOf(filter);
    std::vector<Orvanta::IPv4Address> addresses = Detail::IPv4AddressesOf(sources);
    getClient().do_send<Orvanta::Communication::IGMP::IPMulticastListen>(
        std::make_tuple(getRemoteId(), mode, std::move(addresses)));
    // Reached only after the server replied. The sources are stored as the caller gave them, not
    // in the dotted form that was sent.
    Impl& state = impl();
    state.filter = filter;
    state.sources = sources;
}

MulticastSourceFilter IGMPv3MemberSession::SourceFilterModeGet() const { return impl().filter; }

std::vector<std::string> IGMPv3MemberSession::SourceListGet() const { return impl().sources; }

Schedule* IGMPv3MemberSession::createSchedule(const std::type_info& type) {
    if (type == typeid(IGMPIPMulticastListen)) return new IGMPIPMulticastListen(*this);
    // Join and Leave schedules are refused for this version; RefuseSchedule throws for every type
    // other than IGMPIPMulticastListen.
    RefuseSchedule("IGMPv3MemberSession", type);
}

}  // namespace API
