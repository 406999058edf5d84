/*
 * Implements the mobile HTTP client as a proxy over one server-side object. Each setter sends one
 * wire command with the client's remote id and its values through SendMobileHttp, and only after
 * that call returns updates the cache in HTTPClientMobileImpl. Getters do one of three things:
 * read that cache, ask the server on every call, or ask once and keep the answer while a sentinel
 * (empty address, port -1, empty optional) marks it unknown. The session information, and the
 * result objects reached through it, are made on first request.
 */
#include "api/endpointtraffic/HTTPClientMobile.h"

#include <optional>
#include <tuple>

#include "api/core/ChildObject.h"
#include "api/http/HTTPEnumerations.h"
#include "api/http/results/HTTPSessionInfo.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "api/units/Duration.h"
#include "communication/HTTPClientCommands.h"
#include "communication/ProtocolCommands.h"
#include "communication/HTTPSessionTypes.h"

namespace API {

namespace MobileHttpWire = Orvanta::Communication::HTTP::Client;

// Local cache of what the server accepted; each field is written only after its command's send
// returned.
class HTTPClientMobileImpl {
public:
    // Starts engaged with Get, so HttpMethodGet returns Get without asking until a set replaces
    // it.
    std::optional<HTTPRequestMethod> method = HTTPRequestMethod::Get;
    // requestType and requestValue hold one request at a time: a size in bytes or a duration in
    // nanoseconds; setting one kind replaces the other.
    HTTPRequestType requestType = HTTPRequestType::Duration;
    int64_t requestValue = 0;
    std::string remoteAddress;  // empty: not yet known
    int32_t remotePort = -1;    // -1: not yet known
    int64_t rateLimit = 0;
    int64_t initialTimeToWait = 0;
    bool latencyEnabled = false;
    std::optional<std::string> serverClientId;
    int32_t typeOfService = 0;
    bool restartEnabled = false;
    bool pragueEnabled = false;
    // Empty until set or first read; once filled it is never re-asked.
    std::optional<int64_t> historyInterval;
    // Made on first HttpSessionInfoGet, emptied by HttpSessionInfoDestroy.
    ChildObject<HTTPSessionInfo> sessionInfo;
};

HTTPClientMobile::HTTPClientMobile(WirelessEndpoint& endpoint)
    : RemoteObject(endpoint, "HTTPClientMobile", CreateUnder<Orvanta::Communication::HTTP::Client::Create>(endpoint),
                   &SendDestroy<Orvanta::Communication::HTTP::Client::Destroy>),
      state_(new HTTPClientMobileImpl) {}

HTTPClientMobile::~HTTPClientMobile() = default;

HTTPClientMobileImpl& HTTPClientMobile::state() const { return *state_; }

// Each attribute is a lambda capturing this, evaluated when printed, so attributes backed by
// uncached getters cost a server round trip per print.
bool HTTPClientMobile::Initialize() {
    RegisterAttribute("Local.Port", [this] { return LocalPortGet(); });
    RegisterAttribute("Remote.Address", [this] { return RemoteAddressGet(); });
    RegisterAttribute("Remote.Port", [this] { return RemotePortGet(); });
    // RequestDurationGet returns 0 for a size request, so this prints a zero duration then.
    RegisterAttribute("Request.Duration", [this] { return Duration(RequestDurationGet()); });
    RegisterAttribute("Request.InitialTimeToWait", [this] { return Duration(state().initialTimeToWait); });
    RegisterAttribute("Request.Method", [this] { return ConvertHTTPRequestMethodToString(HttpMethodGet()); });
    RegisterAttribute("Request.Size", [this] { return RequestSizeGet(); });
    RegisterAttribute("ClientId", [this] { return ClientIdGet(); });
    RegisterAttribute("ServerClientId", [this] { return ServerClientIdGet(); });
    RegisterAttribute("ServerId", [this] { return ServerIdGet(); });
    // The base Initialize runs after all attributes are registered.
    return RemoteObject::Initialize();
}

namespace {

// Builds the argument tuple as (remote id, values...) and blocks in do_send for the command's
// result; if do_send throws, the caller's cache update after it never runs.
template <class Cmd, class... Values>
typename Cmd::result_type SendMobileHttp(const HTTPClientMobile& client, const Values&... values) {
    return client.getClient().do_send<Cmd>(std::make_tuple(client.getRemoteId(), values...));
}

}  // namespace

void HTTPClientMobile::RequestSizeSet(int64_t bytes) {
    SendMobileHttp<MobileHttpWire::SetRequestSize>(*this, bytes);
    // Example: RequestSizeSet(1000) then RequestDurationGet() returns 0 and RequestSizeGet()
    // returns 1000.
    state().requestType = HTTPRequestType::Size;
    state().requestValue = bytes;
}
int64_t HTTPClientMobile::RequestSizeGet() const {
    return state().requestType == HTTPRequestType::Size ? state().requestValue : 0;
}
void HTTPClientMobile::RequestDurationSet(int64_t nanoseconds) {
    SendMobileHttp<MobileHttpWire::SetRequestDuration>(*this, nanoseconds);
    state().requestType = HTTPRequestType::Duration;
    state().requestValue = nanoseconds;
}
int64_t HTTPClientMobile::RequestDurationGet() const {
    // Example: after RequestDurationSet(5000000000), RequestSizeGet() returns 0.
    return state().requestType == HTTPRequestType::Duration ? state().requestValue : 0;
}
void HTTPClientMobile::RequestRateLimitSet(int64_t bytesPerSecond) {
    SendMobileHttp<MobileHttpWire::SetRateLimit>(*this, bytesPerSecond);
    state().rateLimit = bytesPerSecond;
}
int64_t HTTPClientMobile::RequestRateLimitGet() const { return state().rateLimit; }
void HTTPClientMobile::RequestInitialTimeToWaitSet(int64_t nanoseconds) {
    SendMobileHttp<MobileHttpWire::SetRequestInitialTimeToWait>(*this, nanoseconds);
    state().initialTimeToWait = nanoseconds;
}
// Reads the cache only; no server call.
int64_t HTTPClientMobile::RequestInitialTimeToWaitGet() { return state().initialTimeToWait; }

void HTTPClientMobile::HttpMethodSet(HTTPRequestMethod method) {
    // The method is turned into text before the send, so a value that cannot be converted throws
    // before anything reaches the server.
    SendMobileHttp<MobileHttpWire::SetMethod>(*this, ConvertHTTPRequestMethodToString(method));
    state().method = method;
}
// Parsing happens first; a text that names no method throws before delegating.
void HTTPClientMobile::HttpMethodSet(const std::string& method) { HttpMethodSet(ParseHTTPRequestMethodFromString(method)); }
HTTPRequestMethod HTTPClientMobile::HttpMethodGet() const {
    // Asks the server only when the cache is empty and stores the parsed answer.
    if (!state().method) state().method = ParseHTTPRequestMethodFromString(SendMobileHttp<MobileHttpWire::GetMethod>(*this));
    return *state().method;
}

void HTTPClientMobile::RemoteAddressSet(const std::string& address) {
    SendMobileHttp<MobileHttpWire::SetRemoteAddress>(*this, address);
    state().remoteAddress = address;
}
std::string HTTPClientMobile::RemoteAddressGet() const {
    // The empty string is the unknown marker: after RemoteAddressSet(""), the next get asks the
    // server again.
    if (state().remoteAddress.empty()) state().remoteAddress = SendMobileHttp<MobileHttpWire::GetRemoteAddress>(*this);
    return state().remoteAddress;
}
void HTTPClientMobile::LocalPortSet(int32_t port) {
    // TcpPort is built from the port before the send; the port is not cached, so LocalPortGet
    // always asks.
    SendMobileHttp<MobileHttpWire::SetLocalPort>(*this, Orvanta::Communication::HTTP::TcpPort(port));
}
int32_t HTTPClientMobile::LocalPortGet() const { return SendMobileHttp<MobileHttpWire::GetLocalPort>(*this); }
void HTTPClientMobile::RemotePortSet(int32_t port) {
    SendMobileHttp<MobileHttpWire::SetRemotePort>(*this, Orvanta::Communication::HTTP::TcpPort(port));
    state().remotePort = port;
}
int32_t HTTPClientMobile::RemotePortGet() const {
    // -1 is the unknown marker; any other cached value is returned without a server call.
    if (state().remotePort == -1) state().remotePort = SendMobileHttp<MobileHttpWire::GetRemotePort>(*this);
    return state().remotePort;
}
void HTTPClientMobile::TypeOfServiceSet(int32_t typeOfService) {
    SendMobileHttp<MobileHttpWire::SetTypeOfService>(*this, typeOfService);
    state().typeOfService = typeOfService;
}
int32_t HTTPClientMobile::TypeOfServiceGet() const { return state().typeOfService; }
void HTTPClientMobile::LatencyEnable(bool enable) {
    // Sent as an int32 of 1 or 0, unlike the bool sent by the restart and Prague setters.
    SendMobileHttp<MobileHttpWire::SetLatencyEnabled>(*this, static_cast<int32_t>(enable ? 1 : 0));
    state().latencyEnabled = enable;
}
void HTTPClientMobile::RestartEnable(bool enable) {
    SendMobileHttp<MobileHttpWire::EnableTcpRestart>(*this, enable);
    state().restartEnabled = enable;
}
bool HTTPClientMobile::RestartIsEnabled() const { return state().restartEnabled; }
void HTTPClientMobile::TcpPragueEnable(bool enable) {
    SendMobileHttp<MobileHttpWire::SetPragueEnabled>(*this, enable);
    // Two round trips: the cache keeps what the server reports after the set, not the requested
    // value. Example: TcpPragueEnable(true) with the server answering false caches false.
    state().pragueEnabled = SendMobileHttp<MobileHttpWire::IsPragueEnabled>(*this);
}
bool HTTPClientMobile::TcpPragueIsEnabled() const {
    // Short-circuits: a cached true returns at once; a cached false asks the server on each call
    // and does not update the cache.
    return state().pragueEnabled || SendMobileHttp<MobileHttpWire::IsPragueEnabled>(*this);
}
void HTTPClientMobile::HistorySamplingIntervalDurationSet(int64_t nanoseconds) {
    SendMobileHttp<MobileHttpWire::SetHistoryIntervalDuration>(*this, nanoseconds);
    state().historyInterval = nanoseconds;
}
int64_t HTTPClientMobile::HistorySamplingIntervalDurationGet() const {
    if (!state().historyInterval) {
        state().historyInterval = SendMobileHttp<MobileHttpWire::GetHistoryIntervalDuration>(*this);
    }
    return *state().historyInterval;
}
HTTPRequestStatus HTTPClientMobile::RequestStatusGet() const {
    // The raw wire code is mapped to HTTPRequestStatus; an unknown code throws.
    return HTTPRequestStatusFromWireCode(SendMobileHttp<MobileHttpWire::GetRequestStatus>(*this));
}
std::string HTTPClientMobile::ErrorMessageGet() const { return ""; }
std::string HTTPClientMobile::ClientIdGet() const { return SendMobileHttp<MobileHttpWire::GetClientId>(*this); }
std::string HTTPClientMobile::ServerIdGet() const { return SendMobileHttp<MobileHttpWire::GetServerId>(*this); }
std::string HTTPClientMobile::ServerClientIdGet() const {
    // Asked once; later calls return the kept string even if the server's value changes.
    if (!state().serverClientId) state().serverClientId = SendMobileHttp<MobileHttpWire::GetServerClientId>(*this);
    return *state().serverClientId;
}

HTTPSessionInfo* HTTPClientMobile::HttpSessionInfoGet() {
    ChildObject<HTTPSessionInfo>& slot = state().sessionInfo;
    // The HTTPSessionInfo constructor sends CreateClientInfo and waits for the reply; if it
    // throws, the slot stays empty and the next call tries again.
    return slot ? slot.Get() : SetChild(slot, new HTTPSessionInfo(*this));
}
// After this, the next HttpSessionInfoGet builds a new session information with a fresh
// CreateClientInfo.
void HTTPClientMobile::HttpSessionInfoDestroy() { state().sessionInfo.reset(); }
// Both result getters go through HttpSessionInfoGet, so the first one called also creates the
// session information.
HTTPResultSnapshot* HTTPClientMobile::ResultGet() { return HttpSessionInfoGet()->ResultGet(); }
HTTPResultHistory* HTTPClientMobile::ResultHistoryGet() { return HttpSessionInfoGet()->ResultHistoryGet(); }

}  // namespace API
