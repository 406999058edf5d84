/*
 * Current counters of a basic trigger, held as one replaceable TriggerBasicResultData sample. Each
 * reply or Clear goes through Install, which builds the new sample before it drops the old one.
 * The getters pass through Sample to that object. The refresh time stamp is kept beside the
 * sample.
 */
#include "api/trigger/TriggerBasicResultSnapshot.h"

#include "api/core/ChildObject.h"
#include "api/trigger/TriggerBasic.h"
#include "api/trigger/TriggerBasicResultData.h"
#include "api/units/DataSize.h"
#include "api/units/Duration.h"

namespace API {

// refreshTimestamp is 0 until a reply is stored and again after Clear. sample is the only current
// data object.
struct TriggerBasicResultSnapshot::Impl {
    std::int64_t refreshTimestamp = 0;
    ChildObject<TriggerBasicResultData> sample;
};

// The trigger is both the parent of the snapshot and the owner named in its commands.
TriggerBasicResultSnapshot::TriggerBasicResultSnapshot(TriggerBasic& trigger)
    : TriggerBasicResultSnapshot(trigger, trigger) {}

TriggerBasicResultSnapshot::TriggerBasicResultSnapshot(AbstractObject& trigger, ResultOwner& owner)
    : OwnerRefreshedResult(trigger, owner, "TriggerBasicResult"), impl_(new Impl) {
    // The first fetch runs here, so a failure leaves the constructor.
    RefreshImpl();
}

TriggerBasicResultSnapshot::~TriggerBasicResultSnapshot() = default;

bool TriggerBasicResultSnapshot::Initialize() {
    RegisterAttribute("PacketCount", [this] { return PacketCountGet(); });
    // Byte and nanosecond counters are wrapped in DataSize and Duration for display. PacketCount
    // is shown as a plain number.
    RegisterAttribute("ByteCount", [this] { return DataSize(ByteCountGet()); });
    RegisterAttribute("Timestamp", [this] { return Duration(TimestampGet()); });
    RegisterAttribute("Timestamp.First", [this] { return Duration(TimestampFirstGet()); });
    RegisterAttribute("Timestamp.Last", [this] { return Duration(TimestampLastGet()); });
    RegisterAttribute("Framesize.Minimum", [this] { return DataSize(FramesizeMinimumGet()); });
    RegisterAttribute("Framesize.Maximum", [this] { return DataSize(FramesizeMaximumGet()); });
    RegisterAttribute("Interval.Duration", [this] { return Duration(IntervalDurationGet()); });
    RegisterAttribute("Refresh.Timestamp", [this] { return Duration(RefreshTimestampGet()); });
    return AbstractObject::Initialize();
}

bool TriggerBasicResultSnapshot::Finalize() {
    // After this call only RefreshTimestampGet still answers, returning 0; the getters that go
    // through Sample need the state.
    impl_.Release();
    return AbstractObject::Finalize();
}

// Every counter getter below goes through this. It assumes a sample was installed, which the
// constructor's fetch makes sure of.
TriggerBasicResultData& TriggerBasicResultSnapshot::Sample() const { return *impl_->sample.Get(); }

std::int64_t TriggerBasicResultSnapshot::TimestampGet() const { return Sample().TimestampGet(); }
std::int64_t TriggerBasicResultSnapshot::TimestampFirstGet() const { return Sample().TimestampFirstGet(); }
std::int64_t TriggerBasicResultSnapshot::TimestampLastGet() const { return Sample().TimestampLastGet(); }
std::int64_t TriggerBasicResultSnapshot::PacketCountGet() const { return Sample().PacketCountGet(); }
std::int64_t TriggerBasicResultSnapshot::ByteCountGet() const { return Sample().ByteCountGet(); }
std::int32_t TriggerBasicResultSnapshot::FramesizeMaximumGet() const { return Sample().FramesizeMaximumGet(); }
std::int32_t TriggerBasicResultSnapshot::FramesizeMinimumGet() const { return Sample().FramesizeMinimumGet(); }
std::int64_t TriggerBasicResultSnapshot::IntervalDurationGet() const { return Sample().IntervalDurationGet(); }

std::int64_t TriggerBasicResultSnapshot::RefreshTimestampGet() const {
    // GetIfSet lets this return 0 instead of throwing once the state has been released.
    const Impl* impl = impl_.GetIfSet();
    return impl ? impl->refreshTimestamp : 0;
}

void TriggerBasicResultSnapshot::Install(const Orvanta::Communication::Trigger::CounterMap& counters, bool askServer) {
    // The new sample is built and initialised before the old one goes, so
    // a failure keeps the old one. It unlists itself from its parent; the
    // snapshot lists it again so that its description shows nested here.
    ChildObject<TriggerBasicResultData> fresh =
        ChildObject<TriggerBasicResultData>::Create(new TriggerBasicResultData(*this, counters, Cumulative, askServer));
    RegisterChild(fresh.Get());
    // After the swap, `fresh` holds the old sample, which is released when `fresh` leaves scope.
    // Pointers to the old sample die at that point.
    std::swap(impl_->sample, fresh);
}

void TriggerBasicResultSnapshot::Clear() {
    impl_->refreshTimestamp = 0;
    // An empty map with `askServer` false: only an interval already cached in the history is kept,
    // and nothing is sent.
    Install(Orvanta::Communication::Trigger::CounterMap(), false);
}

void TriggerBasicResultSnapshot::AcceptResult(const Orvanta::Communication::Trigger::Result& result) {
    // The time stamp is stored before the sample is rebuilt from the counters.
    impl_->refreshTimestamp = result.refreshTimestamp;
    Install(result.counters, true);
}

}  // namespace API
