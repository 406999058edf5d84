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

#include <cstddef>
#include <cstdint>
#include <vector>

#include "api/core/Proxy.h"
#include "api/port/results/KestrixPortResultData.h"
#include "api/results/RefreshableResult.h"
#include "api/results/ResultHistory.h"
#include "communication/PortCounterTypes.h"

namespace API {

class KestrixPort;

class KestrixPortResultHistory
    : public OwnerRefreshedResult<KestrixPortResultHistory, Orvanta::Communication::Port::GetHistoryCounters,
                                  KestrixPort>,
      public ResultHistoryCore<KestrixPortResultData>,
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
    // Releases the interval samples, then the cumulative ones; sends nothing.
    bool Finalize() override;

    // "Port.GetIntervalDuration" / "Port.GetIntervalCount" on every call.
    std::int64_t SamplingIntervalDurationGet() const override;
    std::int64_t SamplingBufferLengthGet() const override;
    // "Port.SetIntervalDuration"; on success both lists are emptied.
    void SamplingIntervalDurationSet(std::int64_t duration) override;
    // "Port.SetIntervalCount"; the lists stay.
    void SamplingBufferLengthSet(std::int64_t length) override;

    // Empties the interval list, then the cumulative list; sends nothing.
    void Clear();

    // Merges one decoded "Port.GetHistoryCounters" reply.
    void AcceptResult(const Orvanta::Communication::Port::History& record);
};

}  // namespace API
