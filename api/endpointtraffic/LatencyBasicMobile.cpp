/*
 * Implements the basic latency receiver. Construction creates it on the server under the endpoint.
 * The filter text is composed from the shared filter fields. The snapshot and history are children
 * made on first request and kept in LatencyBasicMobileImpl.
 */
#include "api/endpointtraffic/LatencyBasicMobile.h"

#include <tuple>

#include "api/core/ChildObject.h"
#include "api/latency/LatencyBasicResultHistory.h"
#include "api/latency/LatencyBasicResultSnapshot.h"
#include "api/rendezvous/WirelessEndpoint.h"

namespace API {

namespace MobileLatencyWire = Orvanta::Communication::Latency::Basic;

// Released in reverse order: the history, then the snapshot.
class LatencyBasicMobileImpl {
public:
    ChildObject<LatencyBasicResultSnapshot> snapshot;
    ChildObject<LatencyBasicResultHistory> history;
};

LatencyBasicMobile::LatencyBasicMobile(WirelessEndpoint& endpoint)
    : RemoteObject(endpoint, "LatencyBasicMobile", CreateUnder<MobileLatencyWire::Create>(endpoint),
                   &SendDestroy<MobileLatencyWire::Destroy>) {
    // Installs the state once the base has created the remote object; both result slots start
    // empty.
    ImplReset(new LatencyBasicMobileImpl);
}

LatencyBasicMobile::~LatencyBasicMobile() = default;

bool LatencyBasicMobile::Initialize() {
    RegisterFilterAttributes();
    return RemoteObject::Initialize();
}

// The argument is ignored; the filter can only be changed through its fields.
void LatencyBasicMobile::FilterSet(const std::string&) {}

std::string LatencyBasicMobile::FilterGet() const { return ComposedFilter(); }

void LatencyBasicMobile::ResultClear() {
    // The server is cleared first; if do_send throws, the local results keep their values.
    getClient().do_send<MobileLatencyWire::ClearCounters>(std::make_tuple(getRemoteId()));
    LatencyBasicMobileImpl& state = impl();
    if (state.history) state.history->Clear();
    if (state.snapshot) state.snapshot->Clear();
}

LatencyBasicResultSnapshot* LatencyBasicMobile::ResultGet() {
    LatencyBasicMobileImpl& state = impl();
    // Returns the kept snapshot; otherwise builds one, whose constructor fetches once, and stores
    // it.
    return state.snapshot ? state.snapshot.Get() : SetChild(state.snapshot, new LatencyBasicResultSnapshot(*this));
}

LatencyBasicResultHistory* LatencyBasicMobile::ResultHistoryGet() {
    LatencyBasicMobileImpl& state = impl();
    return state.history ? state.history.Get() : SetChild(state.history, new LatencyBasicResultHistory(*this));
}

}  // namespace API
