// Commands of RTP and RTCP sessions ("RTP.*", "RTCP.*"). A session belongs
// to a port and leaves with it; neither kind has a destroy command.
//
// Media: "RTP.StartOutbound" sends one burst: one packet per payload block
// (one empty packet without blocks), padded up to the minimum packet size.
// A packet reaches every session with a started inbound side whose local
// port is the sender's remote port, on another port of this server whose
// IPv4 stack holds the sender's remote address. Every packet takes a
// sequence number; of the packets sent, the share given by the loss
// fraction is lost on the way (spread evenly). A packet whose protection
// does not match the receiver's (encryption and authentication protocol,
// secret and pad, a wrong tag forced by the sender) counts as bad for its
// source and is not kept. The receiver keeps one reception state per
// source (ssrc) and the last packets up to its buffer size (16 unless set).
// Packet records carry the block's five values, the sequence number, the
// CSRC count, the payload length, the RTP time stamp, the SSRC, the
// packet's number at the receiver and the first contributing source.
// Time stamps advance by the gap in 8 kHz units per packet (160 for a gap
// of 0); a sender report's time is the media time of the last packet.
//
// Control: an RTCP session watches one RTP session of its port. Each burst
// of a watched RTP session counts one report for every started RTCP session
// watching the sender or a receiver (unless its reports are disabled). The
// inbound results of an RTCP session are the sources of the RTP session it
// watches; a source's report values, SDES items (those its sender chose to
// send) and reception blocks come with it when an RTCP session watching
// the source's RTP session sends reports to this session's address and
// port with an untampered tag.
//
// Values a real server refuses: InvalidConfig for a port outside
// 0..65535, an SSRC or contributing source outside 0..4294967295, more
// than 15 contributing sources, a negative gap, count, capture id or
// bandwidth, a size outside 0..1500 (payload: 0..1460), a fraction outside
// 0..1, a protocol outside 0..2, a flag other than 0 or 1, an SDES text
// over 255 bytes, a sequence number outside 0..65535, a buffer size outside
// 1..1024, a watched RTP session of another port; BadIPAddress for a
// destination that is no IPv4 address; IncompleteConfig for starting
// without a local port (inbound) or a destination (outbound).
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "areas/l3/L3Objects.h"
#include "areas/port/PortObjects.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Sampling.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;
namespace RtpErrors = Orvanta::Communication;

// Largest unsigned 32-bit value. It bounds local SSRCs and contributing sources, so they fit 32
// bits on the wire even though they are kept as long long.
constexpr long long kRtpMaxSsrc = 4294967295LL;
// Fixed RTP header size. Padding adds 4 bytes per contributing source to it before comparing with
// the minimum packet size.
constexpr int kRtpHeaderBytes = 12;
// Upper bound for one block's payload, checked by RtpSetPayloadBlocks when blocks are set, not
// when padding is added later.
constexpr int kRtpMaxPayload = 1460;

// What protects a stream: protocols, secret and pad.
struct RtpProtection {
    int encryption = 0;
    int authentication = 0;
    std::string secret;
    std::string pad;

    // Both protocols must agree. Secret and pad count only when some protocol is on. For example,
    // two sides with both protocols 0 match even with different secrets, while authentication 1 on
    // both sides with different pads does not.
    bool operator==(const RtpProtection& o) const {
        return encryption == o.encryption && authentication == o.authentication &&
               ((encryption == 0 && authentication == 0) || (secret == o.secret && pad == o.pad));
    }
};

// One payload block: five integers carried unchanged into the receiver's packet records, plus the
// payload bytes. A default block has an empty payload.
struct RtpBlock {
    int values[5] = {0, 0, 0, 0, 0};
    std::string payload;
};

// One packet as a receiver keeps it.
struct RtpPacket {
    RtpBlock block;
    int sequence = 0;
    int csrcCount = 0;
    long long timestamp = 0;
    long long ssrc = 0;
    // Set by the receiver, not the sender: its running receivedCount, starting at 1.
    long long number = 0;
    // 0 when the sender has no contributing sources.
    long long firstCsrc = 0;
};

// A receiver's state of one source.
struct RtpSource {
    // A source is keyed by this sending session together with the ssrc. The same ssrc from two
    // senders gives two sources, and a sender that changes its SSRC starts a new one.
    RemoteId sender;
    long long ssrc = 0;
    // Sequence number of the first intact packet; expected() counts from it.
    int baseSeq = 0;
    int maxSeq = 0;
    // Times the sequence number went down, taken as a wrap of the 16-bit counter.
    long long cycles = 0;
    long long received = 0;
    long long payloadBytes = 0;
    // Packets that failed the protection check. They touch no other field here.
    long long bad = 0;
    // Snapshot taken at the start of each burst from this source's sender, so it holds the totals
    // as of the end of the previous burst.
    long long expectedPrior = 0;
    long long receivedPrior = 0;
    long long timestampWraps = 0;
    // Timestamp of the last intact packet.
    long long timestampPrior = 0;
    // Stays false while only bad packets have come, so expected() is 0 and sequence fields are
    // unset.
    bool seen = false;

    // Example: baseSeq 65530, one cycle, maxSeq 5 gives 65536 + 5 - 65530 + 1 = 12, which is six
    // numbers before the wrap and six after.
    long long expected() const { return seen ? cycles * 65536 + maxSeq - baseSeq + 1 : 0; }
    long long extendedMax() const { return cycles * 65536 + maxSeq; }
};

