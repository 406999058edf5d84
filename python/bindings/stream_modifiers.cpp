// api/stream modifiers: field and size modifiers of frames, size and timing
// modifiers of streams, and the field-modifier list types (the frame and
// stream rows that add, hand out and release them are in stream.cpp).
// Every modifier is borrowed: its frame or stream owns it.
#include <cstdint>
#include <vector>

#include "api/stream/AbstractModifier.h"
#include "api/stream/Frame.h"
#include "api/stream/FrameFieldModifier.h"
#include "api/stream/FrameSizeModifier.h"
#include "api/stream/FrameSizeModifierResultSnapshot.h"
#include "api/stream/Stream.h"
#include "api/stream/StreamSizeModifier.h"
#include "api/stream/TimingModifier.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::FrameFieldModifierIncremental;
using API::FrameFieldModifierRandom;

namespace {
// The char array has static storage, so it can serve as a non-type template argument to Declared,
// which pairs std::int32_t with that declared name. StdInt32 is the parameter type of OffsetSet
// and LengthSet on all three field-modifier classes. The frame size modifiers' setters use Int32
// instead, and the field modifiers' value setters use StdInt64.
constexpr char kModifierStdInt32[] = "std::int32_t";
using StdInt32 = Declared<std::int32_t, kModifierStdInt32>;
// The stream modifiers take long long, declared as int64_t.
using LongInt64 = Declared<long long, names::kInt64>;
using FieldRandomVector = std::vector<FrameFieldModifierRandom*>;
using FieldIncrementalVector = std::vector<FrameFieldModifierIncremental*>;
}  // namespace

// Each base is registered before the classes that derive from it: FrameFieldModifier before
// Incremental and Random, FrameSizeModifier before Growing and Random, and AbstractModifier before
// the four stream modifiers. The three bases are the declared return types of the generic getters.
// Frame.ModifierSizeGet returns FrameSizeModifier*, and Stream.ModifierFrameGet and
// ModifierTimingGet return AbstractModifier*. Incremental and Random bind OffsetGet, OffsetSet,
// LengthGet and LengthSet again under their own names, with the same parameter types and
// docstrings as the base.
KX_CLASS(FrameFieldModifier, API::FrameFieldModifier, API::AbstractObject)
KX_CLASS(FrameFieldModifierIncremental, API::FrameFieldModifierIncremental, API::FrameFieldModifier)
KX_CLASS(FrameFieldModifierRandom, API::FrameFieldModifierRandom, API::FrameFieldModifier)
KX_CLASS(FrameSizeModifier, API::FrameSizeModifier, API::AbstractObject)
KX_CLASS(FrameSizeModifierGrowing, API::FrameSizeModifierGrowing, API::FrameSizeModifier)
KX_CLASS(FrameSizeModifierRandom, API::FrameSizeModifierRandom, API::FrameSizeModifier)
KX_CLASS(AbstractModifier, API::AbstractModifier, API::AbstractObject)
KX_CLASS(StreamGrowingSizeModifier, API::StreamGrowingSizeModifier, API::AbstractModifier)
KX_CLASS(StreamRandomSizeModifier, API::StreamRandomSizeModifier, API::AbstractModifier)
KX_CLASS(MultipleBurstModifier, API::MultipleBurstModifier, API::AbstractModifier)
KX_CLASS(NormalDistributionTimingModifier, API::NormalDistributionTimingModifier, API::AbstractModifier)

KX_VECTOR(FrameModifierFieldRandomList, FieldRandomVector)
KX_VECTOR(FrameModifierFieldIncrementalList, FieldIncrementalVector)

#define KX_FIELD_OFFSET_DOC                                                                                    \
    "\n\nSets the position of the field, in bytes from the start of the frame.\n\n"                           \
    "From 0 up to below the maximum frame size of the port; the server's default is 56.\n\n"                  \
    ":param offset: bytes from the start of the frame\n:type offset: int\n"                                   \
    ":raises ConfigError: when the offset is out of range\n"
