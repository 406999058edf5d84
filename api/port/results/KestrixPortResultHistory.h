// The history of a port's receive counters: the cumulative and the
// interval samples the server reports, merged into two local lists that
// keep every sample until they are cleared.
//
// A child of its port, made by KestrixPort::ResultHistoryGet; the
// constructor fetches the history once ("Port.GetHistoryCounters",
// waiting). Each refresh merges the reply: a sample whose time stamp a
// stored one carries updates it in place, a newer one is appended, any
// other is dropped with a WARNING line, and so is a sample without a
// readable time stamp. The sampling settings live on the server and are
// asked on every get; changing the interval duration empties both lists.
// One thread at a time; refreshes and settings wait on the network.
#pragma once

#include <cstdint>
#include <string>

#include "api/core/Proxy.h"
#include "api/port/results/KestrixPortResultData.h"
#include "api/results/CounterResults.h"
#include "communication/PortCounterTypes.h"

namespace API {

class KestrixPort;

class KestrixPortResultHistory
    : public Detail::CounterResultHistory<
          KestrixPortResultHistory, Orvanta::Communication::Port::GetHistoryCounters, KestrixPortResultData,
          Detail::SamplingCommands<Orvanta::Communication::Port::GetIntervalDuration,
                                   Orvanta::Communication::Port::SetIntervalDuration,
                                   Orvanta::Communication::Port::GetIntervalCount,
                                   Orvanta::Communication::Port::SetIntervalCount, Detail::SamplingCache::None>,
          Detail::MergeByTimeOrSkip, Detail::MergeOrder::IntervalFirst>,
      public proxy::Proxiable<KestrixPortResultHistory> {
public:
    // Sends "Port.GetHistoryCounters" and waits; its errors leave the
    // constructor.
    explicit KestrixPortResultHistory(KestrixPort& port);
    ~KestrixPortResultHistory() override;

    // Registers "Refresh.Timestamp", "Sampling.IntervalDuration" and
    // "Sampling.BufferLength" (each description asks the server for the
    // last two).
    bool Initialize() override;

    // "Port.GetIntervalDuration" / "Port.GetIntervalCount" on every call.
    // Declared here, as Clear, for the binding, which binds a class's own
    // methods.
    std::int64_t SamplingIntervalDurationGet() const override;
    std::int64_t SamplingBufferLengthGet() const override;

    // Empties the interval list, then the cumulative list; sends nothing.
    void Clear();

    // "KestrixPort", the name in WARNING lines.
    static std::string HistoryName();
};

}  // namespace API