// An RTP session, created on a port by RTP.Create. It plays both sides: the destination fields and
// counters drive bursts, and sources and last collect what other sessions send to it.
class RtpSession : public Object {
public:
    static constexpr const char* kKind = "RTPSession";
    const char* kind() const override { return kKind; }

    int localPort = 0;
    // Empty until RTP.SetRemoteAddress. RTP.StartOutbound refuses to send without it, and
    // RtpSendBurst relies on that.
    std::optional<std::uint32_t> remoteAddress;
    int remotePort = 0;
    long long ssrc = 0;
    // Gap between packets in nanoseconds, as increment() and mediaTime() read it; 0 means a 20 ms
    // gap.
    long long gap = 0;
    int minimumSize = 0;
    double lossFraction = 0.0;
    std::vector<long long> csrcs;
    long long initialTimestamp = 0;
    bool forceWrongMac = false;
    double timestampUnits = 0.0;
    // Number of newest packets kept in last; its setter allows 1..1024.
    int bufferSize = 16;
    RtpProtection outbound;
    RtpProtection inbound;
    std::vector<RtpBlock> blocks;
    // Set by RTP.StartInbound. Only receiving sessions are found by bursts.
    bool receiving = false;

    // Sending side.
    long long sent = 0;  // sequence numbers used, lost packets included
    // Payload bytes after padding, counted for lost packets too.
    long long octets = 0;
    // Packets dropped by the loss fraction; they still used sequence numbers and timestamps.
    long long lost = 0;
    // Counted each time a packet after the first takes sequence number 0.
    long long sequenceWraps = 0;
    // Counted each time the 32-bit timestamp passes 0xffffffff.
    long long timestampWraps = 0;
    long long timestamp = -1;  // of the last packet; -1 before the first

    // Receiving side.
    std::vector<RtpSource> sources;
    // Oldest first, trimmed from the front to bufferSize after each packet is added.
    std::deque<RtpPacket> last;
    // Never trimmed, so packet numbers keep growing past the buffer size.
    long long receivedCount = 0;

    // Timestamp step: the gap in 125 µs ticks, at least 1. For example, gap 20,000,000 gives 160
    // and gap 100,000 gives 1. mediaTime below gives (sent - 1) gaps, so 3 packets with gap 0 give
    // 40,000,000 ns.
    long long increment() const { return gap > 0 ? std::max(1LL, gap / 125000) : 160; }
    // Media time of the last packet, ns.
    long long mediaTime() const { return sent > 0 ? (sent - 1) * (gap > 0 ? gap : 20000000) : 0; }
};

// An RTCP session on a port. It sends nothing itself: bursts of the RTP session it watches raise
// packetsSent, and RtcpGetInboundResults reads other sessions' settings through RtcpReporterTo.
class RtcpSession : public Object {
public:
    static constexpr const char* kKind = "RTCPSession";
    const char* kind() const override { return kKind; }

    int localPort = 0;
    // Together with remoteAddress, it must match the receiving RTCP session's local port and its
    // port's IPv4 address for reports to count as delivered.
    int remotePort = 0;
    std::optional<std::uint32_t> remoteAddress;
    long long ssrc = 0;
    int period = 0;
    int bandwidth = 0;
    int timestampUnit = 0;
    double controlFraction = 0.0;
    std::string sdes[7];  // CNAME, NAME, EMAIL, PHONE, LOC, TOOL, NOTE
    // Per item: whether reports carry the matching sdes text. Unsent items are reported as empty
    // text.
    bool sendSdes[7] = {false, false, false, false, false, false, false};
    RtpProtection inbound;
    RtpProtection outbound;
    int minimumSize = 0;
    // Spoils the reports' tag only when outbound authentication is on.
    bool wrongMac = false;
    // A disabled session neither counts reports nor is picked as a reporter.
    bool reportsDisabled = false;
    bool byeDisabled = false;
    bool extendedReports = false;
    long long outboundCaptureId = 0;
    // Set once at creation by RtcpCreate.
    long long inboundCaptureId = 0;
    std::vector<int> sequenceNumbers;
    // Set by RTCP.StartOutbound and never cleared by any command here.
    bool sending = false;
    // The RTP session this one reports on. RtcpWatch keeps it on the same port.
    std::optional<RemoteId> watched;
    // Reports counted: one per burst of the watched session or of a session it watched received
    // from.
    long long packetsSent = 0;
};

// Indexes sdes and sendSdes. The order must match those arrays and the kCName..kNote loop in
// RtcpGetInboundResults.
enum RtpSdesItem { kCName, kName, kEmail, kPhone, kLoc, kTool, kNote };

// Address of the first IPv4 stack owned by the port. 0 when the port has none, which callers treat
// as no address.
std::uint32_t RtpAddressOf(const ServerState& state, const RemoteId& port) {
    for (const auto& stack : state.objects.all<IPv4Stack>()) {
        if (stack->owner() == port) return stack->address;
    }
    return 0;
}

// CheckRange refuses anything but 0 or 1 before the flag is read.
bool RtpFlag(Request& request, std::size_t i) {
    const int value = request.args.int32(i);
    CheckRange(value, 0, 1);
    return value == 1;
}

