// Stream-level size modifiers: a growing or random frame size for every
// frame of a stream, carried out through the frames' own size modifiers
// (FrameSizeModifierGrowing, FrameSizeModifierRandom).
//
// Made by the stream (GrowingSizeModifierAdd, RandomSizeModifierAdd),
// which owns it. No remote object: the constructor and every setter check
// the new minimum and maximum (SizeModifier::checkSize), then push the
// whole setting to each frame the stream holds at that moment: a frame
// without a frame-level modifier of this kind gets a new one, then its
// setters run one by one, the two bounds in an order whose intermediate
// window is valid. The cache takes the new setting only once every frame
// accepted it. When a frame refuses, the frames already changed are set
// back to what they held (best effort; each failure of that is logged),
// save those that held no size modifier before: they keep the one they
// were given, as the server keeps its setting. The cache keeps the old
// setting and the first error propagates. Step and
// iteration outside the 32-bit range the frames take raise
// PrivateExceptions::OutOfRange before anything is sent. Frames added
// later get the setting only through ReCommitValues. Release touches no
// frame. One thread at a time; no locks.
#pragma once

#include <cstdint>

#include "api/core/Proxy.h"
#include "api/stream/AbstractModifier.h"

namespace API {

class Frame;

class StreamGrowingSizeModifier : public SizeModifier, public proxy::Proxiable<StreamGrowingSizeModifier> {
public:
    // Checks 60 and 1514, then pushes 60, 1514, 1, 1 to every frame.
    explicit StreamGrowingSizeModifier(Stream& stream);
    ~StreamGrowingSizeModifier() override;

    // Registers "Minimum", "Maximum", "Step" and "Iteration".
    bool Initialize() override;

    long long MinimumGet() const;
    void MinimumSet(long long minimum);
    long long MaximumGet() const;
    void MaximumSet(long long maximum);
    long long StepGet() const;
    void StepSet(long long step);
    long long IterationGet() const;
    void IterationSet(long long iteration);

    // Pushes the cached setting to `frame`, of this stream or not; the
    // frame-level setters check the sizes.
    void ReCommitValues(Frame& frame);

    struct Setting {
        long long minimum;
        long long maximum;
        long long step;
        long long iteration;
    };

private:
    void change(const Setting& next);
    Setting setting_;
};

class StreamRandomSizeModifier : public SizeModifier, public proxy::Proxiable<StreamRandomSizeModifier> {
public:
    // Checks 60 and 1514, then pushes them to every frame.
    explicit StreamRandomSizeModifier(Stream& stream);
    ~StreamRandomSizeModifier() override;

    // Registers "Minimum" and "Maximum".
    bool Initialize() override;

    long long MinimumGet() const;
    void MinimumSet(long long minimum);
    long long MaximumGet() const;
    void MaximumSet(long long maximum);

    void ReCommitValues(Frame& frame);

    struct Setting {
        long long minimum;
        long long maximum;
    };

private:
    void change(const Setting& next);
    Setting setting_;
};

}  // namespace API
