// api/stream: transmit streams and their frames, their list types, and the
// conversions of a stream's runtime status. Streams and frames are
// borrowed: the port owns its streams and a stream its frames.
#include <vector>

#include "api/frametag/FrameTagTx.h"
#include "api/stream/AbstractModifier.h"
#include "api/stream/Frame.h"
#include "api/stream/FrameFieldModifier.h"
#include "api/stream/FrameResultHistory.h"
#include "api/stream/FrameResultSnapshot.h"
#include "api/stream/FrameSizeModifier.h"
#include "api/stream/Stream.h"
#include "api/stream/StreamResultHistory.h"
#include "api/stream/StreamResultSnapshot.h"
#include "api/stream/StreamRuntimeStatus.h"
#include "api/stream/StreamSizeModifier.h"
#include "api/stream/TimingModifier.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::Frame;
using API::Stream;

// Stream is the only class in this file registered with a second base, GroupSchedulableObject,
// next to AbstractObject; Frame has AbstractObject alone. Both classes are declared before any row
// that names them as an owner or a return type. In the rows below, the docstrings of kLocal rows
// describe reads that send nothing and return the value the client last holds. The docstrings of
// kWait rows describe commands that wait for the server's reply, with the value kept only once the
// server accepted it.
KX_CLASS(Stream, Stream, API::AbstractObject, API::GroupSchedulableObject)
KX_CLASS(Frame, Frame, API::AbstractObject)

namespace {
using StreamVector = std::vector<Stream*>;
using FrameVector = std::vector<Frame*>;
}  // namespace

// The lists hold raw pointers because the port owns its streams and a stream its frames. FrameList
// is the type that FrameGet's std::vector<Frame*> result is documented as. StreamList gets the
// extra empty and size rows on top of the base vector rows; FrameList gets only the base rows.
// Giving FrameList the same extras means adding the two rows with FrameList and FrameVector.
KX_VECTOR(StreamList, StreamVector)
KX_VECTOR_EMPTY(StreamList, StreamVector)
KX_VECTOR_SIZE(StreamList, StreamVector)
KX_VECTOR(FrameList, FrameVector)

// Stream settings
KX_METHOD(Stream, NumberOfFramesGet, kLocal,
          KX_DOC("Gets the configured number of frames the stream needs to transmit", "int"))
KX_TYPED(Stream, NumberOfFramesSet, kWait,
         "\n\nSets the number of frames the stream needs to transmit.\n\n"
         "-1 makes the stream send until it is stopped.\n\n"
         ":param count: number of frames, or -1\n:type count: int\n",
         void(Int64))
KX_METHOD(Stream, InterFrameGapGet, kLocal, KX_DOC("Returns the inter-frame gap for the stream.", "int"))
KX_TYPED(Stream, InterFrameGapSet, kWait,
         "\n\nSets the inter-frame gap for the stream.\n\n:param duration: nanoseconds\n:type duration: int\n",
         void(Int64))
KX_METHOD(Stream, InitialTimeToWaitGet, kLocal,
          KX_DOC("Returns the time to wait before the first frame will be sent.", "int"))
KX_TYPED(Stream, InitialTimeToWaitSet, kWait,
         "\n\nSets a delay before sending the first frame.\n\n:param duration: nanoseconds\n:type duration: int\n",
         void(Int64))

// Traffic
KX_METHOD(Stream, Start, kWait, "\n\nStarts the stream.\n")
KX_METHOD(Stream, Stop, kWait, "\n\nStops the stream.\n")
KX_METHOD(Stream, ResultClear, kWait,
          "\n\nResets the current result counters to zero and empties the ResultHistory.\n")

// Frames
KX_METHOD(Stream, FrameAdd, kWait, KX_DOC("Adds a frame to the stream.", "Frame"))
KX_TYPED(Stream, FrameGet, kLocal, KX_DOC("Returns list of frames on this stream.", "FrameList"),
         std::vector<Frame*>())
KX_METHOD(Stream, FrameDestroy, kWait,
          "\n\nRemoves a frame from the stream\n\n:param frame: a frame of this stream\n:type frame: Frame\n")

// Frame content and switches
KX_METHOD(Frame, BytesSet, kWait,
          "\n\nSets the bytes of the frame, an Ethernet frame without its four CRC bytes, as hexadecimal text.\n\n"
          "Sends \"Frame.SetBytes\" and waits for the server's reply; the frame keeps the bytes once the server "
          "accepted them. Blanks, tabs and every \"0x\" are left out, the digits may be of either case, and "
          "their number must be even. The client sets no limit on the length: the server refuses a frame it "
          "cannot send." KX_EXAMPLE("frame.BytesSet(\"ffffffffffff 001122334455 0800\" + \"00\" * 46)") "\n\n"
          ":param bytes: hexadecimal text, two digits a byte\n:type bytes: str\n"
          ":raises ConfigError: for an odd number of digits or a character that is not a hexadecimal digit "
          "(nothing is sent), or when the server refuses the bytes\n" KX_RAISES_UNREACHABLE)
