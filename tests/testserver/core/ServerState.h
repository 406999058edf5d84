// What a simulated traffic server knows: its identity, its inventory and
// the objects clients created, all in one object store. Loop thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ObjectStore.h"
#include "core/Scenario.h"
#include "rpc/RemoteId.h"

namespace kestrix {
namespace testserver {

// The server itself, named by the interface descriptors.
class ServerObject : public Object {
public:
    static constexpr const char* kKind = "Server";
    const char* kind() const override { return kKind; }
};

class PhysicalInterface : public Object {
public:
    static constexpr const char* kKind = "PhysicalInterface";
    const char* kind() const override { return kKind; }

    std::string type;
    std::string linkStatus;
    std::string mac;
    std::string vendor;
    std::string product;
    std::vector<Orvanta::RPC::RemoteId> interfaces;  // logical interfaces, in order
};

// A logical (traffic) interface, on which clients create ports.
class Interface : public Object {
public:
    static constexpr const char* kKind = "Interface";
    const char* kind() const override { return kKind; }

    Orvanta::RPC::RemoteId physical;
    long long speed = 0;
    long long switchId = 0;
    std::vector<std::string> users;  // from the scenario; port owners come on top
};

// A traffic port. Counters derive from the time it has been running.
class Port : public Object {
public:
    static constexpr const char* kKind = "Port";
    const char* kind() const override { return kKind; }

    Orvanta::RPC::RemoteId interface;
    std::string owner;  // "login@host" of the creating client

    bool running() const { return running_; }
    // Starting a running port, or stopping a stopped one, changes nothing.
    void start(long long nowNs);
    void stop(long long nowNs);
    // Nanoseconds spent running up to `nowNs`.
    long long runningTime(long long nowNs) const;

    // What the receive-counter commands keep.
    struct CounterSettings {
        long long intervalDuration = 1000000000;  // 1 s
        long long intervalCount = 60;
        long long resetRunning = 0;  // running time at the last reset
        long long since = 0;         // time of the first sample; 0 until the counters are first asked
    };
    CounterSettings counters;

private:
    bool running_ = false;
    long long startedAt_ = 0;
    long long accumulated_ = 0;
};

class ServerState {
public:
    // Builds the inventory of the scenario; std::runtime_error when its
    // remote ids collide.
    explicit ServerState(const Scenario& scenario);

    // Nanoseconds since the epoch, system clock.
    static long long Now();

    // The users holding something on each logical interface: the
    // scenario's names, then the owners of ports not named yet. Interfaces
    // without users are left out.
    std::map<Orvanta::RPC::RemoteId, std::vector<std::string>> users() const;

    ObjectStore objects;
    IdentitySpec identity;  // typeText filled in
    Orvanta::RPC::RemoteId serverId;
    std::vector<std::shared_ptr<PhysicalInterface>> inventory;  // reply order
};

}  // namespace testserver
}  // namespace kestrix
