/*
 * Basic-trigger history built on the shared counter-history base, which holds the samples and the
 * sampling settings. The constructor fetches the history once; both getters just forward to the
 * base class.
 */
#include "api/trigger/TriggerBasicResultHistory.h"

#include "api/trigger/TriggerBasic.h"

namespace API {

TriggerBasicResultHistory::TriggerBasicResultHistory(TriggerBasic& trigger)
    : CounterResultHistory(trigger, "TriggerBasicResultHistory") {
    // Runs after the base is built, so a failed fetch leaves the constructor and no history
    // exists.
    FetchOnce();
}

TriggerBasicResultHistory::~TriggerBasicResultHistory() = default;

std::int64_t TriggerBasicResultHistory::SamplingIntervalDurationGet() const {
    return CounterResultHistory::SamplingIntervalDurationGet();
}

std::int64_t TriggerBasicResultHistory::SamplingBufferLengthGet() const {
    return CounterResultHistory::SamplingBufferLengthGet();
}

}  // namespace API
