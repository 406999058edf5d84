/*
 * Mirrors a wireless endpoint's basic receive trigger on the server. Its filter comes from the
 * EndpointReceiverFilter fields, not from FilterSet. Results are child objects made on first
 * request and held in the Impl. ResultClear clears the server counters before whichever local
 * results exist.
 */
#include "api/endpointtraffic/TriggerBasicMobile.h"

#include <tuple>

#include "api/core/ChildObject.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "api/trigger/TriggerBasicResultHistory.h"
#include "api/trigger/TriggerBasicResultSnapshot.h"

namespace API {

namespace MobileTriggerWire = Orvanta::Communication::Trigger;

// Released in reverse order: the snapshot, then the history.
class TriggerBasicMobileImpl {
public:
    ChildObject<TriggerBasicResultHistory> history;
    ChildObject<TriggerBasicResultSnapshot> snapshot;
};

TriggerBasicMobile::TriggerBasicMobile(WirelessEndpoint& endpoint)
    : RemoteObject(endpoint, "TriggerBasicMobile", CreateUnder<MobileTriggerWire::CreateBasic>(endpoint),
                   &SendDestroy<MobileTriggerWire::Destroy>) {
    ImplReset(new TriggerBasicMobileImpl);
}

TriggerBasicMobile::~TriggerBasicMobile() = default;

bool TriggerBasicMobile::Initialize() {
    // Registers the filter fields from the EndpointReceiverFilter base; nothing is sent here.
    RegisterFilterAttributes();
    return RemoteObject::Initialize();
}

bool TriggerBasicMobile::Finalize() { return RemoteObject::Finalize(); }

void TriggerBasicMobile::FilterSet(const std::string&) {}

std::string TriggerBasicMobile::FilterGet() const { return ComposedFilter(); }

void TriggerBasicMobile::ResultClear() {
    getClient().do_send<MobileTriggerWire::ClearCounters>(std::make_tuple(getRemoteId()));
    TriggerBasicMobileImpl& state = impl();
    if (state.history) state.history->Clear();
    if (state.snapshot) state.snapshot->Clear();
}

TriggerBasicResultSnapshot* TriggerBasicMobile::ResultGet() {
    TriggerBasicMobileImpl& state = impl();
    return state.snapshot ? state.snapshot.Get() : SetChild(state.snapshot, new TriggerBasicResultSnapshot(*this));
}

TriggerBasicResultHistory* TriggerBasicMobile::ResultHistoryGet() {
    TriggerBasicMobileImpl& state = impl();
    return state.history ? state.history.Get() : SetChild(state.history, new TriggerBasicResultHistory(*this));
}

// A const lookup that never creates anything, unlike ResultHistoryGet. It returns null when no
// Impl is installed or no history has been made.
TriggerBasicResultHistory* TriggerBasicMobile::ResultHistoryHeld() const {
    const TriggerBasicMobileImpl* state = ImplGetIfSet();
    return state ? state->history.GetIfSet() : nullptr;
}

// Sampling goes through the history, so asking for it makes the history when none exists.
ResultSampling* TriggerBasicMobile::ResultSamplingGet() { return ResultHistoryGet(); }

}  // namespace API
