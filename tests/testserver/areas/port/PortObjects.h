// The port area's object kind: a traffic port on a logical interface.
// Other areas keep their per-port state in its `areas`, which goes with
// the port when it is destroyed. Loop thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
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
    long long createdAt = ServerState::Now();  // nanoseconds since the epoch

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

// Frames the world delivered to a port: one, or several alike.
struct DeliveredFrame {
    long long at;     // arrival, nanoseconds since the epoch
    long long bytes;  // its size
    bool broadcast;   // its destination MAC is a group address
    long long count = 1;  // alike frames: of the same arrival, size and kind
};

// Whether a frame's destination MAC (its first byte's lowest bit) is a
// group address: broadcast or multicast.
inline bool GroupAddressed(const std::vector<unsigned char>& frame) { return !frame.empty() && (frame[0] & 1) != 0; }

// What the world delivers to the ports beside their background: each area
// that carries frames to ports (streams, endpoint traffic, HTTP sessions)
// adds a source when it registers its commands, and the port counters
// count what the sources visit.
class PortDeliveries {
public:
    using Visit = std::function<void(const DeliveredFrame&)>;
    // Visits the frames delivered to `port` that arrive in [fromNs, toNs).
    using Source = std::function<void(ServerState& state, const Port& port, long long fromNs, long long toNs,
                                      const Visit& visit)>;

    // The server's list.
    static PortDeliveries& Of(ServerState& state) { return state.areas.get<PortDeliveries>(); }

    void add(Source source) { sources_.push_back(std::move(source)); }
    // Every source's frames, source by source in the order they were added.
    void forEach(ServerState& state, const Port& port, long long fromNs, long long toNs, const Visit& visit) const {
        if (toNs <= fromNs) return;
        for (const Source& source : sources_) source(state, port, fromNs, toNs, visit);
    }

private:
    std::vector<Source> sources_;
};

}  // namespace testserver
}  // namespace kestrix
