/*
 * Models the traffic objects on endpoint handles and works out on demand which datagrams each
 * stream sends and each receiver sees, from the agents' run windows rather than from stored
 * events. ForEachStreamDatagram derives a stream's send times from its agent's run, its initial
 * wait and its gap. ForEachReceivedDatagram reuses it for every stream aimed at an agent and keeps
 * the arrivals that fall inside the receiver's filter window. SendEndpointDatagramsToPorts
 * registers a sent-frame source that turns datagrams addressed to a port's IPv4 stack into
 * Ethernet, IPv4 and UDP frames. Readers of runs call UpdateMobileRuns first, so that scenarios
 * past their duration have ended; the port source does this itself.
 */
#include "areas/endpointtraffic/EndpointTrafficObjects.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "areas/l3/L3Objects.h"
#include "areas/stream/SentFrames.h"
#include "areas/stream/StreamObjects.h"

namespace kestrix {
namespace testserver {

namespace {

constexpr long long kMobileBaseLatency = 2000000;  // 2 ms
constexpr long long kMobileLatencyStep = 100000;   // 100 us
// Used when a receiver's duration is unset (0): 10 s in ns.
constexpr long long kMobileDefaultDuration = 10000000000LL;
// At most this many datagrams of one stream are visited by one call.
constexpr long long kMobileDatagramLimit = 1000000;

// The delay cycles through five steps: index 7 gives 7 % 5 = 2, so 2000000 + 2 * 100000 = 2200000
// ns; the largest delay, 2400000, falls on indices 4, 9 and so on.
long long MobileLatencyOf(long long index) { return kMobileBaseLatency + (index % 5) * kMobileLatencyStep; }

// Clamps at the maximum only when a positive b would overflow; a negative b is added as is.
long long SaturatingAdd(long long a, long long b) {
    if (b > 0 && a > std::numeric_limits<long long>::max() - b) return std::numeric_limits<long long>::max();
    return a + b;
}

// The IPv4 address of `text` as a number; 0 for none.
std::uint32_t IPv4Number(const std::string& text) { return ReadIPv4Number(text).value_or(0); }

// Writes the low `width` bytes most significant first: 0x0800 with width 2 gives 0x08, then 0x00.
// Width must stay within 1..4, and at + width within the vector.
void PutBigEndian(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * (width - 1 - i)));
    }
}

// The Ethernet, IPv4 and UDP headers and the payload of one datagram of
// `stream` sent from `source`; its tags are the frame's.
std::unique_ptr<Frame> DatagramFrame(const MobileStream& stream, const MobileFrame& frame, std::uint32_t source,
                                     std::uint32_t destination) {
    auto made = std::make_unique<Frame>();
    Frame& wire = *made;
    const std::size_t payload = frame.payload.size();
    // Layout: Ethernet at 0..13, IPv4 at 14..33, UDP at 34..41, payload from 42; the headers start
    // zeroed, so unset fields and the checksum field read 0.
    wire.bytes.assign(static_cast<std::size_t>(kMobileHeaderBytes), 0);
    wire.bytes.insert(wire.bytes.end(), frame.payload.begin(), frame.payload.end());
    // Ethernet: locally administered MACs, the agent's ending in its address.
    PutBigEndian(wire.bytes, 0, 0x0200, 2);
    PutBigEndian(wire.bytes, 2, destination, 4);
    PutBigEndian(wire.bytes, 6, 0x0200, 2);
    PutBigEndian(wire.bytes, 8, source, 4);
    PutBigEndian(wire.bytes, 12, 0x0800, 2);
    // IPv4, without options.
    wire.bytes[14] = 0x45;
    wire.bytes[15] = static_cast<unsigned char>(stream.typeOfService);
    // Counts the 20-byte IPv4 header, the 8-byte UDP header and the payload: the default 60-byte
    // payload gives 88.
    PutBigEndian(wire.bytes, 16, static_cast<std::uint32_t>(20 + 8 + payload), 2);
    wire.bytes[22] = 64;  // time to live
    wire.bytes[23] = 17;  // UDP
    PutBigEndian(wire.bytes, 26, source, 4);
    PutBigEndian(wire.bytes, 30, destination, 4);
    std::uint32_t sum = 0;
    // Sums the ten 16-bit header words while the checksum field at 24..25 is still zero, folds the
    // carries back into 16 bits, then stores the ones' complement.
    for (std::size_t i = 14; i < 34; i += 2) sum += (std::uint32_t{wire.bytes[i]} << 8) | wire.bytes[i + 1];
    while (sum > 0xffff) sum = (sum & 0xffff) + (sum >> 16);
    PutBigEndian(wire.bytes, 24, ~sum & 0xffff, 2);
    // UDP, no checksum.
    PutBigEndian(wire.bytes, 34, static_cast<std::uint32_t>(stream.localPort), 2);
    PutBigEndian(wire.bytes, 36, static_cast<std::uint32_t>(stream.remotePort), 2);
    PutBigEndian(wire.bytes, 38, static_cast<std::uint32_t>(8 + payload), 2);
    for (int tag = 0; tag < 2; ++tag) {
        wire.tags[tag].enabled = frame.tags[tag].enabled;
        wire.tags[tag].automatic = frame.tags[tag].automatic;
        wire.tags[tag].position = frame.tags[tag].position;
    }
    return made;
}

}  // namespace

