// The simulated server's ICMP echo commands, driven by the library's RPC
// client: who answers an echo, how the counters move for single requests
// and loops, and the values a real server refuses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "areas/port/PortClientFixture.h"
#include "communication/ICMPCommands.h"
#include "communication/Layer3Commands.h"
#include "core/Errors.h"
#include "rpc/Client.h"

namespace kestrix {
namespace testserver {
namespace {

namespace C = Orvanta::Communication;
using EchoCommands = PortClientFixture;
using Orvanta::RPC::RemoteId;
using Counts = std::vector<long long>;  // rx requests, rx replies, tx requests, tx replies

// The commands of one family that the tests use.
#define KESTRIX_ECHO_AREA(Name, Area)                                   \
    struct Name {                                                       \
        using CreateSession = C::Area::CreateSession;                   \
        using SetDestinationIP = C::Area::SetDestinationIP;             \
        using SendEchoRequest = C::Area::SendEchoRequest;               \
        using ClearStats = C::Area::ClearStats;                         \
        using GetStats = C::Area::GetStats;                             \
        using Snapshot = C::Area::SessionInfo::GetCumulativeSnapshot;   \
    }
// Each struct gives one family's commands the same member names, so EchoesBetweenPorts and the
// counts helper are written once and used with V4 or V6.
KESTRIX_ECHO_AREA(V4, ICMPv4);
KESTRIX_ECHO_AREA(V6, ICMPv6);
#undef KESTRIX_ECHO_AREA

// GetStats results and snapshot counters both pass through here and come out as plain vectors in
// the Counts order, which EXPECT_EQ compares element by element.
Counts CountsOf(const C::ICMPEcho::Snapshot& s) {
    return {s.rxEchoRequests, s.rxEchoReplies, s.txEchoRequests, s.txEchoReplies};
}

// client() is made public because EchoesBetweenPorts is a free function template that reaches the
// RPC client only through its EchoTest argument.
class EchoTest : public EchoCommands {
public:
    using EchoCommands::client;

