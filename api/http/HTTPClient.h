// The HTTP client of a port: a server-side client that requests pages,
// started at once or by its page-request schedule.
//
// Made by KestrixPort::ProtocolHttpClientAdd, which owns it. The
// constructor waits until the server has created the client; Finalize
// destroys its schedules, then the client ("HTTP.Client.Destroy", not
// awaited). One thread at a time.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "api/core/RemoteObject.h"
#include "api/schedule/GroupSchedulableObject.h"
#include "api/schedule/Schedule.h"

namespace API {

class KestrixPort;

class HTTPClient : public RemoteObject<HTTPClient, KestrixPort, SchedulableObject>, public GroupSchedulableObject {
public:
    enum class RequestStartType : int32_t { Direct = 0, Scheduled = 1 };

    // Sends "HTTP.Client.Create" with the port's id.
    explicit HTTPClient(KestrixPort& port);
    ~HTTPClient() override;

    // Registers "Request start type".
    bool Initialize() override;
    // Releases the schedules, then sends "HTTP.Client.Destroy".
    bool Finalize() override;

    KestrixPort* PortGet() { return &OwnerGet(); }

    // Scheduled makes the page-request schedule when the client has none
    // yet; the schedule stays until it is removed.
    void RequestStartTypeSet(RequestStartType type);
    RequestStartType RequestStartTypeGet() const { return startType_; }

    // Makes HTTPScheduleRequestPage; std::runtime_error "Invalid schedule
    // type" for any other kind.
    Schedule* createSchedule(const std::type_info& type) override;

private:
    RequestStartType startType_ = RequestStartType::Direct;
};

}  // namespace API
