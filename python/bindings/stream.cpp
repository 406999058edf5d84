// api/stream: the conversions of a stream's runtime status.
#include "api/stream/StreamRuntimeStatus.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;

KX_ROW(ConvertRuntimeTransmitStatus, kLocal, nullptr, &API::ConvertRuntimeTransmitStatus)
KX_ROW(ConvertRuntimeTransmitErrorStatus, kLocal, nullptr, &API::ConvertRuntimeTransmitErrorStatus)
KX_ROW(ConvertRuntimeTransmitErrorSource, kLocal, nullptr, &API::ConvertRuntimeTransmitErrorSource)
