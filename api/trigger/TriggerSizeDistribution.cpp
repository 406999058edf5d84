/*
 * A port's frame-size distribution trigger, its cached filter and its lazily made snapshot,
 * together with the port's add, list and remove functions for such triggers. The implementation
 * object holds the filter and the snapshot. Each server command is sent before the local state
 * changes.
 */
#include "api/trigger/TriggerSizeDistribution.h"

#include <tuple>

#include "api/core/ChildObject.h"
#include "api/port/KestrixPort.h"
#include "api/port/KestrixPortImpl.h"
#include "api/trigger/TriggerSizeDistributionResultSnapshot.h"
#include "communication/SizeDistributionCounterTypes.h"

namespace API {

namespace SizeCommands = Orvanta::Communication::SizeDistribution;

// The filter starts empty. The snapshot stays null until ResultGet.
class TriggerSizeDistributionImpl {
public:
    ChildObject<TriggerSizeDistributionResultSnapshot> snapshot;
    std::string filter;
};

TriggerSizeDistribution::TriggerSizeDistribution(KestrixPort& port)
    : RemoteObject(port, "TriggerSizeDistribution", CreateUnder<SizeCommands::Create>(port),
                   &SendDestroy<SizeCommands::Destroy>) {
    // The implementation object is installed after the base class, once the remote trigger exists.
    ImplReset(new TriggerSizeDistributionImpl);
}

TriggerSizeDistribution::~TriggerSizeDistribution() = default;

bool TriggerSizeDistribution::Initialize() { return RemoteObject::Initialize(); }

void TriggerSizeDistribution::FilterSet(const std::string& filter) {
    TriggerSizeDistributionImpl& state = impl();
    getClient().do_send<SizeCommands::SetFilter>(std::make_tuple(getRemoteId(), filter));
    // Cached only after the send returns, so a send that throws leaves the previous filter.
    state.filter = filter;
}

std::string TriggerSizeDistribution::FilterGet() const { return impl().filter; }

void TriggerSizeDistribution::ResultClear() {
    TriggerSizeDistributionImpl& state = impl();
    getClient().do_send<SizeCommands::ClearCounters>(std::make_tuple(getRemoteId()));
    // The local snapshot is cleared only after the server cleared. A snapshot that does not exist
    // yet is not created.
    if (state.snapshot) state.snapshot->Clear();
}

TriggerSizeDistributionResultSnapshot* TriggerSizeDistribution::ResultGet() {
    TriggerSizeDistributionImpl& state = impl();
    // The constructor fetches before SetChild runs, so a failed fetch stores no snapshot and the
    // next call tries again.
    if (!state.snapshot) SetChild(state.snapshot, new TriggerSizeDistributionResultSnapshot(*this));
    return state.snapshot.Get();
}

TriggerSizeDistribution* KestrixPort::RxTriggerSizeDistributionAdd() {
    // The port's list owns the new trigger.
    return impl().add(impl().sizeDistributionTriggers);
}
std::vector<TriggerSizeDistribution*> KestrixPort::RxTriggerSizeDistributionGet() {
    return impl().sizeDistributionTriggers.Objects();
}
void KestrixPort::RxTriggerSizeDistributionRemove(TriggerSizeDistribution& trigger) {
    impl().sizeDistributionTriggers.Remove(&trigger);
}

}  // namespace API
