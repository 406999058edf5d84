/*
 * Drives a remote multi-session HTTP server under a port: each setter sends its command and then
 * records the value in the Impl, and each getter goes through HeldOrFetched (one through
 * HeldOrAsked) with that same Impl field. Start and Stop send their command and then set the
 * status held here, which is never read back from the server. The cumulative snapshot and the
 * history are created on first request as children and released before the rest of the server. The
 * port's add, list and remove of these servers are defined at the end.
 */
#include "api/http/multi/HTTPMultiServer.h"

#include <optional>

#include "api/core/Exception.h"
#include "api/http/HTTPEnumerations.h"
#include "api/http/multi/HTTPMultiResultHistory.h"
#include "api/http/multi/HTTPMultiResultSnapshot.h"
#include "api/http/multi/HTTPMultiSettings.h"
#include "api/port/KestrixPortImpl.h"
#include "api/server/KestrixServer.h"
#include "communication/HTTPClientCommands.h"
#include "communication/HTTPMultiClientTypes.h"

namespace API {

namespace MultiServerCommands = Orvanta::Communication::HTTP::MultiServer;
using Detail::HeldOrAsked;
using Detail::HeldOrFetched;
using Detail::SendThenHold;
using Detail::SendTo;

// A value outside the two cases prints "(Invalid: n)" instead of throwing. For example, 7 prints
// "(Invalid: 7)".
std::ostream& operator<<(std::ostream& os, HTTPMultiServerStatus status) {
    switch (status) {
        case HTTPMultiServerStatus::Stopped: return os << "Stopped";
        case HTTPMultiServerStatus::Started: return os << "Started";
    }
    return os << "(Invalid: " << static_cast<int32_t>(status) << ")";
}

// The status and the settings the server holds, as last sent or read.
class HTTPMultiServerImpl {
public:
    // Starts as Stopped and changes only through Start and Stop below.
    HTTPMultiServerStatus status = HTTPMultiServerStatus::Stopped;
    std::optional<std::int32_t> maximumSegmentSize;
    std::optional<std::int32_t> port;
    std::optional<std::int32_t> initialReceiveWindow;
    std::optional<bool> windowScaling;
    std::optional<std::int32_t> windowScaleFactor;
    std::optional<std::int32_t> slowStartThreshold;
    std::optional<TCPCongestionAvoidanceAlgorithm> congestionAvoidance;
    std::optional<std::int64_t> samplingInterval;
    std::optional<std::int64_t> samplingBufferLength;
    std::optional<bool> pragueEnabled;
};

// The remote object is created by the Create command under `port`; the Destroy command is
// registered for its teardown.
HTTPMultiServer::HTTPMultiServer(KestrixPort& port)
    : RemoteObject(port, "HTTPMultiServer", CreateUnder<MultiServerCommands::Create>(port),
                   &SendDestroy<MultiServerCommands::Destroy>) {
    ImplReset(new Impl());
}

// The history and the snapshot are released explicitly here, before the base destructors run.
HTTPMultiServer::~HTTPMultiServer() {
    history_.reset();
    snapshot_.reset();
}

bool HTTPMultiServer::Initialize() {
    RegisterAttribute("Status", &HTTPMultiServer::StatusGet);
    RegisterAttribute("Port", &HTTPMultiServer::PortGet);
    return RemoteObject::Initialize();
}

KestrixServer* HTTPMultiServer::KestrixServerGet() const { return OwnerGet().ServerGet(); }

HTTPMultiServerStatus HTTPMultiServer::StatusGet() const { return impl().status; }

// The status changes only after SendTo returns, so a send that throws leaves the status as it was.
void HTTPMultiServer::Start() {
    SendTo<MultiServerCommands::Start>(*this);
    impl().status = HTTPMultiServerStatus::Started;
}

void HTTPMultiServer::Stop() {
    SendTo<MultiServerCommands::Stop>(*this);
    impl().status = HTTPMultiServerStatus::Stopped;
}

// Created once, on the first call; later calls return the same child until the server is
// destroyed.
HTTPMultiResultSnapshot* HTTPMultiServer::ResultGet() {
    if (!snapshot_) SetChild(snapshot_, HTTPMultiResultSnapshot::Create(*this));
    return snapshot_.Get();
}

HTTPMultiResultHistory* HTTPMultiServer::ResultHistoryGet() {
    if (!history_) SetChild(history_, HTTPMultiResultHistory::Create(*this));
    return history_.Get();
}

// The port is checked against this server through try_instantiate before anything is sent, so a
// value it rejects reaches neither the server nor the held field.
void HTTPMultiServer::PortSet(std::int32_t port) {
    using ListeningPort = Orvanta::Communication::HTTP::TcpPort;
    const ListeningPort checked = try_instantiate<ListeningPort>(*KestrixServerGet(), port);
    SendThenHold<MultiServerCommands::SetPort>(*this, impl().port, checked.get());
}
std::int32_t HTTPMultiServer::PortGet() const { return HeldOrFetched<MultiServerCommands::GetPort>(*this, impl().port); }

void HTTPMultiServer::MaximumSegmentSizeSet(std::int32_t size) {
    SendThenHold<MultiServerCommands::SetMaximumSegmentSize>(*this, impl().maximumSegmentSize, size);
}
std::int32_t HTTPMultiServer::MaximumSegmentSizeGet() const {
    return HeldOrFetched<MultiServerCommands::GetMaximumSegmentSize>(*this, impl().maximumSegmentSize);
}

void HTTPMultiServer::ReceiveWindowInitialSizeSet(std::int32_t windowsize) {
    SendThenHold<MultiServerCommands::SetInitialWindowSize>(*this, impl().initialReceiveWindow, windowsize);
}
std::int32_t HTTPMultiServer::ReceiveWindowInitialSizeGet() const {
    return HeldOrFetched<MultiServerCommands::GetInitialWindowSize>(*this, impl().initialReceiveWindow);
}

void HTTPMultiServer::ReceiveWindowScalingEnable(bool scaling) {
    SendThenHold<MultiServerCommands::SetWindowScaleEnabled>(*this, impl().windowScaling, scaling);
}
// The server answers with an integer, and any non-zero value reads as enabled.
bool HTTPMultiServer::ReceiveWindowScalingIsEnabled() const {
    return HeldOrFetched<MultiServerCommands::IsWindowScaleEnabled>(*this, impl().windowScaling,
                                                                    [](std::int32_t value) { return value != 0; });
}

void HTTPMultiServer::ReceiveWindowScalingValueSet(std::int32_t scale) {
    SendThenHold<MultiServerCommands::SetWindowScaleFactor>(*this, impl().windowScaleFactor, scale);
}
std::int32_t HTTPMultiServer::ReceiveWindowScalingValueGet() const {
    return HeldOrFetched<MultiServerCommands::GetWindowScaleFactor>(*this, impl().windowScaleFactor);
}

void HTTPMultiServer::SlowStartThresholdSet(std::int32_t ssthresh) {
    SendThenHold<MultiServerCommands::SetSlowStartThreshold>(*this, impl().slowStartThreshold, ssthresh);
}
std::int32_t HTTPMultiServer::SlowStartThresholdGet() const {
    return HeldOrFetched<MultiServerCommands::GetSlowStartThreshold>(*this, impl().slowStartThreshold);
}

// The algorithm is sent as its text, while the enum value itself is what is held.
void HTTPMultiServer::TcpCongestionAvoidanceAlgorithmSet(TCPCongestionAvoidanceAlgorithm algorithm) {
    SendThenHold<MultiServerCommands::SetCongestionAvoidanceAlgorithm>(
        *this, impl().congestionAvoidance, ConvertTCPCongestionAvoidanceAlgorithmToString(algorithm), algorithm);
}
// The server's text answer is parsed back into the enum by
// ParseTCPCongestionAvoidanceAlgorithmFromString.
TCPCongestionAvoidanceAlgorithm HTTPMultiServer::TcpCongestionAvoidanceAlgorithmGet() const {
    return HeldOrFetched<MultiServerCommands::GetCongestionAvoidanceAlgorithm>(
        *this, impl().congestionAvoidance,
        [](const std::string& text) { return ParseTCPCongestionAvoidanceAlgorithmFromString(text); });
}

void HTTPMultiServer::TcpPragueEnable(bool enable) {
    SendThenHold<MultiServerCommands::SetPragueEnabled>(*this, impl().pragueEnabled, enable);
}
bool HTTPMultiServer::TcpPragueIsEnabled() {
    return HeldOrAsked<MultiServerCommands::IsPragueEnabled>(*this, impl().pragueEnabled);
}

void HTTPMultiServer::SamplingIntervalDurationSet(std::int64_t interval) {
    SendThenHold<MultiServerCommands::SetSnapshotInterval>(*this, impl().samplingInterval, interval);
}
std::int64_t HTTPMultiServer::SamplingIntervalDurationGet() const {
    return HeldOrFetched<MultiServerCommands::GetSnapshotInterval>(*this, impl().samplingInterval);
}

void HTTPMultiServer::SamplingBufferLengthSet(std::int64_t length) {
    SendThenHold<MultiServerCommands::SetSnapshotBufferLength>(*this, impl().samplingBufferLength, length);
}
std::int64_t HTTPMultiServer::SamplingBufferLengthGet() const {
    return HeldOrFetched<MultiServerCommands::GetSnapshotBufferLength>(*this, impl().samplingBufferLength);
}

// ---- The port's multi-session servers ----

HTTPMultiServer* KestrixPort::ProtocolHttpMultiServerAdd() { return impl().add(impl().httpMultiServers); }
// Returns the servers the port currently holds.
std::vector<HTTPMultiServer*> KestrixPort::ProtocolHttpMultiServerGet() { return impl().httpMultiServers.Objects(); }
void KestrixPort::ProtocolHttpMultiServerRemove(HTTPMultiServer& server) { impl().httpMultiServers.Remove(&server); }

}  // namespace API
