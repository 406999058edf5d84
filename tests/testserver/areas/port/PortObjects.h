// The port area's object kind: a traffic port on a logical interface.
// Other areas keep their per-port state in its `areas`, which goes with
// the port when it is destroyed. Loop thread only.
#pragma once

#include <string>

#include "core/AreaState.h"
#include "core/ObjectStore.h"
#include "rpc/RemoteId.h"

namespace kestrix {
namespace testserver {

// A traffic port. Counters derive from the time it has been running.
class Port : public Object {
public:
    static constexpr const char* kKind = "Port";
    const char* kind() const override { return kKind; }

    Orvanta::RPC::RemoteId interface;
    std::string owner;  // "login@host" of the creating client
    std::string mac;    // as "Port.SetMAC" last set it; empty before
    AreaState areas;    // what other areas keep per port

    bool running() const { return running_; }
    // Starting a running port, or stopping a stopped one, changes nothing.
    void start(long long nowNs);
    void stop(long long nowNs);
    // Nanoseconds spent running up to `nowNs`.
    long long runningTime(long long nowNs) const;

private:
    bool running_ = false;
    long long startedAt_ = 0;
    long long accumulated_ = 0;
};

}  // namespace testserver
}  // namespace kestrix
