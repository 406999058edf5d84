// Field modifiers of a frame: the server writes a value of `length` bytes
// at `offset` of the frame's bytes and changes it from one sent frame to
// the next, counting (FrameFieldModifierIncremental) or at random
// (FrameFieldModifierRandom).
//
// Made by the frame (Frame::ModifierFieldIncrementalAdd and
// ModifierFieldRandomAdd), which owns it; pointers handed out are borrowed
// and die when the frame releases the modifier. Each modifier is a remote
// object of its own on the frame's connection. The constructor creates it
// and reads every setting back; when a read fails, the remote modifier is
// destroyed before the error leaves the constructor. The client holds no
// defaults and checks no value: limits are the server's. Getters answer
// from the cache and never ask the server. Offset, length and step are
// cached once the server accepted them; after a change of the initial
// value or of a bound the modifier reads the values the server may have
// adjusted (initial value, minimum, maximum) back. Finalize sends
// "FrameModifier.DestroyFieldModifier" without waiting; the destructor
// sends it when Finalize did not run. One thread at a time; no locks.
#pragma once

#include <cstdint>
#include <memory>

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"

namespace API {

class Frame;

class FrameFieldModifier : public AbstractObject {
public:
    ~FrameFieldModifier() override;

    bool Initialize() override;
    bool Finalize() override;

    // The owning frame, which outlives the modifier.
    Frame* FrameGet() const { return &frame_; }

    virtual int32_t OffsetGet() const = 0;
    virtual void OffsetSet(int32_t offset) = 0;
    virtual int32_t LengthGet() const = 0;
    virtual void LengthSet(int32_t length) = 0;

protected:
    FrameFieldModifier(Frame& frame, const std::string& name);

private:
    Frame& frame_;
};

class FrameFieldModifierIncremental : public FrameFieldModifier,
                                      public proxy::Proxiable<FrameFieldModifierIncremental> {
public:
    // Sends "FrameModifier.AddIncrementalFieldModifier" and six reads.
    // UnsupportedFeature "Frame Field Modifiers" without sending anything
    // when the server does not list the create command.
    explicit FrameFieldModifierIncremental(Frame& frame);
    ~FrameFieldModifierIncremental() override;

    // Registers "Offset", "Length", "Initial value", "Minimum value",
    // "Maximum value" and "Step".
    bool Initialize() override;
    bool Finalize() override;

    int32_t OffsetGet() const override;
    void OffsetSet(int32_t offset) override;
    int32_t LengthGet() const override;
    void LengthSet(int32_t length) override;
    int64_t StepGet() const;
    void StepSet(int64_t step);

    // Each setter reads initial value, minimum and maximum back once the
    // server accepted it; the getters answer what the server reported.
    int64_t InitialValueGet() const;
    void InitialValueSet(int64_t value);
    int64_t MinimumGet() const;
    void MinimumSet(int64_t minimum);
    int64_t MaximumGet() const;
    void MaximumSet(int64_t maximum);

    class Impl;

private:
    Impl& impl() const;
    std::unique_ptr<Impl> impl_;
};

class FrameFieldModifierRandom : public FrameFieldModifier, public proxy::Proxiable<FrameFieldModifierRandom> {
public:
    // Sends "FrameModifier.AddRandomFieldModifier" and four reads.
    // UnsupportedFeature "Frame Field Modifiers" without sending anything
    // when the server does not list the create command.
    explicit FrameFieldModifierRandom(Frame& frame);
    ~FrameFieldModifierRandom() override;

    // Registers "Offset", "Length", "Minimum value" and "Maximum value".
    bool Initialize() override;
    bool Finalize() override;

    int32_t OffsetGet() const override;
    void OffsetSet(int32_t offset) override;
    int32_t LengthGet() const override;
    void LengthSet(int32_t length) override;

    // Each setter reads minimum and maximum back once the server accepted it.
    int64_t MinimumGet() const;
    void MinimumSet(int64_t minimum);
    int64_t MaximumGet() const;
    void MaximumSet(int64_t maximum);

    class Impl;

private:
    Impl& impl() const;
    std::unique_ptr<Impl> impl_;
};

}  // namespace API
