/*
 * Implements the member-session base shared by the IGMP versions. A private Impl holds the remote
 * id, the wire version, the group address and a statistics object made on demand. Finalize drops
 * the Impl, and with it the statistics, before sending DestroySession and running the base
 * Finalize. The destructor releases the Impl again and deletes any schedule that is a child of the
 * session but not in its schedule list. The Detail helpers convert filter modes and address texts
 * for the listen schedule.
 */
#include "api/igmp/IGMPMemberSession.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "api/igmp/IGMPMemberSessionInfo.h"
#include "api/igmp/IGMPProtocol.h"
#include "api/schedule/Schedule.h"

namespace API {

namespace IGMPWire = Orvanta::Communication::IGMP;

class IGMPMemberSession::Impl {
public:
    Impl(IGMPMemberSession& self, const Orvanta::RPC::RemoteId& id, IGMPWire::Version version,
         const Orvanta::IPv4Address& group)
        : owner(&self), remoteId(id), version(version), group(group) {}

    IGMPMemberSession* owner;
    Orvanta::RPC::RemoteId remoteId;
    IGMPWire::Version version;
    Orvanta::IPv4Address group;
    ChildObject<IGMPMemberSessionInfo> info;
};

IGMPMemberSession::IGMPMemberSession(IGMPProtocol& protocol, const Orvanta::RPC::RemoteId& id,
                                     const IGMPWire::Version& version, Orvanta::IPv4Address group)
    : SchedulableObject(protocol, "IGMPMemberSession"),
      Orvanta::RPC::ClientObject<IGMPMemberSession>(protocol.getClient(), id),
      impl_(new Impl(*this, id, version, group)) {}

IGMPMemberSession::~IGMPMemberSession() {
    impl_.Release();
    // The schedules made for this session that no list holds.
    const std::vector<Schedule*> listed = ScheduleGet();
    // A child is collected only if it is a Schedule and absent from ScheduleGet; a join made by
    // IGMPJoin, for example, is collected, while a listed schedule is left to the base class.
    std::vector<Schedule*> made;
    for (MetaData* child : GetMetaDataChildren()) {
        auto* schedule = dynamic_cast<Schedule*>(child);
        if (schedule && std::find(listed.begin(), listed.end(), schedule) == listed.end()) made.push_back(schedule);
    }
    // The deletes run only after the scan has finished, so the loop above never walks the children
    // while they are being removed.
    for (Schedule* schedule : made) delete schedule;
}

bool IGMPMemberSession::Initialize() {
    const bool initialized = SchedulableObject::Initialize();
    // The attributes are registered only when the base Initialize succeeds; on failure the false
    // result is passed on unchanged.
    if (initialized) {
        RegisterAttribute("MulticastAddress", &IGMPMemberSession::MulticastAddressGet);
        RegisterAttribute("Version", &IGMPMemberSession::VersionGet);
    }
    return initialized;
}

bool IGMPMemberSession::Finalize() {
    // The statistics object is released before the session's own destroy command is sent.
    impl_.Release();
    getClient().do_send<IGMPWire::DestroySession>(std::make_tuple(getRemoteId()));
    return SchedulableObject::Finalize();
}

std::string IGMPMemberSession::MulticastAddressGet() const { return impl().group.toString(); }

IGMPVersion IGMPMemberSession::VersionGet() const {
    const IGMPWire::Version version = impl().version;
    // There is no default case, so any stored code other than the three listed falls out of the
    // switch to the throw; the three listed codes are cast straight to IGMPVersion.
    switch (version) {
        case IGMPWire::IGMPv1:
        case IGMPWire::IGMPv2:
        case IGMPWire::IGMPv3:
            return static_cast<IGMPVersion>(version);
    }
    throw InvalidEnumException<IGMPWire::Version>(version);
}

IGMPProtocol* IGMPMemberSession::GetIGMPProtocol() {
    auto* protocol = dynamic_cast<IGMPProtocol*>(ParentGet());
    if (!protocol) throw PrivateExceptions::NullPointerException("IGMPProtocol");
    return protocol;
}

IGMPMemberSessionInfo* IGMPMemberSession::SessionInfoGet() {
    Impl& state = impl();
    // Built only while the slot is empty; every later call returns the object it holds.
    if (!state.info) state.info = ChildObject<IGMPMemberSessionInfo>::Create(new IGMPMemberSessionInfo(*this));
    return state.info.Get();
}

void IGMPMemberSession::SessionInfoDestroy(IGMPMemberSessionInfo& info) {
    Impl& state = impl();
    // Matches by address, so only the object this session handed out is accepted.
    if (state.info.Get() != &info) throw std::runtime_error("IGMPMemberSession: IGMPMemberSessionInfo not registered.");
    state.info.reset();
}

void IGMPMemberSession::RefuseSchedule(const char* sessionClass, const std::type_info& type) {
    const char* name = type.name();
    // One leading '*' in the type name is skipped before demangling.
    if (*name == '*') ++name;
    throw TechnicalError(std::string(sessionClass) + "::createSchedule did not implement: " + Demangle(name));
}

namespace Detail {

IGMPWire::FilterMode IGMPFilterModeOf(MulticastSourceFilter filter) {
    switch (filter) {
        case MulticastSourceFilter::Exclude:
            return IGMPWire::Exclude;
        case MulticastSourceFilter::Include:
            return IGMPWire::Include;
    }
    // Reached only by a value outside the two enumerators, such as an integer cast to
    // MulticastSourceFilter.
    throw PrivateExceptions::ParseEnumException(static_cast<int>(filter));
}

std::vector<Orvanta::IPv4Address> IPv4AddressesOf(const std::vector<std::string>& texts) {
    std::vector<Orvanta::IPv4Address> addresses;
    addresses.reserve(texts.size());
    // Parsing stops at the first bad text, and the exception leaves the function with no partial
    // list returned.
    for (const std::string& text : texts) addresses.push_back(Orvanta::IPv4Address::FromString(text));
    return addresses;
}

}  // namespace Detail

}  // namespace API
