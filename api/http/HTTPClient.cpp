/*
 * Implements the port's HTTP client as a remote object whose settings are mirrored in
 * HTTPClientImpl. SendToClient places the client's remote id before a command's arguments and
 * waits for the reply. SetThenCache sends, then stores the value. FetchOnce asks the server only
 * while the cache shows no value, judged by a sentinel test or an empty optional. SetRequest keeps
 * size and duration as one typed value. The cache lives in state_ until Finalize releases it.
 */
#include "api/http/HTTPClient.h"

#include <optional>
#include <stdexcept>
#include <tuple>

#include "api/core/Exception.h"
#include "api/http/HTTPEnumerations.h"
#include "api/http/HTTPScheduleRequestPage.h"
#include "api/port/KestrixPortImpl.h"
#include "api/schedule/ScheduleGroup.h"
#include "api/server/KestrixServer.h"
#include "communication/HTTPClientCommands.h"
#include "communication/ProtocolCommands.h"

namespace API {

namespace HTTPClientCommands = Orvanta::Communication::HTTP::Client;
using HTTPWireStatus = Orvanta::Communication::HTTP::RequestStatus;

// Defaults of a new client as the cache holds them. A remote port of -1, an empty address and the
// empty optionals mark values not yet known, which the matching getters fetch from the server.
class HTTPClientImpl {
public:
    std::optional<HTTPRequestMethod> method = HTTPRequestMethod::Get;
    HTTPRequestType requestType = HTTPRequestType::Duration;
    int64_t requestValue = 0;
    std::string remoteAddress;
    int32_t remotePort = -1;
    int64_t rateLimit = 0;
    int64_t initialTimeToWait = 0;
    bool latencyEnabled = false;
    std::optional<std::string> serverClientId;
    int32_t typeOfService = 0;
    bool restartEnabled = false;
    bool pragueEnabled = false;
    std::optional<int64_t> historyInterval;
    bool captureEnabled = false;
};

namespace {

// Sends Cmd with the client's id and the arguments and waits.
template <class Cmd, class... Args>
auto SendToClient(const HTTPClient& client, const Args&... args) {
    return client.getClient().do_send<Cmd>(std::make_tuple(client.getRemoteId(), args...));
}

// Sends Cmd with the client's id and `value`, waits, then stores the value.
template <class Cmd, class T, class V>
void SetThenCache(const HTTPClient& client, T& cached, const V& value) {
    SendToClient<Cmd>(client, value);
    cached = value;
}

// The cached value; while `missing` says it is not there, Cmd's answer,
// which is cached.
template <class Cmd, class T, class Missing>
T FetchOnce(const HTTPClient& client, T& cached, Missing missing) {
    // Example: remotePort starts at -1, so the first RemotePortGet asks the server. If the server
    // answers 8080, later calls return 8080 without sending. An answer equal to the sentinel is
    // asked for again on the next call.
    if (missing(cached)) cached = SendToClient<Cmd>(client);
    return cached;
}

// Optional form: empty means unknown, and any answer, even 0, stays cached.
template <class Cmd, class T>
T FetchOnce(const HTTPClient& client, std::optional<T>& cached) {
    if (!cached) cached = SendToClient<Cmd>(client);
    return *cached;
}

// Size and duration share one value: Cmd sends it, then both are cached.
template <class Cmd>
void SetRequest(const HTTPClient& client, HTTPClientImpl& state, HTTPRequestType type, int64_t value) {
    // Example: RequestSizeSet(1000) sends 1000, then records Size with 1000. After that,
    // RequestSizeGet returns 1000 and RequestDurationGet returns 0.
    SendToClient<Cmd>(client, value);
    state.requestType = type;
    state.requestValue = value;
}

// The value for a request of `type`, 0 for one of the other kind.
int64_t RequestValueOf(const HTTPClientImpl& state, HTTPRequestType type) {
    return state.requestType == type ? state.requestValue : 0;
}

}  // namespace

// The create command is issued through CreateUnder while the base is built, and the destroy sender
// is handed to the base. The cache is set up in the body afterwards.
HTTPClient::HTTPClient(KestrixPort& port)
    : RemoteObject(port, "HTTPClient", CreateUnder<HTTPClientCommands::Create>(port), &SendDestroy<HTTPClientCommands::Destroy>) {
    state_.Reset(new Impl());
}

HTTPClient::~HTTPClient() = default;

bool HTTPClient::Initialize() {
    RegisterAttribute("Request start type", [this] { return ConvertRequestStartTypeToString(startType_); });
    return RemoteObject::Initialize();
}

bool HTTPClient::Finalize() {
    // Children and schedules go while the remote client and the cache still exist. The base
    // finalisation runs last.
    capture_.reset();
    sessionInfo_.reset();
    ScheduleRemoveAll();
    state_.Release();
    return RemoteObject::Finalize();
}

void HTTPClient::RequestStartTypeSet(RequestStartType type) {
    // A schedule is added only when switching to Scheduled with no schedule present. The reference
    // dynamic_cast throws std::bad_cast if the added schedule is not an HTTPScheduleRequestPage.
    // startType_ changes only after this step succeeds.
    if (type == RequestStartType::Scheduled && ScheduleGet().empty()) {
        static_cast<void>(
            dynamic_cast<HTTPScheduleRequestPage&>(*addSchedule(createSchedule(typeid(HTTPScheduleRequestPage)))));
    }
    startType_ = type;
}

void HTTPClient::RequestSizeSet(int64_t bytes) {
    SetRequest<HTTPClientCommands::SetRequestSize>(*this, state(), HTTPRequestType::Size, bytes);
}
int64_t HTTPClient::RequestSizeGet() const { return RequestValueOf(state(), HTTPRequestType::Size); }

void HTTPClient::RequestDurationSet(int64_t nanoseconds) {
    SetRequest<HTTPClientCommands::SetRequestDuration>(*this, state(), HTTPRequestType::Duration, nanoseconds);
}
int64_t HTTPClient::RequestDurationGet() const { return RequestValueOf(state(), HTTPRequestType::Duration); }

void HTTPClient::RequestRateLimitSet(int64_t bytesPerSecond) {
    SetThenCache<HTTPClientCommands::SetRateLimit>(*this, state().rateLimit, bytesPerSecond);
}
int64_t HTTPClient::RequestRateLimitGet() const { return state().rateLimit; }

void HTTPClient::RequestInitialTimeToWaitSet(int64_t nanoseconds) {
    SetThenCache<HTTPClientCommands::SetRequestInitialTimeToWait>(*this, state().initialTimeToWait, nanoseconds);
}
int64_t HTTPClient::RequestInitialTimeToWaitGet() const { return state().initialTimeToWait; }

void HTTPClient::HttpMethodSet(HTTPRequestMethod method) {
    SendToClient<HTTPClientCommands::SetMethod>(*this, ConvertHTTPRequestMethodToString(method));
    state().method = method;
}
// Parsing comes first, so a text that names no method sends nothing.
void HTTPClient::HttpMethodSet(const std::string& method) { HttpMethodSet(ParseHTTPRequestMethodFromString(method)); }
HTTPRequestMethod HTTPClient::HttpMethodGet() const {
    // A new client's cache already holds GET, so the server is asked only when no method is
    // cached.
    if (!state().method) {
        state().method = ParseHTTPRequestMethodFromString(SendToClient<HTTPClientCommands::GetMethod>(*this));
    }
    return *state().method;
}

void HTTPClient::RemoteAddressSet(const std::string& address) {
    SetThenCache<HTTPClientCommands::SetRemoteAddress>(*this, state().remoteAddress, address);
}
std::string HTTPClient::RemoteAddressGet() const {
    return FetchOnce<HTTPClientCommands::GetRemoteAddress>(*this, state().remoteAddress,
                                                           [](const std::string& text) { return text.empty(); });
}

void HTTPClient::LocalPortSet(int32_t port) {
    // try_instantiate checks the port against the server before anything is sent, and the command
    // carries the checked value.
    const auto checked = try_instantiate<Orvanta::Communication::HTTP::TcpPort>(*PortGet()->ServerGet(), port);
    SendToClient<HTTPClientCommands::SetLocalPort>(*this, checked);
}
int32_t HTTPClient::LocalPortGet() const { return SendToClient<HTTPClientCommands::GetLocalPort>(*this); }

void HTTPClient::RemotePortSet(int32_t port) {
    const auto checked = try_instantiate<Orvanta::Communication::HTTP::TcpPort>(*PortGet()->ServerGet(), port);
    SendToClient<HTTPClientCommands::SetRemotePort>(*this, checked);
    // The raw port is cached after the send, so RemotePortGet stops asking the server.
    state().remotePort = port;
}
int32_t HTTPClient::RemotePortGet() const {
    return FetchOnce<HTTPClientCommands::GetRemotePort>(*this, state().remotePort,
                                                        [](int32_t port) { return port == -1; });
}

void HTTPClient::TypeOfServiceSet(int32_t typeOfService) {
    SetThenCache<HTTPClientCommands::SetTypeOfService>(*this, state().typeOfService, typeOfService);
}
int32_t HTTPClient::TypeOfServiceGet() const { return state().typeOfService; }

void HTTPClient::LatencyEnable(bool enable) {
    // The switch goes onto the wire as an int32 of 1 or 0.
    SendToClient<HTTPClientCommands::SetLatencyEnabled>(*this, int32_t{enable ? 1 : 0});
    state().latencyEnabled = enable;
}

void HTTPClient::RestartEnable(bool enable) {
    SetThenCache<HTTPClientCommands::EnableTcpRestart>(*this, state().restartEnabled, enable);
}
bool HTTPClient::RestartIsEnabled() const { return state().restartEnabled; }

void HTTPClient::TcpPragueEnable(bool enable) {
    SendToClient<HTTPClientCommands::SetPragueEnabled>(*this, enable);
    // The cache takes the server's read-back rather than `enable`, so it holds what the server
    // reports.
    state().pragueEnabled = SendToClient<HTTPClientCommands::IsPragueEnabled>(*this);
}
bool HTTPClient::TcpPragueIsEnabled() const {
    // A cached true answers without sending. A cached false leads to a query whose answer is not
    // stored.
    return state().pragueEnabled || SendToClient<HTTPClientCommands::IsPragueEnabled>(*this);
}

void HTTPClient::HistorySamplingIntervalDurationSet(int64_t nanoseconds) {
    SetThenCache<HTTPClientCommands::SetHistoryIntervalDuration>(*this, state().historyInterval, nanoseconds);
}
int64_t HTTPClient::HistorySamplingIntervalDurationGet() const {
    return FetchOnce<HTTPClientCommands::GetHistoryIntervalDuration>(*this, state().historyInterval);
}

HTTPRequestStatus HTTPClient::RequestStatusGet() const {
    return HTTPRequestStatusFromWireCode(SendToClient<HTTPClientCommands::GetRequestStatus>(*this));
}

std::string HTTPClient::ErrorMessageGet() const {
    try {
        // If no exception comes back, the result is "". Handlers are tried top to bottom, so
        // unreachable-server and unsupported-feature errors are passed on before the DomainError
        // and TechnicalError handlers can turn them into text.
        SendToClient<HTTPClientCommands::RethrowException>(*this);
    } catch (const KestrixServerUnreachable&) {
        throw;
    } catch (const UnsupportedFeature&) {
        throw;
    } catch (const DomainError& error) {
        return error.getMessage();
    } catch (const TechnicalError&) {
        return "No error message available.";
    }
    return "";
}

std::string HTTPClient::ClientIdGet() const { return SendToClient<HTTPClientCommands::GetClientId>(*this); }
std::string HTTPClient::ServerIdGet() const { return SendToClient<HTTPClientCommands::GetServerId>(*this); }
std::string HTTPClient::ServerClientIdGet() const {
    return FetchOnce<HTTPClientCommands::GetServerClientId>(*this, state().serverClientId);
}

void HTTPClient::CaptureEnable(bool enable) {
    SetThenCache<HTTPClientCommands::SetCaptureEnabled>(*this, state().captureEnabled, enable);
}
bool HTTPClient::IsCaptureEnabled() const { return state().captureEnabled; }

Schedule* HTTPClient::createSchedule(const std::type_info& type) {
    // Any other schedule kind throws before anything is allocated.
    if (type != typeid(HTTPScheduleRequestPage)) throw std::runtime_error("Invalid schedule type");
    return new HTTPScheduleRequestPage(*this);
}

KESTRIX_SCHEDULE_GROUP_MEMBER(HTTPClient)

HTTPClient* KestrixPort::ProtocolHttpClientAdd() { return impl().add(impl().httpClients); }
// Adding and removing clients both go through the port's httpClients collection.
std::vector<HTTPClient*> KestrixPort::ProtocolHttpClientGet() { return impl().httpClients.Objects(); }
void KestrixPort::ProtocolHttpClientRemove(HTTPClient& client) { impl().httpClients.Remove(&client); }

}  // namespace API
