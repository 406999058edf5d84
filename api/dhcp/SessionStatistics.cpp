/*
 * Holds the last statistics snapshot as a name-to-value map plus its time stamp; either Replace
 * form replaces it whole, and Get reads it.
 */
#include "api/dhcp/SessionStatistics.h"

#include <stdexcept>
#include <utility>

#include "api/core/Exception.h"

namespace API {

void DHCPSessionStatistics::Replace(Reply reply) {
    refreshTimestamp_ = std::get<0>(reply);
    counters_ = std::move(std::get<1>(reply));
}

void DHCPSessionStatistics::ReplaceKeepingFirst(PairedReply reply) {
    std::vector<std::string>& names = std::get<0>(std::get<1>(reply));
    const std::vector<long long>& values = std::get<1>(std::get<1>(reply));
    // Checked before anything changes, so a malformed reply leaves the old snapshot.
    if (names.size() != values.size()) {
        throw std::runtime_error("Deserialization failed for std::map: number of keys != number of values.");
    }
    std::map<std::string, long long> counters;
    // emplace keeps an existing key: names ["Rx", "Rx"] with values [3, 5] give Rx = 3.
    for (std::size_t i = 0; i < names.size(); ++i) counters.emplace(std::move(names[i]), values[i]);
    refreshTimestamp_ = std::get<0>(reply);
    counters_ = std::move(counters);
}

std::int64_t DHCPSessionStatistics::Get(const std::string& key) const {
    auto it = counters_.find(key);
    // A missing key throws rather than returning zero, so an absent statistic is never read as a
    // zero count.
    if (it == counters_.end()) throw PrivateExceptions::CounterUnavailable(key);
    return it->second;
}

}  // namespace API
