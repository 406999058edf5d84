/*
 * A history sample that owns its counter map and serves it to the TCPCounterValues readings, which
 * the registered attributes call.
 */
#include "api/tcp/results/TCPResultData.h"

#include <utility>

#include "api/tcp/results/TCPCounterAttributes.h"
#include "api/tcp/results/TCPResultHistory.h"

namespace API {

TCPResultData::TCPResultData(TCPResultHistory& history, CounterMap counters)
    : AbstractObject(history, "TCPResultData"), counters_(std::move(counters)) {
    // AbstractObject's constructor took the history as parent; removing the sample here keeps it
    // out of the history's children.
    history.UnregisterChild(this);
}

TCPResultData::~TCPResultData() = default;

bool TCPResultData::Initialize() {
    Detail::RegisterTCPCounterAttributes(*this, *this);
    return AbstractObject::Initialize();
}

bool TCPResultData::Finalize() { return AbstractObject::Finalize(); }

void TCPResultData::update(CounterMap counters) { counters_ = std::move(counters); }

}  // namespace API
