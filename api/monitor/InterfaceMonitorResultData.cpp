/*
 * Holds one sample's counter map and kind behind a private impl, and answers the shared counter
 * getters from that map. The history builds each sample and keeps it in its own lists rather than
 * as a tree child.
 */
#include "api/monitor/InterfaceMonitorResultData.h"

#include <utility>

#include "api/monitor/InterfaceMonitorResultHistory.h"

namespace API {

struct InterfaceMonitorResultData::Impl {
    Orvanta::Communication::InterfaceMonitor::CounterMap counters;
    ResultDataType type;
};

InterfaceMonitorResultData::InterfaceMonitorResultData(InterfaceMonitorResultHistory& history,
                                                       Orvanta::Communication::InterfaceMonitor::CounterMap counters,
                                                       ResultDataType type)
    : AbstractObject(history, "InterfaceMonitorResultData"), impl_(new Impl{std::move(counters), type}) {
    // The base constructor took the history as parent; unregistering here keeps the history's
    // descriptions and refreshes from reaching this sample.
    history.UnregisterChild(this);
}

InterfaceMonitorResultData::~InterfaceMonitorResultData() = default;

bool InterfaceMonitorResultData::Initialize() {
    // Counter attributes are registered before the base initialises, so they exist once it runs.
    RegisterCounterAttributes(*this);
    return AbstractObject::Initialize();
}

bool InterfaceMonitorResultData::Finalize() {
    // The impl goes before the base finalises; CountersRef needs it, so the getters are not for
    // use after this.
    impl_.Release();
    return AbstractObject::Finalize();
}

void InterfaceMonitorResultData::update(Orvanta::Communication::InterfaceMonitor::CounterMap counters) {
    // Only the map changes; the kind given at construction stays.
    impl_->counters = std::move(counters);
}

const Orvanta::Communication::InterfaceMonitor::CounterMap& InterfaceMonitorResultData::CountersRef() const {
    return impl_->counters;
}

}  // namespace API
