// The state of a TCP connection, with its texts (the enumerator names).
// A value without a text throws API::InvalidEnumException; parsing is
// exact and throws API::PrivateExceptions::ParseEnumException. Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace API {

// No value 0.
enum class TCPConnectionState : int32_t {
    CLOSED = 1,
    LISTEN = 2,
    SYN_RECEIVED = 3,
    SYN_SENT = 4,
    ESTABLISHED = 5,
    FIN_WAIT_1 = 6,
    FIN_WAIT_2 = 7,
    CLOSING = 8,
    CLOSE_WAIT = 9,
    LAST_ACK = 10,
    TIME_WAIT = 11,
};
std::string ConvertTCPConnectionStateToString(TCPConnectionState state);
TCPConnectionState ParseTCPConnectionStateFromString(const std::string& text);

}  // namespace API
