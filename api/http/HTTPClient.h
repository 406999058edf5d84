// The HTTP client of a port: a server-side client that requests one page
// (a size in bytes or a duration) from an HTTP server, started by a
// schedule group that lists it or by its page-request schedule.
//
// Made by KestrixPort::ProtocolHttpClientAdd, which owns it. The
// constructor waits until the server has created the client; Finalize
// destroys its schedules, then the client ("HTTP.Client.Destroy", not
// awaited). Every setter sends its command, waits, and caches the value
// only once the server accepted it (a port below 1 is refused before
// sending, with Orvanta::Communication::InvalidConfig). The getters answer
// from the cache, except those that say otherwise. One thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#include "api/core/ChildObject.h"
#include "api/core/PrivateImpl.h"
#include "api/core/RemoteObject.h"
#include "api/schedule/GroupSchedulableObject.h"
#include "api/schedule/Schedule.h"

namespace API {

class CapturedHTTPData;
class HTTPClientImpl;
class HTTPResultHistory;
class HTTPResultSnapshot;
class HTTPSessionInfo;
class KestrixPort;
enum class HTTPRequestMethod : int32_t;
enum class HTTPRequestStatus : int32_t;

class HTTPClient : public RemoteObject<HTTPClient, KestrixPort, SchedulableObject>, public GroupSchedulableObject {
public:
    enum class RequestStartType : int32_t { Direct = 0, Scheduled = 1 };

    // Sends "HTTP.Client.Create" with the port's id. A new client is a
    // duration request of 0 with the method GET, no rate limit and no
    // initial wait.
    explicit HTTPClient(KestrixPort& port);
    ~HTTPClient() override;

    // Registers "Request start type".
    bool Initialize() override;
    // Releases the captured data, the session information and the
    // schedules, then sends "HTTP.Client.Destroy".
    bool Finalize() override;

    KestrixPort* PortGet() { return &OwnerGet(); }

    // Scheduled makes the page-request schedule when the client has none
    // yet; the schedule stays until it is removed. Sends nothing else.
    void RequestStartTypeSet(RequestStartType type);
    RequestStartType RequestStartTypeGet() const { return startType_; }

    // Size and duration share one value: setting one replaces the other,
    // and the getter of the other kind reads 0.
    void RequestSizeSet(int64_t bytes);
    int64_t RequestSizeGet() const;
    void RequestDurationSet(int64_t nanoseconds);
    int64_t RequestDurationGet() const;
    // Bytes per second; 0 is no limit.
    void RequestRateLimitSet(int64_t bytesPerSecond);
    int64_t RequestRateLimitGet() const;
    // The wait between the start and the request.
    void RequestInitialTimeToWaitSet(int64_t nanoseconds);
    int64_t RequestInitialTimeToWaitGet() const;

    // Sends the method's text; a value without one throws
    // InvalidEnumException<HTTPRequestMethod>, a text that names no method
    // PrivateExceptions::ParseEnumException, both before sending.
    void HttpMethodSet(HTTPRequestMethod method);
    void HttpMethodSet(const std::string& method);
    HTTPRequestMethod HttpMethodGet() const;

    void RemoteAddressSet(const std::string& address);
    // Asks the server while the cached address is empty.
    std::string RemoteAddressGet() const;
    // Caches nothing.
    void LocalPortSet(int32_t port);
    // Asks the server at every call.
    int32_t LocalPortGet() const;
    void RemotePortSet(int32_t port);
    // Asks the server until it has answered once.
    int32_t RemotePortGet() const;
    void TypeOfServiceSet(int32_t typeOfService);
    int32_t TypeOfServiceGet() const;
    void LatencyEnable(bool enable);
    void LatencyEnable() { LatencyEnable(true); }
    void RestartEnable(bool enable);
    bool RestartIsEnabled() const;
    // Sends the setting, then asks the server and caches its answer.
    void TcpPragueEnable(bool enable);
    // True from the cache; otherwise the server's answer, not cached.
    bool TcpPragueIsEnabled() const;
    void HistorySamplingIntervalDurationSet(int64_t nanoseconds);
    // Asks the server until it has answered once.
    int64_t HistorySamplingIntervalDurationGet() const;

    // Asks the server at every call; a code without a status throws
    // InvalidEnumException<Orvanta::Communication::HTTP::RequestStatus>.
    HTTPRequestStatus RequestStatusGet() const;
    // The message of the domain error that ended the last request, "No
    // error message available." for a technical error, "" for none; a lost
    // connection or a server without the command raises as any call does.
    std::string ErrorMessageGet() const;
    // Ask the server at every call.
    std::string ClientIdGet() const;
    std::string ServerIdGet() const;
    // Asks the server once.
    std::string ServerClientIdGet() const;

    // Whether the server captures the HTTP data the client receives.
    void CaptureEnable(bool enable);
    bool IsCaptureEnabled() const;
    // A new copy of what the server captured ("HTTP.Client.GetCapture",
    // waiting), kept in place of the one before, which is released; a
    // failed fetch keeps the one before. Not owned by the caller.
    CapturedHTTPData* CaptureGet();
    // Releases the copy held; nothing without one.
    void CaptureClear();

    // The session information of the client's request, made on first use
    // (with its snapshot) and kept until HttpSessionInfoDestroy or
    // Finalize; a failed creation keeps nothing. Not owned by the caller.
    HTTPSessionInfo* HttpSessionInfoGet();
    // Releases the session information (its destroy command is not
    // awaited); nothing without one.
    void HttpSessionInfoDestroy();
    // The session information's snapshot.
    HTTPResultSnapshot* ResultGet();
    // The session information's history.
    HTTPResultHistory* ResultHistoryGet();

    // Makes HTTPScheduleRequestPage; std::runtime_error "Invalid schedule
    // type" for any other kind.
    Schedule* createSchedule(const std::type_info& type) override;

    using Impl = HTTPClientImpl;

private:
    // The settings cache; std::logic_error once Finalize released it.
    Impl& state() const { return state_.Get(); }

    RequestStartType startType_ = RequestStartType::Direct;
    PrivateImpl<HTTPClient, Impl> state_;
    ChildObject<HTTPSessionInfo> sessionInfo_;
    ChildObject<CapturedHTTPData> capture_;
};

}  // namespace API
