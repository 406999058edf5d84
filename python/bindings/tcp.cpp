// api/tcp: the conversions of the TCP connection state.
#include "api/tcp/TCPConnectionState.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;

KX_ROW(ConvertTCPConnectionStateToString, kLocal, nullptr, &API::ConvertTCPConnectionStateToString)
KX_ROW(ParseTCPConnectionStateFromString, kLocal, nullptr, &API::ParseTCPConnectionStateFromString)
