/*
 * Writes HTTPRequestStatus names and maps the server's numeric request-status codes onto
 * HTTPRequestStatus, throwing for anything outside either range.
 */
#include "api/http/HTTPRequestStatus.h"

#include "api/core/Exception.h"
#include "communication/HTTPClientCommands.h"

namespace API {

std::ostream& operator<<(std::ostream& os, HTTPRequestStatus status) {
    static const char* const kNames[] = {"Configuration", "Scheduled", "Connecting", "Running",
                                         "Finished",      "Stopped",   "Error"};
    const auto index = static_cast<int32_t>(status);
    // The bounds check keeps the lookup inside kNames: with seven names, a cast value of 7 or -1
    // throws instead of reading past the array.
    if (index < 0 || index >= static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0]))) {
        throw InvalidEnumException<HTTPRequestStatus>(status);
    }
    return os << kNames[index];
}

HTTPRequestStatus HTTPRequestStatusFromWireCode(int32_t code) {
    using Wire = Orvanta::Communication::HTTP::RequestStatus;
    switch (static_cast<Wire>(code)) {
        case Wire::Configuration: return HTTPRequestStatus::Configuration;
        case Wire::Scheduled: return HTTPRequestStatus::Scheduled;
        case Wire::Connecting: return HTTPRequestStatus::Connecting;
        case Wire::Running: return HTTPRequestStatus::Running;
        case Wire::Finished: return HTTPRequestStatus::Finished;
        case Wire::Stopped: return HTTPRequestStatus::Stopped;
        case Wire::Error: return HTTPRequestStatus::Error;
    }
    // Reached only when the code matches no case, and the exception carries the wire type, not
    // HTTPRequestStatus.
    throw InvalidEnumException<Wire>(static_cast<Wire>(code));
}

}  // namespace API