bool IsPortAddress(const ServerState& state, const std::string& address) {
    const std::uint32_t number = IPv4Number(address);
    if (number == 0) return false;
    for (const auto& stack : state.objects.all<IPv4Stack>()) {
        if (stack->address == number) return true;
    }
    return false;
}

void SendEndpointDatagramsToPorts(ServerState& state) {
    ServerState* world = &state;
    // The source keeps a raw pointer to state, so state must outlive the registered source.
    AddSentFrameSource(state, [world](long long from, long long to, const SentFrameVisit& visit) {
        const auto streams = world->objects.all<MobileStream>();
        if (streams.empty()) return;
        std::set<std::uint32_t> portAddresses;
        for (const auto& stack : world->objects.all<IPv4Stack>()) {
            if (stack->address != 0) portAddresses.insert(stack->address);
        }
        if (portAddresses.empty()) return;
        // Ends runs that are past their duration before their datagrams are read, so no frame is
        // produced after a scenario's end.
        UpdateMobileRuns(*world, ServerState::Now());
        for (const std::shared_ptr<MobileStream>& stream : streams) {
            const std::uint32_t destination = IPv4Number(stream->remoteAddress);
            if (portAddresses.count(destination) == 0) continue;
            const std::uint32_t source = IPv4Number(AgentWifiIPv4(*AgentOf(*world, *stream)));
            // One frame is built per distinct MobileFrame of this stream and reused for each
            // datagram that cycles through it. The map dies with this iteration, so the pointer
            // handed to visit is only good during the call.
            std::map<const MobileFrame*, std::unique_ptr<Frame>> frames;
            ForEachStreamDatagram(*world, *stream, from, to, [&](const MobileDatagram& datagram, const MobileFrame& frame) {
                auto built = frames.find(&frame);
                if (built == frames.end()) {
                    built = frames.emplace(&frame, DatagramFrame(*stream, frame, source, destination)).first;
                }
                visit(SentFrame{nullptr, Orvanta::RPC::RemoteId(), built->second.get(), datagram.index, datagram.sentAt,
                                stream.get()});
            });
        }
    });
}

const TagRules kMobileTagRules{kTimeStampTag, 64, std::numeric_limits<int>::min(), TagPairReading::Elements};

long long MobileTracker::bucketWidth() const { return std::max(1LL, (rangeMaximum - rangeMinimum) / 1000); }

// Span over width, kept within 1..1000: 0..1000000000 gives 1000, 0..500 gives 500, and an empty
// or reversed range gives 1.
int MobileTracker::bucketCount() const {
    const long long span = rangeMaximum - rangeMinimum;
    return static_cast<int>(std::min(1000LL, std::max(1LL, span / bucketWidth())));
}

// A frame is owned by a stream, so one recursion reaches the stream's endpoint handle; other
// objects belong to the handle directly.
std::shared_ptr<Agent> AgentOf(const ServerState& state, const Object& object) {
    const std::shared_ptr<Object> owner = state.objects.find(object.owner());
    if (auto stream = std::dynamic_pointer_cast<MobileStream>(owner)) return AgentOf(state, *stream);
    return FindHandle(state, object.owner())->agent;
}

void UpdateMobileRuns(ServerState& state, long long now) {
    for (const std::shared_ptr<Agent>& agent : Agents::Of(state).all()) agent->update(now);
}

MobileRun RunOf(const Agent& agent) { return MobileRun{agent.runBegin(), agent.runEnd()}; }

