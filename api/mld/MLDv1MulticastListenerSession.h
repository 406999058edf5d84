// MLD version 1 listener sessions and their two schedule kinds.
//
// The session makes the server start or stop listening to its group, at
// once (ListeningStart, ListeningStop) or at a set time through a schedule:
// MLDv1StartListening and MLDv1StopListening. The client keeps no listening
// state and checks nothing: every call is forwarded as it comes.
//
// A schedule is constructed for one session: it is a child of the session
// in the object tree and talks through the session's connection, but is
// not entered in the session's schedule list (addSchedule does that). Its
// deletion sends nothing; the server's schedule is destroyed only by
// Finalize (when listed). The session's destructor deletes the schedules it
// does not list (MLDMulticastListenerSession.h).
//
// One thread at a time; every command waits for its reply.
#pragma once

#include "api/core/Proxy.h"
#include "api/mld/MLDMulticastListenerSession.h"
#include "api/schedule/Schedule.h"

namespace API {

class MLDv1MulticastListenerSession : public MLDMulticastListenerSession,
                                      public proxy::Proxiable<MLDv1MulticastListenerSession> {
public:
    // For the session the server made under `id` with version 1; sends nothing.
    MLDv1MulticastListenerSession(MLDProtocol& protocol, const Orvanta::RPC::RemoteId& id,
                                  Orvanta::IPv6Address address);
    ~MLDv1MulticastListenerSession() override;

    bool Initialize() override;
    bool Finalize() override;

    // "MLD.StartListening" ("MLD.StopListening") with the session's id.
    void ListeningStart();
    void ListeningStop();

    // A new MLDv1StartListening or MLDv1StopListening (exactly these
    // types), owned by the caller and not listed; any other type throws
    // TechnicalError before anything is sent.
    Schedule* createSchedule(const std::type_info& type) override;
};

class MLDv1StartListening : public ScheduleHelper<MLDv1StartListening> {
public:
    // Sends "MLD.CreateStartSchedule" with the session's id and waits; a
    // refusal leaves no object.
    explicit MLDv1StartListening(MLDv1MulticastListenerSession& session);
    ~MLDv1StartListening() override;
};

class MLDv1StopListening : public ScheduleHelper<MLDv1StopListening> {
public:
    // Sends "MLD.CreateStopSchedule" with the session's id and waits.
    explicit MLDv1StopListening(MLDv1MulticastListenerSession& session);
    ~MLDv1StopListening() override;
};

}  // namespace API
