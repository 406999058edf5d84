// The multi-session HTTP server of a port: serves the requests of
// multi-session HTTP clients on its listening TCP port.
//
// Made by KestrixPort::ProtocolHttpMultiServerAdd, which owns it. The
// constructor waits until the server-side object exists and sends nothing
// else. Finalize sends "HTTP.MultiServer.Destroy" (not awaited); the
// snapshot and the history go afterwards, with the server, sending
// nothing. Every setter sends its command, waits, and holds the value only
// once the traffic server accepted it; every getter but TcpPragueIsEnabled
// answers from what is held and asks the traffic server only while nothing
// is. The status is kept here from Start and Stop, never asked. One thread
// at a time; every command waits on the network.
#pragma once

#include <cstdint>
#include <ostream>

#include "api/core/ChildObject.h"
#include "api/core/RemoteObject.h"

namespace API {

class HTTPMultiResultHistory;
class HTTPMultiResultSnapshot;
class HTTPMultiServerImpl;
class KestrixPort;
class KestrixServer;
enum class TCPCongestionAvoidanceAlgorithm : int32_t;

enum class HTTPMultiServerStatus : int32_t { Stopped = 0, Started = 1 };

// "Stopped", "Started", or "(Invalid: <n>)" for any other value.
std::ostream& operator<<(std::ostream& os, HTTPMultiServerStatus status);

class HTTPMultiServer : public RemoteObject<HTTPMultiServer, KestrixPort, AbstractObject, HTTPMultiServerImpl> {
public:
    // Sends "HTTP.MultiServer.Create" with the port's id.
    explicit HTTPMultiServer(KestrixPort& port);
    // Releases the history, then the snapshot.
    ~HTTPMultiServer() override;

    // Registers "Status" and "Port" (a description asks for the port while
    // none is held).
    bool Initialize() override;

    KestrixPort* KestrixPortGet() const { return &OwnerGet(); }
    KestrixServer* KestrixServerGet() const;

    // Stopped until a Start is accepted; sends nothing.
    HTTPMultiServerStatus StatusGet() const;
    // Send their command whatever the status, which follows once accepted.
    void Start();
    void Stop();

    // The server's cumulative counters, made on first use (which reads
    // them once) and kept for the server's life; a failed creation keeps
    // nothing. Not owned by the caller.
    HTTPMultiResultSnapshot* ResultGet();
    // The server's history, made on first use (which fetches it once) and
    // kept likewise.
    HTTPMultiResultHistory* ResultHistoryGet();

    // The listening TCP port. A port below 1 is refused before sending
    // with PrivateExceptions::InvalidConfig (its information the value)
    // from the port's traffic server; no upper bound is checked.
    void PortSet(std::int32_t port);
    std::int32_t PortGet() const;
    void MaximumSegmentSizeSet(std::int32_t size);
    std::int32_t MaximumSegmentSizeGet() const;
    void ReceiveWindowInitialSizeSet(std::int32_t windowsize);
    std::int32_t ReceiveWindowInitialSizeGet() const;
    void ReceiveWindowScalingEnable(bool scaling);
    // Any non-zero answer reads as enabled.
    bool ReceiveWindowScalingIsEnabled() const;
    // The shift count of the window scale option.
    void ReceiveWindowScalingValueSet(std::int32_t scale);
    std::int32_t ReceiveWindowScalingValueGet() const;
    void SlowStartThresholdSet(std::int32_t ssthresh);
    std::int32_t SlowStartThresholdGet() const;
    // Sent as the algorithm's text; a value without one throws
    // InvalidEnumException<TCPCongestionAvoidanceAlgorithm> before
    // sending. The answer is read ignoring case; one that names no
    // algorithm throws PrivateExceptions::InvalidCongestionAvoider.
    void TcpCongestionAvoidanceAlgorithmSet(TCPCongestionAvoidanceAlgorithm algorithm);
    TCPCongestionAvoidanceAlgorithm TcpCongestionAvoidanceAlgorithmGet() const;
    // The value held by the last accepted TcpPragueEnable; before one, the
    // traffic server's answer on every call.
    void TcpPragueEnable(bool enable);
    bool TcpPragueIsEnabled();
    // Per result sample, ns.
    void SamplingIntervalDurationSet(std::int64_t interval);
    std::int64_t SamplingIntervalDurationGet() const;
    // Samples the traffic server keeps before they are fetched.
    void SamplingBufferLengthSet(std::int64_t length);
    std::int64_t SamplingBufferLengthGet() const;

    using Impl = HTTPMultiServerImpl;

private:
    ChildObject<HTTPMultiResultSnapshot> snapshot_;
    ChildObject<HTTPMultiResultHistory> history_;
};

}  // namespace API
