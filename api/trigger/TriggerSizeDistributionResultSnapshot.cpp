/*
 * Counters of one frame-size distribution trigger, held as a single reply record. AcceptResult and
 * Clear replace the whole record. The getters read single counters, the per-size table or the
 * refresh time stamp from it; none of them contacts the server.
 */
#include "api/trigger/TriggerSizeDistributionResultSnapshot.h"

#include "api/results/ResultCounter.h"
#include "api/trigger/TriggerSizeDistribution.h"

namespace API {

namespace SizeWire = Orvanta::Communication::SizeDistribution;

// record holds the counters by id, the per-size packet counts and the refresh time stamp, all from
// one reply.
struct TriggerSizeDistributionResultSnapshot::Impl {
    SizeWire::SizeDistributionCounters record;
};

TriggerSizeDistributionResultSnapshot::TriggerSizeDistributionResultSnapshot(TriggerSizeDistribution& trigger)
    : OwnerRefreshedResult(trigger, "TriggerSizeDistributionResult"), impl_(new Impl) {
    RefreshImpl();
}

TriggerSizeDistributionResultSnapshot::~TriggerSizeDistributionResultSnapshot() = default;

bool TriggerSizeDistributionResultSnapshot::Initialize() {
    RegisterAttribute("PacketCount", [this] { return PacketCountGet(); });
    RegisterAttribute("ByteCount", [this] { return ByteCountGet(); });
    RegisterAttribute("PacketCount.BelowMinimum", [this] { return PacketCountBelowMinimumGet(); });
    RegisterAttribute("PacketCount.AboveMaximum", [this] { return PacketCountAboveMaximumGet(); });
    RegisterAttribute("Timestamp", [this] { return TimestampGet(); });
    RegisterAttribute("Timestamp.First", [this] { return TimestampFirstGet(); });
    RegisterAttribute("Timestamp.Last", [this] { return TimestampLastGet(); });
    // The frame sizes are widened to 64 bits so that every attribute is shown the same way as a
    // number.
    RegisterAttribute("Framesize.Minimum", [this] { return static_cast<std::int64_t>(FramesizeMinimumGet()); });
    RegisterAttribute("Framesize.Maximum", [this] { return static_cast<std::int64_t>(FramesizeMaximumGet()); });
    RegisterAttribute("Refresh.Timestamp", [this] { return RefreshTimestampGet(); });
    return AbstractObject::Initialize();
}

bool TriggerSizeDistributionResultSnapshot::Finalize() {
    // After this only RefreshTimestampGet still answers, returning 0.
    impl_.Release();
    return AbstractObject::Finalize();
}

std::int64_t TriggerSizeDistributionResultSnapshot::Counter(SizeWire::CounterId id) const {
    // Throws CounterUnavailable for an id the last reply did not carry.
    return GetCounter(impl_->record.counters, id);
}

namespace {
// Keeps the low 32 bits as a signed value. For example, 1518 stays 1518, while 0x100000005 becomes
// 5 because the upper bits are dropped.
std::int32_t SizeLow32(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}
}  // namespace

std::int64_t TriggerSizeDistributionResultSnapshot::TimestampGet() const { return Counter(SizeWire::CounterId::Timestamp); }
std::int64_t TriggerSizeDistributionResultSnapshot::TimestampFirstGet() const {
    return Counter(SizeWire::CounterId::TimestampFirst);
}
std::int64_t TriggerSizeDistributionResultSnapshot::TimestampLastGet() const {
    return Counter(SizeWire::CounterId::TimestampLast);
}
std::int64_t TriggerSizeDistributionResultSnapshot::PacketCountGet() const {
    return Counter(SizeWire::CounterId::PacketCount);
}
std::int64_t TriggerSizeDistributionResultSnapshot::ByteCountGet() const { return Counter(SizeWire::CounterId::ByteCount); }
std::int32_t TriggerSizeDistributionResultSnapshot::FramesizeMaximumGet() const {
    return SizeLow32(Counter(SizeWire::CounterId::FramesizeMaximum));
}
std::int32_t TriggerSizeDistributionResultSnapshot::FramesizeMinimumGet() const {
    return SizeLow32(Counter(SizeWire::CounterId::FramesizeMinimum));
}

std::int64_t TriggerSizeDistributionResultSnapshot::PacketCountGet(std::int32_t size) const {
    // The table holds only the sizes that were reported. With {64: 10, 128: 3}, size 128 gives 3
    // and size 256 gives 0.
    const auto& counts = impl_->record.packetsPerSize;
    const auto it = counts.find(size);
    return it == counts.end() ? 0 : it->second;
}

std::int64_t TriggerSizeDistributionResultSnapshot::PacketCountBelowMinimumGet() const {
    return Counter(SizeWire::CounterId::PacketCountBelowMinimum);
}
std::int64_t TriggerSizeDistributionResultSnapshot::PacketCountAboveMaximumGet() const {
    return Counter(SizeWire::CounterId::PacketCountAboveMaximum);
}

std::int64_t TriggerSizeDistributionResultSnapshot::RefreshTimestampGet() const {
    // GetIfSet avoids an exception once the state has been released.
    const Impl* impl = impl_.GetIfSet();
    return impl ? impl->record.refreshTimestamp : 0;
}

// The default record has no counters, an empty per-size table and a refresh time stamp of 0, so
// every counter getter throws until the next reply.
void TriggerSizeDistributionResultSnapshot::Clear() { impl_->record = SizeWire::SizeDistributionCounters(); }

void TriggerSizeDistributionResultSnapshot::AcceptResult(const SizeWire::SizeDistributionCounters& result) {
    // No merging: counters and sizes missing from this reply disappear from the snapshot.
    impl_->record = result;
}

}  // namespace API
