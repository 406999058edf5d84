#include "api/dhcp/SessionStatistics.h"

#include <utility>

#include "api/core/Exception.h"

namespace API {

void DHCPSessionStatistics::Replace(Reply reply) {
    refreshTimestamp_ = std::get<0>(reply);
    counters_ = std::move(std::get<1>(reply));
}

std::int64_t DHCPSessionStatistics::Get(const std::string& key) const {
    auto it = counters_.find(key);
    if (it == counters_.end()) throw PrivateExceptions::CounterUnavailable(key);
    return it->second;
}

}  // namespace API
