/*
 * Drives one wireless endpoint on a rendezvous server. Its constructors create or adopt the
 * server-side object, and most getters and setters send one command and wait for the reply. The
 * scenario calls send Prepare, Start, Stop or GetResult without waiting and keep each pending
 * reply in a per-command future of the private state. The waiting forms reuse a pending future,
 * then collect it within a bound derived from the heartbeat intervals. Capabilities start from a
 * built-in default list that the server's report overwrites, and Kestrix's group methods prepare
 * or start endpoints of one connection.
 */
#include "api/rendezvous/WirelessEndpoint.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "communication/MobileDeviceCommands.h"
#include "api/rendezvous/WirelessEndpointImpl.h"
#include "api/server/Capability.h"
#include "api/server/KestrixImpl.h"
#include "api/server/Rallex.h"
#include "rpc/Command.h"

namespace API {

namespace MobileDeviceCommands = Orvanta::Communication::MobileDevice;
using Orvanta::Communication::CapabilityType;

namespace {

// The capabilities an endpoint has until its server reports others, in
// list order: kind, value ("Vlan.Stacking" is the one integer), version.
struct DefaultCapability {
    CapabilityType type;
    // Nonzero means supported for the boolean kinds; for VlanStacking the number itself is kept.
    long long value;
    const char* versionAdded;
};
// Applied only while the endpoint has no capabilities yet; a server report then replaces these
// values record by record.
const DefaultCapability kDefaultEndpointCapabilities[] = {
    {CapabilityType::IPv4, 1, "1.0.0"},
    {CapabilityType::IPv6, 0, "1.1.0"},
    {CapabilityType::VlanStacking, 0, "1.0.0"},
    {CapabilityType::TxLatency, 0, "1.1.0"},
    {CapabilityType::RxLatencyBasic, 0, "1.1.0"},
    {CapabilityType::RxLatencyDistribution, 0, "1.1.0"},
    {CapabilityType::RxLatencyDistributionOverTime, 0, "2.20.0"},
    {CapabilityType::TxOutOfSequence, 0, "2.14.0"},
    {CapabilityType::RxOutOfSequenceBasic, 0, "2.14.0"},
    {CapabilityType::ScenarioStop, 0, "2.18.0"},
    {CapabilityType::ScenarioLiveResultUpdates, 0, "2.21.0"},
    {CapabilityType::HttpRequestDuration, 1, "2.0.0"},
    {CapabilityType::HttpRequestSize, 0, "2.22.0"},
    {CapabilityType::HttpRequestUri, 0, "2.0.0"},
    {CapabilityType::TcpL4S, 0, "2.22.0"},
};

// The longest wait a steady-clock deadline can hold from now on.
constexpr std::chrono::milliseconds kLongestWait =
    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::duration::max()) / 4;

}  // namespace

// A valid future means a request of this command is still outstanding, so a second call sends
// nothing and the caller later collects the first reply. Otherwise it checks the connection and
// stores the new future in the slot.
template <class Cmd>
void WirelessEndpointImpl::sendUnlessPending(Orvanta::RPC::Future<typename Cmd::result_type>& slot) {
    if (slot.valid()) return;
    owner.getClient().requireConnection();
    slot = owner.getClient().do_send_async<Cmd>(std::make_tuple(owner.getRemoteId()));
}

template <class T>
T WirelessEndpointImpl::collect(Orvanta::RPC::Future<T>& slot, const char* method) {
    // Both intervals on every call, the heartbeat one first, also when the
    // reply is in already.
    const long long heartbeat = owner.HeartbeatIntervalGet();
    const long long scenarioHeartbeat = owner.ScenarioHeartbeatIntervalGet();
    // For example, a heartbeat of 30e9 ns is 30000 ms; if that exceeds kReplyTimeout, the bound
    // becomes 60000 ms. On timeout ResponseTimeout is thrown and the slot keeps the pending reply
    // for a later call.
    const std::chrono::milliseconds bound(WirelessEndpoint::ScenarioReplyBoundMs(heartbeat, scenarioHeartbeat));
    // Ctrl-C ends the wait (WaitInterrupted), the reply staying pending.
    if (slot.wait_for(std::min(bound, kLongestWait)) != std::future_status::ready) throw ResponseTimeout(method);
    // The reply leaves the slot before get, so the slot is free for a new send whether get returns
    // or throws.
    Orvanta::RPC::Future<T> reply = std::move(slot);
    return reply.get();
}

void WirelessEndpointImpl::startAsync() { sendUnlessPending<MobileDeviceCommands::Start>(startFuture); }

