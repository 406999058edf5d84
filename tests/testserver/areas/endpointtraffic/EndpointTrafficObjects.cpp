#include "areas/endpointtraffic/EndpointTrafficObjects.h"

#include <algorithm>
#include <map>

namespace kestrix {
namespace testserver {

namespace {

constexpr long long kMobileBaseLatency = 2000000;  // 2 ms
constexpr long long kMobileLatencyStep = 100000;   // 100 us
constexpr long long kMobileDefaultDuration = 10000000000LL;
// At most this many datagrams of one stream are visited by one call.
constexpr long long kMobileDatagramLimit = 1000000;

struct MobileRuns {
    std::map<const Agent*, MobileRun> runs;
};

long long MobileLatencyOf(long long index) { return kMobileBaseLatency + (index % 5) * kMobileLatencyStep; }

long long SaturatingAdd(long long a, long long b) {
    if (b > 0 && a > std::numeric_limits<long long>::max() - b) return std::numeric_limits<long long>::max();
    return a + b;
}

}  // namespace

const TagRules kMobileTagRules{kTimeStampTag, 64, std::numeric_limits<int>::min(), TagPairReading::Elements};

long long MobileTracker::bucketWidth() const { return std::max(1LL, (rangeMaximum - rangeMinimum) / 1000); }

int MobileTracker::bucketCount() const {
    const long long span = rangeMaximum - rangeMinimum;
    return static_cast<int>(std::min(1000LL, std::max(1LL, span / bucketWidth())));
}

std::string AgentAddress(const Agent& agent) { return "10.200.0." + std::to_string(agent.position + 1); }

std::shared_ptr<Agent> AgentOf(const ServerState& state, const Object& object) {
    const std::shared_ptr<Object> owner = state.objects.find(object.owner());
    if (auto stream = std::dynamic_pointer_cast<MobileStream>(owner)) return AgentOf(state, *stream);
    return FindHandle(state, object.owner())->agent;
}

void UpdateMobileRuns(ServerState& state, long long now) {
    MobileRuns& runs = state.areas.get<MobileRuns>();
    for (const std::shared_ptr<Agent>& agent : Agents::Of(state).all()) {
        agent->update(now);
        MobileRun& run = runs.runs[agent.get()];
        if (agent->started()) {
            if (run.begin != agent->startedAt()) run = MobileRun{agent->startedAt(), std::numeric_limits<long long>::max()};
        } else if (run.begin != std::numeric_limits<long long>::max() && run.end == std::numeric_limits<long long>::max()) {
            run.end = std::max(run.begin, now);
        }
    }
}

MobileRun RunOf(ServerState& state, const Agent& agent) { return state.areas.get<MobileRuns>().runs[&agent]; }

void ForEachStreamDatagram(ServerState& state, const MobileStream& stream, long long from, long long to,
                           const std::function<void(const MobileDatagram&, const MobileFrame&)>& visit) {
    if (stream.frames.empty() || stream.numberOfFrames == 0) return;
    const MobileRun run = RunOf(state, *AgentOf(state, stream));
    if (run.begin == std::numeric_limits<long long>::max()) return;
    const long long start = SaturatingAdd(run.begin, stream.initialTimeToWait);
    const long long end = std::min(run.end, to);
    const long long gap = std::max(0LL, stream.interFrameGap);
    long long k = 0;
    if (gap > 0 && from > start) k = (from - start + gap - 1) / gap;
    for (long long visited = 0; visited < kMobileDatagramLimit; ++visited, ++k) {
        if (stream.numberOfFrames >= 0 && k >= stream.numberOfFrames) return;
        const long long sentAt = gap > 0 && k > (std::numeric_limits<long long>::max() - start) / gap
                                     ? std::numeric_limits<long long>::max()
                                     : start + k * gap;
        if (sentAt >= end) return;
        if (sentAt < from) continue;
        const Orvanta::RPC::RemoteId& id = stream.frames[static_cast<std::size_t>(k) % stream.frames.size()];
        const auto frame = state.objects.get<MobileFrame>(id);
        const long long bytes = static_cast<long long>(frame->payload.size()) + kMobileHeaderBytes;
        visit(MobileDatagram{k, sentAt, SaturatingAdd(sentAt, MobileLatencyOf(k)), bytes}, *frame);
    }
}

void ForEachReceivedDatagram(ServerState& state, const Agent& agent, const MobileFilter& filter, long long from,
                             long long to, const std::function<void(const MobileDatagram&)>& visit) {
    const MobileRun run = RunOf(state, agent);
    if (run.begin == std::numeric_limits<long long>::max()) return;
    const long long listenFrom = std::max(from, run.begin);
    const long long listenTo = std::min({to, run.end, SaturatingAdd(run.begin, FilterDurationOf(filter))});
    if (listenFrom >= listenTo) return;
    const std::string address = AgentAddress(agent);
    const std::string source = FilterAddressOf(filter);
    for (const std::shared_ptr<MobileStream>& stream : state.objects.all<MobileStream>()) {
        if (stream->remoteAddress != address) continue;
        if (stream->localPort != FilterSourcePortOf(filter) || stream->remotePort != FilterDestinationPortOf(filter)) {
            continue;
        }
        if (source != "0.0.0.0" && source != AgentAddress(*AgentOf(state, *stream))) continue;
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
