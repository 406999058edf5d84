// api/stream results: the snapshots, histories and samples of streams and
// frames, the samples' list types, a stream's runtime status and a size
// modifier's per-size counts. Every object handed out is borrowed: a stream
// or frame owns its results, a history its samples. A handle whose object
// was released (samples after Clear or a new sampling interval, results of
// a removed stream or frame) raises ReferenceError.
#include <vector>

#include "api/stream/Frame.h"
#include "api/stream/FrameResultData.h"
#include "api/stream/FrameResultHistory.h"
#include "api/stream/FrameResultSnapshot.h"
#include "api/stream/FrameSizeModifierResultSnapshot.h"
#include "api/stream/Stream.h"
#include "api/stream/StreamResultData.h"
#include "api/stream/StreamResultHistory.h"
#include "api/stream/StreamResultSnapshot.h"
#include "api/stream/StreamRuntimeStatus.h"
#include "python/runtime/ResultRows.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::FrameResultData;
using API::FrameResultHistory;
using API::FrameResultSnapshot;
using API::FrameSizeModifierResultSnapshot;
using API::StreamResultData;
using API::StreamResultHistory;
using API::StreamResultSnapshot;
using API::StreamRuntimeStatus;

KX_CLASS(StreamResultSnapshot, StreamResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(StreamResultData, StreamResultData, API::AbstractObject)
KX_CLASS(StreamResultHistory, StreamResultHistory, API::AbstractRefreshableResult)
KX_CLASS(StreamRuntimeStatus, StreamRuntimeStatus, API::AbstractRefreshableResult)
KX_CLASS(FrameResultSnapshot, FrameResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(FrameResultData, FrameResultData, API::AbstractObject)
KX_CLASS(FrameResultHistory, FrameResultHistory, API::AbstractRefreshableResult)
KX_CLASS(FrameSizeModifierResultSnapshot, FrameSizeModifierResultSnapshot, API::AbstractRefreshableResult)

KX_VECTOR(StreamResultList, std::vector<StreamResultData*>)
KX_VECTOR(FrameResultDataList, std::vector<FrameResultData*>)

// Snapshots, samples and histories
KX_RESULT_SNAPSHOT_ROWS(StreamResultSnapshot, "sent", KX_NO_EXAMPLE)
KX_RESULT_INTERVAL_ROW(StreamResultSnapshot, KX_NO_EXAMPLE)
KX_RESULT_SNAPSHOT_ROWS(FrameResultSnapshot, "sent", KX_NO_EXAMPLE)
KX_RESULT_INTERVAL_ROW(FrameResultSnapshot, KX_NO_EXAMPLE)
KX_RESULT_SAMPLE_ROWS(StreamResultData, "sent", KX_NO_EXAMPLE)
KX_RESULT_FALLBACK_INTERVAL_ROW(StreamResultData, KX_NO_EXAMPLE)
KX_RESULT_SAMPLE_ROWS(FrameResultData, "sent", KX_NO_EXAMPLE)
KX_RESULT_FALLBACK_INTERVAL_ROW(FrameResultData, KX_NO_EXAMPLE)
KX_RESULT_HISTORY_ROWS(StreamResultHistory, StreamResultData, KX_NO_EXAMPLE, SizeT)
KX_RESULT_HISTORY_ROWS(FrameResultHistory, FrameResultData, KX_NO_EXAMPLE, SizeT)

// Size modifier
KX_RESULT_SIZE_SNAPSHOT_ROWS(FrameSizeModifierResultSnapshot, "sent", KX_NO_EXAMPLE)
KX_RESULT_INTERVAL_ROW(FrameSizeModifierResultSnapshot, KX_NO_EXAMPLE)

// Runtime status
KX_RESULT_REFRESHED_ROWS(StreamRuntimeStatus)
KX_METHOD(StreamRuntimeStatus, StatusGet, kLocal,
          KX_DOC("Returns whether the stream is still transmitting or has finished.", "int"))
KX_METHOD(StreamRuntimeStatus, ErrorStatusGet, kLocal,
          KX_DOC("Returns the error condition of the stream, such as running out of resources.", "int"))
KX_METHOD(StreamRuntimeStatus, ErrorSourceGet, kLocal,
          KX_DOC("Returns the reason for the error when the error status is not NONE.", "int"))
