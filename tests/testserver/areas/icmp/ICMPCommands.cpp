// Commands of ICMP echo sessions, one area per IP version ("ICMPv4.*",
// "ICMPv6.*") with the same commands. A session belongs to a port that has
// a stack of its family and leaves with it.
//
// Echoes: a request goes to the session's destination; when another or the
// same port of this server holds that address (IPv4: the stack's address;
// IPv6: a manual or stateless address), it is answered: the sender counts
// a reply received, and every session of that family on the answering port
// with the same identifier counts a request received and a reply sent.
// Requests to other addresses go unanswered. An echo loop sends its first
// request when it starts and one more per interval until its count is
// reached or it is stopped; its requests are counted when any ICMP command
// arrives, so counters move while a loop runs.
//
// Values a real server refuses: InvalidConfig for a TTL, hop limit, type of
// service or traffic class outside 0..255, a data size outside 0 to the
// largest frame (1518 bytes) less the headers (42 bytes IPv4, 62 IPv6), an
// interval or count below 1 and an identifier outside 0..65535;
// BadIPAddress for a destination that is no address of the family;
// ConfigAttemptedDuringRun for a type of service or traffic class while
// the port runs; IncompleteConfig for echoes without a destination and for
// a session on a port without a stack of the family.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "areas/l3/L3Objects.h"
#include "areas/port/PortObjects.h"
#include "communication/IPv6Address.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;
namespace EchoErrors = Orvanta::Communication;

constexpr long long kEchoLargestFrame = 1518;

// What the two families differ in.
struct EchoV4 {
    using Stack = IPv4Stack;
    using Address = std::uint32_t;
    static constexpr const char* kSessionKind = "ICMPv4Session";
    static constexpr int kHeaderBytes = 42;
    static constexpr int kDefaultHops = 255;

    static std::optional<Address> read(const std::string& text) { return ReadIPv4Number(text); }
    static bool holds(const Stack& stack, const Address& address) { return address != 0 && stack.address == address; }
};

struct EchoV6 {
    using Stack = IPv6Stack;
    using Address = IPv6Stack::Bytes;
    static constexpr const char* kSessionKind = "ICMPv6Session";
    static constexpr int kHeaderBytes = 62;
    static constexpr int kDefaultHops = 128;

    static std::optional<Address> read(const std::string& text) {
        Orvanta::IPv6Address address;
        if (text.empty() || !address.assign(text)) return std::nullopt;
        return address.bytes();
    }
    static bool holds(const Stack& stack, const Address& address) {
        for (const auto* list : {&stack.manual, &stack.stateless}) {
            for (const auto& entry : *list) {
                if (entry.address == address) return true;
            }
        }
        return false;
    }
};

template <class Family>
class EchoSession : public Object {
public:
    static constexpr const char* kKind = Family::kSessionKind;
    const char* kind() const override { return kKind; }

    int identifier = 0;
    std::optional<typename Family::Address> destination;
    int dataSize = 56;
    long long interval = 1000000000;
    long long count = std::numeric_limits<long long>::max();
    int hops = Family::kDefaultHops;  // TTL or hop limit
    int trafficClass = 0;             // type of service or traffic class

    long long rxRequests = 0, rxReplies = 0, txRequests = 0, txReplies = 0;

    bool looping = false;
    long long loopStart = 0;
    long long loopSent = 0;  // requests of the running loop counted so far
};

template <class Family>
std::shared_ptr<typename Family::Stack> EchoStackOf(const ServerState& state, const RemoteId& port) {
    for (auto& stack : state.objects.all<typename Family::Stack>()) {
        if (stack->owner() == port) return stack;
    }
    return nullptr;
}

