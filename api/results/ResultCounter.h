// Reading one counter out of a received counter map.
#pragma once

#include "api/core/Exception.h"

namespace API {

// The value paired with the first `id` in `counters` (a StaticMap or
// FastMap of counter ids). An id the map lacks raises
// PrivateExceptions::CounterUnavailable whose information is the id's text
// form (its counter name).
template <class Map, class Id>
auto GetCounter(const Map& counters, const Id& id) -> decltype(counters.at(id)) {
    if (!counters.contains(id)) throw PrivateExceptions::CounterUnavailable(id);
    return counters.at(id);
}

// The value paired with the first `id` in `counters`, or `fallback` when
// the map lacks it; never raises.
template <class Map, class Id, class V>
V GetCounterOr(const Map& counters, const Id& id, V fallback) {
    return counters.contains(id) ? static_cast<V>(counters.at(id)) : fallback;
}

}  // namespace API
