// Reading one counter out of a received counter map.
#pragma once

#include "api/core/Exception.h"

namespace API {

namespace Detail {
template <class Map, class Id>
auto HasCounterIn(const Map& counters, const Id& id, int) -> decltype(counters.contains(id)) {
    return counters.contains(id);
}
template <class Map, class Id>
bool HasCounterIn(const Map& counters, const Id& id, long) {
    return counters.count(id) != 0;
}
}  // namespace Detail

// Whether `counters` (a StaticMap, FastMap or std::map of counter ids)
// holds `id`.
template <class Map, class Id>
bool HasCounter(const Map& counters, const Id& id) {
    return Detail::HasCounterIn(counters, id, 0);
}

// The value paired with the first `id` in `counters`. An id the map lacks raises
// PrivateExceptions::CounterUnavailable whose information is the id's text
// form (its counter name).
template <class Map, class Id>
auto GetCounter(const Map& counters, const Id& id) -> decltype(counters.at(id)) {
    if (!HasCounter(counters, id)) throw PrivateExceptions::CounterUnavailable(id);
    return counters.at(id);
}

// The value paired with the first `id` in `counters`, or `fallback` when
// the map lacks it; never raises.
template <class Map, class Id, class V>
V GetCounterOr(const Map& counters, const Id& id, V fallback) {
    return HasCounter(counters, id) ? static_cast<V>(counters.at(id)) : fallback;
}

}  // namespace API
