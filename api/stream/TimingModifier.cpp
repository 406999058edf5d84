/*
 * Stream-wide timing modifiers keep their setting locally and send it whole to the stream's remote
 * object. Each setter builds the full setting from the cached values plus the changed one. It
 * sends the setting with do_send and updates the cache only after the send returns, so a send that
 * throws leaves the cache as it was. The constructors send their defaults the same way.
 */
#include "api/stream/TimingModifier.h"

#include <tuple>

#include "api/stream/Stream.h"
#include "api/units/Duration.h"
#include "communication/StreamCommands.h"

namespace API {

namespace TimingCommands = Orvanta::Communication::Stream;

MultipleBurstModifier::MultipleBurstModifier(Stream& stream)
    : AbstractModifier(stream, "MultipleBurstModifier", MultiBurst) {
    // Defaults are a gap of 1000000000 ns (one second) and bursts of 100, sent through apply, so
    // construction fails if the send throws.
    apply(1000000000LL, 100);
}

MultipleBurstModifier::~MultipleBurstModifier() = default;

bool MultipleBurstModifier::Initialize() {
    RegisterAttribute("BurstSize", &MultipleBurstModifier::BurstSizeGet);
    // The gap is exposed as a Duration rather than as raw nanoseconds.
    RegisterAttribute("InterBurstGap", [this] { return Duration(InterBurstGapGet()); });
    return AbstractModifier::Initialize();
}

void MultipleBurstModifier::apply(long long gap, long long burstSize) {
    const Stream& stream = *GetKestrixStream();
    // Every command carries the stream's remote id, then the gap, then the burst size.
    stream.getClient().do_send<TimingCommands::SetMultipleBurstModifier>(
        std::make_tuple(stream.getRemoteId(), gap, burstSize));
    interBurstGap_ = gap;
    burstSize_ = burstSize;
}

long long MultipleBurstModifier::BurstSizeGet() const { return burstSize_; }
// Changing one field sends the cached other one along with it.
void MultipleBurstModifier::BurstSizeSet(long long frames) { apply(interBurstGap_, frames); }
long long MultipleBurstModifier::InterBurstGapGet() const { return interBurstGap_; }
void MultipleBurstModifier::InterBurstGapSet(long long nanoseconds) { apply(nanoseconds, burstSize_); }

NormalDistributionTimingModifier::NormalDistributionTimingModifier(Stream& stream)
    : AbstractModifier(stream, "NormalDistributionTimingModifier", NormalDistributionTiming) {
    // The default variance goes out at construction through the ordinary setter.
    VarianceSet(10000000);
}

NormalDistributionTimingModifier::~NormalDistributionTimingModifier() = default;

bool NormalDistributionTimingModifier::Initialize() {
    RegisterAttribute("Variance", &NormalDistributionTimingModifier::VarianceGet);
    return AbstractModifier::Initialize();
}

long long NormalDistributionTimingModifier::VarianceGet() const { return variance_; }

void NormalDistributionTimingModifier::VarianceSet(long long variance) {
    const Stream& stream = *GetKestrixStream();
    stream.getClient().do_send<TimingCommands::SetNormalDistributionModifier>(
        std::make_tuple(stream.getRemoteId(), variance));
    // Stored only after the send returns without throwing.
    variance_ = variance;
}

}  // namespace API
