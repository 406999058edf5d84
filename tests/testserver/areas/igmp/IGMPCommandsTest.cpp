// The simulated server's IGMP commands, driven by the library's RPC client:
// the memberships a port keeps, how the session and protocol counters move
// with joins, leaves, multicast listens and schedules, and the values a
// real server refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "areas/igmp/IGMPObjects.h"
#include "areas/port/PortClientFixture.h"
#include "communication/IGMPCommands.h"
#include "communication/Layer3Commands.h"
#include "communication/MulticastStatisticsCommands.h"
#include "communication/ScheduleCommands.h"
#include "core/Errors.h"

namespace igmptest {
// A command of the given wire name and signature.
template <const char* Name, class Signature>
struct RawCommand : Orvanta::Communication::Command<Signature> {};
}  // namespace igmptest

namespace Orvanta {
namespace Communication {
// Gives RawCommand the wire name held in its template argument. A test can then send any argument
// types under a real command name, including values the typed library commands cannot express.
template <const char* Name, class Signature>
struct CommandName<igmptest::RawCommand<Name, Signature>> {
    static std::string make() { return Name; }
};
}  // namespace Communication
}  // namespace Orvanta

namespace kestrix {
namespace testserver {
namespace {

namespace C = Orvanta::Communication;
namespace W = Orvanta::Communication::IGMP;
using Orvanta::IPv4Address;
using Orvanta::RPC::RemoteId;
using Counters = std::map<int, long long>;

// Re-keys the session counters by plain int so they compare with SessionCounters; the overload
// below does the same for protocol counters.
Counters CountersOf(const std::map<W::SessionInfo::CounterId, long long>& map) {
    Counters out;
    for (const auto& entry : map) out[entry.first] = entry.second;
    return out;
}
Counters CountersOf(const std::map<W::ProtocolInfo::CounterId, long long>& map) {
    Counters out;
    for (const auto& entry : map) out[entry.first] = entry.second;
    return out;
}

// The session counters, every Rx 0: Tx, v1 reports, v2 reports, v2 leaves,
// v3 reports.
Counters SessionCounters(long long v1, long long v2, long long leaves, long long v3) {
    // Ids 100 to 103 are the Rx counters and stay 0; 200 is the total Tx. Example:
    // SessionCounters(0, 2, 1, 0) gives 200 = 3, 202 = 2 and 203 = 1.
    return {{100, 0},  {101, 0},  {102, 0},      {103, 0}, {200, v1 + v2 + leaves + v3},
            {201, v1}, {202, v2}, {203, leaves}, {204, v3}};
}

// The protocol record has ten Rx ids, 100 to 109, and one more Tx id than a session, because 201
// sums the reports of all versions. Example: ProtocolCounters(1, 2, 1, 3) gives 200 = 7 and 201 =
// 6.
Counters ProtocolCounters(long long v1, long long v2, long long leaves, long long v3) {
    Counters c;
    for (int code = 100; code <= 109; ++code) c[code] = 0;
    c[200] = v1 + v2 + leaves + v3;
    c[201] = v1 + v2 + v3;
    c[202] = v1;
    c[203] = v2;
    c[204] = leaves;
    c[205] = v3;
    return c;
}

// The helpers wrap the typed library commands, which take only well-formed values; refused values
// go through the raw commands declared further down.
class IGMPTest : public PortClientFixture {
public:
    // A new port with an IPv4 stack and its IGMP protocol.
    RemoteId protocolOn(RemoteId* port = nullptr) {
        // The port id is written out only when a pointer is given; the returned id is the IGMP
        // protocol created on the port's new IPv4 stack.
        const RemoteId p = newPort();
        if (port) *port = p;
        const RemoteId stack = client().do_send<C::IPv4::AddIPv4Protocol>(std::make_tuple(p));
        return client().do_send<C::IGMP::Create>(std::make_tuple(stack));
    }
    RemoteId session(const RemoteId& protocol, W::Version version, const std::string& group) {
        // The group text is converted to an IPv4Address on the client before sending, so this
        // helper cannot carry a malformed group.
        return client().do_send<W::CreateSession>(std::make_tuple(protocol, version, IPv4Address::FromString(group)));
    }
    template <class Command>
    void send(const RemoteId& id) {
        client().do_send<Command>(std::make_tuple(id));
    }
    void listen(const RemoteId& id, W::FilterMode mode, const std::vector<std::string>& sources) {
        std::vector<IPv4Address> addresses;
        for (const std::string& text : sources) addresses.push_back(IPv4Address::FromString(text));
        client().do_send<W::IPMulticastListen>(std::make_tuple(id, mode, addresses));
    }
    Counters sessionCounters(const RemoteId& info) {
        const W::SessionInfo::Result r = client().do_send<W::SessionInfo::GetCumulativeSnapshot>(std::make_tuple(info));
        EXPECT_GT(r.refreshTimestamp, 0);
        return CountersOf(r.counters);
    }
    Counters protocolCounters(const RemoteId& info) {
        const W::ProtocolInfo::Result r =
            client().do_send<W::ProtocolInfo::GetCumulativeSnapshot>(std::make_tuple(info));
        EXPECT_GT(r.refreshTimestamp, 0);
        return CountersOf(r.counters);
    }
    std::map<std::uint32_t, int> groups(const RemoteId& port) {
        // Reads the port's memberships inside server().onLoop as a map from group number to count
        // of member sessions. No IGMP command is sent, so this call settles no waiting schedule.
        return server().onLoop([&] { return IGMPPortGroups(state(), port); });
    }
};

// Commands with arguments the library never sends.
constexpr char kRawCreateSession[] = "IGMP.CreateSession";
// The raw names are constexpr arrays so they can serve as template arguments of RawCommand.
constexpr char kRawListen[] = "IGMP.IPMulticastListen";
constexpr char kRawSetFilterMode[] = "IGMP.Schedule.SetFilterMode";
using RawCreateSession = igmptest::RawCommand<kRawCreateSession, RemoteId(RemoteId, int, std::string)>;
using RawListen = igmptest::RawCommand<kRawListen, void(RemoteId, int, std::vector<Orvanta::RPC::RecursiveAttribute>)>;
using RawSetFilterMode = igmptest::RawCommand<kRawSetFilterMode, void(RemoteId, int)>;

constexpr std::uint32_t kGroup1 = 0xef000001;  // 239.0.0.1
constexpr std::uint32_t kGroup2 = 0xef000002;

// Joins and leaves of versions 1 and 2, and listens of version 3: the
// messages each sends and the memberships of the port.
TEST_F(IGMPTest, MembershipsAndCountersFollowJoinsLeavesAndListens) {
    RemoteId port;
    const RemoteId protocol = protocolOn(&port);
    const RemoteId v1 = session(protocol, W::IGMPv1, "239.0.0.1");
    const RemoteId v2 = session(protocol, W::IGMPv2, "239.0.0.1");
    const RemoteId v3 = session(protocol, W::IGMPv3, "239.0.0.2");
    const RemoteId info1 = client().do_send<W::SessionInfo::CreateMemberInfo>(std::make_tuple(v1));
    const RemoteId info2 = client().do_send<W::SessionInfo::CreateMemberInfo>(std::make_tuple(v2));
    const RemoteId info3 = client().do_send<W::SessionInfo::CreateMemberInfo>(std::make_tuple(v3));
    const RemoteId all = client().do_send<W::ProtocolInfo::Create>(std::make_tuple(protocol));
    EXPECT_EQ(groups(port), (std::map<std::uint32_t, int>{}));
    EXPECT_EQ(protocolCounters(all), ProtocolCounters(0, 0, 0, 0));

    // Trace for v2: the first leave sends nothing, two joins send two v2 reports, the next leave
    // sends one leave, and the last finds no member. v1 reports once and its leave sends nothing,
    // giving (0, 2, 1, 0) and (1, 0, 0, 0).
    send<W::Leave>(v2);  // not a member: nothing sent
    send<W::Join>(v1);
    send<W::Join>(v2);
    send<W::Join>(v2);  // a repeated join reports again
    // The 2 counts member sessions, not joins: v2's repeated join does not raise it.
    EXPECT_EQ(groups(port), (std::map<std::uint32_t, int>{{kGroup1, 2}}));
    send<W::Leave>(v1);  // version 1 has no leave message
    send<W::Leave>(v2);
    send<W::Leave>(v2);
    EXPECT_EQ(groups(port), (std::map<std::uint32_t, int>{}));
    EXPECT_EQ(sessionCounters(info1), SessionCounters(1, 0, 0, 0));
    EXPECT_EQ(sessionCounters(info2), SessionCounters(0, 2, 1, 0));

    // Every listen sends one v3 report whether or not it makes v3 a member, so three listens give
    // 3. Only Include with no sources leaves v3 out of the group.
    listen(v3, W::Exclude, {});
    EXPECT_EQ(groups(port), (std::map<std::uint32_t, int>{{kGroup2, 1}}));
    listen(v3, W::Include, {});
    EXPECT_EQ(groups(port), (std::map<std::uint32_t, int>{}));
    listen(v3, W::Include, {"10.0.0.1", "10.0.0.1"});
    EXPECT_EQ(groups(port), (std::map<std::uint32_t, int>{{kGroup2, 1}}));
    // The sources are stored as given, duplicate included.
    EXPECT_EQ(server().onLoop([&] { return state().objects.get<IGMPMember>(v3)->sources; }),
              (std::vector<std::uint32_t>{0x0a000001, 0x0a000001}));
    EXPECT_EQ(sessionCounters(info3), SessionCounters(0, 0, 0, 3));
    // The protocol adds its sessions: 1 v1 report, 2 v2 reports, 1 leave and 3 v3 reports, 7 Tx in
    // all.
    EXPECT_EQ(protocolCounters(all), ProtocolCounters(1, 2, 1, 3));

    // The protocol sums its present sessions; a batch answers in order.
    send<W::DestroySession>(v2);
    // With v2 destroyed, its 2 reports and 1 leave drop out of the sum.
    EXPECT_EQ(protocolCounters(all), ProtocolCounters(1, 0, 0, 3));
    // The batch lists info3 before info1, and the results follow that order.
    const auto batch = client().do_send<C::Batch<C::Bound<W::SessionInfo::GetCumulativeSnapshot>>>(
        std::make_tuple(std::vector<RemoteId>{info3, info1}));
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(CountersOf(batch[0].counters), SessionCounters(0, 0, 0, 3));
    EXPECT_EQ(CountersOf(batch[1].counters), SessionCounters(1, 0, 0, 0));
}

// A schedule acts when started (a wait of 0), or with the first IGMP
// command after its wait; a stopped one does not act.
TEST_F(IGMPTest, SchedulesActOnceTheirWaitIsOver) {
    RemoteId port;
    const RemoteId protocol = protocolOn(&port);
    const RemoteId v2 = session(protocol, W::IGMPv2, "239.0.0.1");
    const RemoteId v3 = session(protocol, W::IGMPv3, "239.0.0.2");
    const RemoteId info2 = client().do_send<W::SessionInfo::CreateMemberInfo>(std::make_tuple(v2));
    const RemoteId join = client().do_send<W::CreateJoinSchedule>(std::make_tuple(v2));
    const RemoteId leave = client().do_send<W::CreateLeaveSchedule>(std::make_tuple(v2));
    const RemoteId listenSchedule = client().do_send<W::CreateIPMulticastListenSchedule>(std::make_tuple(v3));
    client().do_send<W::Schedule::SetFilterMode>(std::make_tuple(listenSchedule, W::Exclude));
    client().do_send<W::Schedule::SetSourceList>(
        std::make_tuple(listenSchedule, std::vector<IPv4Address>{IPv4Address::FromString("10.0.0.9")}));

    // The join schedule acts as soon as it is started, so the group has a member right away.
    send<C::Schedule::Start>(join);
    EXPECT_EQ(groups(port), (std::map<std::uint32_t, int>{{kGroup1, 1}}));
    client().do_send<C::Schedule::SetInitialTimeToWait>(std::make_tuple(leave, std::int64_t{1}));
    send<C::Schedule::Start>(leave);
    EXPECT_EQ(groups(port), (std::map<std::uint32_t, int>{{kGroup1, 1}}));  // waits for the next IGMP command
    // The snapshot is an IGMP command, so it settles the leave first. v2 shows the join schedule's
    // report and the leave's message, and the group is empty afterwards.
    EXPECT_EQ(sessionCounters(info2), SessionCounters(0, 1, 1, 0));
    EXPECT_EQ(groups(port), (std::map<std::uint32_t, int>{}));

    client().do_send<C::Schedule::SetInitialTimeToWait>(std::make_tuple(listenSchedule, std::int64_t{1}));
    // Start and Stop are schedule commands, not IGMP ones, so nothing settles between them and the
    // stopped listen never acts. The next snapshot leaves the counts unchanged.
    send<C::Schedule::Start>(listenSchedule);
    send<C::Schedule::Stop>(listenSchedule);
    EXPECT_EQ(sessionCounters(info2), SessionCounters(0, 1, 1, 0));
    EXPECT_EQ(groups(port), (std::map<std::uint32_t, int>{}));
    // Starting it again through a schedule group, then sending any IGMP command, lets the listen
    // act. Here the snapshot is sent only for that, and its result is discarded. With Exclude, the
    // listen makes v3 a member.
    client().do_send<C::ScheduleGroup::Start>(std::make_tuple(std::vector<RemoteId>{listenSchedule}));
    sessionCounters(info2);
    EXPECT_EQ(groups(port), (std::map<std::uint32_t, int>{{kGroup2, 1}}));
    // actions counts how often the schedule acted: once, despite the earlier start and stop.
    EXPECT_EQ(server().onLoop([&] { return state().objects.get<IGMPAction>(listenSchedule)->actions; }), 1);
}

TEST_F(IGMPTest, RefusedValues) {
    const RemoteId protocol = protocolOn();
    const RemoteId v1 = session(protocol, W::IGMPv1, "239.0.0.1");
    const RemoteId v3 = session(protocol, W::IGMPv3, "239.0.0.2");
    const RemoteId join = client().do_send<W::CreateJoinSchedule>(std::make_tuple(v1));
    struct Row {
        std::function<void()> call;
        std::string name;
        std::string message;
    };
    // As in the ICMP tests, the command object is used only for its type, and the arguments are
    // copied into a closure for ErrorOf.
    auto raw = [this](auto command, auto... args) {
        using Command = decltype(command);
        return [this, args...] { client().do_send<Command>(std::make_tuple(args...)); };
    };
    // Each source becomes a node holding one string, the nested shape that the server flattens
    // into its source list.
    auto texts = [](std::vector<std::string> values) {
        std::vector<Orvanta::RPC::RecursiveAttribute> nodes;
        for (auto& text : values) nodes.emplace_back(std::vector<std::string>{text});
        return nodes;
    };
    const std::vector<Row> rows = {
        {raw(RawCreateSession{}, protocol, 0, std::string("239.0.0.1")), "InvalidConfig", "0"},
        {raw(RawCreateSession{}, protocol, 4, std::string("239.0.0.1")), "InvalidConfig", "4"},
        {raw(RawCreateSession{}, protocol, 2, std::string("10.0.0.1")), "InvalidConfig",
         "10.0.0.1 is not a multicast group"},
        {raw(RawCreateSession{}, protocol, 2, std::string("240.0.0.1")), "InvalidConfig",
         "240.0.0.1 is not a multicast group"},
        {raw(RawCreateSession{}, protocol, 2, std::string("ff02::1")), "BadIPAddress", "ff02::1"},
        {raw(W::Join{}, v3), "ConfigError", "IGMP.Join is not offered by a version 3 session"},
        {raw(W::Leave{}, v3), "ConfigError", "IGMP.Leave is not offered by a version 3 session"},
        {raw(RawListen{}, v1, 0, texts({})), "ConfigError",
         "IGMP.IPMulticastListen is not offered by a version 1 session"},
        {raw(RawListen{}, v3, 2, texts({})), "InvalidConfig", "2"},
        {raw(RawListen{}, v3, -1, texts({})), "InvalidConfig", "-1"},
        {raw(RawListen{}, v3, 1, texts({"10.0.0.1", "host"})), "BadIPAddress", "host"},
        {raw(W::CreateJoinSchedule{}, v3), "ConfigError",
         "IGMP.CreateJoinSchedule is not offered by a version 3 session"},
        {raw(W::CreateLeaveSchedule{}, v3), "ConfigError",
         "IGMP.CreateLeaveSchedule is not offered by a version 3 session"},
        {raw(W::CreateIPMulticastListenSchedule{}, v1), "ConfigError",
         "IGMP.CreateIPMulticastListenSchedule is not offered by a version 1 session"},
        {raw(RawSetFilterMode{}, join, 0), "ConfigError", "schedule " + join.toString() + " has no source filter"},
        {raw(W::Join{}, protocol), "InvalidConfig",
         "remote id " + protocol.toString() + " is of kind IGMP, not IGMPMemberSession"},
    };
    for (const Row& row : rows) {
        std::string message;
        EXPECT_EQ(ErrorOf(row.call, &message), ErrorTypeNames(row.name)) << row.message;
        EXPECT_EQ(message, row.message);
    }
    // Nothing changed: the version-3 session keeps its first filter.
    EXPECT_EQ(server().onLoop([&] { return state().objects.get<IGMPMember>(v3)->counts.v3Reports; }), 0);
}

// Sessions, schedules and statistics leave with their protocol and port.
TEST_F(IGMPTest, EverythingGoesWithTheProtocol) {
    RemoteId port;
    const RemoteId protocol = protocolOn(&port);
    const RemoteId v1 = session(protocol, W::IGMPv1, "239.0.0.1");
    const RemoteId join = client().do_send<W::CreateJoinSchedule>(std::make_tuple(v1));
    const RemoteId info = client().do_send<W::SessionInfo::CreateMemberInfo>(std::make_tuple(v1));
    const RemoteId all = client().do_send<W::ProtocolInfo::Create>(std::make_tuple(protocol));
    send<W::Join>(v1);
    // Destroying the protocol through the layer-3 command also ends v1's membership, even though
    // v1 never left the group.
    send<C::IGMP::Destroy>(protocol);
    EXPECT_EQ(groups(port), (std::map<std::uint32_t, int>{}));
    for (const RemoteId& gone : {v1, join, info, all}) {
        std::string message;
        // Schedule.Start is tried on ids of every kind; each call fails on the lookup itself, with
        // the same message.
        EXPECT_EQ(ErrorOf([&] { send<C::Schedule::Start>(gone); }, &message), ErrorTypeNames("InvalidConfig"));
        EXPECT_EQ(message, "no object with remote id " + gone.toString());
    }
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
