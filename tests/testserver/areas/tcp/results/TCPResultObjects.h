// The session information objects of the TCP connections beneath HTTP
// sessions. The connection rule is told in TCPResultCommands.cpp. Loop
// thread only.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "areas/http/results/HTTPResultObjects.h"
#include "core/ObjectStore.h"
#include "core/Sampling.h"

namespace kestrix {
namespace testserver {

// The TCP states by their numbers on the wire.
enum class TCPState {
    Closed = 1,
    Listen = 2,
    SynReceived = 3,
    SynSent = 4,
    Established = 5,
    FinWait1 = 6,
    FinWait2 = 7,
    Closing = 8,
    CloseWait = 9,
    LastAck = 10,
    TimeWait = 11,
};

// The connection of one HTTP session, seen from the same side as its
// session information; belongs to the session's client. Its first
// snapshot fixes its time origin; its samples start when it is made.
class TCPSessionRecord : public Object {
public:
    static constexpr const char* kKind = "TCPSessionInfo";
    const char* kind() const override { return kKind; }

    explicit TCPSessionRecord(std::shared_ptr<HTTPSessionRecord> session) : session(std::move(session)) {}

    std::shared_ptr<HTTPSessionRecord> session;
    long long firstSnapshot = 0;
    SamplingWindow window;
};

// The state of the connection beneath `session` at `now`.
TCPState TCPStateAt(const HTTPSessionRecord& session, long long now);

// The segments that the side of `session` receives and that arrive in
// [fromNs, toNs), each as the frame that carries it: visit(arrival, frame
// bytes). The counters' segments (TCPResultCommands.cpp): the handshake's
// and the close's, and the header and payload bytes in 1460-byte segments,
// each arriving once its last byte has moved; a frame holds 14 Ethernet, 20
// IPv4 and 20 TCP header bytes besides, and at least 60 bytes. At most
// 1000000 of a session are visited by one call.
void ForEachReceivedSegment(const HTTPSessionRecord& session, long long fromNs, long long toNs,
                            const std::function<void(long long at, long long bytes)>& visit);

}  // namespace testserver
}  // namespace kestrix