void WirelessEndpointImpl::stopAsync() {
    // A server whose command set lacks Stop gets UnsupportedFeature before anything is sent.
    if (!owner.getClient().hasCommand<MobileDeviceCommands::Stop>()) {
        throw UnsupportedFeature("This Rallex does not support stopping the Wireless Endpoint.");
    }
    sendUnlessPending<MobileDeviceCommands::Stop>(stopFuture);
}

// Fills the list only once, returning at once when it is non-empty. VlanStacking is built as an
// integer capability and every other default as a boolean (value != 0); the server's report is
// then applied over them.
void WirelessEndpointImpl::initializeCapabilities() {
    if (!capabilities.empty()) return;
    for (const DefaultCapability& entry : kDefaultEndpointCapabilities) {
        if (entry.type == CapabilityType::VlanStacking) {
            capabilities.Add(new Capability(
                &owner, Orvanta::Communication::Capability<long long>(entry.type, entry.value, entry.versionAdded)));
        } else {
            capabilities.Add(new Capability(
                &owner, Orvanta::Communication::Capability<bool>(entry.type, entry.value != 0, entry.versionAdded)));
        }
    }
    refreshCapabilities();
}

// Without a CapabilitiesGet command the list keeps its current values. Records are applied
// boolean, then integer, then string, and a later record of a type already seen updates that same
// entry.
void WirelessEndpointImpl::refreshCapabilities() {
    const Orvanta::RPC::Client& client = owner.getClient();
    if (!client.hasCommand<MobileDeviceCommands::CapabilitiesGet>()) return;
    const Orvanta::Communication::CapabilityList records =
        client.do_send<MobileDeviceCommands::CapabilitiesGet>(std::make_tuple(owner.getRemoteId()));
    for (const auto& record : records.getBooleanCapabilities()) update(record);
    for (const auto& record : records.getIntegerCapabilities()) update(record);
    for (const auto& record : records.getStringCapabilities()) update(record);
}

// Matches by type: the first entry with the record's type is updated, and an unknown type is added
// as a new capability and then updated with the same record.
template <class T>
void WirelessEndpointImpl::update(const Orvanta::Communication::Capability<T>& record) {
    for (const ChildObject<Capability>& handle : capabilities) {
        if (handle->TypeGet() == record.getType()) {
            handle->Update(record);
            return;
        }
    }
    capabilities.Add(new Capability(&owner, record))->Update(record);
}

// Adopts an existing server object by its id and asks the server for its device identifier before
// Build runs.
WirelessEndpoint::WirelessEndpoint(Rallex& connection, const Orvanta::RPC::RemoteId& id)
    : RemoteObject(connection, "WirelessEndpoint", id, &SendDestroy<MobileDeviceCommands::Destroy>),
      deviceIdentifier_(getClient().do_send<MobileDeviceCommands::DeviceIdGet>(std::make_tuple(id))) {
    Build();
}

// Hands the base a lambda that creates the server object by sending Create with the caller's
// identity and the identifier.
WirelessEndpoint::WirelessEndpoint(Rallex& connection, const std::string& deviceIdentifier)
    : RemoteObject(
          connection, "WirelessEndpoint",
          [&connection, &deviceIdentifier] {
              return connection.getClient().do_send<MobileDeviceCommands::Create>(
                  std::make_tuple(IdentifyUser(), deviceIdentifier));
          },
          &SendDestroy<MobileDeviceCommands::Destroy>),
      deviceIdentifier_(deviceIdentifier) {
    Build();
}

// Wraps a known id and identifier without sending any command; Build is not called, so
// capabilities fill on first use.
WirelessEndpoint::WirelessEndpoint(Rallex& connection, const Orvanta::RPC::RemoteId& id,
                                   const std::string& deviceIdentifier)
    : RemoteObject(connection, "WirelessEndpoint", id, &SendDestroy<MobileDeviceCommands::Destroy>),
      deviceIdentifier_(deviceIdentifier) {
    ImplReset(new WirelessEndpointImpl(*this));
}

WirelessEndpoint::~WirelessEndpoint() = default;

// Runs once the remote id is known. If fetching device info or capabilities fails, it sends
// Destroy for that id without waiting and rethrows, so the constructor fails.
void WirelessEndpoint::Build() {
    ImplReset(new WirelessEndpointImpl(*this));
    try {
        impl().createDeviceInfo();
        impl().initializeCapabilities();
    } catch (...) {
        // No endpoint results: the server's handle would be left behind.
        getClient().send_no_return<MobileDeviceCommands::Destroy>(getRemoteId());
        throw;
    }
}

