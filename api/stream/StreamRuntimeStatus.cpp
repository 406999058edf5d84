#include "api/stream/StreamRuntimeStatus.h"

#include "api/core/EnumText.h"

namespace API {

namespace {
const char* const kTransmitStatus[] = {"UnknownTransmitStatus", "Inactive", "Active"};
const char* const kTransmitErrorStatus[] = {"UnknownErrorStatus", "None", "OutOfResources"};
const char* const kTransmitErrorSource[] = {"UnknownErrorSource", "None", "Interface", "SchedulingConflict", "TxUser"};
}  // namespace

std::string ConvertRuntimeTransmitStatus(StreamRuntimeStatus::transmit_status status) {
    return EnumText::Of(kTransmitStatus, status, -1);
}
std::string ConvertRuntimeTransmitErrorStatus(StreamRuntimeStatus::transmit_error_status status) {
    return EnumText::Of(kTransmitErrorStatus, status, -1);
}
std::string ConvertRuntimeTransmitErrorSource(StreamRuntimeStatus::transmit_error_source source) {
    return EnumText::Of(kTransmitErrorSource, source, -1);
}

}  // namespace API
