// The sampled counters of an interface monitor: cumulative and interval
// samples as the server closed them ("InterfaceMonitor.GetHistoryCounters"),
// and the monitor's sampling settings as this history holds them.
//
// A child of its monitor, made by InterfaceMonitor::ResultHistoryGet; the
// constructor fetches once and its errors leave it. Every refresh appends
// the samples received, in arrival order, with no check of time stamps,
// the newest kMaxSamplesPerReply of each list at most;
// API::Kestrix::ResultsRefresh refreshes many histories with one
// "InterfaceMonitor.GetHistoryCounters/Batch" request per server when the
// server offers it. The latest getters give the last sample stored of
// their list. Clear releases every sample (pointers to them die); nothing
// is ever dropped otherwise. The sampling settings are held apart from the
// monitor's: a setter sends without waiting (UnsupportedFeature when the
// server does not list it, nothing held then) and holds the value; a
// getter asks while nothing is held. One thread at a time.
#pragma once

#include <cstdint>

#include "api/core/Proxy.h"
#include "api/monitor/InterfaceMonitorResultData.h"
#include "api/monitor/MonitorSampling.h"
#include "api/results/RefreshableResult.h"
#include "api/results/ResultHistory.h"
#include "communication/InterfaceMonitorTypes.h"

namespace API {

class InterfaceMonitor;

class InterfaceMonitorResultHistory
    : public OwnerRefreshedResult<InterfaceMonitorResultHistory,
                                  Orvanta::Communication::InterfaceMonitor::GetHistoryCounters>,
      public ResultHistoryCore<InterfaceMonitorResultData>,
      public proxy::Proxiable<InterfaceMonitorResultHistory> {
public:
    // A batched reply short of records leaves the rest unchanged.
    static constexpr ShortBatchReply shortBatchReply = ShortBatchReply::LeaveRest;

    explicit InterfaceMonitorResultHistory(InterfaceMonitor& monitor);
    ~InterfaceMonitorResultHistory() override;

    // Registers "Sampling.Interval", "Sampling.BufferLength" and
    // "Refresh.Timestamp".
    bool Initialize() override;
    // Releases every sample; sends nothing.
    bool Finalize() override;

    InterfaceMonitorResultData* IntervalLatestGet() const override;

    std::int64_t SamplingIntervalDurationGet() const override;
    void SamplingIntervalDurationSet(std::int64_t duration) override;
    std::int64_t SamplingBufferLengthGet() const override;
    void SamplingBufferLengthSet(std::int64_t length) override;

    // Takes the record's time stamp, then appends a sample per cumulative
    // map, then one per interval map.
    void AcceptResult(const Orvanta::Communication::InterfaceMonitor::History& record);

private:
    InterfaceMonitor& monitor_;
    mutable Detail::MonitorSampling sampling_;
};

}  // namespace API
