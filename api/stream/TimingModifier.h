// Timing modifiers of a stream: bursts of frames with a gap between them
// (MultipleBurstModifier), or gaps that follow a normal distribution of a
// given variance (NormalDistributionTimingModifier).
//
// Made by the stream (MultipleBurstModifierAdd,
// NormalDistributionTimingModifierAdd), which owns it; pointers handed out
// are borrowed and die when the stream releases or replaces it. No remote
// object of its own: each setting goes to the stream with the kind's whole
// setting ("Stream.SetMultipleBurstModifier",
// "Stream.SetNormalDistributionModifier"), which the constructor sends
// with the defaults. The cache changes only once the server accepted;
// getters never ask. The client checks no value. Release sends nothing:
// the stream keeps its last timing. One thread at a time.
#pragma once

#include <cstdint>

#include "api/core/Proxy.h"
#include "api/stream/AbstractModifier.h"

namespace API {

class MultipleBurstModifier : public AbstractModifier, public proxy::Proxiable<MultipleBurstModifier> {
public:
    // Sends a one-second gap and bursts of 100 frames.
    explicit MultipleBurstModifier(Stream& stream);
    ~MultipleBurstModifier() override;

    // Registers "BurstSize" and "InterBurstGap".
    bool Initialize() override;

    // Frames per burst.
    long long BurstSizeGet() const;
    void BurstSizeSet(long long frames);
    // Nanoseconds from the end of one burst to the start of the next.
    long long InterBurstGapGet() const;
    void InterBurstGapSet(long long nanoseconds);

private:
    void apply(long long gap, long long burstSize);
    long long interBurstGap_ = 0;
    long long burstSize_ = 0;
};

class NormalDistributionTimingModifier : public AbstractModifier,
                                         public proxy::Proxiable<NormalDistributionTimingModifier> {
public:
    // Sends a variance of 10000000.
    explicit NormalDistributionTimingModifier(Stream& stream);
    ~NormalDistributionTimingModifier() override;

    // Registers "Variance".
    bool Initialize() override;

    long long VarianceGet() const;
    void VarianceSet(long long variance);

private:
    long long variance_ = 0;
};

}  // namespace API