// `n` requests of `from` to its destination, answered where a port holds it.
template <class Family>
void EchoDeliver(ServerState& state, EchoSession<Family>& from, long long n) {
    if (n <= 0 || !from.destination) return;
    from.txRequests += n;
    for (const auto& stack : state.objects.all<typename Family::Stack>()) {
        if (!Family::holds(*stack, *from.destination)) continue;
        from.rxReplies += n;
        for (const auto& peer : state.objects.all<EchoSession<Family>>()) {
            if (peer->owner() != stack->owner() || peer->identifier != from.identifier) continue;
            peer->rxRequests += n;
            peer->txReplies += n;
        }
        return;
    }
}

// Counts what every running loop of the family has sent up to now.
template <class Family>
void EchoSettleLoops(ServerState& state) {
    const long long now = ServerState::Now();
    for (const auto& session : state.objects.all<EchoSession<Family>>()) {
        if (!session->looping) continue;
        const long long elapsed = now > session->loopStart ? now - session->loopStart : 0;
        const long long due = std::min(session->count, elapsed / session->interval + 1);
        EchoDeliver(state, *session, due - session->loopSent);
        session->loopSent = due;
        if (due >= session->count) session->looping = false;
    }
}

// The session named by the first argument, after the loops are counted.
template <class Family>
std::shared_ptr<EchoSession<Family>> EchoSessionNamed(Request& request, std::size_t count) {
    EchoSettleLoops<Family>(request.state);
    return Target<EchoSession<Family>>(request, count);
}

template <class Family>
RecursiveAttribute EchoCreate(Request& request) {
    request.args.expectCount(2);
    const RemoteId port = request.args.remoteId(0);
    const int identifier = request.args.int32(1);
    request.state.objects.get<Port>(port);
    if (!EchoStackOf<Family>(request.state, port)) {
        Raise<EchoErrors::IncompleteConfig>("port " + port.toString() + " has no " + Family::Stack::kKind + " stack");
    }
    CheckRange(identifier, 0, 0xffff);
    auto session = std::make_shared<EchoSession<Family>>();
    session->identifier = identifier;
    return wire::Id(request.state.objects.add(session, port));
}

template <class Family>
RecursiveAttribute EchoSetDestination(Request& request) {
    auto session = EchoSessionNamed<Family>(request, 2);
    const std::string text = request.args.text(1);
    const auto address = Family::read(text);
    if (!address) Raise<EchoErrors::BadIPAddress>(text);
    session->destination = address;
    return wire::List();
}

template <class Family>
RecursiveAttribute EchoSetDataSize(Request& request) {
    auto session = EchoSessionNamed<Family>(request, 2);
    const int size = request.args.int32(1);
    CheckRange(size, 0, kEchoLargestFrame - Family::kHeaderBytes);
    session->dataSize = size;
    return wire::List();
}

template <class Family>
RecursiveAttribute EchoSetHops(Request& request) {
    auto session = EchoSessionNamed<Family>(request, 2);
    const int hops = request.args.int32(1);
    CheckRange(hops, 0, 255);
    session->hops = hops;
    return wire::List();
}

template <class Family>
RecursiveAttribute EchoSetClass(Request& request) {
    auto session = EchoSessionNamed<Family>(request, 2);
    const int value = request.args.int32(1);
    CheckRange(value, 0, 255);
    if (request.state.objects.get<Port>(session->owner())->running()) {
        Raise<EchoErrors::ConfigAttemptedDuringRun>("the port is running");
    }
    session->trafficClass = value;
    return wire::List();
}

template <class Family, long long EchoSession<Family>::*Field>
RecursiveAttribute EchoSetLoopValue(Request& request) {
    auto session = EchoSessionNamed<Family>(request, 2);
    const long long value = request.args.int64(1);
    CheckRange(value, 1, std::numeric_limits<long long>::max());
    (*session).*Field = value;
    return wire::List();
}

template <class Family>
void EchoRequireDestination(const EchoSession<Family>& session) {
    if (!session.destination) Raise<EchoErrors::IncompleteConfig>("the session has no destination");
}

template <class Family>
RecursiveAttribute EchoSend(Request& request) {
    auto session = EchoSessionNamed<Family>(request, 1);
    EchoRequireDestination(*session);
    EchoDeliver(request.state, *session, 1);
    return wire::List();
}