// Attribute names differ from the getter names, for example "State" reads StatusGet; most of these
// getters send a command each time they are read.
bool WirelessEndpoint::Initialize() {
    RegisterAttribute("AppVersion", &WirelessEndpoint::AppVersionGet);
    RegisterAttribute("DeviceID", &WirelessEndpoint::DeviceIdentifierGet);
    RegisterAttribute("HeatbeatCount", &WirelessEndpoint::HeartbeatCountGet);
    RegisterAttribute("HeartBeatInterval", &WirelessEndpoint::HeartbeatIntervalGet);
    RegisterAttribute("ScenarioHeartBeatInterval", &WirelessEndpoint::ScenarioHeartbeatIntervalGet);
    RegisterAttribute("ScenarioDuration", &WirelessEndpoint::ScenarioDurationGet);
    RegisterAttribute("HeartbeatMaxFailCount", &WirelessEndpoint::HeartbeatMaxFailcountGet);
    RegisterAttribute("HeartbeatTimestampLast", &WirelessEndpoint::HeartbeatTimestampLastGet);
    RegisterAttribute("Locked", &WirelessEndpoint::LockGet);
    RegisterAttribute("LockOwner", &WirelessEndpoint::LockOwnerGet);
    RegisterAttribute("State", &WirelessEndpoint::StatusGet);
    return RemoteObject::Initialize();
}

bool WirelessEndpoint::Finalize() { return RemoteObject::Finalize(); }

// ---- Scenario ---------------------------------------------------------------------

long long WirelessEndpoint::ScenarioReplyBoundMs(long long heartbeatIntervalNs, long long scenarioHeartbeatIntervalNs) {
    // |ns / 1e6| * 2 stays far inside long long; the saturation guards the
    // doubling all the same.
    const auto twice = [](long long ms) {
        return ms > std::numeric_limits<long long>::max() / 2 ? std::numeric_limits<long long>::max() : 2 * ms;
    };
    // Starts from kReplyTimeout. Each interval in ms replaces the bound with twice its value only
    // if it exceeds the current bound. For example, with a smaller default, a 10 s heartbeat gives
    // 20000, and a 30 s scenario interval then gives 60000; a 15 s scenario interval would leave
    // 20000.
    long long bound = kReplyTimeout.count();
    const long long heartbeatMs = heartbeatIntervalNs / 1000000;
    if (heartbeatMs > bound) bound = twice(heartbeatMs);
    const long long scenarioMs = scenarioHeartbeatIntervalNs / 1000000;
    if (scenarioMs > bound) bound = twice(scenarioMs);
    return bound;
}

// The Async forms fail at once on a lost connection, also while a reply is
// pending; the waiting forms collect a pending reply first.
void WirelessEndpoint::PrepareAsync() {
    // sendUnlessPending skips its own check while a reply is pending, hence this check here.
    getClient().requireConnection();
    impl().sendUnlessPending<MobileDeviceCommands::Prepare>(impl().prepareFuture);
}

// Sends only if no Prepare is outstanding, then waits for that reply, which may be one sent
// earlier by PrepareAsync.
void WirelessEndpoint::Prepare() {
    impl().sendUnlessPending<MobileDeviceCommands::Prepare>(impl().prepareFuture);
    impl().collect(impl().prepareFuture, "WirelessEndpoint::Prepare");
}

void WirelessEndpoint::StartAsync() {
    getClient().requireConnection();
    impl().startAsync();
}

// Returns the value of the Start reply, whether it came from this call or an earlier StartAsync.
long long WirelessEndpoint::Start() {
    impl().startAsync();
    return impl().collect(impl().startFuture, "WirelessEndpoint::Start");
}

void WirelessEndpoint::StopAsync() {
    getClient().requireConnection();
    impl().stopAsync();
}

// Tests the slot first, so a pending Stop is collected without the feature check; otherwise
// stopAsync checks support and sends.
void WirelessEndpoint::Stop() {
    if (!impl().stopFuture.valid()) impl().stopAsync();
    impl().collect(impl().stopFuture, "WirelessEndpoint::Stop");
}

void WirelessEndpoint::ResultAsyncGet() {
    getClient().requireConnection();
    impl().sendUnlessPending<MobileDeviceCommands::GetResult>(impl().resultFuture);
}

void WirelessEndpoint::ResultGet() {
    impl().sendUnlessPending<MobileDeviceCommands::GetResult>(impl().resultFuture);
    impl().collect(impl().resultFuture, "WirelessEndpoint::ResultGet");
}