KX_METHOD(Frame, BytesGet, kLocal,
          KX_DOC("Returns the bytes the server last accepted, as lower-case hexadecimal text without separators; a "
                 "new frame reads 60 zero bytes. Sends nothing: the frame never reads its bytes back from the "
                 "server." KX_EXAMPLE("text = frame.BytesGet()"),
                 "str"))

// The four switches, each under two names. Field names what the server
// rewrites before each transmission, Cmd the command's switch name.
#define KX_FRAME_SWITCH_ROWS(Switch, Field, Cmd)                                                                   \
    KX_METHOD(Frame, Switch##Enable, kWait,                                                                        \
              "\n\nTurns on or off the server's rewriting of the " Field " before each transmission: sends "         \
              "\"Frame.Set" Cmd "Enabled\" and waits for the server's reply; the frame keeps the setting once the "  \
              "server accepted it." KX_EXAMPLE("frame." #Switch "Enable(True)") "\n\n"                              \
              ":param enable: True to rewrite the field\n:type enable: bool\n" KX_RAISES_UNREACHABLE)                \
    KX_METHOD(Frame, Switch##Get, kLocal,                                                                          \
              KX_DOC("Returns whether the server rewrites the " Field " before each transmission, as last accepted; " \
                     "a new frame has the server's setting when the server reports it, else False. Sends nothing." \
                     KX_EXAMPLE("enabled = frame." #Switch "Get()"),                                               \
                     "bool"))                                                                                      \
    KX_METHOD(Frame, Set##Switch, kWait,                                                                           \
              "\n\nThe same as " #Switch "Enable under another name: turns on or off the server's rewriting of the " Field         \
              " (\"Frame.Set" Cmd "Enabled\", waiting for the reply)." KX_EXAMPLE("frame.Set" #Switch "(True)")      \
              "\n\n:param enable: True to rewrite the field\n:type enable: bool\n" KX_RAISES_UNREACHABLE)           \
    KX_METHOD(Frame, Is##Switch##Enabled, kLocal,                                                                  \
              KX_DOC("The same as " #Switch "Get under another name: returns whether the server rewrites the " Field             \
                     "; sends nothing." KX_EXAMPLE("enabled = frame.Is" #Switch "Enabled()"),                       \
                     "bool"))
KX_FRAME_SWITCH_ROWS(L3AutoChecksum, "layer-3 header checksum", "L3AutoChecksum")
KX_FRAME_SWITCH_ROWS(L3AutoLength, "layer-3 length field", "L3AutoLength")
KX_FRAME_SWITCH_ROWS(L4AutoChecksum, "layer-4 (UDP or TCP) checksum", "L4AutoChecksum")
KX_FRAME_SWITCH_ROWS(L4AutoLength, "layer-4 (UDP) length field", "L4AutoLength")
#undef KX_FRAME_SWITCH_ROWS
KX_TYPED(Frame, StreamGet, kLocal,
         KX_DOC("Returns the stream the frame belongs to; sends nothing." KX_EXAMPLE("stream = frame.StreamGet()"),
                "Stream"),
         Stream*())
KX_METHOD(Frame, ResultClear, kWait,
          "\n\nClears the frame's transmit counters: sends \"Frame.ClearCounters\" and waits for the server's "
          "reply, then clears the history, the snapshot and the size modifier's results that exist, locally."
          KX_EXAMPLE("frame.ResultClear()") "\n\n" KX_RAISES_UNREACHABLE)
KX_METHOD(Frame, FrameTagTimeGet, kWait, KX_DOC("Returns the frame's time-stamp tag.", "FrameTagTx"))
KX_METHOD(Frame, FrameTagSequenceGet, kWait, KX_DOC("Returns the frame's sequence-number tag.", "FrameTagTx"))

// Results
KX_METHOD(Stream, ResultGet, kWait, KX_DOC("Returns the current result counters.", "StreamResultSnapshot"))
KX_METHOD(Stream, ResultHistoryGet, kWait, KX_DOC("Returns the current History counters.", "StreamResultHistory"))
KX_METHOD(Stream, StatusGet, kWait, KX_DOC("Returns status information.", "StreamRuntimeStatus"))
KX_METHOD(Frame, ResultGet, kWait, KX_DOC("Returns the frame's cumulative counters.", "FrameResultSnapshot"))
KX_METHOD(Frame, ResultHistoryGet, kWait, KX_DOC("Returns the frame's counter history.", "FrameResultHistory"))

// Frame modifiers
KX_METHOD(Frame, ModifierFieldIncrementalAdd, kWait,
          KX_DOC("Adds an incremental field modifier; a frame holds one field modifier.",
                 "FrameFieldModifierIncremental"))
KX_TYPED(Frame, ModifierFieldIncrementalGet, kLocal,
         KX_DOC("Returns the incremental field modifier, in a list of none or one.",
                "FrameModifierFieldIncrementalList"),
         std::vector<API::FrameFieldModifierIncremental*>())
KX_METHOD(Frame, ModifierFieldIncrementalDestroy, kWait,
          "\n\nRemoves the field modifier.\n\n:param modifier: the modifier\n"
          ":type modifier: FrameFieldModifierIncremental\n")
KX_METHOD(Frame, ModifierFieldRandomAdd, kWait,
          KX_DOC("Adds a random field modifier; a frame holds one field modifier.", "FrameFieldModifierRandom"))
KX_TYPED(Frame, ModifierFieldRandomGet, kLocal,
         KX_DOC("Returns the random field modifier, in a list of none or one.", "FrameModifierFieldRandomList"),
         std::vector<API::FrameFieldModifierRandom*>())
KX_METHOD(Frame, ModifierFieldRandomDestroy, kWait,
          "\n\nRemoves the field modifier.\n\n:param modifier: the modifier\n:type modifier: FrameFieldModifierRandom\n")
KX_TYPED(Frame, ModifierSizeGet, kLocal, KX_DOC("Returns the size modifier, or None.", "FrameSizeModifier"),
         API::FrameSizeModifier*())
KX_METHOD(Frame, ModifierSizeGrowingSet, kWait,
          KX_DOC("Sets a new growing size modifier, replacing the size modifier before.", "FrameSizeModifierGrowing"))
KX_METHOD(Frame, ModifierSizeRandomSet, kWait,
          KX_DOC("Sets a new random size modifier, replacing the size modifier before.", "FrameSizeModifierRandom"))
KX_TYPED(Frame, ModifierSizeGrowingGet, kLocal,
         KX_DOC("Returns the growing size modifier, or None.", "FrameSizeModifierGrowing"),
         API::FrameSizeModifierGrowing*())
KX_TYPED(Frame, ModifierSizeRandomGet, kLocal,
         KX_DOC("Returns the random size modifier, or None.", "FrameSizeModifierRandom"),
         API::FrameSizeModifierRandom*())
KX_METHOD(Frame, ModifierSizeGrowingDestroy, kWait,
          "\n\nRemoves the size modifier.\n\n:param modifier: the modifier\n:type modifier: FrameSizeModifierGrowing\n")
KX_METHOD(Frame, ModifierSizeRandomDestroy, kWait,
          "\n\nRemoves the size modifier.\n\n:param modifier: the modifier\n:type modifier: FrameSizeModifierRandom\n")

// Stream modifiers
KX_METHOD(Stream, RandomSizeModifierAdd, kWait,
          KX_DOC("Adds a Random Size modifier to the stream\n\n"
                 "Deprecated: use the size modifiers of the frame. A new modifier replaces the existing one.",
                 "StreamRandomSizeModifier"))
KX_METHOD(Stream, GrowingSizeModifierAdd, kWait,
          KX_DOC("Adds a Growing Size modifier to the stream\n\n"
                 "Deprecated: use the size modifiers of the frame. A new modifier replaces the existing one.",
                 "StreamGrowingSizeModifier"))
KX_METHOD(Stream, MultipleBurstModifierAdd, kWait,
          KX_DOC("Sets a burst modifier on the stream.\n\nA new modifier replaces the existing one.",
                 "MultipleBurstModifier"))
KX_METHOD(Stream, NormalDistributionTimingModifierAdd, kWait,
          KX_DOC("Sets a normal distribution modifier on the stream.\n\nA new modifier replaces the existing one.",
                 "NormalDistributionTimingModifier"))
KX_TYPED(Stream, ModifierFrameGet, kLocal,
         KX_DOC("Gets the configured frame modifier\n\nDeprecated: use the size modifiers of the frame.",
                "AbstractModifier"),
         API::AbstractModifier*())
KX_METHOD(Stream, ModifierFrameDestroy, kWait,
          "\n\nDestroys a frame modifier (e.g. size-modfier).\n\nDeprecated: use the size modifiers of the frame.\n")
KX_TYPED(Stream, ModifierTimingGet, kLocal, KX_DOC("Gets the configured timing modifier", "AbstractModifier"),
         API::AbstractModifier*())
KX_METHOD(Stream, ModifierTimingDestroy, kWait, "\n\nRemoves a timing modifier\n")

KX_ROW(ConvertRuntimeTransmitStatus, kLocal, nullptr, &API::ConvertRuntimeTransmitStatus)
KX_ROW(ConvertRuntimeTransmitErrorStatus, kLocal, nullptr, &API::ConvertRuntimeTransmitErrorStatus)
KX_ROW(ConvertRuntimeTransmitErrorSource, kLocal, nullptr, &API::ConvertRuntimeTransmitErrorSource)
