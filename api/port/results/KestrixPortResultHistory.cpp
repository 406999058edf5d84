/*
 * Ties a port to its counter history. KestrixPort::ResultHistoryGet creates the history on first
 * use as a child of the port, and its constructor fetches the history once. Initialize registers
 * three attributes, and the sampling getters and Clear forward to CounterResultHistory.
 */
#include "api/port/results/KestrixPortResultHistory.h"

#include "api/port/KestrixPortImpl.h"
#include "api/units/Duration.h"

namespace API {

KestrixPortResultHistory::KestrixPortResultHistory(KestrixPort& port)
    : CounterResultHistory(port, "KestrixPortResultHistory") {
    FetchOnce();
}

KestrixPortResultHistory::~KestrixPortResultHistory() = default;

bool KestrixPortResultHistory::Initialize() {
    RegisterAttribute("Refresh.Timestamp", [this] { return Duration(RefreshTimestampGet()); });
    RegisterAttribute("Sampling.IntervalDuration", [this] { return Duration(SamplingIntervalDurationGet()); });
    RegisterAttribute("Sampling.BufferLength", &KestrixPortResultHistory::SamplingBufferLengthGet);
    return AbstractObject::Initialize();
}

std::int64_t KestrixPortResultHistory::SamplingIntervalDurationGet() const {
    return CounterResultHistory::SamplingIntervalDurationGet();
}

std::int64_t KestrixPortResultHistory::SamplingBufferLengthGet() const {
    return CounterResultHistory::SamplingBufferLengthGet();
}

void KestrixPortResultHistory::Clear() { CounterResultHistory::Clear(); }

std::string KestrixPortResultHistory::HistoryName() { return "KestrixPort"; }

KestrixPortResultHistory* KestrixPort::ResultHistoryGet() {
    KestrixPortImpl& state = impl();
    // The history is created only on the first call, and every later call returns that same
    // object.
    if (!state.history) SetChild(state.history, new KestrixPortResultHistory(*this));
    return state.history.Get();
}

// Calling this may create the history, and with it a first fetch. It is also the path the
// snapshot's interval callback takes.
ResultSampling* KestrixPort::ResultSamplingGet() { return ResultHistoryGet(); }

}  // namespace API
