// The basic trigger of a wireless endpoint: counts, during the endpoint's
// scenario, the frames the endpoint receives that match its filter fields
// (EndpointReceiverFilter.h), for its duration.
//
// Made by WirelessEndpoint::RxTriggerBasicAdd, which owns it: the
// constructor waits for "Trigger.CreateBasic" with the endpoint's id;
// Initialize sends nothing (FilterSet does nothing here). The snapshot and
// the history are made on first use. Finalize releases the snapshot, then
// the history, then sends "Trigger.Destroy" without waiting. One thread at
// a time; no locks.
#pragma once

#include <string>

#include "api/core/RemoteObject.h"
#include "api/endpointtraffic/EndpointReceiverFilter.h"
#include "api/rx/Rx.h"
#include "api/trigger/TriggerBasicResultOwner.h"
#include "communication/TriggerCommands.h"

namespace API {

class TriggerBasicMobileImpl;
class TriggerBasicResultSnapshot;
class WirelessEndpoint;

namespace Detail {
KESTRIX_ENDPOINT_FILTER_FAMILY(TriggerFilterFamily, Orvanta::Communication::Trigger);
}  // namespace Detail

class TriggerBasicMobile
    : public RemoteObject<TriggerBasicMobile, WirelessEndpoint, Trigger, TriggerBasicMobileImpl>,
      public TriggerBasicResultOwner,
      public Detail::EndpointReceiverFilter<TriggerBasicMobile, Detail::TriggerFilterFamily> {
public:
    explicit TriggerBasicMobile(WirelessEndpoint& endpoint);
    ~TriggerBasicMobile() override;

    // Registers "Duration" and the three filter fields.
    bool Initialize() override;
    bool Finalize() override;

    // Does nothing: the filter is the three fields.
    void FilterSet(const std::string& filter) override;
    // " ip src <address> && udp src <port> && udp dst <port>"; may ask the
    // server for each field not yet known.
    std::string FilterGet() const override;

    // "Trigger.ClearCounters"; once the server cleared, the history and then
    // the snapshot (those made) are emptied locally.
    void ResultClear();
    // Made on first use (which fetches once) and owned by the trigger.
    TriggerBasicResultSnapshot* ResultGet();
    TriggerBasicResultHistory* ResultHistoryGet() override;
    TriggerBasicResultHistory* ResultHistoryHeld() const override;
    ResultSampling* ResultSamplingGet() override;

    using Impl = TriggerBasicMobileImpl;
};

}  // namespace API