template <class Family>
RecursiveAttribute EchoLoopStart(Request& request) {
    auto session = EchoSessionNamed<Family>(request, 1);
    EchoRequireDestination(*session);
    session->looping = true;
    session->loopStart = ServerState::Now();
    session->loopSent = 0;
    EchoSettleLoops<Family>(request.state);
    return wire::List();
}

template <class Family>
RecursiveAttribute EchoLoopStop(Request& request) {
    EchoSessionNamed<Family>(request, 1)->looping = false;
    return wire::List();
}

template <class Family>
RecursiveAttribute EchoClear(Request& request) {
    auto session = EchoSessionNamed<Family>(request, 1);
    session->rxRequests = session->rxReplies = session->txRequests = session->txReplies = 0;
    return wire::List();
}

template <class Family>
RecursiveAttribute EchoSnapshot(const EchoSession<Family>& s) {
    return wire::List({wire::Int64(s.rxRequests), wire::Int64(s.rxReplies), wire::Int64(s.txRequests),
                       wire::Int64(s.txReplies)});
}

template <class Family>
RecursiveAttribute EchoGetStats(Request& request) {
    return EchoSnapshot(*EchoSessionNamed<Family>(request, 1));
}

// One session's stamped snapshot, for ReadOne and ReadEach.
template <class Family>
RecursiveAttribute EchoSnapshotAt(const std::shared_ptr<EchoSession<Family>>& session, ServerState&, long long now) {
    return wire::List({wire::Int64(now), EchoSnapshot(*session)});
}

// `Handler` after the loops are counted.
template <class Family, HandlerFunction Handler>
RecursiveAttribute EchoSettled(Request& request) {
    EchoSettleLoops<Family>(request.state);
    return Handler(request);
}

#define KESTRIX_ECHO_TABLE(AREA, Family, HOPS, CLASS)                                              \
    {AREA ".CreateSession", EchoCreate<Family>},                                                              \
        {AREA ".DestroySession", EchoSettled<Family, Destroy<EchoSession<Family>>>},                         \
        {AREA ".SetDestinationIP", EchoSetDestination<Family>}, {AREA ".SetDataSize", EchoSetDataSize<Family>},  \
        {AREA "." HOPS, EchoSetHops<Family>}, {AREA "." CLASS, EchoSetClass<Family>},                     \
        {AREA ".SetEchoLoopInterval", EchoSetLoopValue<Family, &EchoSession<Family>::interval>},             \
        {AREA ".SetEchoLoopCount", EchoSetLoopValue<Family, &EchoSession<Family>::count>},                   \
        {AREA ".SendEchoRequest", EchoSend<Family>}, {AREA ".StartEchoLoop", EchoLoopStart<Family>}, \
        {AREA ".StopEchoLoop", EchoLoopStop<Family>}, {AREA ".ClearStats", EchoClear<Family>},          \
        {AREA ".GetStats", EchoGetStats<Family>},                                                            \
        {AREA ".SessionInfo.GetCumulativeSnapshot",                                                          \
         EchoSettled<Family, ReadOne<EchoSession<Family>, EchoSnapshotAt<Family>>>},                         \
        {AREA ".SessionInfo.GetCumulativeSnapshot/Batch",                                                    \
         EchoSettled<Family, ReadEach<EchoSession<Family>, EchoSnapshotAt<Family>>>}

const CommandEntry kEchoCommands[] = {
    KESTRIX_ECHO_TABLE("ICMPv4", EchoV4, "SetTTL", "SetTypeOfService"),
    KESTRIX_ECHO_TABLE("ICMPv6", EchoV6, "SetHopLimit", "SetTrafficClass"),
};

#undef KESTRIX_ECHO_TABLE

}  // namespace

KESTRIX_TESTSERVER_AREA(icmp) { server.registerCommands(kEchoCommands); }

}  // namespace testserver
}  // namespace kestrix
