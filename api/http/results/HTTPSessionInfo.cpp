/*
 * Represents one HTTP session's information on the traffic server, seen either from an HTTP client
 * or from an HTTP server for one client id. Each public constructor sends its create command; the
 * shared constructor then reads the request type, value and method once and holds them in Impl.
 * Impl also holds the snapshot and history, made on first use, and the TCP session slot. Finalize
 * or the destructor releases them together. HTTPClient keeps one such object and HTTPServer keeps
 * one per client id, each made when first asked for.
 */
#include "api/http/results/HTTPSessionInfo.h"

#include <tuple>
#include <utility>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/http/HTTPClient.h"
#include "api/http/HTTPEnumerations.h"
#include "api/http/HTTPServer.h"
#include "api/http/results/HTTPResultHistory.h"
#include "api/http/results/HTTPResultSnapshot.h"
#include "api/units/DataSize.h"
#include "api/units/Duration.h"
#include "communication/HTTPSessionTypes.h"

namespace API {

namespace SessionWire = Orvanta::Communication::HTTP::SessionInfo;

// Owns everything the session holds, so Finalize can move it all out in one step. After that the
// destructor finds nothing to release.
class HTTPSessionInfo::Impl {
public:
    explicit Impl(const Owner& owner)
        : httpServer(owner.httpServer), clientId(owner.clientId), clientStatus(owner.clientStatus),
          clientError(owner.clientError), endpoint(owner.endpoint) {}

    // Releases the children: the TCP session information, the history,
    // then the snapshot.
    void ReleaseChildren() {
        tcpSession.reset();
        history.reset();
        snapshot.reset();
    }

