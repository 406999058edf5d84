// The endpoint's traffic families (declared in WirelessEndpoint.h, kept in
// its private state's lists) and the result constructors on the endpoint's
// objects (declared with the result classes).
#include <vector>

#include "api/endpointtraffic/FrameMobile.h"
#include "api/endpointtraffic/HTTPClientMobile.h"
#include "api/endpointtraffic/LatencyBasicMobile.h"
#include "api/endpointtraffic/LatencyDistributionMobile.h"
#include "api/endpointtraffic/StreamMobile.h"
#include "api/endpointtraffic/TriggerBasicMobile.h"
#include "api/http/results/HTTPSessionInfo.h"
#include "api/latency/LatencyBasicResultHistory.h"
#include "api/latency/LatencyBasicResultSnapshot.h"
#include "api/latency/LatencyDistributionResultHistory.h"
#include "api/latency/LatencyDistributionResultSnapshot.h"
#include "api/rendezvous/WirelessEndpointImpl.h"
#include "api/stream/FrameResultHistory.h"
#include "api/stream/FrameResultSnapshot.h"
#include "api/stream/StreamResultHistory.h"
#include "api/stream/StreamResultSnapshot.h"
#include "api/trigger/TriggerBasicResultHistory.h"
#include "api/trigger/TriggerBasicResultSnapshot.h"
#include "communication/HTTPSessionTypes.h"

