/*
 * Out-of-sequence counter history: the generic counter history class does the fetching, merging
 * and sampling cache, while this file fixes the name, triggers the first fetch and registers three
 * attributes.
 */
#include "api/outofsequence/OutOfSequenceResultHistory.h"

#include "api/outofsequence/OutOfSequence.h"
#include "api/units/Duration.h"

namespace API {

OutOfSequenceResultHistory::OutOfSequenceResultHistory(OutOfSequence& owner)
    : CounterResultHistory(owner, "OutOfSequenceBasicResultHistory") {
    // A failing first fetch throws out of the constructor.
    FetchOnce();
}

OutOfSequenceResultHistory::~OutOfSequenceResultHistory() = default;

bool OutOfSequenceResultHistory::Initialize() {
    RegisterAttribute("Refresh.Timestamp", [this] { return Duration(RefreshTimestampGet()); });
    RegisterAttribute("Sampling.BufferLength", [this] { return SamplingBufferLengthGet(); });
    RegisterAttribute("Sampling.Duration", [this] { return Duration(SamplingIntervalDurationGet()); });
    return AbstractObject::Initialize();
}

}  // namespace API
