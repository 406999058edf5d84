// One endpoint agent known to a rendezvous server.
//
// Made and owned by the connection's directory (Rallex::DeviceGet,
// Rallex::DeviceListGet): from a device identifier ("MobileDevice.Create"
// with the caller identity) or from a remote id the server listed
// ("MobileDevice.DeviceIdGet"). Finalize releases the private state (the
// pending replies dropped unread, then the device information and the
// capabilities, then the traffic children), then sends
// "MobileDevice.Destroy" without waiting.
//
// Scenario commands come in two forms: the Async one sends the command and
// keeps its pending reply; the waiting one sends only when no reply of that
// command is pending, asks the heartbeat interval and then the scenario
// heartbeat interval, then waits for the reply at most ScenarioReplyBoundMs:
// on ResponseTimeout "WirelessEndpoint::<method>", or when Ctrl-C ends the
// wait, the reply stays pending for the next call. Settings, locks and logs
// are asked of the server on every call and kept nowhere. Remote errors are
// mapped by the connection's table.
//
// One thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "api/core/RemoteObject.h"
#include "api/rendezvous/EndpointEnumerations.h"

namespace API {

class Capability;
class HTTPClientMobile;
class LatencyBasicMobile;
class LatencyDistributionMobile;
class Rallex;
class StreamMobile;
class TriggerBasicMobile;
struct WirelessEndpointImpl;

class WirelessEndpoint : public RemoteObject<WirelessEndpoint, Rallex, AbstractObject, WirelessEndpointImpl> {
public:
    // The least bound of a waiting scenario command.
    static constexpr std::chrono::milliseconds kReplyTimeout{10000};

    // For a remote id the server listed: asks its device identifier.
    WirelessEndpoint(Rallex& connection, const Orvanta::RPC::RemoteId& id);
    // For a device identifier: creates the remote object for the caller
    // identity (API::IdentifyUser()).
    WirelessEndpoint(Rallex& connection, const std::string& deviceIdentifier);
    // For an id and identifier the caller knows already; sends nothing and
    // reads the capabilities only when they are asked for.
    WirelessEndpoint(Rallex& connection, const Orvanta::RPC::RemoteId& id, const std::string& deviceIdentifier);
    ~WirelessEndpoint() override;

    // Registers the attributes ("AppVersion" ... "State"); each is asked of
    // the server when the description is printed.
    bool Initialize() override;
    // The base Finalize releases the private state, then sends
    // "MobileDevice.Destroy" without waiting.
    bool Finalize() override;

    Rallex* RallexGet() const { return &OwnerGet(); }
    std::string DeviceIdentifierGet() const { return deviceIdentifier_; }

    // ---- Scenario -------------------------------------------------------------------
    void Prepare();
    void PrepareAsync();
    // The start time, ns since the epoch in the server's clock.
    long long Start();
    void StartAsync();
    // UnsupportedFeature "This Rallex does not support stopping the
    // Wireless Endpoint." (nothing sent) when the server does not list
    // "MobileDevice.Stop"; StopAsync tests this on every call.
    void Stop();
    void StopAsync();
    void ResultGet();
    void ResultAsyncGet();
    // Waits without bound; a pending result collection stays pending.
    void ResultClear();
    // InvalidEnumException of the wire state for an unknown code.
    DeviceStatus StatusGet() const;

    // The bound of a waiting scenario command, in ms: 10000, or twice the
    // heartbeat interval when that is longer, then twice the scenario
    // heartbeat interval when that is longer (intervals in ns, truncated to
    // ms). Saturates at the largest long long instead of overflowing.
    static long long ScenarioReplyBoundMs(long long heartbeatIntervalNs, long long scenarioHeartbeatIntervalNs);

    // ---- Settings (asked of the server on every call) --------------------------------
    void HeartbeatIntervalSet(int64_t intervalNs);
    long long HeartbeatIntervalGet() const;
    void HeartbeatMaxFailcountSet(int64_t count);
    long long HeartbeatMaxFailcountGet() const;
    long long HeartbeatCountGet() const;
    long long HeartbeatTimestampLastGet() const;
    void ScenarioDurationSet(std::int64_t durationNs) const;
    long long ScenarioDurationGet() const;
    // UnsupportedFeature (nothing sent) when the server does not list
    // "MobileDevice.SetScenarioHeartbeatInterval".
    void ScenarioHeartbeatIntervalSet(std::int64_t intervalNs);
    // 0 (nothing sent) when the server does not list
    // "MobileDevice.GetScenarioHeartbeatInterval".
    long long ScenarioHeartbeatIntervalGet() const;
    void Lock(bool lock) const;
    bool LockGet() const;
    bool LockIsOwner() const;
    // "MobileDevice.TryLock": sets the lock to `lock` when its state is
    // `expected`; whether it did.
    bool LockTry(bool lock, bool expected) const;
    std::string LockOwnerGet() const;
    // ConfigError for a value outside Debug ... Critical; nothing sent.
    void LogLevelSet(LogLevel level) const;
    LogLevel LogLevelGet() const;
    std::string LogGet() const;
    void LogClear() const;
    std::string AppVersionGet() const;

    // ---- Capabilities -------------------------------------------------------------
    // The default list, updated from "MobileDevice.CapabilitiesGet" when the
    // server lists it; Refresh reads the server's list again.
    std::vector<Capability*> CapabilityListGet() const;
    // The first of that exact name; UnsupportedConfig "Capability <name> is
    // not available!" when none.
    Capability* CapabilityGetByName(const std::string& name) const;
    bool CapabilityIsSupported(const std::string& name) const;
    // Reads the server's capability list again.
    void RefreshImpl() override;

    // ---- Device information (defined in api/netinfo/) ------------------------------
    // The endpoint's device facts and network information, made with the
    // endpoint; the same object for its life. Sends nothing.
    class DeviceInfo* DeviceInfoGet() const;

    // ---- Traffic (defined in api/endpointtraffic/) --------------------------------
    // Add makes the object on the server and appends it (a failure appends
    // nothing); Get lists them in creation order; Remove releases that
    // object (its destroy command, not awaited) and ignores one this
    // endpoint does not hold. The endpoint owns them.
    StreamMobile* TxStreamAdd();
    std::vector<StreamMobile*> TxStreamGet() const;
    void TxStreamRemove(StreamMobile& stream);
    HTTPClientMobile* ProtocolHttpClientAdd();
    std::vector<HTTPClientMobile*> ProtocolHttpClientGet() const;
    void ProtocolHttpClientRemove(HTTPClientMobile& client);
    LatencyBasicMobile* RxLatencyBasicAdd();
    std::vector<LatencyBasicMobile*> RxLatencyBasicGet() const;
    void RxLatencyBasicRemove(LatencyBasicMobile& receiver);
    LatencyDistributionMobile* RxLatencyDistributionAdd();
    std::vector<LatencyDistributionMobile*> RxLatencyDistributionGet() const;
    void RxLatencyDistributionRemove(LatencyDistributionMobile& receiver);
    TriggerBasicMobile* RxTriggerBasicAdd();
    std::vector<TriggerBasicMobile*> RxTriggerBasicGet() const;
    void RxTriggerBasicRemove(TriggerBasicMobile& trigger);

private:
    // The directory drops a listed proxy of a remote endpoint that another
    // connection uses (its identifier held already) without destroying it.
    friend class Rallex;
    // Builds the private state, the device information and the capability
    // list; when that fails, destroys the remote endpoint (not awaited).
    void Build();

    std::string deviceIdentifier_;
};

}  // namespace API
