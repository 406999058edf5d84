// The state of a TCP connection, with its texts (the enumerator names).
// A value without a text throws API::InvalidEnumException; parsing is
// exact and throws API::PrivateExceptions::ParseEnumException. Any thread.
#pragma once

#include <cstdint>
#include <ostream>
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
// Writes the state's text; nothing for a value without one, which throws.
std::ostream& operator<<(std::ostream& os, TCPConnectionState state);

// The state a server reports by its number. A number without a state
// reads as CLOSED, with the ERROR line "Invalid connection state: <n>".
TCPConnectionState TCPConnectionStateFromWire(std::int32_t number);

}  // namespace API
