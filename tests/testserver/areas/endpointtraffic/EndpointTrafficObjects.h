// The endpointtraffic area's model: the traffic objects a client adds to an
// endpoint handle (areas/rendezvous/AgentObjects.h) and the datagrams they
// exchange while the endpoints' scenarios run. Loop thread only.
//
// Endpoint agents use the addresses they report (AgentObjects.h): a stream
// sends from its agent's Wi-Fi address, and reaches an agent at its Wi-Fi
// or Ethernet IPv4 address. A stream sends while its agent's scenario runs
// (the agent's run, from the scenario's own start and its stop or end, so
// results read after the scenario ended are what it did): datagram k
// leaves at the run's start + the initial wait + k gaps, for its number of
// frames (-1: until the run ends), its frames' payloads in turn, from its
// agent's address and source port to its destination address and port;
// one that neither an agent nor a port has is lost. A datagram on the wire
// is its payload plus 42 bytes of headers. It arrives 2 ms later, plus
// 100 us times its number modulo 5.
//
// A datagram for an address of a port's IPv4 stack (a server serving both
// roles, core/TestServer.h) reaches the ports as a frame (SentFrames.h):
// Ethernet, IPv4 and UDP headers, then the payload, with the frame's tags.
//
// A receiver (trigger, basic latency, latency distribution) counts the
// datagrams that reach its agent from its filter source address (0.0.0.0:
// any) and UDP source port to its UDP destination port, from its agent's
// run start for its duration, since its creation or last clear. Unset
// filter fields read as 0.0.0.0, 5000 and 5000, the duration as 10 s; a
// stream's ports as 5000, its destination as "".
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "areas/rendezvous/AgentObjects.h"
#include "areas/stream/TaggedReceiver.h"
#include "core/ObjectStore.h"
#include "core/Sampling.h"
#include "core/ServerState.h"
#include "rpc/RemoteId.h"

namespace kestrix {
namespace testserver {

constexpr int kMobileDefaultPort = 5000;
constexpr long long kMobileHeaderBytes = 42;

// Clears and sampling every counting kind keeps.
struct MobileCounting {
    long long clearedAt = ServerState::Now();
    SamplingWindow sampling;
};

class MobileStream : public Object {
public:
    static constexpr const char* kKind = "Stream";
    const char* kind() const override { return kKind; }

    long long numberOfFrames = 100;
    long long interFrameGap = 10000000;
    long long initialTimeToWait = 0;
    int localPort = kMobileDefaultPort;
    int remotePort = kMobileDefaultPort;
    std::string remoteAddress;
    int typeOfService = 0;
    std::vector<Orvanta::RPC::RemoteId> frames;  // creation order
    MobileCounting counting;
};

class MobileFrame : public Object {
public:
    static constexpr const char* kKind = "Frame";
    const char* kind() const override { return kKind; }

    std::vector<unsigned char> payload = std::vector<unsigned char>(60, 0);
    // The transmit tags by type (TaggedReceiver.h): switch and position.
    struct Tag {
        bool enabled = false;
        bool automatic = true;
        std::uint32_t position = 0;
    };
    Tag tags[2];
    MobileCounting counting;
};

// What the three receiver kinds share: the filter fields and the duration.
struct MobileFilter {
    std::string sourceAddress;  // empty: unset
    int sourcePort = 0;         // 0: unset
    int destinationPort = 0;
    long long duration = 0;
};

// The receive tag of the latency receivers: the time stamp, with the
// lengths and alignments a port's latency receivers take.
extern const TagRules kMobileTagRules;

class MobileTrigger : public Object {
public:
    static constexpr const char* kKind = "Trigger";
    const char* kind() const override { return kKind; }
    MobileFilter filter;
    MobileCounting counting;
};

class MobileLatency : public Object {
public:
    static constexpr const char* kKind = "LatencyBasic";
    const char* kind() const override { return kKind; }
    MobileFilter filter;
    ReceiveTag tag{kMobileTagRules};
    MobileCounting counting;
};

class MobileTracker : public Object {
public:
    static constexpr const char* kKind = "LatencyTracker";
    const char* kind() const override { return kKind; }
    MobileFilter filter;
    ReceiveTag tag{kMobileTagRules};
    MobileCounting counting;
    long long rangeMinimum = 0;
    long long rangeMaximum = 1000000000;
    long long bucketWidth() const;
    int bucketCount() const;
};

// One datagram as it reaches a receiver.
struct MobileDatagram {
    long long index;    // its number in its stream's run
    long long sentAt;   // ns since the epoch
    long long arrivedAt;
    long long bytes;    // on the wire
};

// The agent of the endpoint handle that owns `object` (directly or through
// its stream).
std::shared_ptr<Agent> AgentOf(const ServerState& state, const Object& object);

// Brings every agent up to now: a scenario past its duration ends there.
void UpdateMobileRuns(ServerState& state, long long now);
// The current (or last) run of an agent: [begin, end), end max while it
// runs; begin max when it never ran.
struct MobileRun {
    long long begin = std::numeric_limits<long long>::max();
    long long end = std::numeric_limits<long long>::max();
};
MobileRun RunOf(const Agent& agent);

// The datagrams of `stream` sent in [from, to), in order.
void ForEachStreamDatagram(ServerState& state, const MobileStream& stream, long long from, long long to,
                           const std::function<void(const MobileDatagram&, const MobileFrame&)>& visit);
// The datagrams that reach a receiver with `filter` on `agent` and arrive
// in [from, to) within its listening window, stream by stream in id order.
void ForEachReceivedDatagram(ServerState& state, const Agent& agent, const MobileFilter& filter, long long from,
                             long long to, const std::function<void(const MobileDatagram&)>& visit);

// Whether `address` is held by a port's IPv4 stack.
bool IsPortAddress(const ServerState& state, const std::string& address);

// Makes the datagrams that endpoint streams send to port addresses frames
// the ports receive.
void SendEndpointDatagramsToPorts(ServerState& state);

// The filter fields as the server reports them.
std::string FilterAddressOf(const MobileFilter& filter);
int FilterSourcePortOf(const MobileFilter& filter);
int FilterDestinationPortOf(const MobileFilter& filter);
long long FilterDurationOf(const MobileFilter& filter);

}  // namespace testserver
}  // namespace kestrix
