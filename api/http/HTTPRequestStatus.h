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

// The status of a wire code 100, 110, ..., 160; any other code throws
// API::InvalidEnumException<Orvanta::Communication::HTTP::RequestStatus>.
HTTPRequestStatus HTTPRequestStatusFromWireCode(int32_t code);

}  // namespace API
