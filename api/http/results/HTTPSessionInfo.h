// One HTTP session as its HTTP client or the HTTP server that served one
// client sees it: the request's type, value and method, read once at
// creation, the request status and error text, asked each time, and the
// session's counters (HTTPResultSnapshot), and beneath it the TCP
// connection (TCPSessionInfo).
//
// Made by HTTPClient::HttpSessionInfoGet or HTTPServer::HttpSessionInfoGet,
// which own it: the constructor creates the server's session information
// ("HTTP.SessionInfo.CreateClientInfo" or ".CreateServerInfoForClient")
// and reads its type, value and method, waiting for each; when a read
// fails, "HTTP.SessionInfo.Destroy" goes out (not awaited) before the
// error leaves. Initialize makes the snapshot, which reads the counters
// once; the history (HTTPResultHistory) comes on first request. Finalize
// sends "HTTP.SessionInfo.Destroy" (not awaited), then releases the
// history and the snapshot. Every later command names the session
// information on its owner's connection. One thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/core/Proxy.h"
#include "api/results/ResultOwner.h"
#include "rpc/ClientObject.h"

namespace API {

class HTTPClient;
class HTTPClientMobile;
class HTTPResultHistory;
class HTTPResultSnapshot;
class HTTPServer;
class TCPSessionInfo;
enum class HTTPRequestMethod : int32_t;
enum class HTTPRequestStatus : int32_t;
enum class HTTPRequestType : int32_t;

class HTTPSessionInfo : public AbstractObject,
                        public Orvanta::RPC::ClientObject<HTTPSessionInfo>,
                        public proxy::Proxiable<HTTPSessionInfo>,
                        public ResultOwner {
public:
    enum class Role : int32_t { Client = 0, Server = 1 };

    // The session of an HTTP client's request.
    explicit HTTPSessionInfo(HTTPClient& client);
    // The session of an endpoint's HTTP client; defined in its area.
    explicit HTTPSessionInfo(HTTPClientMobile& client);
    // The session an HTTP server ran for the client with this id.
    HTTPSessionInfo(HTTPServer& server, const std::string& clientId);
    ~HTTPSessionInfo() override;

    // Registers "Role", "Request.Status" (a port client's session only),
    // "Request.Method" and "Request.Duration" or "Request.Size", then
    // makes the snapshot. A request type code other than 1 and 2 throws
    // InvalidEnumException<Orvanta::Communication::HTTP::RequestType>.
    bool Initialize() override;
    // Sends "HTTP.SessionInfo.Destroy" without waiting, then releases the
    // history and the snapshot.
    bool Finalize() override;

    Role RoleGet() const;
    HTTPRequestType RequestTypeGet() const;
    // Nanoseconds or bytes, as the request type says.
    std::int64_t RequestValueGet() const;
    // The request value when the request is of that type, else 0.
    std::int64_t RequestDurationGet() const;
    std::int64_t RequestSizeGet() const;
    HTTPRequestMethod RequestMethodGet() const;
    // A client's session asks its client; a server's session sends
    // "HTTP.SessionInfo.GetRequestStatus". Asked on every call.
    HTTPRequestStatus RequestStatusGet() const;
    // A client's session: its client's error text. A server's session:
    // "TCP connection was reset by peer" for a session that ended in
    // error, else "". Asked on every call.
    std::string ErrorMessageGet() const;
    // The client id given to the server; "" for a client's session.
    std::string ServerClientIdGet() const;
    // Whether the owner is the session's client (the server otherwise).
    bool SeenFromClient() const;

    // The cumulative counters; made by Initialize. Not owned by the caller.
    HTTPResultSnapshot* ResultGet();
    // The history, made on first use (which fetches it once) and kept; a
    // failed creation keeps nothing. Not owned by the caller.
    HTTPResultHistory* ResultHistoryGet();
    // The TCP connection beneath the session, made on first use (which
    // creates it on the server and reads its counters once) and kept; a
    // failed creation keeps nothing. Not owned by the caller. An endpoint
    // client's session has none: PrivateExceptions::UnsupportedConfig,
    // nothing sent.
    TCPSessionInfo* TcpSessionInfoGet();

    // "Client" or "Server"; any other value throws
    // InvalidEnumException<HTTPSessionInfo::Role>.
    static std::string ConvertRoleToString(Role role);

private:
    // Who made the session information, and on which connection. A
    // client's session asks its client for the status and the error text.
    // An endpoint's client says so: its session's description shows no
    // status and there is no TCP connection beneath it.
    struct Owner {
        AbstractObject& parent;
        const Orvanta::RPC::Client& client;
        HTTPServer* httpServer;
        std::string clientId;
        std::function<HTTPRequestStatus()> clientStatus;
        std::function<std::string()> clientError;
        bool endpoint = false;
    };
    HTTPSessionInfo(const Owner& owner, const Orvanta::RPC::RemoteId& id);
    // The handle TcpSessionInfoGet fills; released before the others.
    // PrivateExceptions::UnsupportedConfig for an endpoint client's session.
    ChildObject<TCPSessionInfo>& TcpSessionSlot();

    class Impl;
    std::unique_ptr<Impl> impl_;
};

std::ostream& operator<<(std::ostream& os, HTTPSessionInfo::Role role);

}  // namespace API