// The negated comparison also refuses NaN, since every comparison with NaN is false.
double RtpFraction(Request& request, std::size_t i) {
    const double value = request.args.real(i);
    if (!(value >= 0.0 && value <= 1.0)) Raise<RtpErrors::InvalidConfig>(std::to_string(value));
    return value;
}

// Counts one report for every sending, reporting RTCP session watching `rtp`.
void RtcpCountReports(ServerState& state, const RemoteId& rtp) {
    // Only sessions that have started sending, have reports enabled and watch exactly `rtp` count.
    for (const auto& rtcp : state.objects.all<RtcpSession>()) {
        if (rtcp->sending && !rtcp->reportsDisabled && rtcp->watched && *rtcp->watched == rtp) ++rtcp->packetsSent;
    }
}

// Records one packet at `to`, finding or adding the source of `from` first. A bad packet still
// creates the source, so it shows in results with only its bad count.
void RtpReceive(RtpSession& to, const RtpSession& from, const RtpPacket& packet, bool intact) {
    auto it = std::find_if(to.sources.begin(), to.sources.end(),
                           [&](const RtpSource& s) { return s.ssrc == from.ssrc && s.sender == from.id(); });
    if (it == to.sources.end()) {
        to.sources.push_back(RtpSource{});
        it = to.sources.end() - 1;
        it->sender = from.id();
        it->ssrc = from.ssrc;
    }
    RtpSource& source = *it;
    // A bad packet takes no receiver number and never enters the buffer.
    if (!intact) {
        ++source.bad;
        return;
    }
    // The first intact packet sets the base. Later ones only move maxSeq and count wraps.
    if (!source.seen) {
        source.seen = true;
        source.baseSeq = source.maxSeq = packet.sequence;
        source.timestampPrior = packet.timestamp;
    } else {
        // Sequence numbers within a burst only rise, so a drop means a wrap: maxSeq 65535 followed
        // by 0 adds one cycle. A gap left by lost packets does not.
        if (packet.sequence < source.maxSeq) ++source.cycles;
        source.maxSeq = packet.sequence;
        // Same rule for the 32-bit timestamp, keeping the last value in timestampPrior.
        if (packet.timestamp < source.timestampPrior) ++source.timestampWraps;
        source.timestampPrior = packet.timestamp;
    }
    ++source.received;
    source.payloadBytes += static_cast<long long>(packet.block.payload.size());
    RtpPacket kept = packet;
    // Pre-increment, so the first kept packet is number 1.
    kept.number = ++to.receivedCount;
    to.last.push_back(std::move(kept));
    while (static_cast<int>(to.last.size()) > to.bufferSize) to.last.pop_front();
}

// One burst of `from`: its packets go to every matching receiver.
void RtpSendBurst(ServerState& state, RtpSession& from) {
    // Receivers are gathered before any packet goes out, so the snapshot and the delivery below
    // use the same set.
    std::vector<std::shared_ptr<RtpSession>> receivers;
    for (const auto& stack : state.objects.all<IPv4Stack>()) {
        // Skips stacks on the sender's own port and stacks with no address. The dereference relies
        // on RTP.StartOutbound having checked remoteAddress.
        if (stack->owner() == from.owner() || stack->address == 0 || stack->address != *from.remoteAddress) continue;
        for (const auto& to : state.objects.all<RtpSession>()) {
            // A receiver must be on the stack's port, started, and listening on the sender's
            // remote port.
            if (to->owner() == stack->owner() && to->receiving && to->localPort == from.remotePort) {
                receivers.push_back(to);
            }
        }
    }
    // Snapshots every source of this sender at each receiver before the burst, whatever its ssrc.
    for (const auto& to : receivers) {
        for (RtpSource& source : to->sources) {
            if (source.sender != from.id()) continue;
            source.expectedPrior = source.expected();
            source.receivedPrior = source.received;
        }
    }
    // Without blocks, one default block goes out, giving one packet with an empty payload before
    // padding.
    const std::vector<RtpBlock> blocks = from.blocks.empty() ? std::vector<RtpBlock>(1) : from.blocks;
    const int csrcBytes = 4 * static_cast<int>(from.csrcs.size());
    for (const RtpBlock& block : blocks) {
        RtpPacket packet;
        packet.block = block;
        const int headerBytes = kRtpHeaderBytes + csrcBytes;
        // Pads with zero bytes to reach the minimum size. For example, minimum 100, no
        // contributing sources and a 30-byte payload gives 42 < 100, so the payload becomes 88
        // bytes. The receiver's payload length includes the padding.
        if (static_cast<int>(packet.block.payload.size()) + headerBytes < from.minimumSize) {
            packet.block.payload.resize(static_cast<std::size_t>(from.minimumSize - headerBytes), '\0');
        }
        // Taken from the count of packets sent, so lost packets also use up numbers and the
        // numbering continues across bursts.
        packet.sequence = static_cast<int>(from.sent % 65536);
        if (from.sent > 0 && packet.sequence == 0) ++from.sequenceWraps;
        // The first packet ever takes the low 32 bits of the initial timestamp; later ones add
        // increment(). From 4294967040 with step 160: 4294967200, then 4294967360, which counts a
        // wrap and is stored as 64.
        const long long next =
            from.timestamp < 0 ? (from.initialTimestamp & 0xffffffffLL) : from.timestamp + from.increment();
        if (next > 0xffffffffLL) ++from.timestampWraps;
        from.timestamp = next & 0xffffffffLL;
        packet.timestamp = from.timestamp;
        packet.ssrc = from.ssrc;
        packet.csrcCount = static_cast<int>(from.csrcs.size());
        packet.firstCsrc = from.csrcs.empty() ? 0 : from.csrcs.front();
        // Loss spread evenly: packet k is lost when floor((k+1)f) > floor(kf).
        const long long k = from.sent++;
        from.octets += static_cast<long long>(packet.block.payload.size());
        // Both products are non-negative, so the casts floor them. With fraction 0.25, k = 3, 7,
        // 11… are lost, one in four. Fraction 1 loses every packet and 0 loses none.
        const bool isLost = static_cast<long long>((k + 1) * from.lossFraction) >
                            static_cast<long long>(k * from.lossFraction);
        if (isLost) {
            ++from.lost;
            continue;
        }
        // Every receiver gets its own copy. Whether it is intact depends on that receiver's
        // inbound protection.
        for (const auto& to : receivers) {
            // A forced wrong tag only spoils the packet when the sender uses authentication.
            const bool intact =
                from.outbound == to->inbound && !(from.forceWrongMac && from.outbound.authentication != 0);
            RtpReceive(*to, from, packet, intact);
        }
    }
    // Reports are counted once per burst, not per packet, for watchers of the sender and then of
    // each receiver.
    RtcpCountReports(state, from.id());
    for (const auto& to : receivers) RtcpCountReports(state, to->id());
}

