#include "api/trigger/TriggerBasicResultHistory.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "api/core/PrivateImpl.h"
#include "api/trigger/TriggerBasic.h"
#include "api/units/Duration.h"
#include "rpc/Logger.h"

namespace API {

namespace TriggerHistoryWire = Orvanta::Communication::Trigger;

TriggerBasicResultHistory::TriggerBasicResultHistory(TriggerBasic& trigger)
    : OwnerRefreshedResult(trigger, "TriggerBasicResultHistory") {
    try {
        RefreshImpl();
    } catch (...) {
        Clear();
        throw;
    }
}

TriggerBasicResultHistory::~TriggerBasicResultHistory() { Clear(); }

bool TriggerBasicResultHistory::Initialize() {
    RegisterAttribute("Sampling.IntervalDuration", [this] { return Duration(SamplingIntervalDurationGet()); });
    RegisterAttribute("Sampling.BufferLength", [this] { return SamplingBufferLengthGet(); });
    RegisterAttribute("Refresh.Timestamp", [this] { return Duration(RefreshTimestampGet()); });
    return AbstractObject::Initialize();
}

bool TriggerBasicResultHistory::Finalize() {
    Clear();
    return AbstractObject::Finalize();
}

std::int64_t TriggerBasicResultHistory::SamplingIntervalDurationGet() const {
    if (!intervalDuration_) {
        intervalDuration_ = OwnerGet().getClient().do_send<TriggerHistoryWire::GetIntervalDuration>(
            std::make_tuple(OwnerGet().getRemoteId()));
    }
    return *intervalDuration_;
}

std::int64_t TriggerBasicResultHistory::SamplingBufferLengthGet() const {
    if (!bufferLength_) {
        bufferLength_ = OwnerGet().getClient().do_send<TriggerHistoryWire::GetIntervalBufferLength>(
            std::make_tuple(OwnerGet().getRemoteId()));
    }
    return *bufferLength_;
}

void TriggerBasicResultHistory::SamplingIntervalDurationSet(std::int64_t duration) {
    OwnerGet().getClient().do_send<TriggerHistoryWire::SetIntervalDuration>(
        std::make_tuple(OwnerGet().getRemoteId(), static_cast<long long>(duration)));
    intervalDuration_ = duration;
    Clear();
}

void TriggerBasicResultHistory::SamplingBufferLengthSet(std::int64_t length) {
    OwnerGet().getClient().do_send<TriggerHistoryWire::SetIntervalBufferLength>(
        std::make_tuple(OwnerGet().getRemoteId(), static_cast<long long>(length)));
    bufferLength_ = length;
}

void TriggerBasicResultHistory::AcceptResult(const TriggerHistoryWire::History& history) {
    RefreshTimestampSet(history.refreshTimestamp);
    Merge(CumulativeSamples(), history.cumulative);
    Merge(IntervalSamples(), history.interval);
}

void TriggerBasicResultHistory::Merge(ResultSampleList<TriggerBasicResultData>& samples,
                                      const std::vector<TriggerHistoryWire::CounterMap>& maps) {
    for (const TriggerHistoryWire::CounterMap& counters : maps) {
        if (!counters.contains(TriggerHistoryWire::CounterId::Timestamp)) {
            ORVANTA_LOG(WARNING) << Detail::ClientClassName(typeid(TriggerBasicResultHistory))
                                 << " History: Skipping received snapshot without a time stamp";
            continue;
        }
        const long long timestamp = counters.at(TriggerHistoryWire::CounterId::Timestamp);
        if (!samples.empty()) {
            TriggerBasicResultData* last = samples.GetByIndex(samples.LengthGet() - 1);
            if (last->TimestampGet() == timestamp) {
                last->update(counters);
                continue;
            }
        }
        samples.Append(std::make_unique<TriggerBasicResultData>(*this, counters, samples.TypeGet()));
    }
}

}  // namespace API
