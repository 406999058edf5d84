/*
 * The cumulative TCP snapshot: the reply stored in record_ feeds every TCPCounterValues reading,
 * and Initialize adds the shared counter attributes plus two byte rates.
 */
#include "api/tcp/results/TCPResultSnapshot.h"

#include <utility>

#include "api/tcp/results/TCPCounterAttributes.h"
#include "api/tcp/results/TCPSessionInfo.h"
#include "api/units/DataRate.h"
#include "api/units/DataSize.h"
#include "api/units/Duration.h"

namespace API {

namespace {
// `bytes` over the time from the first snapshot to `last`, the time read
// first.
template <class Last, class Bytes>
DataRate RateSinceFirst(const Detail::TCPCounterValues& values, const Last& last, const Bytes& bytes) {
    // The last-time reading runs first, then the first-snapshot time, then the bytes, which fixes
    // which missing counter raises. Example: last 3000, first 1000 and 500 bytes give 500 bytes
    // over Duration(2000).
    const std::int64_t end = last();
    const std::int64_t span = end - values.TimeFirstSnapshotCreated();
    return DataRate(DataSize(bytes()), Duration(span));
}
}  // namespace

TCPResultSnapshot::TCPResultSnapshot(TCPSessionInfo& session)
    : OwnerRefreshedResult(session, "TCPResultSnapshot") {
    // Reads the counters before Initialize, so the attributes have a reply to read; a failure
    // leaves the constructor.
    RefreshImpl();
}

TCPResultSnapshot::~TCPResultSnapshot() = default;

bool TCPResultSnapshot::Initialize() {
    Detail::RegisterTCPCounterAttributes(*this, *this);
    RegisterAttribute("Cumulative/Interval", [] { return Cumulative; });
    RegisterAttribute("Rx.ByteCount.Rate", [this] {
        return RateSinceFirst(*this, [this] { return RxTimestampLastGet(); }, [this] { return RxByteCountTotalGet(); });
    });
    RegisterAttribute("Tx.ByteCount.Rate", [this] {
        return RateSinceFirst(*this, [this] { return TxTimestampLastGet(); }, [this] { return TxByteCountTotalGet(); });
    });
    return AbstractObject::Initialize();
}

bool TCPResultSnapshot::Finalize() { return AbstractObject::Finalize(); }

// Only the counters change; refreshTimestamp keeps the time of the last accepted reply.
void TCPResultSnapshot::update(CounterMap counters) { record_.counters = std::move(counters); }

}  // namespace API