// Sent and waited for directly, with no pending-reply slot.
void WirelessEndpoint::ResultClear() {
    getClient().do_send<MobileDeviceCommands::ClearResult>(std::make_tuple(getRemoteId()));
}

// Maps the wire code through DeviceStatusFromWire, so 400 reads as Running; an unknown code
// throws.
DeviceStatus WirelessEndpoint::StatusGet() const {
    return DeviceStatusFromWire(getClient().do_send<MobileDeviceCommands::StateGet>(std::make_tuple(getRemoteId())));
}

// ---- Settings -----------------------------------------------------------------------

namespace {

// Sends Cmd with the endpoint's id and `args`, waits and returns the result.
template <class Cmd, class... Args>
typename Cmd::result_type Ask(const WirelessEndpoint& endpoint, Args... args) {
    return endpoint.getClient().do_send<Cmd>(std::make_tuple(endpoint.getRemoteId(), args...));
}

}  // namespace

void WirelessEndpoint::HeartbeatIntervalSet(int64_t intervalNs) {
    Ask<MobileDeviceCommands::SetHeartbeatInterval>(*this, static_cast<long long>(intervalNs));
}

long long WirelessEndpoint::HeartbeatIntervalGet() const {
    return Ask<MobileDeviceCommands::GetHeartbeatInterval>(*this);
}

void WirelessEndpoint::HeartbeatMaxFailcountSet(int64_t count) {
    Ask<MobileDeviceCommands::SetHeartbeatMaxFailCount>(*this, static_cast<long long>(count));
}

long long WirelessEndpoint::HeartbeatMaxFailcountGet() const {
    return Ask<MobileDeviceCommands::GetHeartbeatMaxFailCount>(*this);
}

long long WirelessEndpoint::HeartbeatCountGet() const { return Ask<MobileDeviceCommands::GetHeartbeatCount>(*this); }

long long WirelessEndpoint::HeartbeatTimestampLastGet() const {
    return Ask<MobileDeviceCommands::GetHeartbeatLastTimestamp>(*this);
}

void WirelessEndpoint::ScenarioDurationSet(std::int64_t durationNs) const {
    Ask<MobileDeviceCommands::ScenarioDurationSet>(*this, static_cast<long long>(durationNs));
}

long long WirelessEndpoint::ScenarioDurationGet() const {
    return Ask<MobileDeviceCommands::ScenarioDurationGet>(*this);
}

void WirelessEndpoint::ScenarioHeartbeatIntervalSet(std::int64_t intervalNs) {
    if (!getClient().hasCommand<MobileDeviceCommands::SetScenarioHeartbeatInterval>()) throw UnsupportedFeature();
    Ask<MobileDeviceCommands::SetScenarioHeartbeatInterval>(*this, static_cast<long long>(intervalNs));
}

long long WirelessEndpoint::ScenarioHeartbeatIntervalGet() const {
    // Without the getter it reads 0, so collect and the registered attribute still work on servers
    // that lack the command.
    if (!getClient().hasCommand<MobileDeviceCommands::GetScenarioHeartbeatInterval>()) return 0;
    return Ask<MobileDeviceCommands::GetScenarioHeartbeatInterval>(*this);
}

void WirelessEndpoint::Lock(bool lock) const { Ask<MobileDeviceCommands::Lock>(*this, lock); }

bool WirelessEndpoint::LockGet() const { return Ask<MobileDeviceCommands::LockGet>(*this); }

bool WirelessEndpoint::LockIsOwner() const { return Ask<MobileDeviceCommands::LockIsOwner>(*this); }

bool WirelessEndpoint::LockTry(bool lock, bool expected) const {
    return Ask<MobileDeviceCommands::TryLock>(*this, lock, expected);
}

std::string WirelessEndpoint::LockOwnerGet() const { return Ask<MobileDeviceCommands::LockOwnerGet>(*this); }

void WirelessEndpoint::LogLevelSet(LogLevel level) const {
    // LogLevelToWire throws ConfigError for a value outside 0 to 4 before anything is sent.
    Ask<MobileDeviceCommands::LogLevelSet>(*this, LogLevelToWire(level));
}

LogLevel WirelessEndpoint::LogLevelGet() const {
    return LogLevelFromWire(Ask<MobileDeviceCommands::LogLevelGet>(*this));
}

std::string WirelessEndpoint::LogGet() const { return Ask<MobileDeviceCommands::LogGet>(*this); }

