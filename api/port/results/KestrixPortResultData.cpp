/*
 * Keeps one sample of the port's counter history. The constructor stores the snapshot and builds
 * the unicast, broadcast and combined records through PortCounterRecords::Update. When neither map
 * carries an interval duration, Update's callback asks the history for it. UpdateCounters swaps
 * the stored snapshot and runs the same update again, so the record objects and the pointers
 * handed out for them stay the same. The time stamp and the interval duration come from the
 * unicast record.
 */
#include "api/port/results/KestrixPortResultData.h"

#include "api/port/results/KestrixPortResultHistory.h"
#include "api/port/results/KestrixPortResultRxData.h"
#include "api/units/Duration.h"

namespace API {

namespace Port = Orvanta::Communication::Port;

class KestrixPortResultData::Impl {
public:
    // Keeps references to the history and to the sample that owns this state, and a copy of the
    // counters.
    Impl(KestrixPortResultHistory& history, KestrixPortResultData& self, ResultDataType type,
         const Port::Snapshot& counters)
        : history(history), self(self), type(type), counters(counters) {}
    virtual ~Impl() = default;

    // The lambda runs only when neither map holds IntervalDuration; each run asks the history,
    // which sends "Port.GetIntervalDuration".
    void update() {
        KestrixPortResultHistory& owner = history;
        records.Update(self, counters, [&owner] { return owner.SamplingIntervalDurationGet(); });
    }

    KestrixPortResultHistory& history;
    KestrixPortResultData& self;
    ResultDataType type;
    Port::Snapshot counters;
    Detail::PortCounterRecords<KestrixPortResultData> records;
};

KestrixPortResultData::KestrixPortResultData(KestrixPortResultHistory& history, const Port::Snapshot& counters,
                                             ResultDataType type)
    : AbstractObject(history, "KestrixPortResultData"), impl_(new Impl(history, *this, type, counters)) {
    // Builds the records before any getter can run, because TimestampGet and IntervalDurationGet
    // dereference the unicast record unchecked.
    impl_->update();
    history.UnregisterChild(this);
}

KestrixPortResultData::~KestrixPortResultData() = default;

bool KestrixPortResultData::Initialize() {
    RegisterAttribute("Snapshot.Type", &KestrixPortResultData::TypeGet);
    RegisterAttribute("Timestamp", [this] { return Duration(TimestampGet()); });
    return AbstractObject::Initialize();
}

bool KestrixPortResultData::Finalize() {
    impl_.Release();
    return AbstractObject::Finalize();
}

KestrixPortResultRxData* KestrixPortResultData::RxUnicastGet() { return impl().records.unicast.Get(); }
KestrixPortResultRxData* KestrixPortResultData::RxBroadcastGet() { return impl().records.broadcast.Get(); }
KestrixPortResultRxData* KestrixPortResultData::RxAllGet() { return impl().records.all.Get(); }

// The history orders its samples by this value, so that order follows the unicast time stamp and
// not the combined one.
std::int64_t KestrixPortResultData::TimestampGet() const { return impl().records.unicast->TimestampGet(); }
std::int64_t KestrixPortResultData::IntervalDurationGet() const {
    return impl().records.unicast->IntervalDurationGet();
}
ResultDataType KestrixPortResultData::TypeGet() const { return impl().type; }

// Set finds existing slots and calls SetResults on them, so the records keep their identity and
// only their maps change.
void KestrixPortResultData::UpdateCounters(const Port::Snapshot& counters) {
    Impl& state = impl();
    state.counters = counters;
    state.update();
}

// Copies only the other sample's counters; this sample's type is kept.
void KestrixPortResultData::UpdateCounters(const KestrixPortResultData& other) { UpdateCounters(other.impl().counters); }

}  // namespace API
