#include "api/port/results/KestrixPortResultHistory.h"

#include <memory>
#include <tuple>

#include "api/port/KestrixPortImpl.h"
#include "api/units/Duration.h"

namespace API {

namespace Port = Orvanta::Communication::Port;

namespace {
constexpr const char* kHistoryName = "KestrixPort";
}  // namespace

KestrixPortResultHistory::KestrixPortResultHistory(KestrixPort& port)
    : OwnerRefreshedResult(port, "KestrixPortResultHistory") {
    try {
        RefreshImpl();
    } catch (...) {
        Clear();
        throw;
    }
}

KestrixPortResultHistory::~KestrixPortResultHistory() { Clear(); }

bool KestrixPortResultHistory::Initialize() {
    RegisterAttribute("Refresh.Timestamp", [this] { return Duration(RefreshTimestampGet()); });
    RegisterAttribute("Sampling.IntervalDuration", [this] { return Duration(SamplingIntervalDurationGet()); });
    RegisterAttribute("Sampling.BufferLength", &KestrixPortResultHistory::SamplingBufferLengthGet);
    return AbstractObject::Initialize();
}

bool KestrixPortResultHistory::Finalize() {
    Clear();
    return AbstractObject::Finalize();
}

std::int64_t KestrixPortResultHistory::SamplingIntervalDurationGet() const {
    return OwnerGet().getClient().do_send<Port::GetIntervalDuration>(std::make_tuple(OwnerGet().getRemoteId()));
}

std::int64_t KestrixPortResultHistory::SamplingBufferLengthGet() const {
    return OwnerGet().getClient().do_send<Port::GetIntervalCount>(std::make_tuple(OwnerGet().getRemoteId()));
}

void KestrixPortResultHistory::SamplingIntervalDurationSet(std::int64_t duration) {
    OwnerGet().getClient().do_send<Port::SetIntervalDuration>(
        std::make_tuple(OwnerGet().getRemoteId(), static_cast<long long>(duration)));
    Clear();
}

void KestrixPortResultHistory::SamplingBufferLengthSet(std::int64_t length) {
    OwnerGet().getClient().do_send<Port::SetIntervalCount>(
        std::make_tuple(OwnerGet().getRemoteId(), static_cast<long long>(length)));
}

void KestrixPortResultHistory::Clear() { ResultHistoryCore<KestrixPortResultData>::Clear(); }

void KestrixPortResultHistory::AcceptResult(const Port::History& record) {
    RefreshTimestampSet(record.refreshTimestamp);
    for (const Port::Snapshot& sample : record.interval) {
        IntervalSamples().MergeByTimeOrSkip(std::make_unique<KestrixPortResultData>(*this, sample, Interval),
                                            kHistoryName);
    }
    for (const Port::Snapshot& sample : record.cumulative) {
        CumulativeSamples().MergeByTimeOrSkip(std::make_unique<KestrixPortResultData>(*this, sample, Cumulative),
                                              kHistoryName);
    }
}

KestrixPortResultHistory* KestrixPort::ResultHistoryGet() {
    KestrixPortImpl& state = impl();
    if (!state.history) SetChild(state.history, new KestrixPortResultHistory(*this));
    return state.history.Get();
}

}  // namespace API