#define KX_FIELD_LENGTH_DOC                                                                                  \
    "\n\nSets the size of the field in bytes.\n\n"                                                          \
    "Greater than 0 and smaller than 8; the server's default is 2.\n\n"                                     \
    ":param length: bytes\n:type length: int\n:raises ConfigError: when the server does not support the length\n"
#define KX_FIELD_MINIMUM_DOC                                                                              \
    "\n\nSets the smallest value written into the field.\n\n"                                            \
    "A signed 64-bit value below the maximum; the server's default is 0.\n\n"                            \
    ":param minimum: the smallest value\n:type minimum: int\n:raises ConfigError: when it is too small or too big\n"
#define KX_FIELD_MAXIMUM_DOC                                                                                \
    "\n\nSets the largest value written into the field.\n\n"                                               \
    "A signed 64-bit value above the minimum; the server's default is 65535.\n\n"                          \
    ":param maximum: the largest value\n:type maximum: int\n:raises ConfigError: when it is too small or too big\n"

// Field modifier base
KX_METHOD(FrameFieldModifier, FrameGet, kLocal, ":meta private:")
KX_METHOD(FrameFieldModifier, OffsetGet, kLocal,
          KX_DOC("Returns the position of the field, in bytes from the start of the frame.", "int"))
KX_TYPED(FrameFieldModifier, OffsetSet, kWait, KX_FIELD_OFFSET_DOC, void(StdInt32))
KX_METHOD(FrameFieldModifier, LengthGet, kLocal, KX_DOC("Returns the size of the field in bytes.", "int"))
KX_TYPED(FrameFieldModifier, LengthSet, kWait, KX_FIELD_LENGTH_DOC, void(StdInt32))

// Incremental field modifier
KX_METHOD(FrameFieldModifierIncremental, OffsetGet, kLocal,
          KX_DOC("Returns the position of the field, in bytes from the start of the frame.", "int"))
KX_TYPED(FrameFieldModifierIncremental, OffsetSet, kWait, KX_FIELD_OFFSET_DOC, void(StdInt32))
KX_METHOD(FrameFieldModifierIncremental, LengthGet, kLocal, KX_DOC("Returns the size of the field in bytes.", "int"))
KX_TYPED(FrameFieldModifierIncremental, LengthSet, kWait, KX_FIELD_LENGTH_DOC, void(StdInt32))
KX_METHOD(FrameFieldModifierIncremental, InitialValueGet, kLocal,
          KX_DOC("Returns the value the field takes when the stream starts, as the server reports it.", "int"))
KX_TYPED(FrameFieldModifierIncremental, InitialValueSet, kWait,
         "\n\nSets the value the field takes when the stream starts.\n\n"
         "A value below the minimum (above the maximum) starts at the minimum (the maximum); the server's "
         "default is 0.\n\n:param value: the initial value\n:type value: int\n",
         void(StdInt64))
KX_METHOD(FrameFieldModifierIncremental, MinimumGet, kLocal,
          KX_DOC("Returns the smallest value written into the field.", "int"))
KX_TYPED(FrameFieldModifierIncremental, MinimumSet, kWait, KX_FIELD_MINIMUM_DOC, void(StdInt64))
KX_METHOD(FrameFieldModifierIncremental, MaximumGet, kLocal,
          KX_DOC("Returns the largest value written into the field.", "int"))
KX_TYPED(FrameFieldModifierIncremental, MaximumSet, kWait, KX_FIELD_MAXIMUM_DOC, void(StdInt64))
KX_METHOD(FrameFieldModifierIncremental, StepGet, kLocal,
          KX_DOC("Returns what the server adds to the field from one frame to the next.", "int"))
KX_TYPED(FrameFieldModifierIncremental, StepSet, kWait,
         "\n\nSets what the server adds to the field from one frame to the next.\n\n"
         "Positive or negative, not 0; the server's default is 1.\n\n"
         ":param step: the step\n:type step: int\n:raises ConfigError: for a step of 0\n",
         void(StdInt64))

