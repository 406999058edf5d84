/*
 * Keeps one stream-wide frame-size setting per kind and carries it out by writing it into each
 * frame's own growing or random size modifier. change checks the new setting, pushes it through
 * PushToFrames to the frames the stream holds at that moment, and only then stores it in setting_.
 * If a push fails, the cache keeps the old setting. PushToFrames records each frame's prior
 * modifier before writing to it. On any exception it writes those prior values back, sending only
 * the fields that differ, and then rethrows the first error. ReCommitValues writes the cached
 * setting into one frame with every setter.
 */
#include "api/stream/StreamSizeModifier.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <vector>

#include "api/core/Exception.h"
#include "api/stream/Frame.h"
#include "api/stream/FrameSizeModifier.h"
#include "api/stream/Stream.h"
#include "rpc/Logger.h"

namespace API {

namespace {

using GrowingSetting = StreamGrowingSizeModifier::Setting;
using RandomSetting = StreamRandomSizeModifier::Setting;

// A stream-level value handed to a frame-level setter, which takes 32 bits.
int32_t FrameLevelValue(long long value) {
    // Throws for anything outside int32, for example 3000000000; change uses this only as a check
    // on step and iteration.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        throw PrivateExceptions::OutOfRange(value);
    }
    return static_cast<int32_t>(value);
}

// Writes one value through a frame-level setter; with `onlyChanged`, a
// value the modifier holds already is not sent again.
template <class M>
void WriteValue(M& modifier, int32_t (M::*get)() const, void (M::*set)(int32_t), long long value, bool onlyChanged) {
    // With onlyChanged, the setter is skipped when the frame already holds exactly this value, so
    // a set-back sends only what differs.
    if (onlyChanged && (modifier.*get)() == value) return;
    (modifier.*set)(static_cast<int32_t>(value));
}

// The bounds in an order whose intermediate window is valid: the maximum
// first when the new minimum lies above the current maximum.
template <class M>
void WriteWindow(M& modifier, long long minimum, long long maximum, bool onlyChanged) {
    // Example: the frame holds 60..100 and the new window is 200..300. Since 200 is above 100, the
    // maximum goes first (60..300) and then the minimum (200..300); writing the minimum first
    // would pass through 200..100.
    if (minimum > modifier.MaximumGet()) {
        WriteValue(modifier, &M::MaximumGet, &M::MaximumSet, maximum, onlyChanged);
        WriteValue(modifier, &M::MinimumGet, &M::MinimumSet, minimum, onlyChanged);
    } else {
        // Example: the frame holds 200..300 and the new window is 60..100. The minimum goes first
        // (60..300), then the maximum (60..100).
        WriteValue(modifier, &M::MinimumGet, &M::MinimumSet, minimum, onlyChanged);
        WriteValue(modifier, &M::MaximumGet, &M::MaximumSet, maximum, onlyChanged);
    }
}

void WriteSetting(FrameSizeModifierGrowing& modifier, const GrowingSetting& s, bool onlyChanged) {
    WriteWindow(modifier, s.minimum, s.maximum, onlyChanged);
    // Step and iteration follow the bounds, each through its own setter call.
    WriteValue(modifier, &FrameSizeModifierGrowing::StepGet, &FrameSizeModifierGrowing::StepSet, s.step, onlyChanged);
    WriteValue(modifier, &FrameSizeModifierGrowing::IterationGet, &FrameSizeModifierGrowing::IterationSet,
               s.iteration, onlyChanged);
}

void WriteSetting(FrameSizeModifierRandom& modifier, const RandomSetting& s, bool onlyChanged) {
    WriteWindow(modifier, s.minimum, s.maximum, onlyChanged);
}

// Uses the frame's existing growing modifier or creates one; the unused pointer parameter only
// picks the overload by setting type.
FrameSizeModifierGrowing& FrameModifierOf(Frame& frame, const GrowingSetting*) {
    FrameSizeModifierGrowing* held = frame.ModifierSizeGrowingGet();
    return held ? *held : *frame.ModifierSizeGrowingSet();
}

FrameSizeModifierRandom& FrameModifierOf(Frame& frame, const RandomSetting*) {
    // Same lookup for the random kind: the existing modifier, or a new one.
    FrameSizeModifierRandom* held = frame.ModifierSizeRandomGet();
    return held ? *held : *frame.ModifierSizeRandomSet();
}

// Gives `frame` a frame-level modifier of the setting's kind and writes the
// setting into it.
template <class Setting>
void PushSetting(Frame& frame, const Setting& setting, bool onlyChanged) {
    WriteSetting(FrameModifierOf(frame, &setting), setting, onlyChanged);
}

// What a frame held before a push, to set it back.
struct FrameSizeBefore {
    Frame* frame;
    // None means the frame held neither size modifier, and only the setting that matches kind
    // holds meaningful values.
    enum { None, Growing, Random } kind;
    GrowingSetting growing;
    RandomSetting random;
};

FrameSizeBefore SizeBefore(Frame& frame) {
    FrameSizeBefore before{&frame, FrameSizeBefore::None, {0, 0, 0, 0}, {0, 0}};
    // Growing is checked before random, so a frame holding both is recorded as Growing.
    if (const FrameSizeModifierGrowing* g = frame.ModifierSizeGrowingGet()) {
        before.kind = FrameSizeBefore::Growing;
        before.growing = {g->MinimumGet(), g->MaximumGet(), g->StepGet(), g->IterationGet()};
    } else if (const FrameSizeModifierRandom* r = frame.ModifierSizeRandomGet()) {
        before.kind = FrameSizeBefore::Random;
        before.random = {r->MinimumGet(), r->MaximumGet()};
    }
    return before;
}

void SetSizeBack(const FrameSizeBefore& before) {
    Frame& frame = *before.frame;
    switch (before.kind) {
        case FrameSizeBefore::Growing:
            // Writing back with onlyChanged true sends only the fields the failed push actually
            // altered.
            PushSetting(frame, before.growing, true);
            break;
        case FrameSizeBefore::Random:
            PushSetting(frame, before.random, true);
            break;
        case FrameSizeBefore::None:
            // Nothing removes a size setting on the server: the frame keeps
            // the modifier it was given, which holds what the server took.
            break;
    }
}

// Pushes the setting to every frame, first to last. When a frame fails,
// every frame touched so far is set back, and the first error propagates.
template <class Setting>
void PushToFrames(const std::vector<Frame*>& frames, const Setting& setting, const char* name) {
    std::vector<FrameSizeBefore> touched;
    // Reserved up front so that recording a frame never reallocates inside the try block.
    touched.reserve(frames.size());
    try {
        for (Frame* frame : frames) {
            // The state is recorded before the push, so the frame whose push threw partway is set
            // back too.
            touched.push_back(SizeBefore(*frame));
            PushSetting(*frame, setting, false);
        }
    } catch (...) {
        // Saved before the set-back runs, so a failure while restoring cannot replace the error
        // that is rethrown.
        const std::exception_ptr error = std::current_exception();
        // Frames are set back in push order. Each failure is logged and the loop moves on to the
        // next frame.
        for (const FrameSizeBefore& before : touched) {
            try {
                SetSizeBack(before);
            } catch (const std::exception& e) {
                ORVANTA_LOG(WARNING) << name << ": could not set a frame's size back: " << e.what();
            } catch (...) {
                ORVANTA_LOG(WARNING) << name << ": could not set a frame's size back";
            }
        }
        std::rethrow_exception(error);
    }
}

}  // namespace

