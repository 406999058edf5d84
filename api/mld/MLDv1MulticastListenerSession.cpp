/*
 * Implements MLD version 1 sessions and their start and stop schedules. The session forwards start
 * and stop commands with its own id and keeps nothing. createSchedule picks the schedule by exact
 * type_info match. Each schedule constructor first asks the server for a schedule under the
 * session through CreateListeningSchedule. It passes the returned id to ScheduleHelper, then marks
 * the server's schedule to be kept when the object is deleted.
 */
#include "api/mld/MLDv1MulticastListenerSession.h"

#include <tuple>

#include "api/mld/MLDProtocol.h"

namespace API {

namespace MLDv1Commands = Orvanta::Communication::MLD;

namespace {

// Sends Create with the session's id and waits for the schedule's id.
template <class Create>
Orvanta::RPC::RemoteId CreateListeningSchedule(MLDv1MulticastListenerSession& session) {
    // Runs inside the schedule's member initialiser list, so it uses the session's client and id
    // before the schedule object exists.
    return session.getClient().do_send<Create>(std::make_tuple(session.getRemoteId()));
}

}  // namespace

MLDv1MulticastListenerSession::MLDv1MulticastListenerSession(MLDProtocol& protocol,
                                                             const Orvanta::RPC::RemoteId& id,
                                                             Orvanta::IPv6Address address)
    : MLDMulticastListenerSession(protocol, id, MLDv1Commands::Version::MLDv1, address) {}

MLDv1MulticastListenerSession::~MLDv1MulticastListenerSession() = default;

bool MLDv1MulticastListenerSession::Initialize() { return MLDMulticastListenerSession::Initialize(); }

bool MLDv1MulticastListenerSession::Finalize() { return MLDMulticastListenerSession::Finalize(); }

void MLDv1MulticastListenerSession::ListeningStart() {
    getClient().do_send<MLDv1Commands::StartListening>(std::make_tuple(getRemoteId()));
}

void MLDv1MulticastListenerSession::ListeningStop() {
    getClient().do_send<MLDv1Commands::StopListening>(std::make_tuple(getRemoteId()));
}

Schedule* MLDv1MulticastListenerSession::createSchedule(const std::type_info& type) {
    // typeid equality is exact: a type derived from either schedule class does not match.
    if (type == typeid(MLDv1StartListening)) return new MLDv1StartListening(*this);
    if (type == typeid(MLDv1StopListening)) return new MLDv1StopListening(*this);
    // Any other type is refused here, before any command goes out.
    Detail::RefuseScheduleKind("MLDv1MulticastListenerSession", type);
}

MLDv1StartListening::MLDv1StartListening(MLDv1MulticastListenerSession& session)
    : ScheduleHelper<MLDv1StartListening>(
          session, CreateListeningSchedule<MLDv1Commands::CreateStartSchedule>(session), "MLDv1StartListening") {
    // Deleting this object then sends no destroy command; the server's schedule is destroyed only
    // through Finalize.
    KeepServerScheduleOnDelete();
}

MLDv1StartListening::~MLDv1StartListening() = default;

MLDv1StopListening::MLDv1StopListening(MLDv1MulticastListenerSession& session)
    : ScheduleHelper<MLDv1StopListening>(
          session, CreateListeningSchedule<MLDv1Commands::CreateStopSchedule>(session), "MLDv1StopListening") {
    KeepServerScheduleOnDelete();
}

MLDv1StopListening::~MLDv1StopListening() = default;

}  // namespace API
