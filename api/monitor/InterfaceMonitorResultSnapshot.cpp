/*
 * Holds the last counter map and refresh time stamp of an interface monitor behind a private impl.
 * The constructor fetches once, AcceptResult overwrites both fields from each reply, and the
 * shared counter getters read the stored map.
 */
#include "api/monitor/InterfaceMonitorResultSnapshot.h"

#include "api/monitor/InterfaceMonitor.h"
#include "api/units/Duration.h"

namespace API {

struct InterfaceMonitorResultSnapshot::Impl {
    Orvanta::Communication::InterfaceMonitor::CounterMap counters;
    std::int64_t refreshTimestamp = 0;
};

InterfaceMonitorResultSnapshot::InterfaceMonitorResultSnapshot(InterfaceMonitor& monitor)
    : OwnerRefreshedResult(monitor, "InterfaceMonitorResultSnapshot"), impl_(new Impl) {
    // The first fetch runs in the constructor, so its error leaves it.
    RefreshImpl();
}

InterfaceMonitorResultSnapshot::~InterfaceMonitorResultSnapshot() = default;

bool InterfaceMonitorResultSnapshot::Initialize() {
    RegisterCounterAttributes(*this);
    // The time stamp is shown as a duration, while RefreshTimestampGet gives the bare nanoseconds.
    RegisterAttribute("Refresh.Timestamp", [this] { return Duration(RefreshTimestampGet()); });
    return AbstractObject::Initialize();
}

bool InterfaceMonitorResultSnapshot::Finalize() {
    // After the impl is released, the getters and RefreshTimestampGet have nothing to read, so
    // they are not for use after this.
    impl_.Release();
    return AbstractObject::Finalize();
}

std::int64_t InterfaceMonitorResultSnapshot::RefreshTimestampGet() const { return impl_->refreshTimestamp; }

// Assigning a fresh Impl empties the map, so every counter reads 0 and the time stamp is 0.
void InterfaceMonitorResultSnapshot::Clear() { *impl_ = Impl(); }

void InterfaceMonitorResultSnapshot::AcceptResult(
    const Orvanta::Communication::InterfaceMonitor::InterfaceMonitorResult& result) {
    Impl& state = *impl_;
    // Counters absent from this reply are not carried over from the last one.
    state.counters = result.counters;
    state.refreshTimestamp = result.refreshTimestamp;
}

const Orvanta::Communication::InterfaceMonitor::CounterMap& InterfaceMonitorResultSnapshot::CountersRef() const {
    return impl_->counters;
}

}  // namespace API
