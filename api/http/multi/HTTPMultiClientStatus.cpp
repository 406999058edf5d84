/*
 * Writes multi-client statuses through the shared text table and maps the server's status codes
 * onto HTTPMultiClientStatus.
 */
#include "api/http/multi/HTTPMultiClientStatus.h"

#include "api/core/Exception.h"
#include "communication/HTTPMultiClientTypes.h"

namespace API {

std::ostream& operator<<(std::ostream& os, HTTPMultiClientStatus status) {
    return os << ConvertHTTPMultiClientStatusToString(status);
}

HTTPMultiClientStatus HTTPMultiClientStatusFromWireCode(std::int32_t code) {
    using Wire = Orvanta::Communication::HTTP::MultiClient::Status;
    // Each listed wire case maps to the API status of the same name. A code with no case leaves
    // the switch and throws InvalidEnumException of the wire type.
    switch (static_cast<Wire>(code)) {
        case Wire::Configuration: return HTTPMultiClientStatus::Configuration;
        case Wire::Scheduled: return HTTPMultiClientStatus::Scheduled;
        case Wire::Running: return HTTPMultiClientStatus::Running;
        case Wire::Finished: return HTTPMultiClientStatus::Finished;
        case Wire::Stopped: return HTTPMultiClientStatus::Stopped;
    }
    throw InvalidEnumException<Wire>(static_cast<Wire>(code));
}

}  // namespace API
