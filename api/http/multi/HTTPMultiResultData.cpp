/*
 * Builds one history sample from a counter map, parented to its history but removed from the
 * history's child list, and exposes its counter attributes on Initialize.
 */
#include "api/http/multi/HTTPMultiResultData.h"

#include "api/http/multi/HTTPMultiResultHistory.h"

namespace API {

HTTPMultiResultData::HTTPMultiResultData(HTTPMultiResultHistory& history, const CounterMap& counters)
    : AbstractObject(history, "HTTPMultiResultData"), HTTPMultiCounters(counters) {
    // The AbstractObject base is placed under the history, then unregistered, so the sample is not
    // listed among the history's children while the history still owns it.
    history.UnregisterChild(this);
}

HTTPMultiResultData::~HTTPMultiResultData() = default;

bool HTTPMultiResultData::Initialize() {
    // Attributes are registered before the base Initialize runs.
    RegisterCounterAttributes(*this);
    return AbstractObject::Initialize();
}

bool HTTPMultiResultData::Finalize() { return AbstractObject::Finalize(); }

}  // namespace API
