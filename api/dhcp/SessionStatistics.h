// The statistics a DHCP session information keeps from its last refresh:
// values by name, exactly as the server sent them, and the time stamp that
// came with them. One thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace API {

class DHCPSessionStatistics {
public:
    using Reply = std::tuple<long long, std::map<std::string, long long>>;

    // Takes a decoded refresh reply whole: keys it lacks are gone.
    void Replace(Reply reply);
    // The value of `key`; PrivateExceptions::CounterUnavailable naming the
    // key when the last refresh did not carry it.
    std::int64_t Get(const std::string& key) const;
    std::int64_t RefreshTimestampGet() const { return refreshTimestamp_; }

private:
    std::map<std::string, long long> counters_;
    long long refreshTimestamp_ = 0;
};

}  // namespace API
