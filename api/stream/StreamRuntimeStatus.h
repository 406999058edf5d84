// The runtime status of a transmit stream: whether it sends, and why it
// stopped on an error, with their texts. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace API {

struct StreamRuntimeStatus {
    enum class transmit_status : int32_t { UNKNOWN = -1, INACTIVE = 0, ACTIVE = 1 };
    enum class transmit_error_status : int32_t { UNKNOWN = -1, NONE = 0, OUT_OF_RESOURCES = 1 };
    enum class transmit_error_source : int32_t {
        UNKNOWN = -1,
        NONE = 0,
        INTERFACE_HARDWARE = 1,
        SCHEDULING_CONFLICT = 2,
        TXUSER = 3,
    };
};
// A value without a text throws API::InvalidEnumException<E>.
std::string ConvertRuntimeTransmitStatus(StreamRuntimeStatus::transmit_status status);
std::string ConvertRuntimeTransmitErrorStatus(StreamRuntimeStatus::transmit_error_status status);
std::string ConvertRuntimeTransmitErrorSource(StreamRuntimeStatus::transmit_error_source source);

}  // namespace API