// ---- Setters both kinds share ---------------------------------------------------

template <class T, class Field, Field T::*Member, long long Low, long long High>
RecursiveAttribute SetIntOf(Request& request) {
    // Value from argument 1: INT32 when the field is int, INT64 otherwise. The range is checked
    // before storing, so a refused value leaves the field unchanged.
    auto session = Target<T>(request, 2);
    const long long value = std::is_same<Field, int>::value ? request.args.int32(1) : request.args.int64(1);
    CheckRange(value, Low, High);
    (*session).*Member = static_cast<Field>(value);
    return wire::List();
}

// These aliases take Field from the member pointer, so one template serves int and long long
// fields.
template <class T, int T::*Member, long long Low, long long High>
constexpr HandlerFunction SetInt32 = SetIntOf<T, int, Member, Low, High>;
template <class T, long long T::*Member, long long Low, long long High>
constexpr HandlerFunction SetInt64 = SetIntOf<T, long long, Member, Low, High>;

// Stores the parsed IPv4 number. Text that ReadIPv4Number cannot read raises BadIPAddress with
// that text, and the old address stays.
template <class T>
RecursiveAttribute SetDestinationAddress(Request& request) {
    auto session = Target<T>(request, 2);
    const std::string text = request.args.text(1);
    const auto address = ReadIPv4Number(text);
    if (!address) Raise<RtpErrors::BadIPAddress>(text);
    session->remoteAddress = address;
    return wire::List();
}

// Sets a protocol, 0..2, on the side given by Side, so one template serves inbound and outbound
// for both session kinds.
template <class T, RtpProtection T::*Side, int RtpProtection::*Field>
RecursiveAttribute SetProtocolOf(Request& request) {
    auto session = Target<T>(request, 2);
    const int value = request.args.int32(1);
    CheckRange(value, 0, 2);
    ((*session).*Side).*Field = value;
    return wire::List();
}

// Stores a secret or pad as given, with no length limit. It only matters to RtpProtection's
// comparison.
template <class T, RtpProtection T::*Side, std::string RtpProtection::*Field>
RecursiveAttribute SetBytesOf(Request& request) {
    auto session = Target<T>(request, 2);
    ((*session).*Side).*Field = request.args.text(1);
    return wire::List();
}

// ---- RTP ---------------------------------------------------------------------

RecursiveAttribute RtpSetLossFraction(Request& request) {
    auto session = Target<RtpSession>(request, 2);
    // Read on each packet through the formula in RtpSendBurst, so a new value applies from the
    // next packet's index onward.
    session->lossFraction = RtpFraction(request, 1);
    return wire::List();
}

RecursiveAttribute RtpSetTimestampUnits(Request& request) {
    auto session = Target<RtpSession>(request, 2);
    const double value = request.args.real(1);
    // Refuses negative values and NaN. The value is stored only.
    if (!(value >= 0.0)) Raise<RtpErrors::InvalidConfig>(std::to_string(value));
    session->timestampUnits = value;
    return wire::List();
}

// Only read for the first packet ever sent. Once the timestamp is set, later bursts continue from
// it.
RecursiveAttribute RtpSetInitialTimestamp(Request& request) {
    auto session = Target<RtpSession>(request, 2);
    // Any value; the stream uses its low 32 bits.
    session->initialTimestamp = request.args.int64(1);
    return wire::List();
}

RecursiveAttribute RtpSetForceWrongMac(Request& request) {
    auto session = Target<RtpSession>(request, 2);
    // Checked per packet in RtpSendBurst, together with outbound authentication.
    session->forceWrongMac = RtpFlag(request, 1);
    return wire::List();
}