// ---- Growing -----------------------------------------------------------------------

StreamGrowingSizeModifier::StreamGrowingSizeModifier(Stream& stream)
    : SizeModifier(stream, "StreamGrowingSizeModifier", GrowingSize), setting_{0, 0, 0, 0} {
    // The defaults go through change, so they are checked and pushed to the stream's current
    // frames, and a failure leaves the constructor.
    change({60, 1514, 1, 1});
}

StreamGrowingSizeModifier::~StreamGrowingSizeModifier() = default;

bool StreamGrowingSizeModifier::Initialize() {
    RegisterAttribute("Minimum", &StreamGrowingSizeModifier::MinimumGet);
    RegisterAttribute("Maximum", &StreamGrowingSizeModifier::MaximumGet);
    RegisterAttribute("Step", &StreamGrowingSizeModifier::StepGet);
    RegisterAttribute("Iteration", &StreamGrowingSizeModifier::IterationGet);
    return SizeModifier::Initialize();
}

void StreamGrowingSizeModifier::change(const Setting& next) {
    FrameLevelValue(next.step);
    // Range checks only; the result is dropped because the frame setters read the values from the
    // setting itself.
    FrameLevelValue(next.iteration);
    // Bounds are converted to unsigned before checkSize, so -1 arrives as 2^64-1.
    checkSize(static_cast<unsigned long long>(next.minimum));
    checkSize(static_cast<unsigned long long>(next.maximum));
    // The frame list is read now; frames added later get the setting only through ReCommitValues.
    PushToFrames(GetKestrixStream()->FrameGet(), next, "StreamGrowingSizeModifier");
    // Reached only when every frame accepted the setting, so setting_ never holds a rejected one.
    setting_ = next;
}

