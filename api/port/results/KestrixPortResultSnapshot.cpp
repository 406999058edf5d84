#include "api/port/results/KestrixPortResultSnapshot.h"

#include <stdexcept>
#include <tuple>

#include "api/port/KestrixPort.h"
#include "api/port/results/KestrixPortResultHistory.h"
#include "api/port/results/KestrixPortResultRxData.h"
#include "api/units/Duration.h"

namespace API {

namespace Port = Orvanta::Communication::Port;

class KestrixPortResultSnapshot::Impl {
public:
    Impl(KestrixPort& port, KestrixPortResultSnapshot& self) : port(port), self(self) {}

    void refresh() {
        self.AcceptResult(port.getClient().do_send<Port::GetCounters>(std::make_tuple(port.getRemoteId())));
    }

    KestrixPort& port;
    KestrixPortResultSnapshot& self;
    Detail::PortCounterRecords<KestrixPortResultSnapshot> records;
    std::int64_t refreshTimestamp = 0;
};

KestrixPortResultSnapshot::KestrixPortResultSnapshot(KestrixPort& port)
    : AbstractRefreshableResult(port, "KestrixPortResultSnapshot"), impl_(new Impl(port, *this)) {
    try {
        impl_->refresh();
    } catch (...) {
        delete impl_;
        impl_ = nullptr;
        throw;
    }
}

KestrixPortResultSnapshot::~KestrixPortResultSnapshot() {
    delete impl_;
    impl_ = nullptr;
}

KestrixPortResultSnapshot::Impl& KestrixPortResultSnapshot::impl() const {
    if (!impl_) throw std::logic_error("KestrixPortResultSnapshot: used after Finalize");
    return *impl_;
}

bool KestrixPortResultSnapshot::Initialize() {
    RegisterAttribute("Timestamp", [this] { return Duration(TimestampGet()); });
    RegisterAttribute("Refresh.Timestamp", [this] { return Duration(RefreshTimestampGet()); });
    return AbstractObject::Initialize();
}

bool KestrixPortResultSnapshot::Finalize() {
    Impl* state = impl_;
    impl_ = nullptr;
    delete state;
    return AbstractObject::Finalize();
}

void KestrixPortResultSnapshot::RefreshImpl() { impl().refresh(); }

KestrixPortResultRxData* KestrixPortResultSnapshot::RxUnicastGet() { return impl().records.unicast.Get(); }
KestrixPortResultRxData* KestrixPortResultSnapshot::RxBroadcastGet() { return impl().records.broadcast.Get(); }
KestrixPortResultRxData* KestrixPortResultSnapshot::RxAllGet() { return impl().records.all.Get(); }

std::int64_t KestrixPortResultSnapshot::TimestampGet() const { return impl().records.unicast->TimestampGet(); }
std::int64_t KestrixPortResultSnapshot::IntervalDurationGet() const {
    return impl().records.unicast->IntervalDurationGet();
}
std::int64_t KestrixPortResultSnapshot::RefreshTimestampGet() const { return impl_ ? impl_->refreshTimestamp : 0; }

void KestrixPortResultSnapshot::Clear() {
    Impl& state = impl();
    state.refreshTimestamp = 0;
    state.records.Reset(*this);
}

void KestrixPortResultSnapshot::AcceptResult(const Port::Result& result) {
    Impl& state = impl();
    state.refreshTimestamp = result.refreshTimestamp;
    KestrixPort& port = state.port;
    state.records.Update(*this, result.counters,
                         [&port] { return port.ResultHistoryGet()->SamplingIntervalDurationGet(); });
}

void KestrixPortResultSnapshot::AppendToBatch(Refresher::batch_type& batch) const {
    batch.append(impl().port.getRemoteId());
}

}  // namespace API