void WirelessEndpoint::LogClear() const { Ask<MobileDeviceCommands::LogClear>(*this); }

std::string WirelessEndpoint::AppVersionGet() const { return Ask<MobileDeviceCommands::AppVersionGet>(*this); }

// ---- Capabilities ---------------------------------------------------------------

std::vector<Capability*> WirelessEndpoint::CapabilityListGet() const {
    // The first call fills defaults plus the server report; later calls return the cached list
    // without contacting the server.
    impl().initializeCapabilities();
    return impl().capabilities.Objects();
}

Capability* WirelessEndpoint::CapabilityGetByName(const std::string& name) const {
    impl().initializeCapabilities();
    return Detail::CapabilityNamed(impl().capabilities, name);
}

bool WirelessEndpoint::CapabilityIsSupported(const std::string& name) const {
    impl().initializeCapabilities();
    return Detail::CapabilityTrue(impl().capabilities, name);
}

// An empty list gets the full default-plus-report fill; a filled list only has the server report
// applied again.
void WirelessEndpoint::RefreshImpl() {
    if (impl().capabilities.empty()) {
        impl().initializeCapabilities();
    } else {
        impl().refreshCapabilities();
    }
}

// ---- Starting wireless endpoints --------------------------------------------

namespace {

// Wall-clock ns since the epoch, the time base of the returned start time.
long long LocalNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// a + b - c without overflow: saturates at the 64-bit limits.
long long ShiftClamped(long long a, long long b, long long c) {
    // A 128-bit sum keeps intermediates from overflowing; for example, a at the maximum, b 1 and c
    // 0 saturates to the maximum.
    const __int128 value = static_cast<__int128>(a) + b - c;
    if (value > std::numeric_limits<long long>::max()) return std::numeric_limits<long long>::max();
    if (value < std::numeric_limits<long long>::min()) return std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}

}  // namespace

// Prepares one endpoint at a time, each waited for before the next, so the first failure stops the
// loop and the later endpoints are not prepared.
void Kestrix::WirelessEndpointsPrepare(const std::vector<WirelessEndpoint*>& endpoints) {
    Detail::RequireAll(endpoints, "WirelessEndpoint");
    for (WirelessEndpoint* endpoint : endpoints) endpoint->Prepare();
}

// Sends every Prepare before any reply is awaited; the replies are collected by later Prepare
// calls.
void Kestrix::WirelessEndpointsPrepareAsync(const std::vector<WirelessEndpoint*>& endpoints) {
    Detail::RequireAll(endpoints, "WirelessEndpoint");
    for (WirelessEndpoint* endpoint : endpoints) endpoint->PrepareAsync();
}

// Groups the endpoints by connection. Endpoints of more than one connection throw NotImplemented
// before anything is sent, and an empty list returns the local time now.
long long Kestrix::WirelessEndpointsStart(const std::vector<WirelessEndpoint*>& endpoints) {
    Detail::RequireAll(endpoints, "WirelessEndpoint");
    std::map<Rallex*, std::vector<WirelessEndpoint*>> groups;
    for (WirelessEndpoint* endpoint : endpoints) groups[endpoint->RallexGet()].push_back(endpoint);
    if (groups.size() > 1) {
        throw PrivateExceptions::NotImplemented("Unable to start Wireless Endpoints across multiple Rallexs");
    }
    if (groups.empty()) return LocalNowNs();
    Rallex* rallex = groups.begin()->first;
    // The server's start time is shifted by the gap between local and server clocks. For example,
    // local 1000, start 5000 and server now 4000 give 2000, one unit ahead of local time.
    const long long start = rallex->DevicesStart(groups.begin()->second);
    const long long serverNow = rallex->TimestampGet();
    return ShiftClamped(LocalNowNs(), start, serverNow);
}

void Kestrix::WirelessEndpointsStartAndWait(const std::vector<WirelessEndpoint*>& endpoints) {
    // Sleeps until the local start time; a time already past returns at once.
    const long long until = WirelessEndpointsStart(endpoints);
    const long long now = LocalNowNs();
    if (until <= now) return;
    const long long wait = until - now;
    timespec remaining{static_cast<time_t>(wait / 1000000000LL), static_cast<long>(wait % 1000000000LL)};
    // A signal makes nanosleep fail with EINTR and report the time left, and the loop resumes with
    // that rest; any other error ends the wait.
    timespec request = remaining;
    while (nanosleep(&request, &remaining) == -1 && errno == EINTR) request = remaining;
}

}  // namespace API
