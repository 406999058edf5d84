// Size modifiers of a frame: the server varies the length of the frames it
// sends from the frame's bytes, growing from a minimum to a maximum by a
// step, each size sent `iteration` times (FrameSizeModifierGrowing), or at
// random between a minimum and a maximum (FrameSizeModifierRandom).
//
// Made by the frame (Frame::ModifierSizeGrowingSet, ModifierSizeRandomSet),
// which owns it; pointers handed out are borrowed and die when the frame
// releases or replaces the modifier. It has no remote object: every setting
// goes to the frame ("Frame.SetGrowingSizeModifier",
// "Frame.SetRandomSizeModifier") with the kind's whole setting. Before
// sending, each size is checked: below 60 bytes raises
// PrivateExceptions::FrameTooSmall without asking anything; above the
// port's highest allowed MDL, asked anew for each check ("Port.GetMaximumMDL"),
// raises PrivateExceptions::FrameSizeExceedsMDL. Step, iteration and the
// order of the bounds are left to the server. The cache changes only once
// the server accepted a setting; getters never ask the server. Release
// sends nothing: the frame keeps its last setting. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/core/Proxy.h"

namespace API {

class Frame;
class FrameSizeModifierResultSnapshot;
class Stream;

class FrameSizeModifier : public AbstractObject {
public:
    static constexpr int32_t DEFAULT_MIN_SIZE = 60;
    static constexpr int32_t DEFAULT_MAX_SIZE = 1514;

    ~FrameSizeModifier() override;

    bool Initialize() override;
    bool Finalize() override;

    // The owning frame, which outlives the modifier.
    Frame* FrameGet() const { return &frame_; }

    // The per-size counts, made on the first call (which fetches them once;
    // a failure keeps none and the next call tries again) and kept until
    // the modifier goes.
    FrameSizeModifierResultSnapshot* ResultGet();
    // Clears the snapshot's local counts, if there is one; sends nothing.
    // The frame's ResultClear calls it after the server cleared.
    void ResultClear();

protected:
    FrameSizeModifier(Frame& frame, const std::string& name);

    // Raises FrameTooSmall or FrameSizeExceedsMDL for a size the port
    // cannot send; asks the port for its MDL when the size is at least 60.
    void checkSize(long long size) const;

private:
    Frame& frame_;
    ChildObject<FrameSizeModifierResultSnapshot> result_;
};

class FrameSizeModifierGrowing : public FrameSizeModifier, public proxy::Proxiable<FrameSizeModifierGrowing> {
public:
    static constexpr int32_t DEFAULT_STEP_SIZE = 1;
    static constexpr int32_t DEFAULT_ITERATION = 1;

    // Checks 60 and 1514, then sends 60, 1514, 1, 1.
    explicit FrameSizeModifierGrowing(Frame& frame);
    ~FrameSizeModifierGrowing() override;

    // Registers "Minimum", "Maximum", "Step" and "Iteration".
    bool Initialize() override;

    // Each setter checks the new setting's minimum, then its maximum.
    int32_t MinimumGet() const;
    void MinimumSet(int32_t minimum);
    int32_t MaximumGet() const;
    void MaximumSet(int32_t maximum);
    int32_t StepGet() const;
    void StepSet(int32_t step);
    int32_t IterationGet() const;
    void IterationSet(int32_t iteration);

    struct Setting {
        int64_t minimum;
        int64_t maximum;
        int64_t step;
        int64_t iteration;
    };

private:
    void apply(const Setting& setting);
    Setting setting_;
};

class FrameSizeModifierRandom : public FrameSizeModifier, public proxy::Proxiable<FrameSizeModifierRandom> {
public:
    // Checks 60 and 1514, then sends them.
    explicit FrameSizeModifierRandom(Frame& frame);
    ~FrameSizeModifierRandom() override;

    // Registers "Minimum" and "Maximum".
    bool Initialize() override;

    // Each setter checks the new setting's minimum, then its maximum.
    int32_t MinimumGet() const;
    void MinimumSet(int32_t minimum);
    int32_t MaximumGet() const;
    void MaximumSet(int32_t maximum);

    // The frame's stream.
    Stream* StreamGet() const;

    struct Setting {
        int64_t minimum;
        int64_t maximum;
    };

private:
    void apply(const Setting& setting);
    Setting setting_;
};

}  // namespace API
