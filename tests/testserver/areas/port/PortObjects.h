// The port area's object kind: a traffic port on a logical interface.
// Other areas keep their per-port state in its `areas`, which goes with
// the port when it is destroyed. Loop thread only.
#pragma once

#include <string>
#include <vector>

#include "core/AreaState.h"
#include "core/ObjectStore.h"
#include "core/ServerState.h"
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

// What other areas run on a port: each start and stop of a port (alone or
// server-wide) calls every hook of the server's list with the port's id.
// An area adds its hooks when it registers its commands.
class PortActivities {
public:
    using Hook = void (*)(ServerState& state, const Orvanta::RPC::RemoteId& port);

    // The server's list.
    static PortActivities& Of(ServerState& state) { return state.areas.get<PortActivities>(); }

    void add(Hook start, Hook stop) { hooks_.push_back({start, stop}); }
    void start(ServerState& state, const Orvanta::RPC::RemoteId& port) const {
        for (const Hooks& hooks : hooks_) hooks.start(state, port);
    }
    void stop(ServerState& state, const Orvanta::RPC::RemoteId& port) const {
        for (const Hooks& hooks : hooks_) hooks.stop(state, port);
    }

private:
    struct Hooks {
        Hook start;
        Hook stop;
    };
    std::vector<Hooks> hooks_;
};

}  // namespace testserver
}  // namespace kestrix
