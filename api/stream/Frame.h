// One frame of a transmit stream: the bytes the server sends for it (an
// Ethernet frame without its CRC) and four switches that make the server
// rewrite the layer-3 and layer-4 length and checksum before each send.
//
// Made by Stream::FrameAdd, which owns it. The constructor waits until the
// server has created the frame ("Frame.Create"), then reads the switches
// back where the server offers their getters; when such a read fails, the
// frame is destroyed on the server ("Frame.Destroy") before the error
// leaves the constructor. Content and switches are cached: a setter sends
// first and keeps the value only once the server accepted it; getters
// never ask the server. Finalize sends "Frame.Destroy" without waiting.
// One thread at a time; the frame takes no locks.
#pragma once

#include <string>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/RemoteObject.h"
#include "api/results/ResultOwner.h"

namespace API {

class FrameFieldModifier;
class FrameFieldModifierIncremental;
class FrameFieldModifierRandom;
class FrameImpl;
class FrameResultHistory;
class FrameResultSnapshot;
class FrameTagTx;
class FrameSizeModifier;
class FrameSizeModifierGrowing;
class FrameSizeModifierRandom;
class Stream;

class Frame : public RemoteObject<Frame, Stream, AbstractObject, FrameImpl>, public ResultOwner {
public:
    explicit Frame(Stream& stream);
    ~Frame() override;

    // Registers "Contents" and the four "Enable..." switches.
    bool Initialize() override;

    // Parses hexadecimal text (blanks and tabs skipped, every "0x"
    // removed; either case) and sends the bytes ("Frame.SetBytes"). A text
    // that does not parse raises PrivateExceptions::InvalidArgumentException
    // (odd digit count) or PrivateExceptions::OutOfRange (a non-digit) and
    // sends nothing. Any length, zero included, is sent; limits are the
    // server's.
    void BytesSet(const std::string& hex);
    // The content as lower-case hexadecimal digits, no separators; 60 zero
    // bytes until the first BytesSet.
    std::string BytesGet() const;

    // The switches, each under two names.
    void SetL3AutoChecksum(bool enable);
    void L3AutoChecksumEnable(bool enable) { SetL3AutoChecksum(enable); }
    bool IsL3AutoChecksumEnabled() const;
    bool L3AutoChecksumGet() const { return IsL3AutoChecksumEnabled(); }
    void SetL3AutoLength(bool enable);
    void L3AutoLengthEnable(bool enable) { SetL3AutoLength(enable); }
    bool IsL3AutoLengthEnabled() const;
    bool L3AutoLengthGet() const { return IsL3AutoLengthEnabled(); }
    void SetL4AutoChecksum(bool enable);
    void L4AutoChecksumEnable(bool enable) { SetL4AutoChecksum(enable); }
    bool IsL4AutoChecksumEnabled() const;
    bool L4AutoChecksumGet() const { return IsL4AutoChecksumEnabled(); }
    void SetL4AutoLength(bool enable);
    void L4AutoLengthEnable(bool enable) { SetL4AutoLength(enable); }
    bool IsL4AutoLengthEnabled() const;
    bool L4AutoLengthGet() const { return IsL4AutoLengthEnabled(); }

    // Sends "Frame.ClearCounters" and waits; once the server cleared, the
    // history, the snapshot and the size modifier's counts (those made)
    // are cleared locally.
    void ResultClear();

    // The frame's results, each made on first use (which fetches it once;
    // a failure leaves none behind) and owned by the frame.
    FrameResultSnapshot* ResultGet();
    FrameResultHistory* ResultHistoryGet();
    // The history above: a snapshot's stand-in for a missing
    // IntervalDuration.
    ResultSampling* ResultSamplingGet() override;
    // The frame's time-stamp and sequence-number tags, made on first use
    // (which switches the tag off on the server); the same object after.
    FrameTagTx* FrameTagTimeGet();
    FrameTagTx* FrameTagSequenceGet();

    // The owning stream, which outlives the frame.
    Stream* StreamGet() const { return &OwnerGet(); }

    // The field modifier, at most one. Add refuses a second one with
    // Orvanta::Communication::UnsupportedConfig "Multiple Frame Field
    // Modifiers"; the Get functions give one element when the held modifier
    // is of that kind; either Destroy releases whatever field modifier the
    // frame holds ("FrameModifier.DestroyFieldModifier", not awaited).
    template <class T>
    T* ModifierFieldGet() const {
        return static_cast<T*>(fieldModifier_.GetIfSet());
    }
    FrameFieldModifierIncremental* ModifierFieldIncrementalAdd();
    std::vector<FrameFieldModifierIncremental*> ModifierFieldIncrementalGet() const;
    void ModifierFieldIncrementalDestroy(FrameFieldModifierIncremental& modifier);
    FrameFieldModifierRandom* ModifierFieldRandomAdd();
    std::vector<FrameFieldModifierRandom*> ModifierFieldRandomGet() const;
    void ModifierFieldRandomDestroy(FrameFieldModifierRandom& modifier);

    // The size modifier, at most one; null when none (of that kind) is
    // held. Set makes a new one and then releases the one held before;
    // either Destroy releases whatever size modifier the frame holds.
    // Releasing sends nothing: the server keeps the last size setting.
    FrameSizeModifier* ModifierSizeGet() const;
    FrameSizeModifierGrowing* ModifierSizeGrowingGet() const;
    FrameSizeModifierRandom* ModifierSizeRandomGet() const;
    FrameSizeModifierGrowing* ModifierSizeGrowingSet();
    FrameSizeModifierRandom* ModifierSizeRandomSet();
    void ModifierSizeGrowingDestroy(FrameSizeModifierGrowing& modifier);
    void ModifierSizeRandomDestroy(FrameSizeModifierRandom& modifier);

    using Impl = FrameImpl;

private:
    // Released by the destructor, after Finalize sent "Frame.Destroy": the
    // field modifier first.
    ChildObject<FrameSizeModifier> sizeModifier_;
    ChildObject<FrameFieldModifier> fieldModifier_;
};

}  // namespace API
