/*
 * Defines the getter and the attribute for every row of the counter table. Each getter reads its
 * id from the map CountersRef returns, and each attribute calls its getter at every read, so it
 * follows the map held at that moment.
 */
#include "api/monitor/InterfaceMonitorCounters.h"

#include "api/core/AbstractObject.h"
#include "api/results/ResultCounter.h"
#include "api/units/DataSize.h"
#include "api/units/Duration.h"

namespace API {

namespace {

using MonitorId = Orvanta::Communication::InterfaceMonitor::CounterId;

// The cast goes through the unsigned type of the same width. For an int32 row, 4294967301 reads 5;
// an int64 row keeps the value unchanged.
template <class Type>
Type MonitorCounter(const Orvanta::Communication::InterfaceMonitor::CounterMap& counters, MonitorId id) {
    // A counter missing from the map reads 0.
    const long long value = GetCounterOr(counters, id, 0LL);
    // The low 32 bits for a frame size.
    return static_cast<Type>(static_cast<std::make_unsigned_t<Type>>(value));
}

// Monitor##Printer picks one of these by a row's last column: Plain passes the number through, and
// Bytes and Span wrap it as a size or a duration.
std::int64_t MonitorPlain(std::int64_t value) { return value; }
DataSize MonitorBytes(std::int64_t value) { return DataSize(value); }
Duration MonitorSpan(std::int64_t value) { return Duration(value); }

}  // namespace

#define KESTRIX_INTERFACE_MONITOR_GETTER(Getter, Id, Type, Printer) \
    Type InterfaceMonitorCounters::Getter() const { return MonitorCounter<Type>(CountersRef(), MonitorId::Id); }
KESTRIX_INTERFACE_MONITOR_COUNTERS(KESTRIX_INTERFACE_MONITOR_GETTER)
#undef KESTRIX_INTERFACE_MONITOR_GETTER

void InterfaceMonitorCounters::RegisterCounterAttributes(AbstractObject& self) const {
#define KESTRIX_INTERFACE_MONITOR_ATTRIBUTE(Getter, Id, Type, Printer) \
    self.RegisterAttribute(#Id, [this] { return Monitor##Printer(Getter()); });
    KESTRIX_INTERFACE_MONITOR_COUNTERS(KESTRIX_INTERFACE_MONITOR_ATTRIBUTE)
#undef KESTRIX_INTERFACE_MONITOR_ATTRIBUTE
}

}  // namespace API