// The whole list is checked before it is stored, so a refusal leaves the old list. An empty list
// clears the sources.
RecursiveAttribute RtpSetContributingSources(Request& request) {
    auto session = Target<RtpSession>(request, 2);
    const RecursiveAttribute& node = request.args.at(1);
    const auto* values = node.elements<long long>();
    // elements<long long> yields null unless the argument is a list of INT64 values.
    if (!values) request.args.fail(1, "expected INT64 sources, got " + Describe(node));
    // The count limit is checked before any value.
    if (values->size() > 15) OutOfRange(static_cast<long long>(values->size()));
    for (long long source : *values) CheckRange(source, 0, kRtpMaxSsrc);
    session->csrcs = *values;
    return wire::List();
}

// Builds all blocks first and replaces the old list only if every block is valid. An empty list
// makes later bursts send one empty packet.
RecursiveAttribute RtpSetPayloadBlocks(Request& request) {
    auto session = Target<RtpSession>(request, 2);
    const RecursiveAttribute& node = request.args.at(1);
    const auto* items = node.elements<RecursiveAttribute>();
    if (!items) request.args.fail(1, "expected a LIST of payload blocks, got " + Describe(node));
    std::vector<RtpBlock> blocks;
    for (const RecursiveAttribute& item : *items) {
        const auto* fields = item.elements<RecursiveAttribute>();
        // Each block is a LIST of six: five INT32[1] values, then a STRING[1] payload.
        if (!fields || fields->size() != 6) request.args.fail(1, "expected a payload block LIST[6], got " + Describe(item));
        RtpBlock block;
        for (std::size_t i = 0; i < 5; ++i) {
            const auto* value = (*fields)[i].elements<int>();
            if (!value || value->size() != 1) request.args.fail(1, "expected INT32[1], got " + Describe((*fields)[i]));
            block.values[i] = value->front();
        }
        const auto* payload = (*fields)[5].elements<std::string>();
        if (!payload || payload->size() != 1) request.args.fail(1, "expected STRING[1], got " + Describe((*fields)[5]));
        block.payload = payload->front();
        // The limit applies to the payload as given; padding added later is not counted here.
        CheckRange(static_cast<long long>(block.payload.size()), 0, kRtpMaxPayload);
        blocks.push_back(std::move(block));
    }
    session->blocks = std::move(blocks);
    return wire::List();
}

// A local port of 0 counts as unset.
RecursiveAttribute RtpStartInbound(Request& request) {
    auto session = Target<RtpSession>(request, 1);
    if (session->localPort == 0) Raise<RtpErrors::IncompleteConfig>("the session has no local port");
    session->receiving = true;
    return wire::List();
}

// Stops new packets only; sources, the buffer and receivedCount stay.
RecursiveAttribute RtpStopInbound(Request& request) {
    Target<RtpSession>(request, 1)->receiving = false;
    return wire::List();
}

// Sends one burst right away within this command. Each call sends another burst and continues the
// sequence numbers and timestamps.
RecursiveAttribute RtpStartOutbound(Request& request) {
    auto session = Target<RtpSession>(request, 1);
    if (!session->remoteAddress || session->remotePort == 0) {
        Raise<RtpErrors::IncompleteConfig>("the session has no destination");
    }
    RtpSendBurst(request.state, *session);
    return wire::List();
}

// Returns the newest min(count, buffered) packets, oldest first. Each record holds the five
// values, sequence, CSRC count and payload length as INT32, then timestamp, SSRC, number and first
// CSRC as INT64, then the payload text.
RecursiveAttribute RtpGetLastPackets(Request& request) {
    auto session = Target<RtpSession>(request, 2);
    const int count = request.args.int32(1);
    CheckRange(count, 0, 0x7fffffff);
    // Clamping to the buffer means a count of 0 gives an empty list and a large count gives the
    // whole buffer.
    const std::size_t n = std::min(session->last.size(), static_cast<std::size_t>(count));
    std::vector<RecursiveAttribute> items;
    for (std::size_t i = session->last.size() - n; i < session->last.size(); ++i) {
        const RtpPacket& p = session->last[i];
        std::vector<RecursiveAttribute> fields;
        for (int value : p.block.values) fields.push_back(wire::Int32(value));
        fields.push_back(wire::Int32(p.sequence));
        fields.push_back(wire::Int32(p.csrcCount));
        fields.push_back(wire::Int32(static_cast<int>(p.block.payload.size())));
        for (long long value : {p.timestamp, p.ssrc, p.number, p.firstCsrc}) fields.push_back(wire::Int64(value));
        fields.push_back(wire::Text(p.block.payload));
        items.push_back(wire::List(std::move(fields)));
    }
    return wire::List(std::move(items));
}