long long StreamGrowingSizeModifier::MinimumGet() const { return setting_.minimum; }
long long StreamGrowingSizeModifier::MaximumGet() const { return setting_.maximum; }
long long StreamGrowingSizeModifier::StepGet() const { return setting_.step; }
long long StreamGrowingSizeModifier::IterationGet() const { return setting_.iteration; }

void StreamGrowingSizeModifier::MinimumSet(long long minimum) {
    // Each setter copies the whole setting and changes one field, and the push runs without the
    // only-changed skip, so every frame gets all four values again.
    Setting next = setting_;
    next.minimum = minimum;
    change(next);
}
void StreamGrowingSizeModifier::MaximumSet(long long maximum) {
    Setting next = setting_;
    next.maximum = maximum;
    change(next);
}
void StreamGrowingSizeModifier::StepSet(long long step) {
    Setting next = setting_;
    next.step = step;
    change(next);
}
void StreamGrowingSizeModifier::IterationSet(long long iteration) {
    Setting next = setting_;
    next.iteration = iteration;
    change(next);
}

// Writes every field without the only-changed skip, and nothing is set back if the frame refuses.
void StreamGrowingSizeModifier::ReCommitValues(Frame& frame) { PushSetting(frame, setting_, false); }

// ---- Random ------------------------------------------------------------------------

StreamRandomSizeModifier::StreamRandomSizeModifier(Stream& stream)
    : SizeModifier(stream, "StreamRandomSizeModifier", RandomSize), setting_{0, 0} {
    // Same default bounds as the growing kind, without step and iteration.
    change({60, 1514});
}

StreamRandomSizeModifier::~StreamRandomSizeModifier() = default;

bool StreamRandomSizeModifier::Initialize() {
    RegisterAttribute("Minimum", &StreamRandomSizeModifier::MinimumGet);
    RegisterAttribute("Maximum", &StreamRandomSizeModifier::MaximumGet);
    return SizeModifier::Initialize();
}

void StreamRandomSizeModifier::change(const Setting& next) {
    // Only checkSize guards this kind, since there is no step or iteration to range-check.
    checkSize(static_cast<unsigned long long>(next.minimum));
    checkSize(static_cast<unsigned long long>(next.maximum));
    PushToFrames(GetKestrixStream()->FrameGet(), next, "StreamRandomSizeModifier");
    setting_ = next;
}

long long StreamRandomSizeModifier::MinimumGet() const { return setting_.minimum; }
long long StreamRandomSizeModifier::MaximumGet() const { return setting_.maximum; }

// Each bound setter pushes both bounds again through change.
void StreamRandomSizeModifier::MinimumSet(long long minimum) { change({minimum, setting_.maximum}); }
void StreamRandomSizeModifier::MaximumSet(long long maximum) { change({setting_.minimum, maximum}); }

// Writes both bounds into the frame without set-back on failure.
void StreamRandomSizeModifier::ReCommitValues(Frame& frame) { PushSetting(frame, setting_, false); }

}  // namespace API
