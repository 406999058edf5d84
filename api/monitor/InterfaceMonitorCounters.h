// The counter getters shared by an interface monitor's snapshot and its
// samples, answered from one counter map: a counter the map lacks reads 0;
// frame sizes are the low 32 bits of the value. Time stamps and durations
// in nanoseconds, sizes in bytes. One thread at a time.
#pragma once

#include <cstdint>

#include "communication/InterfaceMonitorTypes.h"

namespace API {

class AbstractObject;

// ROW(getter, counter id, result type, attribute printer): Plain, Bytes
// (a data size) or Span (a duration).
#define KESTRIX_INTERFACE_MONITOR_COUNTERS(ROW)                         \
    ROW(TimestampGet, Timestamp, std::int64_t, Span)                    \
    ROW(IntervalDurationGet, IntervalDuration, std::int64_t, Span)      \
    ROW(RxPacketCountGet, RxPacketCount, std::int64_t, Plain)           \
    ROW(RxByteCountGet, RxByteCount, std::int64_t, Bytes)               \
    ROW(RxFramesizeMaximumGet, RxFramesizeMaximum, std::int32_t, Plain) \
    ROW(RxFramesizeMinimumGet, RxFramesizeMinimum, std::int32_t, Plain) \
    ROW(RxTimestampFirstGet, RxTimestampFirst, std::int64_t, Span)      \
    ROW(RxTimestampLastGet, RxTimestampLast, std::int64_t, Span)        \
    ROW(TxPacketCountGet, TxPacketCount, std::int64_t, Plain)           \
    ROW(TxByteCountGet, TxByteCount, std::int64_t, Bytes)               \
    ROW(TxFramesizeMaximumGet, TxFramesizeMaximum, std::int32_t, Plain) \
    ROW(TxFramesizeMinimumGet, TxFramesizeMinimum, std::int32_t, Plain) \
    ROW(TxTimestampFirstGet, TxTimestampFirst, std::int64_t, Span)      \
    ROW(TxTimestampLastGet, TxTimestampLast, std::int64_t, Span)

class InterfaceMonitorCounters {
public:
#define KESTRIX_INTERFACE_MONITOR_GETTER(Getter, Id, Type, Printer) Type Getter() const;
    KESTRIX_INTERFACE_MONITOR_COUNTERS(KESTRIX_INTERFACE_MONITOR_GETTER)
#undef KESTRIX_INTERFACE_MONITOR_GETTER

protected:
    InterfaceMonitorCounters() = default;
    InterfaceMonitorCounters(const InterfaceMonitorCounters&) = delete;
    InterfaceMonitorCounters& operator=(const InterfaceMonitorCounters&) = delete;
    virtual ~InterfaceMonitorCounters() = default;

    // The map the getters read.
    virtual const Orvanta::Communication::InterfaceMonitor::CounterMap& CountersRef() const = 0;
    // Registers one attribute per counter, named as the counter, on `self`
    // (this object seen as a tree node).
    void RegisterCounterAttributes(AbstractObject& self) const;
};

}  // namespace API