    HTTPServer* httpServer;
    std::string clientId;
    std::function<HTTPRequestStatus()> clientStatus;  // empty for a server's session
    std::function<std::string()> clientError;
    bool endpoint;  // the owner is an endpoint's HTTP client
    std::int32_t requestType = 0;  // wire code, as received
    std::int64_t requestValue = 0;
    HTTPRequestMethod method = HTTPRequestMethod::Undefined;
    ChildObject<HTTPResultSnapshot> snapshot;
    ChildObject<HTTPResultHistory> history;
    ChildObject<TCPSessionInfo> tcpSession;
};

// The create command is sent while the arguments are evaluated, before the shared constructor
// runs. The status and error functions mark the session as seen from a client.
HTTPSessionInfo::HTTPSessionInfo(HTTPClient& client)
    : HTTPSessionInfo(Owner{client, client.getClient(), nullptr, "", [&client] { return client.RequestStatusGet(); },
                            [&client] { return client.ErrorMessageGet(); }},
                      client.getClient().do_send<SessionWire::CreateClientInfo>(std::make_tuple(client.getRemoteId()))) {}

// No status or error functions are given: the status is asked from the traffic server, and
// SeenFromClient reads false.
HTTPSessionInfo::HTTPSessionInfo(HTTPServer& server, const std::string& clientId)
    : HTTPSessionInfo(Owner{server, server.getClient(), &server, clientId, nullptr, nullptr},
                      server.getClient().do_send<SessionWire::CreateServerInfoForClient>(
                          std::make_tuple(server.getRemoteId(), clientId))) {}

HTTPSessionInfo::HTTPSessionInfo(const Owner& owner, const Orvanta::RPC::RemoteId& id)
    : AbstractObject(owner.parent, "HTTPSessionInfo"), ClientObject(owner.client, id), impl_(new Impl(owner)) {
    // If any read fails, the server-side object already created is destroyed without waiting and
    // the error is passed on. No remote object outlives a failed construction.
    try {
        const auto args = std::make_tuple(getRemoteId());
        impl_->requestType = getClient().do_send<SessionWire::GetRequestType>(args);
        impl_->requestValue = getClient().do_send<SessionWire::GetRequestValue>(args);
        impl_->method = ParseHTTPRequestMethodFromString(getClient().do_send<SessionWire::GetMethod>(args));
    } catch (...) {
        getClient().send_no_return<SessionWire::Destroy>(getRemoteId());
        throw;
    }
}

HTTPSessionInfo::~HTTPSessionInfo() {
    if (impl_) impl_->ReleaseChildren();
}

bool HTTPSessionInfo::Initialize() {
    RegisterAttribute("Role", [this] { return ConvertRoleToString(RoleGet()); });
    // Request.Status is described only for a non-endpoint client's session; a server's session has
    // no status function.
    if (impl_->clientStatus && !impl_->endpoint) {
        RegisterAttribute("Request.Status", [this] { return RequestStatusGet(); });
    }
    RegisterAttribute("Request.Method", &HTTPSessionInfo::RequestMethodGet);
    // Calls RequestTypeGet, so an unknown request type code makes Initialize throw before the
    // snapshot is made.
    if (RequestTypeGet() == HTTPRequestType::Duration) {
        RegisterAttribute("Request.Duration", [this] { return Duration(RequestValueGet()); });
    } else {
        RegisterAttribute("Request.Size", [this] { return DataSize(RequestValueGet()); });
    }
    // Makes the snapshot now, which reads the cumulative counters and waits on the network.
    ResultGet();
    return AbstractObject::Initialize();
}

bool HTTPSessionInfo::Finalize() {
    // Destroy is sent first and not awaited. The children are then released from the moved-out
    // state, which is itself destroyed at the end of this scope.
    getClient().send_no_return<SessionWire::Destroy>(getRemoteId());
    std::unique_ptr<Impl> state = std::move(impl_);
    if (state) state->ReleaseChildren();
    return AbstractObject::Finalize();
}

HTTPSessionInfo::Role HTTPSessionInfo::RoleGet() const { return impl_->httpServer ? Role::Server : Role::Client; }

HTTPRequestType HTTPSessionInfo::RequestTypeGet() const {
    using WireType = Orvanta::Communication::HTTP::RequestType;
    // Only the two known wire codes map; any other falls through the switch to the throw.
    switch (static_cast<WireType>(impl_->requestType)) {
        case WireType::Size: return HTTPRequestType::Size;
        case WireType::Duration: return HTTPRequestType::Duration;
    }
    throw InvalidEnumException<WireType>(static_cast<WireType>(impl_->requestType));
}

std::int64_t HTTPSessionInfo::RequestValueGet() const { return impl_->requestValue; }
// Returns 0 when the request is sized rather than timed; RequestSizeGet is the mirror case.
std::int64_t HTTPSessionInfo::RequestDurationGet() const {
    return RequestTypeGet() == HTTPRequestType::Duration ? impl_->requestValue : 0;
}
std::int64_t HTTPSessionInfo::RequestSizeGet() const {
    return RequestTypeGet() == HTTPRequestType::Size ? impl_->requestValue : 0;
}
HTTPRequestMethod HTTPSessionInfo::RequestMethodGet() const { return impl_->method; }
std::string HTTPSessionInfo::ServerClientIdGet() const { return impl_->clientId; }
bool HTTPSessionInfo::SeenFromClient() const { return static_cast<bool>(impl_->clientStatus); }

// A client's session takes its client's status; a server's session asks the traffic server on
// every call.
HTTPRequestStatus HTTPSessionInfo::RequestStatusGet() const {
    if (impl_->clientStatus) return impl_->clientStatus();
    return HTTPRequestStatusFromWireCode(
        getClient().do_send<SessionWire::GetRequestStatus>(std::make_tuple(getRemoteId())));
}

std::string HTTPSessionInfo::ErrorMessageGet() const {
    if (impl_->clientError) return impl_->clientError();
    // For a server's session, an Error status is reported as a connection reset by the peer, and
    // any other status gives an empty text. Each call asks for the status.
    if (RequestStatusGet() == HTTPRequestStatus::Error) return TCPConnectionResetByPeer().getMessage();
    return "";
}

HTTPResultSnapshot* HTTPSessionInfo::ResultGet() {
    if (!impl_->snapshot) SetChild(impl_->snapshot, new HTTPResultSnapshot(*this));
    return impl_->snapshot.Get();
}

HTTPResultHistory* HTTPSessionInfo::ResultHistoryGet() {
    if (!impl_->history) SetChild(impl_->history, new HTTPResultHistory(*this));
    return impl_->history.Get();
}

ChildObject<TCPSessionInfo>& HTTPSessionInfo::TcpSessionSlot() {
    // An endpoint client's session refuses the TCP session slot with UnsupportedConfig.
    if (impl_->endpoint) throw PrivateExceptions::UnsupportedConfig();
    return impl_->tcpSession;
}

std::string HTTPSessionInfo::ConvertRoleToString(Role role) {
    switch (role) {
        case Role::Client: return "Client";
        case Role::Server: return "Server";
    }
    throw InvalidEnumException<Role>(role);
}

std::ostream& operator<<(std::ostream& os, HTTPSessionInfo::Role role) {
    return os << HTTPSessionInfo::ConvertRoleToString(role);
}

HTTPSessionInfo* HTTPClient::HttpSessionInfoGet() {
    if (!sessionInfo_) SetChild(sessionInfo_, new HTTPSessionInfo(*this));
    return sessionInfo_.Get();
}

void HTTPClient::HttpSessionInfoDestroy() { sessionInfo_.reset(); }

HTTPResultSnapshot* HTTPClient::ResultGet() { return HttpSessionInfoGet()->ResultGet(); }

HTTPSessionInfo* HTTPServer::HttpSessionInfoGet(const std::string& clientId) {
    const auto found = sessionInfos_.find(clientId);
    if (found != sessionInfos_.end()) return found->second.Get();
    // Made only when the id is not yet present; if construction throws, nothing is stored for
    // clientId.
    ChildObject<HTTPSessionInfo> handle = ChildObject<HTTPSessionInfo>::Create(new HTTPSessionInfo(*this, clientId));
    return sessionInfos_.emplace(clientId, std::move(handle)).first->second.Get();
}

void HTTPServer::HttpSessionInfoDestroy(const std::string& clientId) { sessionInfos_.erase(clientId); }

HTTPResultSnapshot* HTTPServer::ResultGet(const std::string& clientId) {
    return HttpSessionInfoGet(clientId)->ResultGet();
}

}  // namespace API
