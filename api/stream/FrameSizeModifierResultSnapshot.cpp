/*
 * Combines the shared counter snapshot with a map of packets per frame size, which AcceptResult
 * replaces whole from each reply and Clear empties along with the base counters.
 */
#include "api/stream/FrameSizeModifierResultSnapshot.h"

#include <map>

#include "api/stream/Frame.h"
#include "api/stream/FrameResultHistory.h"

namespace API {

struct FrameSizeModifierResultSnapshot::Impl {
    // Keyed by frame size in bytes.
    std::map<std::int32_t, long long> packetsPerSize;
};

// impl_ is built in the initializer list, so the map exists before the body's first fetch runs.
FrameSizeModifierResultSnapshot::FrameSizeModifierResultSnapshot(AbstractObject& modifier, Frame& frame)
    : CounterResultSnapshot(modifier, frame, "FrameSizeModifierResult"), impl_(new Impl) {
    RefreshImpl();
}

FrameSizeModifierResultSnapshot::~FrameSizeModifierResultSnapshot() = default;

bool FrameSizeModifierResultSnapshot::Initialize() {
    RegisterCounterAttributes();
    return AbstractObject::Initialize();
}

bool FrameSizeModifierResultSnapshot::Finalize() {
    impl_.Release();
    return CounterResultSnapshot::Finalize();
}

std::int64_t FrameSizeModifierResultSnapshot::PacketCountGet() const { return CounterResultSnapshot::PacketCountGet(); }

std::int64_t FrameSizeModifierResultSnapshot::PacketCountGet(std::int32_t size) const {
    const auto& counts = impl_->packetsPerSize;
    const auto it = counts.find(size);
    return it == counts.end() ? 0 : it->second;
}

std::int64_t FrameSizeModifierResultSnapshot::PacketCountBelowMinimumGet() const { return 0; }
std::int64_t FrameSizeModifierResultSnapshot::PacketCountAboveMaximumGet() const { return 0; }

void FrameSizeModifierResultSnapshot::Clear() {
    CounterResultSnapshot::Clear();
    impl_->packetsPerSize.clear();
}

void FrameSizeModifierResultSnapshot::AcceptResult(const Orvanta::Communication::Frame::FrameSizeModifierResult& result) {
    // Replaces the map rather than merging it, so a size missing from the newest reply reads 0:
    // after {60: 5, 61: 3} and then {60: 7}, PacketCountGet(61) gives 0.
    impl_->packetsPerSize = result.packetsPerSize;
    CounterResultSnapshot::AcceptResult(result);
}

}  // namespace API
