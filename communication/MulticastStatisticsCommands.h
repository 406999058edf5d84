// Statistics commands and records of the multicast group protocols: the
// protocol-wide and the per-session counters of IGMP and of MLD. Each of
// the four families has a statistics object on the server, made by its
// create command (argument: the protocol's or the session's id, answers
// the statistics object's id), read by GetCumulativeSnapshot and removed
// by Destroy (argument: the statistics object's id).
//
//   Result    LIST[INT64 refresh time stamp,
//                  LIST[INT32 counter ids, INT64 values]]
//
// The time stamp is server time in ns since the epoch. A family's counter
// ids are 32-bit codes; a code no getter knows is kept like any other.
//
// Decoding a Result: the counters (element 1) first, then the time stamp
// (element 0). An empty node raises std::runtime_error, a node of the
// wrong kind std::bad_cast, ids and values of different lengths
// std::runtime_error "Deserialization failed for std::map: number of keys
// != number of values."; a repeated id keeps its later value. A missing
// element, a time stamp node without a value or a counter map with fewer
// than two lists leaves that part at its default (0, no counters).
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>

#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {

namespace Multicast {

// One snapshot of a statistics object's counters.
template <class CounterId>
struct StatisticsResult {
    using counter_id = CounterId;
    using Counters = std::map<CounterId, long long>;

    long long refreshTimestamp = 0;  // ns since the epoch, server time
    Counters counters;
};

}  // namespace Multicast

namespace IGMP {
namespace ProtocolInfo {
enum CounterId : std::int32_t {
    Rx = 100,
    RxQueries = 101,
    RxReports = 102,
    RxVersion1Queries = 103,
    RxVersion1Reports = 104,
    RxVersion2Queries = 105,
    RxVersion2Reports = 106,
    RxVersion2Leaves = 107,
    RxVersion3Queries = 108,
    RxVersion3Reports = 109,
    Tx = 200,
    TxReports = 201,
    TxVersion1Reports = 202,
    TxVersion2Reports = 203,
    TxVersion2Leaves = 204,
    TxVersion3Reports = 205,
};
using Result = Multicast::StatisticsResult<CounterId>;
// Argument: the IGMP protocol's id.
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_COMMAND(GetCumulativeSnapshot, Result(RPC::RemoteId));
}  // namespace ProtocolInfo

namespace SessionInfo {
enum CounterId : std::int32_t {
    Rx = 100,
    RxQueries = 101,
    RxVersion1Reports = 102,
    RxVersion2Reports = 103,
    Tx = 200,
    TxVersion1Reports = 201,
    TxVersion2Reports = 202,
    TxVersion2Leaves = 203,
    TxVersion3Reports = 204,
};
using Result = Multicast::StatisticsResult<CounterId>;
// Argument: the member session's id.
ORVANTA_COMMAND(CreateMemberInfo, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_COMMAND(GetCumulativeSnapshot, Result(RPC::RemoteId));
}  // namespace SessionInfo
}  // namespace IGMP

namespace MLD {
namespace ProtocolInfo {
enum CounterId : std::int32_t {
    Rx = 100,
    RxListenerQueries = 101,
    RxListenerReports = 102,
    RxVersion1ListenerQueries = 103,
    RxVersion1ListenerReports = 104,
    RxVersion1ListenerDones = 105,
    RxVersion2ListenerQueries = 106,
    RxVersion2ListenerReports = 107,
    Tx = 200,
    TxListenerReports = 201,
    TxVersion1ListenerReports = 202,
    TxVersion1ListenerDones = 203,
    TxVersion2ListenerReports = 204,
};
using Result = Multicast::StatisticsResult<CounterId>;
// Argument: the MLD protocol's id.
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_COMMAND(GetCumulativeSnapshot, Result(RPC::RemoteId));
}  // namespace ProtocolInfo

namespace SessionInfo {
enum CounterId : std::int32_t {
    Rx = 100,
    RxListenerQueries = 101,
    RxVersion1ListenerReports = 102,
    Tx = 200,
    TxVersion1ListenerReports = 201,
    TxVersion1ListenerDones = 202,
    TxVersion2ListenerReports = 203,
};
using Result = Multicast::StatisticsResult<CounterId>;
// Argument: the listener session's id.
ORVANTA_COMMAND(CreateSessionInfo, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_COMMAND(GetCumulativeSnapshot, Result(RPC::RemoteId));
}  // namespace SessionInfo
}  // namespace MLD

}  // namespace Communication
}  // namespace Orvanta

namespace Orvanta {
namespace RPC {

template <class CounterId>
struct Codec<Communication::Multicast::StatisticsResult<CounterId>> {
    static constexpr bool specialised = true;
    using Result = Communication::Multicast::StatisticsResult<CounterId>;

    static RecursiveAttribute pack(const Result& r) { return Detail::PackStructImpl(r.refreshTimestamp, r.counters); }

    static void unpack(const RecursiveAttribute& a, Result& r) {
        const std::vector<RecursiveAttribute>& children = Detail::ListChildren(a);
        if (children.size() > 1) {
            try {
                typename Result::Counters counters;
                Codec<typename Result::Counters>::unpack(children[1], counters);
                r.counters = std::move(counters);
            } catch (const std::out_of_range&) {
                // fewer than two lists: no counters
            }
        }
        if (!children.empty()) {
            try {
                long long stamp = 0;
                Codec<long long>::unpack(children[0], stamp);
                r.refreshTimestamp = stamp;
            } catch (const std::out_of_range&) {
                // no value: the stamp stays
            }
        }
    }
};

}  // namespace RPC
}  // namespace Orvanta
