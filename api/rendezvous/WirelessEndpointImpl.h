// The private state of a wireless endpoint, for the sources that define
// its methods (api/rendezvous/ and the areas of its child families).
#pragma once

#include "api/core/ChildObject.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "api/server/Capability.h"
#include "rpc/Client.h"

namespace API {

struct WirelessEndpointImpl {
    explicit WirelessEndpointImpl(WirelessEndpoint& owner) : owner(owner) {}

    // Members are released in reverse order: the pending replies (dropped
    // unread), the device information, the capabilities, then the traffic
    // children from the last family to the first.

    // Hooks for the endpoint's traffic children, one list per family:
    // HTTP clients, basic triggers, basic latency receivers, latency
    // distributions and streams, in that order. Each family's Add/Get/Remove
    // keeps its children here; the lists release their entries first to last.
    enum TrafficFamily { kHttpClients, kBasicTriggers, kBasicLatencies, kLatencyDistributions, kStreams, kFamilies };
    struct TrafficLists {
        ChildObjects<AbstractObject> lists[kFamilies];
        ~TrafficLists() {
            for (int family = kFamilies - 1; family >= 0; --family) lists[family].Clear();
        }
    } traffic;

    ChildObjects<Capability> capabilities;
    // Hook for the device-information child: made with the private state
    // once it exists, released before the capabilities.
    ChildObject<AbstractObject> deviceInfo;
    // Fills the hook (defined in api/netinfo/): the device information reads
    // the endpoint's network state, and its failure propagates (the
    // endpoint's constructor then destroys the remote endpoint).
    void createDeviceInfo();
    WirelessEndpoint& owner;

    Orvanta::RPC::Future<void> prepareFuture;
    Orvanta::RPC::Future<long long> startFuture;
    Orvanta::RPC::Future<void> stopFuture;
    Orvanta::RPC::Future<void> resultFuture;

    // Sends Cmd with the endpoint's id unless a reply of it is pending.
    template <class Cmd>
    void sendUnlessPending(Orvanta::RPC::Future<typename Cmd::result_type>& slot);
    // Asks both heartbeat intervals, then takes the pending reply out of
    // `slot` once it is in; ResponseTimeout `method` (the reply stays
    // pending) when it has not come within the scenario bound. A reply that
    // is in already is taken at once. The wait ends on the thread's
    // interrupt check too, the reply staying pending.
    template <class T>
    T collect(Orvanta::RPC::Future<T>& slot, const char* method);
    void startAsync();
    // UnsupportedFeature, nothing sent, when the server does not list
    // "MobileDevice.Stop".
    void stopAsync();

    // The default list once, then the server's list when it offers one.
    void initializeCapabilities();
    // Updates the capabilities from the server's list, appending kinds not
    // listed yet; nothing when the server does not offer the command.
    void refreshCapabilities();
    template <class T>
    void update(const Orvanta::Communication::Capability<T>& record);
};

}  // namespace API