void ForEachStreamDatagram(ServerState& state, const MobileStream& stream, long long from, long long to,
                           const std::function<void(const MobileDatagram&, const MobileFrame&)>& visit) {
    // A negative numberOfFrames means no limit; it is checked inside the loop.
    if (stream.frames.empty() || stream.numberOfFrames == 0) return;
    const MobileRun run = RunOf(*AgentOf(state, stream));
    if (run.begin == std::numeric_limits<long long>::max()) return;
    const long long start = SaturatingAdd(run.begin, stream.initialTimeToWait);
    const long long end = std::min(run.end, to);
    const long long gap = std::max(0LL, stream.interFrameGap);
    long long k = 0;
    // Jumps to the first send at or after `from` by rounding up: start 1000, gap 10 and from 1025
    // give k = (25 + 9) / 10 = 3, sent at 1030. With a gap of 0 every datagram is sent at start.
    if (gap > 0 && from > start) k = (from - start + gap - 1) / gap;
    // The visit limit bounds unlimited streams and gap-0 streams; datagrams skipped as too early
    // also count toward it.
    for (long long visited = 0; visited < kMobileDatagramLimit; ++visited, ++k) {
        if (stream.numberOfFrames >= 0 && k >= stream.numberOfFrames) return;
        // A send time beyond the long long range saturates to the maximum, which is never below
        // end, so the loop stops there.
        const long long sentAt = gap > 0 && k > (std::numeric_limits<long long>::max() - start) / gap
                                     ? std::numeric_limits<long long>::max()
                                     : start + k * gap;
        if (sentAt >= end) return;
        if (sentAt < from) continue;
        // Frames take turns in creation order: with three frames, datagram 4 uses frame 4 % 3 = 1.
        const Orvanta::RPC::RemoteId& id = stream.frames[static_cast<std::size_t>(k) % stream.frames.size()];
        const auto frame = state.objects.get<MobileFrame>(id);
        const long long bytes = static_cast<long long>(frame->payload.size()) + kMobileHeaderBytes;
        visit(MobileDatagram{k, sentAt, SaturatingAdd(sentAt, MobileLatencyOf(k)), bytes}, *frame);
    }
}

void ForEachReceivedDatagram(ServerState& state, const Agent& agent, const MobileFilter& filter, long long from,
                             long long to, const std::function<void(const MobileDatagram&)>& visit) {
    const MobileRun run = RunOf(agent);
    if (run.begin == std::numeric_limits<long long>::max()) return;
    const long long listenFrom = std::max(from, run.begin);
    // The window ends at the earliest of `to`, the run's end, and the run's start plus the filter
    // duration (10 s when unset).
    const long long listenTo = std::min({to, run.end, SaturatingAdd(run.begin, FilterDurationOf(filter))});
    if (listenFrom >= listenTo) return;
    const std::string wifi = AgentWifiIPv4(agent);
    const std::string ethernet = AgentEthernetIPv4(agent);
    const std::string source = FilterAddressOf(filter);
    for (const std::shared_ptr<MobileStream>& stream : state.objects.all<MobileStream>()) {
        if (stream->remoteAddress != wifi && stream->remoteAddress != ethernet) continue;
        // The stream's local port must equal the filter source port, and its remote port the
        // filter destination port; both default to 5000.
        if (stream->localPort != FilterSourcePortOf(filter) || stream->remotePort != FilterDestinationPortOf(filter)) {
            continue;
        }
        // A set source address must equal the Wi-Fi address of the sending stream's agent, since
        // streams send from that address.
        if (source != "0.0.0.0" && source != AgentWifiIPv4(*AgentOf(state, *stream))) continue;
        // Starts the search 2500000 ns before listenFrom, which is more than the largest delay of
        // 2400000, so a datagram sent just before the window but arriving inside it is still
        // found.
        ForEachStreamDatagram(state, *stream, listenFrom - kMobileBaseLatency - 5 * kMobileLatencyStep, listenTo,
                              [&](const MobileDatagram& datagram, const MobileFrame&) {
                                  if (datagram.arrivedAt >= listenFrom && datagram.arrivedAt < listenTo) visit(datagram);
                              });
    }
}

std::string FilterAddressOf(const MobileFilter& filter) {
    return filter.sourceAddress.empty() ? "0.0.0.0" : filter.sourceAddress;
}
int FilterSourcePortOf(const MobileFilter& filter) {
    return filter.sourcePort == 0 ? kMobileDefaultPort : filter.sourcePort;
}
int FilterDestinationPortOf(const MobileFilter& filter) {
    return filter.destinationPort == 0 ? kMobileDefaultPort : filter.destinationPort;
}
long long FilterDurationOf(const MobileFilter& filter) {
    return filter.duration == 0 ? kMobileDefaultDuration : filter.duration;
}

}  // namespace testserver
}  // namespace kestrix
