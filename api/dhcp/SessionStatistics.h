// The statistics a DHCP session information keeps from its last refresh:
// values by name, exactly as the server sent them, and the time stamp that
// came with them. One thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace API {

class DHCPSessionStatistics {
public:
    using Reply = std::tuple<long long, std::map<std::string, long long>>;
    // A refresh reply as sent: [time stamp, [names, values]].
    using PairedReply = std::tuple<long long, std::tuple<std::vector<std::string>, std::vector<long long>>>;

    // Takes a decoded refresh reply whole: keys it lacks are gone.
    void Replace(Reply reply);
    // The same, pairing names and values by position; a repeated name keeps
    // its first value. Names and values of unequal length throw
    // std::runtime_error and leave the statistics as they were.
    void ReplaceKeepingFirst(PairedReply reply);
    // The value of `key`; PrivateExceptions::CounterUnavailable naming the
    // key when the last refresh did not carry it.
    std::int64_t Get(const std::string& key) const;
    std::int64_t RefreshTimestampGet() const { return refreshTimestamp_; }

private:
    std::map<std::string, long long> counters_;
    long long refreshTimestamp_ = 0;
};

}  // namespace API