// Random field modifier
KX_METHOD(FrameFieldModifierRandom, OffsetGet, kLocal,
          KX_DOC("Returns the position of the field, in bytes from the start of the frame.", "int"))
KX_TYPED(FrameFieldModifierRandom, OffsetSet, kWait, KX_FIELD_OFFSET_DOC, void(StdInt32))
KX_METHOD(FrameFieldModifierRandom, LengthGet, kLocal, KX_DOC("Returns the size of the field in bytes.", "int"))
KX_TYPED(FrameFieldModifierRandom, LengthSet, kWait, KX_FIELD_LENGTH_DOC, void(StdInt32))
KX_METHOD(FrameFieldModifierRandom, MinimumGet, kLocal,
          KX_DOC("Returns the smallest value written into the field.", "int"))
KX_TYPED(FrameFieldModifierRandom, MinimumSet, kWait, KX_FIELD_MINIMUM_DOC, void(StdInt64))
KX_METHOD(FrameFieldModifierRandom, MaximumGet, kLocal,
          KX_DOC("Returns the largest value written into the field.", "int"))
KX_TYPED(FrameFieldModifierRandom, MaximumSet, kWait, KX_FIELD_MAXIMUM_DOC, void(StdInt64))

// Frame size modifiers
KX_TYPED(FrameSizeModifier, FrameGet, kLocal, ":meta private:", API::Frame*())
KX_METHOD(FrameSizeModifier, ResultGet, kWait,
          KX_DOC("Returns the packets the frame sent, per frame size.", "FrameSizeModifierResultSnapshot"))
KX_METHOD(FrameSizeModifierGrowing, MinimumGet, kLocal, KX_DOC("Returns the smallest frame size in bytes.", "int"))
KX_TYPED(FrameSizeModifierGrowing, MinimumSet, kWait,
         "\n\nSets the smallest frame size in bytes.\n\n:param size: at least 60\n:type size: int\n", void(Int32))
KX_METHOD(FrameSizeModifierGrowing, MaximumGet, kLocal, KX_DOC("Returns the largest frame size in bytes.", "int"))
KX_TYPED(FrameSizeModifierGrowing, MaximumSet, kWait,
         "\n\nSets the largest frame size in bytes.\n\n:param size: at most the port's maximum MDL\n:type size: int\n",
         void(Int32))
KX_METHOD(FrameSizeModifierGrowing, StepGet, kLocal,
          KX_DOC("Returns the bytes added from one frame size to the next.", "int"))
KX_TYPED(FrameSizeModifierGrowing, StepSet, kWait,
         "\n\nSets the bytes added from one frame size to the next.\n\n:param step: bytes\n:type step: int\n",
         void(Int32))
KX_METHOD(FrameSizeModifierGrowing, IterationGet, kLocal,
          KX_DOC("Returns how many frames are sent at each size.", "int"))
KX_TYPED(FrameSizeModifierGrowing, IterationSet, kWait,
         "\n\nSets how many frames are sent at each size.\n\n:param iteration: frames\n:type iteration: int\n",
         void(Int32))
KX_METHOD(FrameSizeModifierRandom, MinimumGet, kLocal, KX_DOC("Returns the smallest frame size in bytes.", "int"))
KX_TYPED(FrameSizeModifierRandom, MinimumSet, kWait,
         "\n\nSets the smallest frame size in bytes.\n\n:param size: at least 60\n:type size: int\n", void(Int32))
KX_METHOD(FrameSizeModifierRandom, MaximumGet, kLocal, KX_DOC("Returns the largest frame size in bytes.", "int"))
KX_TYPED(FrameSizeModifierRandom, MaximumSet, kWait,
         "\n\nSets the largest frame size in bytes.\n\n:param size: at most the port's maximum MDL\n:type size: int\n",
         void(Int32))
KX_TYPED(FrameSizeModifierRandom, StreamGet, kLocal, ":meta private:", API::Stream*())

