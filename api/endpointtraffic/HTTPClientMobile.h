// The HTTP client of a wireless endpoint: one request (a GET download or a
// PUT upload) of a size or a duration, optionally rate-limited, after an
// initial wait, to a remote address and port, run by the endpoint's
// scenario.
//
// Made by WirelessEndpoint::ProtocolHttpClientAdd, which owns it: the
// constructor waits for "HTTP.Client.Create" with the endpoint's id. A new
// client is a duration request of 0 with the method GET. Setters send
// first and cache only once the server accepted; a port below 1 raises
// Orvanta::Communication::InvalidConfig before anything is sent. The local
// port, the ids and the request status are asked on every call; the remote
// address and port, the server-client id, the history interval and the
// method while unknown. The session information (and through it the
// results) is made on first use. Finalize sends "HTTP.Client.Destroy"
// without waiting; the session information is released after it. One
// thread at a time; no locks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "api/core/RemoteObject.h"

namespace API {

class HTTPClientMobileImpl;
class HTTPResultHistory;
class HTTPResultSnapshot;
class HTTPSessionInfo;
class WirelessEndpoint;
enum class HTTPRequestMethod : int32_t;
enum class HTTPRequestStatus : int32_t;

class HTTPClientMobile : public RemoteObject<HTTPClientMobile, WirelessEndpoint> {
public:
    explicit HTTPClientMobile(WirelessEndpoint& endpoint);
    ~HTTPClientMobile() override;

    // Registers "Local.Port" ... "ServerId"; "Local.Port", "ClientId" and
    // "ServerId" ask the server whenever they are printed.
    bool Initialize() override;

    // Bytes; makes the request a size request.
    void RequestSizeSet(int64_t bytes);
    // The value of a size request, else 0.
    int64_t RequestSizeGet() const;
    // Nanoseconds; makes the request a duration request.
    void RequestDurationSet(int64_t nanoseconds);
    int64_t RequestDurationGet() const;
    // Bytes per second; 0: no limit.
    void RequestRateLimitSet(int64_t bytesPerSecond);
    int64_t RequestRateLimitGet() const;
    void RequestInitialTimeToWaitSet(int64_t nanoseconds);
    int64_t RequestInitialTimeToWaitGet();
    // Sent as its text ("GET", "PUT", ...); InvalidEnumException for a value
    // outside the enumeration, ParseEnumException for a text naming none
    // (letter case ignored), nothing sent in either case.
    void HttpMethodSet(HTTPRequestMethod method);
    void HttpMethodSet(const std::string& method);
    HTTPRequestMethod HttpMethodGet() const;
    void RemoteAddressSet(const std::string& address);
    std::string RemoteAddressGet() const;
    // Caches nothing: LocalPortGet asks on every call.
    void LocalPortSet(int32_t port);
    int32_t LocalPortGet() const;
    void RemotePortSet(int32_t port);
    int32_t RemotePortGet() const;
    void TypeOfServiceSet(int32_t typeOfService);
    int32_t TypeOfServiceGet() const;
    void LatencyEnable(bool enable);
    void LatencyEnable() { LatencyEnable(true); }
    void RestartEnable(bool enable);
    bool RestartIsEnabled() const;
    // Sets, then keeps what the server reports afterwards.
    void TcpPragueEnable(bool enable);
    // True without asking once the kept report is true; asks otherwise.
    bool TcpPragueIsEnabled() const;
    void HistorySamplingIntervalDurationSet(int64_t nanoseconds);
    int64_t HistorySamplingIntervalDurationGet() const;
    // InvalidEnumException of the wire status for an unknown code.
    HTTPRequestStatus RequestStatusGet() const;
    // Always "".
    std::string ErrorMessageGet() const;
    std::string ClientIdGet() const;
    std::string ServerIdGet() const;
    // Kept after the first read.
    std::string ServerClientIdGet() const;

    // Made on first use and owned by the client.
    HTTPSessionInfo* HttpSessionInfoGet();
    void HttpSessionInfoDestroy();
    HTTPResultSnapshot* ResultGet();
    HTTPResultHistory* ResultHistoryGet();

private:
    HTTPClientMobileImpl& state() const;
    std::unique_ptr<HTTPClientMobileImpl> state_;
};

}  // namespace API