    // A new port with an IPv4 stack holding `address`.
    RemoteId v4Port(const std::string& address) {
        const RemoteId port = newPort();
        // AddIPv4Protocol answers with the new stack's id, and the address is then set on that
        // stack rather than on the port.
        const RemoteId stack = client().do_send<C::IPv4::AddIPv4Protocol>(std::make_tuple(port));
        client().do_send<C::IPv4::SetIP>(std::make_tuple(stack, address));
        return port;
    }
    // A new port with an IPv6 stack holding the manual `address`/64.
    RemoteId v6Port(const std::string& address) {
        const RemoteId port = newPort();
        const RemoteId stack = client().do_send<C::IPv6::AddIPv6Protocol>(std::make_tuple(port));
        client().do_send<C::IPv6::AddManualIP>(std::make_tuple(stack, address, 64));
        return port;
    }
    template <class Area>
    RemoteId session(const RemoteId& port, int identifier) {
        // The identifier decides which echoes a session sees: in EchoesBetweenPorts, a session of
        // port B with identifier 8 counts nothing while B's identifier-7 session answers.
        return client().do_send<typename Area::CreateSession>(std::make_tuple(port, identifier));
    }
    // The counters by all three reading commands, which must agree.
    template <class Area>
    Counts counts(const RemoteId& session) {
        // Reads the counters twice, by GetStats and by the cumulative snapshot. A mismatch, or a
        // snapshot without a positive time stamp, fails the test; the GetStats values are
        // returned.
        const Counts old = CountsOf(client().do_send<typename Area::GetStats>(std::make_tuple(session)));
        const C::ICMPEcho::Result current = client().do_send<typename Area::Snapshot>(std::make_tuple(session));
        EXPECT_GT(current.refreshTimestamp, 0);
        EXPECT_EQ(CountsOf(current.counters), old);
        return old;
    }
};

// Each family: A pings B's address under B's identifier; a session of B
// with another identifier sees nothing; an unknown address is not answered.
template <class Area>
void EchoesBetweenPorts(EchoTest& t, const RemoteId& a, const RemoteId& b, const std::string& bAddress,
                        const std::string& unknown) {
    Orvanta::RPC::Client& client = t.client();
    // Trace: the pinger sends three requests, two to bAddress and one to the unknown address. Only
    // the first two are answered, so it ends with 2 replies received and 3 requests sent, while
    // the identifier-7 answerer has 2 requests in and 2 replies out.
    const RemoteId pinger = client.do_send<typename Area::CreateSession>(std::make_tuple(a, 7));
    const RemoteId answerer = client.do_send<typename Area::CreateSession>(std::make_tuple(b, 7));
    const RemoteId other = client.do_send<typename Area::CreateSession>(std::make_tuple(b, 8));
    client.do_send<typename Area::SetDestinationIP>(std::make_tuple(pinger, bAddress));
    client.do_send<typename Area::SendEchoRequest>(std::make_tuple(pinger));
    client.do_send<typename Area::SendEchoRequest>(std::make_tuple(pinger));
    client.do_send<typename Area::SetDestinationIP>(std::make_tuple(pinger, unknown));
    client.do_send<typename Area::SendEchoRequest>(std::make_tuple(pinger));
    // The expected Counts are wrapped in parentheses because EXPECT_EQ is a macro, and the commas
    // inside the braces would otherwise split its arguments.
    EXPECT_EQ((t.template counts<Area>(pinger)), (Counts{0, 2, 3, 0}));
    EXPECT_EQ((t.template counts<Area>(answerer)), (Counts{2, 0, 0, 2}));
    EXPECT_EQ((t.template counts<Area>(other)), (Counts{0, 0, 0, 0}));

    using Batch = C::Batch<C::Bound<typename Area::Snapshot>>;
    // The appended ids become the batch's id list, and results come back in that order: answerer
    // first, then pinger.
    Batch batch;
    batch.append(answerer);
    batch.append(pinger);
    const std::vector<C::ICMPEcho::Result> entries = client.do_send<Batch>(batch.arguments());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(CountsOf(entries[0].counters), (Counts{2, 0, 0, 2}));
    EXPECT_EQ(CountsOf(entries[1].counters), (Counts{0, 2, 3, 0}));

    // Clearing is per session: the pinger drops to zeros while the answerer keeps the 2 requests
    // and 2 replies it already counted.
    client.do_send<typename Area::ClearStats>(std::make_tuple(pinger));
    EXPECT_EQ((t.template counts<Area>(pinger)), (Counts{0, 0, 0, 0}));
    EXPECT_EQ((t.template counts<Area>(answerer)), (Counts{2, 0, 0, 2}));
}

TEST_F(EchoTest, IPv4EchoesAreAnsweredBetweenThePortsAddresses) {
    EchoesBetweenPorts<V4>(
        *this, v4Port("10.0.0.1"), v4Port("10.0.0.2"), "10.0.0.2", "10.0.0.9");
}

TEST_F(EchoTest, IPv6EchoesAreAnsweredBetweenThePortsAddresses) {
    EchoesBetweenPorts<V6>(
        *this, v6Port("2001:db8::1"), v6Port("2001:db8::2"), "2001:db8::2", "2001:db8::9");
}

// A loop sends one request at its start and one per interval up to its
// count; a stopped loop sends no more.
TEST_F(EchoTest, LoopsSendUpToTheirCountAndStopWhenAsked) {
    const RemoteId a = v4Port("10.0.0.1");
    v4Port("10.0.0.2");
    const RemoteId counted = session<V4>(a, 1);
    const RemoteId endless = session<V4>(a, 2);
    for (const RemoteId& s : {counted, endless}) {
        client().do_send<C::ICMPv4::SetDestinationIP>(std::make_tuple(s, std::string("10.0.0.2")));
    }
    // With interval 1 and count 3, the counted loop sends its start request and two more, all
    // answered, which gives 3 sent and 3 replies.
    client().do_send<C::ICMPv4::SetEchoLoopInterval>(std::make_tuple(counted, 1LL));
    client().do_send<C::ICMPv4::SetEchoLoopCount>(std::make_tuple(counted, 3LL));
    // The very large interval keeps the endless loop from sending anything beyond its start
    // request before it is stopped, hence its 1 sent and 1 reply.
    client().do_send<C::ICMPv4::SetEchoLoopInterval>(std::make_tuple(endless, 1000000000000000000LL));
    client().do_send<C::ICMPv4::StartEchoLoop>(std::make_tuple(counted));
    client().do_send<C::ICMPv4::StartEchoLoop>(std::make_tuple(endless));
    client().do_send<C::ICMPv4::StopEchoLoop>(std::make_tuple(endless));
    // This second stop of an already stopped loop is sent outside ErrorOf, so the test expects it
    // to be accepted.
    client().do_send<C::ICMPv4::StopEchoLoop>(std::make_tuple(endless));
    EXPECT_EQ(counts<V4>(counted), (Counts{0, 3, 3, 0}));
    EXPECT_EQ(counts<V4>(endless), (Counts{0, 1, 1, 0}));
}

TEST_F(EchoTest, ValuesARealServerRefuses) {
    const RemoteId a = v4Port("10.0.0.1");
    // A port with no stack at all, used by the refused IPv4 CreateSession row.
    const RemoteId bare = newPort();
    const RemoteId v4 = session<V4>(a, 1);
    const RemoteId v6 = session<V6>(v6Port("2001:db8::1"), 1);
    struct Row {
        std::function<void()> call;
        std::string name;
        std::string message;
    };
    // The command object is used only for its type. The arguments are copied into the returned
    // closure, so ErrorOf can run each row later.
    auto send = [this](auto command, auto... args) {
        using Command = decltype(command);
        return [this, args...] { client().do_send<Command>(std::make_tuple(args...)); };
    };
    // Each row pairs a refused call with the expected error type name and exact message. Together
    // with the accepted list, they pin the edges: identifier 65535 taken and 65536 refused, IPv4
    // data size 1476 taken and 1477 refused, IPv6 1456 and 1457.
    const std::vector<Row> rows = {
        {send(C::ICMPv4::CreateSession{}, bare, 1), "IncompleteConfig",
         "port " + bare.toString() + " has no IPv4 stack"},
        {send(C::ICMPv6::CreateSession{}, a, 1), "IncompleteConfig", "port " + a.toString() + " has no IPv6 stack"},
        {send(C::ICMPv4::CreateSession{}, a, 65536), "InvalidConfig", "65536"},
        {send(C::ICMPv4::CreateSession{}, a, -1), "InvalidConfig", "-1"},
        {send(C::ICMPv4::SendEchoRequest{}, v4), "IncompleteConfig", "the session has no destination"},
        {send(C::ICMPv6::StartEchoLoop{}, v6), "IncompleteConfig", "the session has no destination"},
        {send(C::ICMPv4::SetDestinationIP{}, v4, std::string("2001:db8::1")), "BadIPAddress", "2001:db8::1"},
        {send(C::ICMPv6::SetDestinationIP{}, v6, std::string("10.0.0.1")), "BadIPAddress", "10.0.0.1"},
        {send(C::ICMPv4::SetTTL{}, v4, 256), "InvalidConfig", "256"},
        {send(C::ICMPv6::SetHopLimit{}, v6, -1), "InvalidConfig", "-1"},
        {send(C::ICMPv4::SetTypeOfService{}, v4, 300), "InvalidConfig", "300"},
        {send(C::ICMPv6::SetTrafficClass{}, v6, 256), "InvalidConfig", "256"},
        {send(C::ICMPv4::SetDataSize{}, v4, 1477), "InvalidConfig", "1477"},
        {send(C::ICMPv6::SetDataSize{}, v6, 1457), "InvalidConfig", "1457"},
        {send(C::ICMPv4::SetDataSize{}, v4, -1), "InvalidConfig", "-1"},
        {send(C::ICMPv4::SetEchoLoopInterval{}, v4, 0LL), "InvalidConfig", "0"},
        {send(C::ICMPv6::SetEchoLoopCount{}, v6, 0LL), "InvalidConfig", "0"},
    };
    for (const Row& row : rows) {
        std::string message;
        // The streamed message labels the failing row; the server's message text is then compared
        // exactly.
        EXPECT_EQ(ErrorOf(row.call, &message), ErrorTypeNames(row.name)) << row.message;
        EXPECT_EQ(message, row.message);
    }
    // The largest data sizes and the ends of the byte ranges are taken.
    const std::vector<std::function<void()>> accepted = {
        send(C::ICMPv4::SetDataSize{}, v4, 1476), send(C::ICMPv6::SetDataSize{}, v6, 1456),
        send(C::ICMPv4::SetTTL{}, v4, 0),         send(C::ICMPv6::SetHopLimit{}, v6, 255),
        send(C::ICMPv4::CreateSession{}, a, 65535),
    };
    // An empty list of error names means the call raised nothing.
    for (const auto& call : accepted) EXPECT_EQ(ErrorOf(call), std::vector<std::string>{});

    // The type of service only while the port does not run.
    client().do_send<C::Port::Start>(std::make_tuple(a));
    std::string message;
    // After Port::Start on v4's port, a type of service of 16, inside the accepted range, is
    // refused as ConfigAttemptedDuringRun.
    EXPECT_EQ(ErrorOf(send(C::ICMPv4::SetTypeOfService{}, v4, 16), &message),
              ErrorTypeNames("ConfigAttemptedDuringRun"));
    EXPECT_EQ(message, "the port is running");
}

// A destroyed session, and the sessions of a destroyed port, are gone.
TEST_F(EchoTest, SessionsGoWithTheirPort) {
    const RemoteId a = v4Port("10.0.0.1");
    const RemoteId destroyed = session<V4>(a, 1);
    client().do_send<C::ICMPv4::DestroySession>(std::make_tuple(destroyed));
    const RemoteId kept = session<V4>(a, 2);
    // GetStats on the kept session succeeds here, so its later failure comes only from destroying
    // the port.
    client().do_send<C::ICMPv4::GetStats>(std::make_tuple(kept));
    client().do_send<C::Port::Destroy>(std::make_tuple(a));
    // Both ids now fail the same way, as InvalidConfig naming the missing remote id, whether the
    // session was destroyed on its own or with its port.
    for (const RemoteId& s : {destroyed, kept}) {
        std::string message;
        EXPECT_EQ(ErrorOf([&] { client().do_send<C::ICMPv4::GetStats>(std::make_tuple(s)); }, &message),
                  ErrorTypeNames("InvalidConfig"));
        EXPECT_EQ(message, "no object with remote id " + s.toString());
    }
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
