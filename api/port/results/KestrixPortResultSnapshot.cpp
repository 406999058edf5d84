/*
 * Holds the port's current receive counters. KestrixPort::ResultGet creates the snapshot on first
 * use, and the constructor refreshes once. AcceptResult stores the refresh time and passes the
 * reply to PortCounterRecords::Update, which keeps the record objects. Clear resets only local
 * state. KestrixPort::ResultClear clears the history and the snapshot locally, then sends
 * "Port.ResetCounters".
 */
#include "api/port/results/KestrixPortResultSnapshot.h"

#include <tuple>

#include "api/port/KestrixPortImpl.h"
#include "api/port/results/KestrixPortResultHistory.h"
#include "api/port/results/KestrixPortResultRxData.h"
#include "api/units/Duration.h"

namespace API {

namespace Port = Orvanta::Communication::Port;

class KestrixPortResultSnapshot::Impl {
public:
    Detail::PortCounterRecords<KestrixPortResultSnapshot> records;
    // Stays 0 until the first accepted reply.
    std::int64_t refreshTimestamp = 0;
};

KestrixPortResultSnapshot::KestrixPortResultSnapshot(KestrixPort& port)
    : OwnerRefreshedResult(port, "KestrixPortResultSnapshot"), impl_(new Impl) {
    // Refreshes at construction so the records exist before TimestampGet dereferences the unicast
    // record.
    RefreshImpl();
}

KestrixPortResultSnapshot::~KestrixPortResultSnapshot() = default;

bool KestrixPortResultSnapshot::Initialize() {
    RegisterAttribute("Timestamp", [this] { return Duration(TimestampGet()); });
    RegisterAttribute("Refresh.Timestamp", [this] { return Duration(RefreshTimestampGet()); });
    return AbstractObject::Initialize();
}

bool KestrixPortResultSnapshot::Finalize() {
    impl_.Release();
    return AbstractObject::Finalize();
}

KestrixPortResultRxData* KestrixPortResultSnapshot::RxUnicastGet() { return impl().records.unicast.Get(); }
KestrixPortResultRxData* KestrixPortResultSnapshot::RxBroadcastGet() { return impl().records.broadcast.Get(); }
KestrixPortResultRxData* KestrixPortResultSnapshot::RxAllGet() { return impl().records.all.Get(); }

std::int64_t KestrixPortResultSnapshot::TimestampGet() const { return impl().records.unicast->TimestampGet(); }
std::int64_t KestrixPortResultSnapshot::IntervalDurationGet() const {
    return impl().records.unicast->IntervalDurationGet();
}
std::int64_t KestrixPortResultSnapshot::RefreshTimestampGet() const {
    // After Finalize has released the state, this returns 0 instead of calling impl().
    const Impl* state = impl_.GetIfSet();
    return state ? state->refreshTimestamp : 0;
}

void KestrixPortResultSnapshot::Clear() {
    Impl& state = impl();
    state.refreshTimestamp = 0;
    // Reset creates new record objects. A record fetched through RxUnicastGet before Clear is not
    // the one later refreshes update.
    state.records.Reset(*this);
}

void KestrixPortResultSnapshot::AcceptResult(const Port::Result& result) {
    Impl& state = impl();
    state.refreshTimestamp = result.refreshTimestamp;
    ResultOwner& port = OwnerGet();
    // When neither map holds the interval duration, this goes through the port's
    // ResultSamplingGet. That may first create the port's history, which fetches it.
    state.records.Update(*this, result.counters,
                         [&port] { return port.ResultSamplingGet()->SamplingIntervalDurationGet(); });
}

KestrixPortResultSnapshot* KestrixPort::ResultGet() {
    KestrixPortImpl& state = impl();
    // The snapshot is created only on the first call, and later calls return the same object.
    if (!state.snapshot) SetChild(state.snapshot, new KestrixPortResultSnapshot(*this));
    return state.snapshot.Get();
}

void KestrixPort::ResultClear() {
    KestrixPortImpl& state = impl();
    if (state.history) state.history->Clear();
    if (state.snapshot) state.snapshot->Clear();
    // Both local copies are emptied before the reset request goes out with the port's remote id.
    getClient().do_send<Port::ResetCounters>(std::make_tuple(getRemoteId()));
}

}  // namespace API