RecursiveAttribute RtpGetInboundResults(Request& request) {
    auto session = Target<RtpSession>(request, 1);
    std::vector<RecursiveAttribute> maps;
    // One map per source, in the order each source first appeared, bad-only sources included. Keys
    // 4, 5, 9, 12 and 13 are always 0.
    for (const RtpSource& s : session->sources) {
        maps.push_back(CounterMap({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                  {s.ssrc, s.maxSeq, s.cycles, s.baseSeq, 0, 0, s.received, s.payloadBytes, s.bad, 0,
                                   s.expectedPrior, s.receivedPrior, 0, 0, s.timestampWraps, s.timestampPrior}));
    }
    return wire::List(std::move(maps));
}

RecursiveAttribute RtpGetOutboundResult(Request& request) {
    auto s = Target<RtpSession>(request, 1);
    // Key 120 is packets delivered, sent minus lost. Key 130 counts the octets of lost packets
    // too.
    return CounterMap({100, 110, 120, 130, 140},
                      {s->timestampWraps, s->sequenceWraps, s->sent - s->lost, s->octets, s->lost});
}

// ---- RTCP ----------------------------------------------------------------------

RecursiveAttribute RtcpCreate(Request& request) {
    // Checks the argument count itself and reads the owning port from argument 0.
    request.args.expectCount(1);
    const RemoteId port = request.args.remoteId(0);
    // Looked up only so the call fails when the id is not a port; the result is unused.
    request.state.objects.get<Port>(port);
    auto session = std::make_shared<RtcpSession>();
    // 1 plus the number of RTCP sessions existing before this one is added, so the first session
    // gets 1.
    session->inboundCaptureId = 1 + static_cast<long long>(request.state.objects.all<RtcpSession>().size());
    // Added under the port, so the session goes when the port does.
    return wire::Id(request.state.objects.add(session, port));
}

// One handler per bool field: the field is given as a template argument and the value checked by
// RtpFlag.
template <bool RtcpSession::*Field>
RecursiveAttribute RtcpSetFlag(Request& request) {
    auto session = Target<RtcpSession>(request, 2);
    (*session).*Field = RtpFlag(request, 1);
    return wire::List();
}

RecursiveAttribute RtcpSetControlFraction(Request& request) {
    auto session = Target<RtcpSession>(request, 2);
    session->controlFraction = RtpFraction(request, 1);
    return wire::List();
}

// Texts up to 255 bytes. Item selects the array slot, so the enum order decides which item a
// command sets.
template <RtpSdesItem Item>
RecursiveAttribute RtcpSetSdes(Request& request) {
    auto session = Target<RtcpSession>(request, 2);
    const std::string text = request.args.text(1);
    CheckRange(static_cast<long long>(text.size()), 0, 255);
    session->sdes[Item] = text;
    return wire::List();
}

template <RtpSdesItem Item>
RecursiveAttribute RtcpSetSendSdes(Request& request) {
    auto session = Target<RtcpSession>(request, 2);
    session->sendSdes[Item] = RtpFlag(request, 1);
    return wire::List();
}

// Every value must lie in 0..65535 before the list replaces the old one. The list is stored only.
RecursiveAttribute RtcpSetSequenceNumbers(Request& request) {
    auto session = Target<RtcpSession>(request, 2);
    const RecursiveAttribute& node = request.args.at(1);
    const auto* values = node.elements<int>();
    if (!values) request.args.fail(1, "expected INT32 sequence numbers, got " + Describe(node));
    for (int value : *values) CheckRange(value, 0, 65535);
    session->sequenceNumbers = *values;
    return wire::List();
}

// Only checks the destination and marks the session as sending. Reports are counted later, at RTP
// bursts.
RecursiveAttribute RtcpStartOutbound(Request& request) {
    auto session = Target<RtcpSession>(request, 1);
    if (!session->remoteAddress || session->remotePort == 0) {
        Raise<RtpErrors::IncompleteConfig>("the session has no destination");
    }
    session->sending = true;
    return wire::List();
}

// The watched session must be on the same port. A later call replaces the earlier choice.
RecursiveAttribute RtcpWatch(Request& request) {
    auto session = Target<RtcpSession>(request, 2);
    const RemoteId rtp = request.args.remoteId(1);
    // The RTP session is looked up before the port check, so an id that is not an RTP session
    // fails there first.
    if (request.state.objects.get<RtpSession>(rtp)->owner() != session->owner()) {
        Raise<RtpErrors::InvalidConfig>("RTP session " + rtp.toString() + " is on another port");
    }
    session->watched = rtp;
    return wire::List();
}

RecursiveAttribute RtcpGetInboundCaptureId(Request& request) {
    return wire::Int64(Target<RtcpSession>(request, 1)->inboundCaptureId);
}

// The RTCP session that reports on `sender` to `to`, if any.
std::shared_ptr<RtcpSession> RtcpReporterTo(const ServerState& state, const RtpSession& sender, const RtcpSession& to) {
    const std::uint32_t address = RtpAddressOf(state, to.owner());
    for (const auto& rtcp : state.objects.all<RtcpSession>()) {
        if (rtcp->watched && *rtcp->watched == sender.id() && rtcp->sending && !rtcp->reportsDisabled &&
            rtcp->remoteAddress && address != 0 && *rtcp->remoteAddress == address &&
            rtcp->remotePort == to.localPort && !(rtcp->wrongMac && rtcp->outbound.authentication != 0) &&
            rtcp->outbound == to.inbound) {
            return rtcp;
        }
    }
    return nullptr;
}

// Reception block for one source. Example: expected 12 and received 9 give lost 3 and fraction
// 0.25. Fields 2, 7 and the trailing 0.0 are fixed.
RecursiveAttribute RtcpReceiverDetails(const RtpSource& s) {
    const long long lost = s.expected() - s.received;
    // Guards the division: a source that has only sent bad packets has expected 0 and gets
    // fraction 0.
    const double fraction = s.expected() > 0 ? static_cast<double>(lost) / static_cast<double>(s.expected()) : 0.0;
    return wire::List({wire::Int64(s.ssrc), wire::Int64(0), wire::Int64(lost),
                       RecursiveAttribute(std::vector<double>{fraction}), wire::Int64(s.extendedMax()),
                       wire::Int64(s.timestampPrior), wire::Int64(0), RecursiveAttribute(std::vector<double>{0.0})});
}

// Reports on the watched RTP session's sources. Each record starts with SSRC and packets received;
// a record whose sender has no reporter stops there.
RecursiveAttribute RtcpGetInboundResults(Request& request) {
    auto session = Target<RtcpSession>(request, 1);
    std::vector<RecursiveAttribute> records;
    // Without a watched session there are no sources to report.
    if (!session->watched) return wire::List();
    const auto watched = request.state.objects.get<RtpSession>(*session->watched);
    for (const RtpSource& source : watched->sources) {
        const auto sender = request.state.objects.get<RtpSession>(source.sender);
        const auto reporter = RtcpReporterTo(request.state, *sender, *session);
        std::vector<RecursiveAttribute> items = {wire::Int64(source.ssrc), wire::Int64(source.received)};
        if (reporter) {
            // Media time split into seconds and microseconds. For example, 40,000,000 ns gives 0 s
            // and 40000 µs.
            const long long media = sender->mediaTime();
            for (long long value : {sender->sent - sender->lost, sender->octets, sender->timestamp,
                                    media / 1000000000, media % 1000000000 / 1000, reporter->packetsSent}) {
                items.push_back(wire::Int64(value));
            }
            // The timestamp step per packet, sent as a REAL.
            items.push_back(RecursiveAttribute(std::vector<double>{static_cast<double>(sender->increment())}));
            for (int item = kCName; item <= kNote; ++item) {
                // The record's order: cname, name, email, phone, location, tool, note.
                items.push_back(wire::Text(reporter->sendSdes[item] ? reporter->sdes[item] : ""));
            }
            items.push_back(wire::Text(""));  // priv: never set
            std::vector<RecursiveAttribute> blocks;
            // The sender's own reception blocks: sources it has received from, in their order
            // there.
            for (const RtpSource& back : sender->sources) blocks.push_back(RtcpReceiverDetails(back));
            items.push_back(wire::List(std::move(blocks)));
        }
        records.push_back(wire::List(std::move(items)));
    }
    return wire::List(std::move(records));
}

// One INT64: the reports counted for this session.
RecursiveAttribute RtcpGetOutboundResult(Request& request) {
    return wire::List({wire::Int64(Target<RtcpSession>(request, 1)->packetsSent)});
}

// Binds each RTP command name to its handler. Generic setters carry their field and allowed range
// in the template arguments.
const CommandEntry kRtpCommands[] = {
    {"RTP.Create", CreateOn<RtpSession, Port>},
    {"RTP.StartInbound", RtpStartInbound},
    {"RTP.StopInbound", RtpStopInbound},
    {"RTP.StartOutbound", RtpStartOutbound},
    {"RTP.GetLastPackets", RtpGetLastPackets},
    {"RTP.SetOutboundContributingSources", RtpSetContributingSources},
    {"RTP.SetOutboundPayloadBlock", RtpSetPayloadBlocks},
    {"RTP.SetLocalPort", SetInt32<RtpSession, &RtpSession::localPort, 0, 65535>},
    {"RTP.SetRemoteAddress", SetDestinationAddress<RtpSession>},
    {"RTP.SetRemotePort", SetInt32<RtpSession, &RtpSession::remotePort, 0, 65535>},
    {"RTP.SetLocalSSRC", SetInt64<RtpSession, &RtpSession::ssrc, 0, kRtpMaxSsrc>},
    {"RTP.SetOutboundInterPacketGap", SetInt64<RtpSession, &RtpSession::gap, 0, 0x7fffffffffffffffLL>},
    {"RTP.SetOutboundMinimumPacketSize", SetInt32<RtpSession, &RtpSession::minimumSize, 0, 1500>},
    {"RTP.SetOutboundSecret", SetBytesOf<RtpSession, &RtpSession::outbound, &RtpProtection::secret>},
    {"RTP.SetOutboundPad", SetBytesOf<RtpSession, &RtpSession::outbound, &RtpProtection::pad>},
    {"RTP.SetOutboundEncryptionProtocol", SetProtocolOf<RtpSession, &RtpSession::outbound, &RtpProtection::encryption>},
    {"RTP.SetOutboundAuthenticationProtocol", SetProtocolOf<RtpSession, &RtpSession::outbound, &RtpProtection::authentication>},
    {"RTP.SetOutboundLossFraction", RtpSetLossFraction},
    {"RTP.SetOutboundInitialTimeStamp", RtpSetInitialTimestamp},
    {"RTP.SetOutboundForceWrongMac", RtpSetForceWrongMac},
    {"RTP.SetInboundTimeStampUnits", RtpSetTimestampUnits},
    {"RTP.SetInboundSecret", SetBytesOf<RtpSession, &RtpSession::inbound, &RtpProtection::secret>},
    {"RTP.SetInboundPad", SetBytesOf<RtpSession, &RtpSession::inbound, &RtpProtection::pad>},
    {"RTP.SetInboundEncryptionProtocol", SetProtocolOf<RtpSession, &RtpSession::inbound, &RtpProtection::encryption>},
    {"RTP.SetInboundAuthenticationProtocol", SetProtocolOf<RtpSession, &RtpSession::inbound, &RtpProtection::authentication>},
    {"RTP.SetInboundPayloadBufferSize", SetInt32<RtpSession, &RtpSession::bufferSize, 1, 1024>},
    {"RTP.GetInboundResults", RtpGetInboundResults},
    {"RTP.GetOutboundResult", RtpGetOutboundResult},
};

// The same for RTCP, including one flag per SDES item and both protection sides.
const CommandEntry kRtcpCommands[] = {
    {"RTCP.Create", RtcpCreate},
    {"RTCP.SetLocalPort", SetInt32<RtcpSession, &RtcpSession::localPort, 0, 65535>},
    {"RTCP.SetRemotePort", SetInt32<RtcpSession, &RtcpSession::remotePort, 0, 65535>},
    {"RTCP.SetRemoteIP", SetDestinationAddress<RtcpSession>},
    {"RTCP.SetLocalSSRC", SetInt64<RtcpSession, &RtcpSession::ssrc, 0, kRtpMaxSsrc>},
    {"RTCP.SetPacketizationPeriod", SetInt32<RtcpSession, &RtcpSession::period, 0, 0x7fffffff>},
    {"RTCP.SetSessionBandwidth", SetInt32<RtcpSession, &RtcpSession::bandwidth, 0, 0x7fffffff>},
    {"RTCP.SetTimestampUnit", SetInt32<RtcpSession, &RtcpSession::timestampUnit, 0, 0x7fffffff>},
    {"RTCP.SetControlTrafficFrag", RtcpSetControlFraction},
    {"RTCP.SetSDESCName", RtcpSetSdes<kCName>},
    {"RTCP.SetSDESName", RtcpSetSdes<kName>},
    {"RTCP.SetSDESEmail", RtcpSetSdes<kEmail>},
    {"RTCP.SetSDESPhone", RtcpSetSdes<kPhone>},
    {"RTCP.SetSDESLoc", RtcpSetSdes<kLoc>},
    {"RTCP.SetSDESTool", RtcpSetSdes<kTool>},
    {"RTCP.SetSDESNote", RtcpSetSdes<kNote>},
    {"RTCP.SetSDESSendCName", RtcpSetSendSdes<kCName>},
    {"RTCP.SetSDESSendName", RtcpSetSendSdes<kName>},
    {"RTCP.SetSDESSendEmail", RtcpSetSendSdes<kEmail>},
    {"RTCP.SetSDESSendPhone", RtcpSetSendSdes<kPhone>},
    {"RTCP.SetSDESSendLoc", RtcpSetSendSdes<kLoc>},
    {"RTCP.SetSDESSendNote", RtcpSetSendSdes<kNote>},
    {"RTCP.SetSDESSendTool", RtcpSetSendSdes<kTool>},
    {"RTCP.SetInboundSecret", SetBytesOf<RtcpSession, &RtcpSession::inbound, &RtpProtection::secret>},
    {"RTCP.SetInboundPad", SetBytesOf<RtcpSession, &RtcpSession::inbound, &RtpProtection::pad>},
    {"RTCP.SetOutboundSecret", SetBytesOf<RtcpSession, &RtcpSession::outbound, &RtpProtection::secret>},
    {"RTCP.SetOutboundPad", SetBytesOf<RtcpSession, &RtcpSession::outbound, &RtpProtection::pad>},
    {"RTCP.SetInboundEncryptionProtocol", SetProtocolOf<RtcpSession, &RtcpSession::inbound, &RtpProtection::encryption>},
    {"RTCP.SetOutboundEncryptionProtocol", SetProtocolOf<RtcpSession, &RtcpSession::outbound, &RtpProtection::encryption>},
    {"RTCP.SetInboundAuthenticationProtocol",
     SetProtocolOf<RtcpSession, &RtcpSession::inbound, &RtpProtection::authentication>},
    {"RTCP.SetOutboundAuthenticationProtocol",
     SetProtocolOf<RtcpSession, &RtcpSession::outbound, &RtpProtection::authentication>},
    {"RTCP.SetMinRtcpPacketSize", SetInt32<RtcpSession, &RtcpSession::minimumSize, 0, 1500>},
    {"RTCP.SetWrongRtcpMacBytes", RtcpSetFlag<&RtcpSession::wrongMac>},
    {"RTCP.SetDisableRtcpReports", RtcpSetFlag<&RtcpSession::reportsDisabled>},
    {"RTCP.SetDisableRtcpBye", RtcpSetFlag<&RtcpSession::byeDisabled>},
    {"RTCP.SetEnableRtcpXr", RtcpSetFlag<&RtcpSession::extendedReports>},
    {"RTCP.SetOutboundCaptureId", SetInt64<RtcpSession, &RtcpSession::outboundCaptureId, 0, 0x7fffffffffffffffLL>},
    {"RTCP.SetSequenceNumbers", RtcpSetSequenceNumbers},
    {"RTCP.StartOutbound", RtcpStartOutbound},
    {"RTCP.WatchRTPSession", RtcpWatch},
    {"RTCP.GetInboundCaptureId", RtcpGetInboundCaptureId},
    {"RTCP.GetInboundResults", RtcpGetInboundResults},
    {"RTCP.GetOutboundResult", RtcpGetOutboundResult},
};

}  // namespace

// Registers both tables when this area is set up.
KESTRIX_TESTSERVER_AREA(rtp) {
    server.registerCommands(kRtpCommands);
    server.registerCommands(kRtcpCommands);
}

}  // namespace testserver
}  // namespace kestrix
