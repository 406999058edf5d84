/*
 * Keeps a multi-session HTTP client of a port in step with its server-side counterpart. Each
 * setting goes through one of the Detail helpers. SendThenHold stores the accepted value in the
 * HTTPMultiClientImpl, HeldOrFetched and HeldOrAsked answer from that store or from the server,
 * and SendTo sends with nothing held. The attributes registered in Initialize read the same store,
 * so they show held values without a round trip. The result snapshot and history are child objects
 * created lazily on first request.
 */
#include "api/http/multi/HTTPMultiClient.h"

#include <optional>

#include "api/core/Helpers.h"
#include "api/http/HTTPEnumerations.h"
#include "api/http/multi/HTTPMultiResultHistory.h"
#include "api/http/multi/HTTPMultiResultSnapshot.h"
#include "api/http/multi/HTTPMultiSettings.h"
#include "api/port/KestrixPortImpl.h"
#include "api/units/DataSize.h"
#include "api/units/Duration.h"
#include "communication/HTTPMultiClientTypes.h"

namespace API {

namespace MultiClientCommands = Orvanta::Communication::HTTP::MultiClient;
using Detail::HeldOrAsked;
using Detail::HeldOrFetched;
using Detail::SendThenHold;
using Detail::SendTo;

// The settings the client holds, as last sent or read.
class HTTPMultiClientImpl {
public:
    std::string remoteAddress;
    std::int32_t remotePort = 0;
    // An empty optional means nothing is held yet, so the matching getter asks the server; the
    // same holds for the other optionals below.
    std::optional<std::int32_t> receiveWindowScale;
    std::int32_t maximumSegmentSize = 0;  // 0: none held
    // Starts at 1, which MaximumConcurrentRequestsGet and the NumberOfConnections attribute report
    // until a set is accepted.
    std::int32_t maximumConcurrentRequests = 1;
    std::optional<std::int32_t> maximumConcurrentConnectionAttempts;
    std::int32_t cumulativeConnectionLimit = 0;
    std::int32_t typeOfService = 0;
    std::int32_t flowLabel = 0;
    // Durations are held in nanoseconds and sizes in bytes; only the attributes wrap them in
    // Duration and DataSize.
    std::int64_t duration = 0;
    std::int64_t sessionDuration = 0;
    std::int64_t size = 0;
    std::int64_t sessionSize = 0;
    std::int64_t sessionRateLimit = 0;
    std::int64_t initialTimeToWait = 0;
    // LocalPortRangeSet holds it as exactly {first, last}.
    std::vector<std::int32_t> localPortRange;  // empty: none held
    std::optional<std::int64_t> samplingIntervalDuration;
    std::optional<std::int64_t> samplingBufferLength;
    std::optional<bool> pragueEnabled;
    // Held as the enum value, while the server is sent, and answers with, its text.
    std::optional<HTTPRequestMethod> httpMethod;
};

HTTPMultiClient::HTTPMultiClient(KestrixPort& port)
    : RemoteObject(port, "HTTPMultiClient", CreateUnder<MultiClientCommands::Create>(port),
                   &SendDestroy<MultiClientCommands::Destroy>) {
    // Runs only after the base constructor has created the server-side object, so a failed
    // creation never builds an Impl.
    ImplReset(new Impl());
}

HTTPMultiClient::~HTTPMultiClient() {
    // The explicit resets fix the release order: history first, then snapshot.
    history_.reset();
    snapshot_.reset();
}

bool HTTPMultiClient::Initialize() {
    // Each lambda reads impl() when the attribute is queried, not now, so setters accepted later
    // show up. Only these eight held values are exposed as attributes.
    RegisterAttribute("RemoteAddress", [this] { return impl().remoteAddress; });
    RegisterAttribute("RemotePort", [this] { return impl().remotePort; });
    RegisterAttribute("Duration", [this] { return Duration(impl().duration); });
    RegisterAttribute("Size", [this] { return DataSize(impl().size); });
    RegisterAttribute("SessionDuration", [this] { return Duration(impl().sessionDuration); });
    RegisterAttribute("SessionSize", [this] { return DataSize(impl().sessionSize); });
    // The attribute named NumberOfConnections reports maximumConcurrentRequests.
    RegisterAttribute("NumberOfConnections", [this] { return impl().maximumConcurrentRequests; });
    RegisterAttribute("CumulativeConnectionLimit", [this] { return impl().cumulativeConnectionLimit; });
    return RemoteObject::Initialize();
}

void HTTPMultiClient::Start() { SendTo<MultiClientCommands::Start>(*this); }
void HTTPMultiClient::Stop() { SendTo<MultiClientCommands::Stop>(*this); }

HTTPMultiClientStatus HTTPMultiClient::StatusGet() const {
    // The answer is a wire code, which HTTPMultiClientStatusFromWireCode maps; a code it does not
    // know throws.
    return HTTPMultiClientStatusFromWireCode(SendTo<MultiClientCommands::GetStatus>(*this));
}
bool HTTPMultiClient::FinishedGet() const { return SendTo<MultiClientCommands::IsFinished>(*this); }

HTTPMultiResultSnapshot* HTTPMultiClient::ResultGet() {
    // Created only while snapshot_ is empty. If Create throws, SetChild never runs and the next
    // call tries again.
    if (!snapshot_) SetChild(snapshot_, HTTPMultiResultSnapshot::Create(*this));
    return snapshot_.Get();
}

HTTPMultiResultHistory* HTTPMultiClient::ResultHistoryGet() {
    // Same lazy pattern as ResultGet, kept in history_.
    if (!history_) SetChild(history_, HTTPMultiResultHistory::Create(*this));
    return history_.Get();
}

// ---- Held settings ----

void HTTPMultiClient::DurationSet(std::int64_t nanoseconds) {
    // Example: DurationSet(30'000'000'000) sends 30 s as nanoseconds; once accepted, DurationGet
    // and the Duration attribute return it with no further command.
    SendThenHold<MultiClientCommands::SetTotalDuration>(*this, impl().duration, nanoseconds);
}
std::int64_t HTTPMultiClient::DurationGet() { return impl().duration; }

void HTTPMultiClient::SizeSet(std::int64_t bytes) {
    SendThenHold<MultiClientCommands::SetTotalSize>(*this, impl().size, bytes);
}
std::int64_t HTTPMultiClient::SizeGet() { return impl().size; }

void HTTPMultiClient::SessionDurationSet(std::int64_t nanoseconds) {
    SendThenHold<MultiClientCommands::SetSessionDuration>(*this, impl().sessionDuration, nanoseconds);
}
std::int64_t HTTPMultiClient::SessionDurationGet() const { return impl().sessionDuration; }

void HTTPMultiClient::SessionSizeSet(std::int64_t bytes) {
    SendThenHold<MultiClientCommands::SetSessionSize>(*this, impl().sessionSize, bytes);
}
std::int64_t HTTPMultiClient::SessionSizeGet() const { return impl().sessionSize; }

void HTTPMultiClient::SessionRateLimitSet(std::int64_t bytesPerSecond) {
    SendThenHold<MultiClientCommands::SetSessionRateLimit>(*this, impl().sessionRateLimit, bytesPerSecond);
}
std::int64_t HTTPMultiClient::SessionRateLimitGet() const { return impl().sessionRateLimit; }

void HTTPMultiClient::InitialTimeToWaitSet(std::int64_t nanoseconds) {
    SendThenHold<MultiClientCommands::SetInitialTimeToWait>(*this, impl().initialTimeToWait, nanoseconds);
}
std::int64_t HTTPMultiClient::InitialTimeToWaitGet() const { return impl().initialTimeToWait; }

void HTTPMultiClient::MaximumConcurrentRequestsSet(std::int32_t requests) {
    // A rejected value leaves the previous count in place, which is 1 at first.
    SendThenHold<MultiClientCommands::SetMaximumConcurrentRequests>(*this, impl().maximumConcurrentRequests,
                                                                    requests);
}
std::int32_t HTTPMultiClient::MaximumConcurrentRequestsGet() { return impl().maximumConcurrentRequests; }

void HTTPMultiClient::CumulativeConnectionLimitSet(std::int32_t connections) {
    SendThenHold<MultiClientCommands::SetCumulativeConnectionLimit>(*this, impl().cumulativeConnectionLimit,
                                                                    connections);
}
std::int32_t HTTPMultiClient::CumulativeConnectionLimitGet() { return impl().cumulativeConnectionLimit; }

void HTTPMultiClient::RemoteAddressSet(const std::string& address) {
    SendThenHold<MultiClientCommands::SetRemoteAddress>(*this, impl().remoteAddress, address);
}
std::string HTTPMultiClient::RemoteAddressGet() const { return impl().remoteAddress; }

void HTTPMultiClient::RemotePortSet(std::int32_t port) {
    SendThenHold<MultiClientCommands::SetRemotePort>(*this, impl().remotePort, port);
}
std::int32_t HTTPMultiClient::RemotePortGet() const { return impl().remotePort; }

void HTTPMultiClient::TypeOfServiceSet(std::int32_t typeOfService) {
    SendThenHold<MultiClientCommands::SetTypeOfService>(*this, impl().typeOfService, typeOfService);
}
std::int32_t HTTPMultiClient::TypeOfServiceGet() const { return impl().typeOfService; }

void HTTPMultiClient::FlowLabelSet(std::int32_t flowLabel) {
    SendThenHold<MultiClientCommands::SetFlowLabel>(*this, impl().flowLabel, flowLabel);
}
std::int32_t HTTPMultiClient::FlowLabelGet() const { return impl().flowLabel; }

// ---- Settings asked until held ----

void HTTPMultiClient::MaximumConcurrentConnectionAttemptsSet(std::int32_t attempts) {
    // Filling the optional makes later gets answer locally instead of asking the server.
    SendThenHold<MultiClientCommands::SetMaximumConcurrentConnectionAttempts>(
        *this, impl().maximumConcurrentConnectionAttempts, attempts);
}
std::int32_t HTTPMultiClient::MaximumConcurrentConnectionAttemptsGet() {
    return HeldOrFetched<MultiClientCommands::GetMaximumConcurrentConnectionAttempts>(
        *this, impl().maximumConcurrentConnectionAttempts);
}

void HTTPMultiClient::MaximumSegmentSizeSet(std::int32_t bytes) {
    SendThenHold<MultiClientCommands::SetMaximumSegmentSize>(*this, impl().maximumSegmentSize, bytes);
}
std::int32_t HTTPMultiClient::MaximumSegmentSizeGet() const {
    // The third argument is the value that counts as nothing held, so while maximumSegmentSize is
    // still 0 the server is asked.
    return HeldOrFetched<MultiClientCommands::GetMaximumSegmentSize>(*this, impl().maximumSegmentSize, 0);
}

void HTTPMultiClient::ReceiveWindowScalingValueSet(std::int32_t scale) {
    SendThenHold<MultiClientCommands::SetReceiveWindowScale>(*this, impl().receiveWindowScale, scale);
}
std::int32_t HTTPMultiClient::ReceiveWindowScalingValueGet() const {
    return HeldOrFetched<MultiClientCommands::GetReceiveWindowScale>(*this, impl().receiveWindowScale);
}

void HTTPMultiClient::SamplingIntervalDurationSet(std::int64_t nanoseconds) {
    SendThenHold<MultiClientCommands::SetSnapshotInterval>(*this, impl().samplingIntervalDuration, nanoseconds);
}
std::int64_t HTTPMultiClient::SamplingIntervalDurationGet() const {
    return HeldOrFetched<MultiClientCommands::GetSnapshotInterval>(*this, impl().samplingIntervalDuration);
}

void HTTPMultiClient::SamplingBufferLengthSet(std::int64_t samples) {
    SendThenHold<MultiClientCommands::SetSnapshotBufferLength>(*this, impl().samplingBufferLength, samples);
}
std::int64_t HTTPMultiClient::SamplingBufferLengthGet() const {
    return HeldOrFetched<MultiClientCommands::GetSnapshotBufferLength>(*this, impl().samplingBufferLength);
}

void HTTPMultiClient::HttpMethodSet(HTTPRequestMethod method) {
    // The value sent differs from the value held: the table text goes out and the enum is kept.
    // The conversion runs while the arguments are built, so a method without a text throws before
    // anything is sent.
    SendThenHold<MultiClientCommands::SetHTTPMethod>(*this, impl().httpMethod, ConvertHTTPRequestMethodToString(method),
                                                     method);
}
// Parsing first normalises case, so "get" becomes Get and goes out as "GET".
void HTTPMultiClient::HttpMethodSet(const std::string& method) { HttpMethodSet(ParseHTTPRequestMethodFromString(method)); }
HTTPRequestMethod HTTPMultiClient::HttpMethodGet() const {
    // The server's text is parsed through the lambda, so a text naming no method throws
    // ParseEnumException from this getter.
    return HeldOrFetched<MultiClientCommands::GetHTTPMethod>(
        *this, impl().httpMethod, [](const std::string& text) { return ParseHTTPRequestMethodFromString(text); });
}

void HTTPMultiClient::LocalPortRangeSet(std::int32_t first, std::int32_t last) {
    // This does not use SendThenHold: the pair is sent as two arguments but held as one vector.
    // The vector is assigned only after the send returns, so a throwing send leaves the old range;
    // LocalPortRangeSet(5000, 6000) holds {5000, 6000}.
    SendTo<MultiClientCommands::SetLocalPortRange>(*this, first, last);
    impl().localPortRange = {first, last};
}
std::vector<std::int32_t> HTTPMultiClient::LocalPortRangeGet() const {
    // The empty vector passed last is the nothing-held marker and matches localPortRange's
    // default.
    return HeldOrFetched<MultiClientCommands::GetLocalPortRange>(*this, impl().localPortRange,
                                                                 std::vector<std::int32_t>());
}

// ---- Held only once set ----

void HTTPMultiClient::TcpPragueEnable(bool enable) {
    SendThenHold<MultiClientCommands::SetPragueEnabled>(*this, impl().pragueEnabled, enable);
}
bool HTTPMultiClient::TcpPragueIsEnabled() {
    // Only TcpPragueEnable fills pragueEnabled; an answer from the server here is returned without
    // being held.
    return HeldOrAsked<MultiClientCommands::IsPragueEnabled>(*this, impl().pragueEnabled);
}

// ---- Asked on every call ----

void HTTPMultiClient::ReceiveWindowInitialSizeSet(std::int32_t bytes) {
    // Nothing is held for these TCP settings, so each get costs a command and its wait.
    SendTo<MultiClientCommands::SetInitialWindowSize>(*this, bytes);
}
std::int32_t HTTPMultiClient::ReceiveWindowInitialSizeGet() const {
    return SendTo<MultiClientCommands::GetInitialWindowSize>(*this);
}

void HTTPMultiClient::ReceiveWindowScalingEnable(bool enable) {
    SendTo<MultiClientCommands::SetWindowScaleEnabled>(*this, enable);
}
bool HTTPMultiClient::ReceiveWindowScalingIsEnabled() const {
    return SendTo<MultiClientCommands::IsWindowScaleEnabled>(*this);
}

void HTTPMultiClient::SlowStartThresholdSet(std::int32_t bytes) {
    SendTo<MultiClientCommands::SetSlowStartThreshold>(*this, bytes);
}
std::int32_t HTTPMultiClient::SlowStartThresholdGet() const {
    return SendTo<MultiClientCommands::GetSlowStartThreshold>(*this);
}

void HTTPMultiClient::TcpCongestionAvoidanceAlgorithmSet(TCPCongestionAvoidanceAlgorithm algorithm) {
    // The table texts are already lower case, so NewRenoWithCubic goes out as
    // "newreno-with-cubic"; lowering keeps the sent text lower case whatever the table holds.
    SendTo<MultiClientCommands::SetCongestionAvoidanceAlgorithm>(
        *this, StringToLower(ConvertTCPCongestionAvoidanceAlgorithmToString(algorithm)));
}
TCPCongestionAvoidanceAlgorithm HTTPMultiClient::TcpCongestionAvoidanceAlgorithmGet() const {
    // The server's answer is parsed ignoring case, and nothing is held, so every call asks again.
    return ParseTCPCongestionAvoidanceAlgorithmFromString(
        SendTo<MultiClientCommands::GetCongestionAvoidanceAlgorithm>(*this));
}

// ---- The port's multi-session clients ----

HTTPMultiClient* KestrixPort::ProtocolHttpMultiClientAdd() { return impl().add(impl().httpMultiClients); }
// The port keeps ownership of every listed client.
std::vector<HTTPMultiClient*> KestrixPort::ProtocolHttpMultiClientGet() { return impl().httpMultiClients.Objects(); }
void KestrixPort::ProtocolHttpMultiClientRemove(HTTPMultiClient& client) { impl().httpMultiClients.Remove(&client); }

}  // namespace API
