#include "api/http/HTTPRequestStatus.h"

#include "api/core/Exception.h"

namespace API {

std::ostream& operator<<(std::ostream& os, HTTPRequestStatus status) {
    static const char* const kNames[] = {"Configuration", "Scheduled", "Connecting", "Running",
                                         "Finished",      "Stopped",   "Error"};
    const auto index = static_cast<int32_t>(status);
    if (index < 0 || index >= static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0]))) {
        throw InvalidEnumException<HTTPRequestStatus>(status);
    }
    return os << kNames[index];
}

}  // namespace API