// Stream size modifiers
KX_METHOD(StreamGrowingSizeModifier, MinimumGet, kLocal, KX_DOC("Returns the smallest frame size in bytes.", "int"))
KX_TYPED(StreamGrowingSizeModifier, MinimumSet, kWait,
         "\n\nSets the smallest frame size in bytes for every frame of the stream.\n\n"
         ":param size: at least 60\n:type size: int\n",
         void(LongInt64))
KX_METHOD(StreamGrowingSizeModifier, MaximumGet, kLocal, KX_DOC("Returns the largest frame size in bytes.", "int"))
KX_TYPED(StreamGrowingSizeModifier, MaximumSet, kWait,
         "\n\nSets the largest frame size in bytes for every frame of the stream.\n\n"
         ":param size: at most the port's maximum MDL\n:type size: int\n",
         void(LongInt64))
KX_METHOD(StreamGrowingSizeModifier, StepGet, kLocal,
          KX_DOC("Returns the bytes added from one frame size to the next.", "int"))
KX_TYPED(StreamGrowingSizeModifier, StepSet, kWait,
         "\n\nSets the bytes added from one frame size to the next, for every frame of the stream.\n\n"
         ":param step: bytes\n:type step: int\n",
         void(LongInt64))
KX_METHOD(StreamGrowingSizeModifier, IterationGet, kLocal,
          KX_DOC("Returns how many frames are sent at each size.", "int"))
KX_TYPED(StreamGrowingSizeModifier, IterationSet, kWait,
         "\n\nSets how many frames are sent at each size, for every frame of the stream.\n\n"
         ":param iteration: frames\n:type iteration: int\n",
         void(LongInt64))
KX_METHOD(StreamGrowingSizeModifier, ReCommitValues, kWait,
          "\n\nGives one frame the stream's size setting, such as a frame added after the modifier.\n\n"
          ":param frame: the frame\n:type frame: Frame\n")
KX_METHOD(StreamRandomSizeModifier, MinimumGet, kLocal, KX_DOC("Returns the smallest frame size in bytes.", "int"))
KX_TYPED(StreamRandomSizeModifier, MinimumSet, kWait,
         "\n\nSets the smallest frame size in bytes for every frame of the stream.\n\n"
         ":param size: at least 60\n:type size: int\n",
         void(LongInt64))
KX_METHOD(StreamRandomSizeModifier, MaximumGet, kLocal, KX_DOC("Returns the largest frame size in bytes.", "int"))
KX_TYPED(StreamRandomSizeModifier, MaximumSet, kWait,
         "\n\nSets the largest frame size in bytes for every frame of the stream.\n\n"
         ":param size: at most the port's maximum MDL\n:type size: int\n",
         void(LongInt64))

// Timing modifiers
KX_METHOD(MultipleBurstModifier, BurstSizeGet, kLocal, KX_DOC("Returns the number of frames per burst.", "int"))
KX_TYPED(MultipleBurstModifier, BurstSizeSet, kWait,
         "\n\nSets the number of frames per burst.\n\n:param size: frames\n:type size: int\n", void(LongInt64))
KX_METHOD(MultipleBurstModifier, InterBurstGapGet, kLocal,
          KX_DOC("Returns the time from the end of one burst to the start of the next, in nanoseconds.", "int"))
KX_TYPED(MultipleBurstModifier, InterBurstGapSet, kWait,
         "\n\nSets the time from the end of one burst to the start of the next.\n\n"
         ":param gap: nanoseconds\n:type gap: int\n",
         void(LongInt64))
KX_METHOD(NormalDistributionTimingModifier, VarianceGet, kLocal, KX_DOC("Returns the variance.", "int"))
KX_TYPED(NormalDistributionTimingModifier, VarianceSet, kWait,
         "\n\nSets the variance of the normal distribution.\n\n:param variance: the variance\n:type variance: int\n",
         void(LongInt64))

#undef KX_FIELD_OFFSET_DOC
#undef KX_FIELD_LENGTH_DOC
#undef KX_FIELD_MINIMUM_DOC
#undef KX_FIELD_MAXIMUM_DOC
