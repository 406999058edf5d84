/*
 * Implements the readings of TCPCounterValues that are not macro rows: counter lookup in the map
 * the derived class supplies, the connection state and the three two-counter totals.
 */
#include "api/tcp/TCPCounterValues.h"

#include "api/core/Exception.h"

namespace API {
namespace Detail {

namespace {
// Wraps around instead of overflowing.
std::int64_t WrappingSum(std::int64_t a, std::int64_t b) {
    // Unsigned addition wraps modulo 2^64, so INT64_MAX plus 1 comes back as INT64_MIN in two's
    // complement instead of overflowing a signed value.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
}  // namespace

std::int64_t TCPCounterValues::Counter(CounterId id) const {
    const CounterMap& counters = CountersRef();
    auto it = counters.find(id);
    if (it == counters.end()) throw PrivateExceptions::CounterUnavailable(id);
    return it->second;
}

TCPConnectionState TCPCounterValues::ConnectionStateGet() const {
    // Keeps only the low 32 bits: a counter of 0x100000005 gives 5, ESTABLISHED.
    const auto bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(Counter(CounterId::ConnectionState)));
    return static_cast<TCPConnectionState>(static_cast<std::int32_t>(bits));
}

std::int64_t TCPCounterValues::RxByteCountTotalGet() const {
    // Reading into a local fixes the order, because the evaluation order of function arguments is
    // unspecified. When both counters are missing, the header one is the one reported.
    const std::int64_t header = RxByteCountHeaderGet();
    return WrappingSum(header, RxByteCountPayloadGet());
}

std::int64_t TCPCounterValues::TxByteCountTotalGet() const {
    const std::int64_t header = TxByteCountHeaderGet();
    return WrappingSum(header, TxByteCountPayloadGet());
}

std::int64_t TCPCounterValues::RetransmissionCountTotalGet() const {
    const std::int64_t fast = RetransmissionCountFastGet();
    return WrappingSum(fast, RetransmissionCountSlowGet());
}

}  // namespace Detail
}  // namespace API
