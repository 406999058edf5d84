/*
 * Base client of an MLD listener session on the server. A private Impl holds the group and
 * version, fixed at construction, and a slot for the statistics object, which is made on first
 * request. Initialize publishes the address and version. Finalize first releases the private
 * state, then tells the server to destroy the session. The destructor deletes only the schedules
 * that are children of the session but not in its schedule list. SessionInfoGet and
 * SessionInfoDestroy create and remove the single statistics child.
 */
#include "api/mld/MLDMulticastListenerSession.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "api/mld/MLDMulticastListenerSessionInfo.h"
#include "api/mld/MLDProtocol.h"
#include "api/mld/MLDVersion.h"
#include "api/schedule/Schedule.h"

namespace API {

namespace MLDSessionCommands = Orvanta::Communication::MLD;

class MLDMulticastListenerSession::Impl {
public:
    Impl(MLDSessionCommands::Version version, Orvanta::IPv6Address group) : version(version), group(group) {}

    MLDSessionCommands::Version version;
    Orvanta::IPv6Address group;
    // Empty until SessionInfoGet fills it and after SessionInfoDestroy resets it.
    ChildObject<MLDMulticastListenerSessionInfo> statistics;
};

MLDMulticastListenerSession::MLDMulticastListenerSession(MLDProtocol& protocol, const Orvanta::RPC::RemoteId& id,
                                                         const MLDSessionCommands::Version& version,
                                                         Orvanta::IPv6Address group)
    : SchedulableObject(protocol, "MLDMulticastListenerSession"),
      Orvanta::RPC::ClientObject<MLDMulticastListenerSession>(protocol.getClient(), id),
      impl_(new Impl(version, group)) {}

MLDMulticastListenerSession::~MLDMulticastListenerSession() {
    // The schedules of the list go with SchedulableObject; the others here.
    const std::vector<Schedule*> listed = ScheduleGet();
    // The deletions wait until the walk over the children ends, so no child is removed while it is
    // being traversed.
    std::vector<Schedule*> unlisted;
    for (MetaData* child : GetMetaDataChildren()) {
        Schedule* schedule = dynamic_cast<Schedule*>(child);
        // With children A, a listed schedule, B, an unlisted schedule, and C, not a schedule, only
        // B is deleted.
        if (schedule && std::find(listed.begin(), listed.end(), schedule) == listed.end()) unlisted.push_back(schedule);
    }
    for (Schedule* schedule : unlisted) delete schedule;
}

bool MLDMulticastListenerSession::Initialize() {
    RegisterAttribute("MulticastAddress", &MLDMulticastListenerSession::MulticastAddressGet);
    RegisterAttribute("Version", &MLDMulticastListenerSession::VersionGet);
    return SchedulableObject::Initialize();
}

bool MLDMulticastListenerSession::Finalize() {
    // The private state, and with it the statistics, goes before the command, so it is released
    // even when the send fails.
    impl_.Release();
    getClient().do_send<MLDSessionCommands::DestroySession>(std::make_tuple(getRemoteId()));
    // Reached only when the send did not throw.
    return SchedulableObject::Finalize();
}

std::string MLDMulticastListenerSession::MulticastAddressGet() const { return impl().group.toString(); }

MLDVersion MLDMulticastListenerSession::VersionGet() const {
    const MLDSessionCommands::Version version = impl().version;
    // Only MLDv1 and MLDv2 return; any other stored code falls out of the switch to the throw.
    switch (version) {
        case MLDSessionCommands::Version::MLDv1:
            return MLDVersion::MLDv1;
        case MLDSessionCommands::Version::MLDv2:
            return MLDVersion::MLDv2;
    }
    throw InvalidEnumException<MLDSessionCommands::Version>(version);
}

MLDMulticastListenerSessionInfo* MLDMulticastListenerSession::SessionInfoGet() {
    ChildObject<MLDMulticastListenerSessionInfo>& slot = impl().statistics;
    // Created on the first call only; later calls return the same object until it is destroyed.
    if (!slot) SetChild(slot, new MLDMulticastListenerSessionInfo(*this));
    return slot.Get();
}

void MLDMulticastListenerSession::SessionInfoDestroy(MLDMulticastListenerSessionInfo& info) {
    ChildObject<MLDMulticastListenerSessionInfo>& slot = impl().statistics;
    // Compared by address, so a different statistics object of the same class is refused.
    if (slot.Get() != &info)
        throw std::runtime_error("MLDMulticastListenerSession: MLDMulticastListenerSessionInfo not registered.");
    // Resetting the slot empties it, so the next SessionInfoGet builds a fresh object.
    slot.reset();
}

MLDProtocol* MLDMulticastListenerSession::GetMLDProtocol() {
    // dynamic_cast gives null when the parent is missing or is not a protocol object.
    MLDProtocol* protocol = dynamic_cast<MLDProtocol*>(ParentGet());
    if (!protocol) throw PrivateExceptions::NullPointerException("MLDProtocol");
    return protocol;
}

namespace Detail {
void RefuseScheduleKind(const char* sessionClass, const std::type_info& type) {
    const char* name = type.name();
    // A leading '*' in the type name is dropped before the name is demangled for the message.
    if (*name == '*') ++name;
    throw TechnicalError(std::string(sessionClass) + "::createSchedule did not implement: " + Demangle(name));
}
}  // namespace Detail

}  // namespace API
