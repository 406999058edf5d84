// The session information objects of the TCP connections beneath HTTP
// sessions. The connection rule is told in TCPResultCommands.cpp. Loop
// thread only.
#pragma once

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

}  // namespace testserver
}  // namespace kestrix
