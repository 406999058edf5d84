// Counter sampling on a logical interface: the server counts what the
// interface receives and transmits (each direction switched on or off and
// narrowed by a BPF filter) and keeps samples at a sampling interval.
//
// Created by KestrixInterface::InterfaceMonitorCreate, which owns it; the
// constructor sends "InterfaceMonitor.Create" (UnsupportedFeature
// "InterfaceMonitor" without sending when the server does not list it).
// Start, Stop, ResultClear and the setters send without waiting: a command
// the server does not list raises UnsupportedFeature and changes nothing,
// any other failure goes unreported and the value is held all the same.
// Getters read the values held; the sampling getters ask the server while
// none is held. The snapshot and the history are made on first use and
// owned by the monitor. The protocol has no destroy command: Finalize
// releases the history, then the snapshot, and sends nothing. One thread
// at a time; no locks.
#pragma once

#include <cstdint>
#include <string>

#include "api/core/RemoteObject.h"
#include "api/results/ResultOwner.h"

namespace API {

class InterfaceMonitorImpl;
class InterfaceMonitorResultHistory;
class InterfaceMonitorResultSnapshot;
class KestrixInterface;

class InterfaceMonitor
    : public RemoteObject<InterfaceMonitor, KestrixInterface, AbstractObject, InterfaceMonitorImpl>,
      public ResultOwner {
public:
    explicit InterfaceMonitor(KestrixInterface& interface);
    ~InterfaceMonitor() override;

    // Registers "Rx.Filter", "Tx.Filter", "Rx.Enabled", "Tx.Enabled",
    // "Sampling.Interval" and "Sampling.BufferLength".
    bool Initialize() override;

    KestrixInterface* GetKestrixInterface() { return &OwnerGet(); }

    // Start empties the snapshot and the history (those made) first,
    // ResultClear the history and the snapshot; neither makes them.
    void Start();
    void Stop();
    void ResultClear();

    // Both directions.
    void FilterSet(const std::string& filter);
    void RxFilterSet(const std::string& filter);
    void TxFilterSet(const std::string& filter);
    std::string RxFilterGet() const;
    std::string TxFilterGet() const;
    void RxEnabledSet(bool enabled);
    void TxEnabledSet(bool enabled);
    bool RxEnabledGet() const;
    bool TxEnabledGet() const;

    // Nanoseconds; held apart from the history's.
    void SamplingIntervalDurationSet(std::int64_t duration);
    std::int64_t SamplingIntervalDurationGet() const;
    // Samples the server keeps.
    void SamplingBufferLengthSet(std::int64_t length);
    std::int64_t SamplingBufferLengthGet() const;

    // Made on first use (which fetches once; a failure leaves none).
    InterfaceMonitorResultSnapshot* ResultGet();
    InterfaceMonitorResultHistory* ResultHistoryGet();

    using Impl = InterfaceMonitorImpl;
};

}  // namespace API
