/*
 * Maps TCPConnectionState values to and from their texts through one name table, and turns server
 * numbers into states. The table lists the texts in value order from CLOSED (1) to TIME_WAIT (11),
 * so value v has the text kTCPConnectionState[v - 1].
 */
#include "api/tcp/TCPConnectionState.h"

#include <map>

#include "api/core/EnumText.h"
#include "rpc/Logger.h"

namespace API {

namespace {
const char* const kTCPConnectionState[] = {"CLOSED",     "LISTEN",     "SYN_RECEIVED", "SYN_SENT",
                                           "ESTABLISHED", "FIN_WAIT_1", "FIN_WAIT_2",   "CLOSING",
                                           "CLOSE_WAIT",  "LAST_ACK",   "TIME_WAIT"};
}  // namespace

std::string ConvertTCPConnectionStateToString(TCPConnectionState state) {
    return EnumText::Of(kTCPConnectionState, state, 1);
}
TCPConnectionState ParseTCPConnectionStateFromString(const std::string& text) {
    // Built once; thread-safe static initialisation.
    static const std::map<std::string, TCPConnectionState> table = [] {
        std::map<std::string, TCPConnectionState> t;
        // Example: v = 5 stores "ESTABLISHED" (index 4) with ESTABLISHED. The map lookup is exact
        // and case-sensitive.
        for (int v = 1; v <= 11; ++v) t.emplace(kTCPConnectionState[v - 1], static_cast<TCPConnectionState>(v));
        return t;
    }();
    auto it = table.find(text);
    if (it == table.end()) throw PrivateExceptions::ParseEnumException(text);
    return it->second;
}
std::ostream& operator<<(std::ostream& os, TCPConnectionState state) {
    return os << ConvertTCPConnectionStateToString(state);
}

TCPConnectionState TCPConnectionStateFromWire(std::int32_t number) {
    // 0, negatives and anything above 11 fall through to the log line and CLOSED.
    if (number >= 1 && number <= 11) return static_cast<TCPConnectionState>(number);
    ORVANTA_LOG(ERROR) << "Invalid connection state: " << number;
    return TCPConnectionState::CLOSED;
}

}  // namespace API
