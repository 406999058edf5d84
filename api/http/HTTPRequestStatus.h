// State of an HTTP request session of a port.
#pragma once

#include <cstdint>
#include <ostream>

namespace API {

enum class HTTPRequestStatus : int32_t {
    Configuration = 0,
    Scheduled = 1,
    Connecting = 2,
    Running = 3,
    Finished = 4,
    Stopped = 5,
    Error = 6,
};

// Writes the status name ("Configuration" ... "Error"); any other value
// throws API::InvalidEnumException<API::HTTPRequestStatus>.
std::ostream& operator<<(std::ostream& os, HTTPRequestStatus status);

}  // namespace API
