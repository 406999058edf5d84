// The multi-session HTTP client of a port: a server-side client that keeps
// up to a number of concurrent HTTP requests running towards a
// multi-session HTTP server until its total duration, total size or
// connection limit is reached.
//
// Made by KestrixPort::ProtocolHttpMultiClientAdd, which owns it. The
// constructor waits until the server has created the client and sends
// nothing else. Finalize sends "HTTP.MultiClient.Destroy" (not awaited);
// the snapshot and the history go afterwards, with the client, sending
// nothing. Every setter sends its command, waits, and holds the value only
// once the server accepted it; the client checks no value itself. Each
// getter says where its value comes from. The status lives on the server.
// One thread at a time; every command waits on the network.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/RemoteObject.h"
#include "api/http/multi/HTTPMultiClientStatus.h"

namespace API {

class HTTPMultiClientImpl;
class HTTPMultiResultHistory;
class HTTPMultiResultSnapshot;
class KestrixPort;

class HTTPMultiClient : public RemoteObject<HTTPMultiClient, KestrixPort, AbstractObject, HTTPMultiClientImpl> {
public:
    // Sends "HTTP.MultiClient.Create" with the port's id.
    explicit HTTPMultiClient(KestrixPort& port);
    // Releases the history, then the snapshot.
    ~HTTPMultiClient() override;

    // Registers the attributes of the held settings.
    bool Initialize() override;

    // Send their command whatever the status; the server decides.
    void Start();
    void Stop();
    // Asked on every call.
    HTTPMultiClientStatus StatusGet() const;
    // Whether the flow finished or was stopped; asked on every call.
    bool FinishedGet() const;

    // The client's cumulative counters, made on first use (which reads
    // them once) and kept for the client's life; a failed creation keeps
    // nothing. Not owned by the caller.
    HTTPMultiResultSnapshot* ResultGet();
    // The client's history, made on first use (which fetches it once) and
    // kept likewise.
    HTTPMultiResultHistory* ResultHistoryGet();

    // Held settings, answered without asking: ns, bytes, bytes per second
    // (0 no limit), the number of concurrent requests (1 until set), the
    // connection limit (0 none), the remote address text and port, the
    // type of service and the IPv6 flow label.
    void DurationSet(std::int64_t nanoseconds);
    std::int64_t DurationGet();
    void SizeSet(std::int64_t bytes);
    std::int64_t SizeGet();
    void SessionDurationSet(std::int64_t nanoseconds);
    std::int64_t SessionDurationGet() const;
    void SessionSizeSet(std::int64_t bytes);
    std::int64_t SessionSizeGet() const;
    void SessionRateLimitSet(std::int64_t bytesPerSecond);
    std::int64_t SessionRateLimitGet() const;
    void InitialTimeToWaitSet(std::int64_t nanoseconds);
    std::int64_t InitialTimeToWaitGet() const;
    void MaximumConcurrentRequestsSet(std::int32_t requests);
    std::int32_t MaximumConcurrentRequestsGet();
    void CumulativeConnectionLimitSet(std::int32_t connections);
    std::int32_t CumulativeConnectionLimitGet();
    void RemoteAddressSet(const std::string& address);
    std::string RemoteAddressGet() const;
    void RemotePortSet(std::int32_t port);
    std::int32_t RemotePortGet() const;
    void TypeOfServiceSet(std::int32_t typeOfService);
    std::int32_t TypeOfServiceGet() const;
    void FlowLabelSet(std::int32_t flowLabel);
    std::int32_t FlowLabelGet() const;

    // Settings asked from the server until one value is held: a maximum
    // segment size of 0 and an empty port range count as none.
    void MaximumConcurrentConnectionAttemptsSet(std::int32_t attempts);
    std::int32_t MaximumConcurrentConnectionAttemptsGet();
    void MaximumSegmentSizeSet(std::int32_t bytes);
    std::int32_t MaximumSegmentSizeGet() const;
    void ReceiveWindowScalingValueSet(std::int32_t scale);
    std::int32_t ReceiveWindowScalingValueGet() const;
    // Per result sample, ns.
    void SamplingIntervalDurationSet(std::int64_t nanoseconds);
    std::int64_t SamplingIntervalDurationGet() const;
    // Samples the server keeps.
    void SamplingBufferLengthSet(std::int64_t samples);
    std::int64_t SamplingBufferLengthGet() const;
    // Sends the method's text; a value without one throws
    // InvalidEnumException<HTTPRequestMethod>, a text that names no method
    // PrivateExceptions::ParseEnumException, both before sending. The
    // server's text is read ignoring case.
    void HttpMethodSet(HTTPRequestMethod method);
    void HttpMethodSet(const std::string& method);
    HTTPRequestMethod HttpMethodGet() const;
    // Sent and held in the order given, unchecked.
    void LocalPortRangeSet(std::int32_t first, std::int32_t last);
    std::vector<std::int32_t> LocalPortRangeGet() const;

    // The value held by the last accepted TcpPragueEnable; before one, the
    // server's answer on every call.
    void TcpPragueEnable(bool enable);
    bool TcpPragueIsEnabled();

    // Settings asked from the server on every call.
    void ReceiveWindowInitialSizeSet(std::int32_t bytes);
    std::int32_t ReceiveWindowInitialSizeGet() const;
    void ReceiveWindowScalingEnable(bool enable);
    bool ReceiveWindowScalingIsEnabled() const;
    void SlowStartThresholdSet(std::int32_t bytes);
    std::int32_t SlowStartThresholdGet() const;
    // Sent as the algorithm's text in lower case; a value without one
    // throws InvalidEnumException<TCPCongestionAvoidanceAlgorithm> before
    // sending. The server's text is read ignoring case; one that names no
    // algorithm throws PrivateExceptions::InvalidCongestionAvoider.
    void TcpCongestionAvoidanceAlgorithmSet(TCPCongestionAvoidanceAlgorithm algorithm);
    TCPCongestionAvoidanceAlgorithm TcpCongestionAvoidanceAlgorithmGet() const;

    using Impl = HTTPMultiClientImpl;

private:
    ChildObject<HTTPMultiResultSnapshot> snapshot_;
    ChildObject<HTTPMultiResultHistory> history_;
};

}  // namespace API
