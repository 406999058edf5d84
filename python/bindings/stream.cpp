// api/stream: transmit streams and their frames, their list types, and the
// conversions of a stream's runtime status. Streams and frames are
// borrowed: the port owns its streams and a stream its frames.
#include <vector>

#include "api/stream/Frame.h"
#include "api/stream/FrameResultHistory.h"
#include "api/stream/FrameResultSnapshot.h"
#include "api/stream/FrameTagTx.h"
#include "api/stream/Stream.h"
#include "api/stream/StreamResultHistory.h"
#include "api/stream/StreamResultSnapshot.h"
#include "api/stream/StreamRuntimeStatus.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::Frame;
using API::Stream;

KX_CLASS(Stream, Stream, API::AbstractObject, API::GroupSchedulableObject)
KX_CLASS(Frame, Frame, API::AbstractObject)

namespace {
using StreamVector = std::vector<Stream*>;
using FrameVector = std::vector<Frame*>;
}  // namespace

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
KX_METHOD(Stream, FrameGet, kLocal, KX_DOC("Returns list of frames on this stream.", "FrameList"))
KX_METHOD(Stream, FrameDestroy, kWait,
          "\n\nRemoves a frame from the stream\n\n:param frame: a frame of this stream\n:type frame: Frame\n")

// Frame content and switches
KX_METHOD(Frame, BytesSet, kWait, nullptr)
KX_METHOD(Frame, BytesGet, kLocal, nullptr)
KX_METHOD(Frame, L3AutoChecksumEnable, kWait, nullptr)
KX_METHOD(Frame, L3AutoChecksumGet, kLocal, nullptr)
KX_METHOD(Frame, L3AutoLengthEnable, kWait, nullptr)
KX_METHOD(Frame, L3AutoLengthGet, kLocal, nullptr)
KX_METHOD(Frame, L4AutoChecksumEnable, kWait, nullptr)
KX_METHOD(Frame, L4AutoChecksumGet, kLocal, nullptr)
KX_METHOD(Frame, L4AutoLengthEnable, kWait, nullptr)
KX_METHOD(Frame, L4AutoLengthGet, kLocal, nullptr)
KX_METHOD(Frame, SetL3AutoChecksum, kWait, nullptr)
KX_METHOD(Frame, SetL3AutoLength, kWait, nullptr)
KX_METHOD(Frame, SetL4AutoChecksum, kWait, nullptr)
KX_METHOD(Frame, SetL4AutoLength, kWait, nullptr)
KX_METHOD(Frame, IsL3AutoChecksumEnabled, kLocal, nullptr)
KX_METHOD(Frame, IsL3AutoLengthEnabled, kLocal, nullptr)
KX_METHOD(Frame, IsL4AutoChecksumEnabled, kLocal, nullptr)
KX_METHOD(Frame, IsL4AutoLengthEnabled, kLocal, nullptr)
KX_METHOD(Frame, StreamGet, kLocal, nullptr)
KX_METHOD(Frame, ResultClear, kWait, nullptr)
KX_METHOD(Frame, FrameTagTimeGet, kWait, KX_DOC("Returns the frame's time-stamp tag.", "FrameTagTx"))
KX_METHOD(Frame, FrameTagSequenceGet, kWait, KX_DOC("Returns the frame's sequence-number tag.", "FrameTagTx"))

// Results
KX_METHOD(Stream, ResultGet, kWait, KX_DOC("Returns the stream's cumulative counters.", "StreamResultSnapshot"))
KX_METHOD(Stream, ResultHistoryGet, kWait, KX_DOC("Returns the stream's counter history.", "StreamResultHistory"))
KX_METHOD(Stream, StatusGet, kWait, KX_DOC("Returns the stream's runtime status.", "StreamRuntimeStatus"))
KX_METHOD(Frame, ResultGet, kWait, KX_DOC("Returns the frame's cumulative counters.", "FrameResultSnapshot"))
KX_METHOD(Frame, ResultHistoryGet, kWait, KX_DOC("Returns the frame's counter history.", "FrameResultHistory"))

KX_ROW(ConvertRuntimeTransmitStatus, kLocal, nullptr, &API::ConvertRuntimeTransmitStatus)
KX_ROW(ConvertRuntimeTransmitErrorStatus, kLocal, nullptr, &API::ConvertRuntimeTransmitErrorStatus)
KX_ROW(ConvertRuntimeTransmitErrorSource, kLocal, nullptr, &API::ConvertRuntimeTransmitErrorSource)
