/*
 * Builds and throws the error CounterGet raises for a counter code absent from the last snapshot.
 */
#include "api/multicast/MulticastStatistics.h"

namespace API {
namespace Detail {

void ThrowStatisticsKeyNotFound(std::int32_t code) {
    throw std::runtime_error("Key not found in stats: " + std::to_string(code));
}

}  // namespace Detail
}  // namespace API