namespace API {

namespace {

using TrafficList = ChildObjects<AbstractObject>;

// Appends a new child of one family; a failed Initialize appends nothing.
template <class T>
T* AddTraffic(TrafficList& list, T* object) {
    // The list takes the new object, and the same pointer goes back to the caller for configuring.
    // If the constructor in the caller's new expression throws, this is never reached and the list
    // is unchanged.
    list.Add(object);
    return object;
}

// Copies the list's pointers into a new vector; an empty list gives an empty vector. Later Add or
// Remove calls do not change a vector already returned.
template <class T>
std::vector<T*> TrafficOf(const TrafficList& list) {
    std::vector<T*> objects;
    // Reserving the list's size means the loop below never reallocates.
    objects.reserve(list.size());
    // The unchecked static_cast is correct only because each list slot receives objects of one
    // type alone, as the Add methods below keep it.
    for (AbstractObject* object : list.Objects()) objects.push_back(static_cast<T*>(object));
    return objects;
}

}  // namespace

// The streams slot only ever receives StreamMobile, which is what TxStreamGet casts back to.
StreamMobile* WirelessEndpoint::TxStreamAdd() {
    return AddTraffic(impl().traffic.lists[WirelessEndpointImpl::kStreams], new StreamMobile(*this));
}
std::vector<StreamMobile*> WirelessEndpoint::TxStreamGet() const {
    return TrafficOf<StreamMobile>(impl().traffic.lists[WirelessEndpointImpl::kStreams]);
}
// Looks the object up by address in the streams list of this endpoint only.
void WirelessEndpoint::TxStreamRemove(StreamMobile& stream) {
    impl().traffic.lists[WirelessEndpointImpl::kStreams].Remove(&stream);
}

// Same pattern as the streams, on the kHttpClients slot; the client's constructor runs before
// anything is added.
HTTPClientMobile* WirelessEndpoint::ProtocolHttpClientAdd() {
    return AddTraffic(impl().traffic.lists[WirelessEndpointImpl::kHttpClients], new HTTPClientMobile(*this));
}
std::vector<HTTPClientMobile*> WirelessEndpoint::ProtocolHttpClientGet() const {
    return TrafficOf<HTTPClientMobile>(impl().traffic.lists[WirelessEndpointImpl::kHttpClients]);
}
void WirelessEndpoint::ProtocolHttpClientRemove(HTTPClientMobile& client) {
    impl().traffic.lists[WirelessEndpointImpl::kHttpClients].Remove(&client);
}

// Basic latency receivers go to kBasicLatencies, the slot RxLatencyBasicGet reads back as
// LatencyBasicMobile.
LatencyBasicMobile* WirelessEndpoint::RxLatencyBasicAdd() {
    return AddTraffic(impl().traffic.lists[WirelessEndpointImpl::kBasicLatencies], new LatencyBasicMobile(*this));
}
std::vector<LatencyBasicMobile*> WirelessEndpoint::RxLatencyBasicGet() const {
    return TrafficOf<LatencyBasicMobile>(impl().traffic.lists[WirelessEndpointImpl::kBasicLatencies]);
}
void WirelessEndpoint::RxLatencyBasicRemove(LatencyBasicMobile& receiver) {
    impl().traffic.lists[WirelessEndpointImpl::kBasicLatencies].Remove(&receiver);
}

// The LatencyDistributionMobile constructor also reads the range from the server, so a failure
// there leaves the list unchanged.
LatencyDistributionMobile* WirelessEndpoint::RxLatencyDistributionAdd() {
    return AddTraffic(impl().traffic.lists[WirelessEndpointImpl::kLatencyDistributions],
                      new LatencyDistributionMobile(*this));
}
std::vector<LatencyDistributionMobile*> WirelessEndpoint::RxLatencyDistributionGet() const {
    return TrafficOf<LatencyDistributionMobile>(impl().traffic.lists[WirelessEndpointImpl::kLatencyDistributions]);
}
void WirelessEndpoint::RxLatencyDistributionRemove(LatencyDistributionMobile& receiver) {
    impl().traffic.lists[WirelessEndpointImpl::kLatencyDistributions].Remove(&receiver);
}

// Triggers use kBasicTriggers; Get and Remove below must use the same slot for the cast in
// TrafficOf to hold.
TriggerBasicMobile* WirelessEndpoint::RxTriggerBasicAdd() {
    return AddTraffic(impl().traffic.lists[WirelessEndpointImpl::kBasicTriggers], new TriggerBasicMobile(*this));
}
std::vector<TriggerBasicMobile*> WirelessEndpoint::RxTriggerBasicGet() const {
    return TrafficOf<TriggerBasicMobile>(impl().traffic.lists[WirelessEndpointImpl::kBasicTriggers]);
}
void WirelessEndpoint::RxTriggerBasicRemove(TriggerBasicMobile& trigger) {
    impl().traffic.lists[WirelessEndpointImpl::kBasicTriggers].Remove(&trigger);
}

// ---- Results on the endpoint's objects ------------------------------------------------

StreamResultSnapshot::StreamResultSnapshot(StreamMobile& owner) : CounterResultSnapshot(owner, "StreamResultSnapshot") {
    // The snapshot fetches in its constructor, so a new snapshot already holds values; a failing
    // fetch means no snapshot is made.
    RefreshImpl();
}
StreamResultHistory::StreamResultHistory(StreamMobile& owner) : CounterResultHistory(owner, "StreamResultHistory") {
    // A history fetches once on construction; the later fetches are left to the history's own
    // calls.
    FetchOnce();
}
FrameResultSnapshot::FrameResultSnapshot(FrameMobile& owner) : CounterResultSnapshot(owner, "FrameResultSnapshot") {
    RefreshImpl();
}
FrameResultHistory::FrameResultHistory(FrameMobile& owner) : CounterResultHistory(owner, "FrameResultHistory") {
    FetchOnce();
}
TriggerBasicResultSnapshot::TriggerBasicResultSnapshot(TriggerBasicMobile& owner)
    : TriggerBasicResultSnapshot(owner, owner) {}
TriggerBasicResultHistory::TriggerBasicResultHistory(TriggerBasicMobile& owner)
    : CounterResultHistory(owner, "TriggerBasicResultHistory") {
    FetchOnce();
}
LatencyBasicResultSnapshot::LatencyBasicResultSnapshot(LatencyBasicMobile& owner)
    : LatencyCounterValues(owner, "LatencyBasicResultSnapshot") {
    RefreshImpl();
}
LatencyBasicResultHistory::LatencyBasicResultHistory(LatencyBasicMobile& owner)
    : CounterResultHistory(owner, "LatencyBasicResultHistory") {
    FetchOnce();
}
LatencyDistributionResultSnapshot::LatencyDistributionResultSnapshot(LatencyDistributionMobile& owner)
    : DistributionCounterValues(owner, "LatencyDistributionResult") {
    RefreshImpl();
}
LatencyDistributionResultHistory::LatencyDistributionResultHistory(LatencyDistributionMobile& owner)
    : CounterResultHistory(owner, "LatencyDistributionResultHistory") {
    FetchOnce();
}

// The Owner bundles the client, its connection, nullptr, an empty string, two lambdas and true.
// The lambdas capture the client by reference, so each call asks the client afresh and the client
// must outlive this object. CreateClientInfo is sent with the client's remote id as an argument,
// before delegation; if it throws, no session information is built.
HTTPSessionInfo::HTTPSessionInfo(HTTPClientMobile& client)
    : HTTPSessionInfo(Owner{client, client.getClient(), nullptr, "", [&client] { return client.RequestStatusGet(); },
                            [&client] { return client.ErrorMessageGet(); }, true},
                      client.getClient().do_send<Orvanta::Communication::HTTP::SessionInfo::CreateClientInfo>(
                          std::make_tuple(client.getRemoteId()))) {}

}  // namespace API
