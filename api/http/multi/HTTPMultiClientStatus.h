// The status of a multi-session HTTP client's flow, as its server reports
// it (HTTPMultiClientStatus, with ConvertHTTPMultiClientStatusToString, is
// declared with the other HTTP enumerations).
#pragma once

#include <cstdint>
#include <ostream>

#include "api/http/HTTPEnumerations.h"

namespace API {

// Writes the status's text ("Configuration" ... "Stopped"); any other value
// throws InvalidEnumException<HTTPMultiClientStatus>.
std::ostream& operator<<(std::ostream& os, HTTPMultiClientStatus status);

// The status of a wire code 100, 110, 120, 130 or 140; any other code
// throws InvalidEnumException<Orvanta::Communication::HTTP::MultiClient::Status>.
HTTPMultiClientStatus HTTPMultiClientStatusFromWireCode(std::int32_t code);

}  // namespace API
