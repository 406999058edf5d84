// The simulated server's multi-session HTTP clients and servers over the
// wire: creation and refused arguments, the settings, runs against a
// server to their end, both sides' counters, batches and histories.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "areas/http/multi/HTTPMultiObjects.h"
#include "core/Inventory.h"
#include "core/Wire.h"
#include "core/WireCallSupport.h"

namespace kestrix {
namespace testserver {
namespace {

using Counters = ReplyCounters;

// Durations on the wire count 1,000,000 units per millisecond, so 5000 * kMs is five seconds and
// 3600000 * kMs is one hour; every duration in the tests below is written as a multiple of kMs.
constexpr long long kMs = 1000000;
// These are the values GetStatus answers for each stage of a client's run, from Configuration
// before Start to Finished or Stopped after it; the tests compare status() results against these
// names.
constexpr int kConfiguration = 100, kScheduled = 110, kRunning = 120, kFinished = 130, kStopped = 140;


using History = ReplyHistory;

// The counters as the other side sees them: directions swapped, aborts
// and resets swapped, nothing refused, a listener's state.
Counters Mirrored(const Counters& c, bool listening) {
    // The copy keeps every id the loops and assignments below leave alone, including the stamp at
    // 100, which callers overwrite themselves before comparing.
    Counters m = c;
    // Swaps ids 200, 210, 220 and 230 with 250, 260, 270 and 280: four pairs, ten apart, fifty
    // between partners.
    for (int id = 200; id < 240; id += 10) std::swap(m[id], m[id + 50]);
    // Swaps the five pairs 300..340 with 350..390 in the same way, so a value the client put at
    // 300 is expected at 350 on the server.
    for (int id = 300; id < 350; id += 10) std::swap(m[id], m[id + 50]);
    // Swapping 570 with 580 turns one side's count into the other side's. For example, a client
    // with 570 = 2 and 580 = 0 mirrors to 570 = 0 and 580 = 2.
    std::swap(m[570], m[580]);
    m[540] = 0;
    // A running server reports 120 = 0 and 601 = 1; a stopped one reports 120 = 1 and 601 = 0. The
    // CutRunsEndAsEachSideSees test checks this stopped pair at the end of its server section.
    m[120] = listening ? 0 : 1;
    m[601] = listening ? 1 : 0;
    // Reads 550 with at(), so the input must carry that id. It adds the 601 just set above: a
    // listening mirror of a client with 550 = 0 gets 700 = 1.
    m[700] = c.at(550) + m[601];
    return m;
}

// Count ids: an interval sample holds what they moved.
const std::vector<int> kMovingIds = {200, 210, 250, 260, 300, 310, 320, 350, 360, 370,
                                     510, 520, 530, 540, 560, 570, 580};

// A multi-server on port "b@h" (IPv4 10.0.0.41), started, and multi-clients
// on port "a@h".
class HTTPMultiSessions : public WireCallTest {
protected:
    // The base SetUp runs first so that server() and ok() are usable. Each test then gets two
    // ports on the first interface, an IPv4 stack on the server port, and a multi-server that has
    // been created but not yet started.
    void SetUp() override {
        WireCallTest::SetUp();
        // Reads the server's object store through onLoop and takes the first Interface; at(0)
        // throws if the simulated server has none.
        const RemoteId interface = server().onLoop([this] {
            return server().server().state().objects.all<Interface>().at(0)->id();
        });
        // Both ports share the one interface. Clients are always created on "a@h" and aim at the
        // address given to "b@h".
        clientPort_ = ok("Port.Create", {wire::Id(interface), wire::Text("a@h")});
        serverPort_ = ok("Port.Create", {wire::Id(interface), wire::Text("b@h")});
        ok("Port.SetMAC", {serverPort_, wire::Text("02:00:00:00:00:41")});
        const RecursiveAttribute stack = ok("IPv4.AddIPv4Protocol", {serverPort_});
        ok("IPv4.SetIP", {stack, wire::Text("10.0.0.41")});
        // The server's RemoteId is kept in multiServer_. Tests that need a listener must call
        // HTTP.MultiServer.Start on it themselves.
        multiServer_ = ok("HTTP.MultiServer.Create", {serverPort_});
    }
    // Turns a wire id back into a RemoteId and prints it, the form in which refusal messages name
    // objects, such as "remote id <id> is of kind ...".
    std::string idText(const RecursiveAttribute& id) { return RemoteId(RPC::Extract<long long>(id)).toString(); }

    // A client aimed at the server, with these settings (name -> value).
    RecursiveAttribute makeClient(const std::vector<std::pair<std::string, RecursiveAttribute>>& settings) {
        // Address and port are set before the caller's settings, so a settings row may override
        // either. Without both, Start answers IncompleteConfig.
        const RecursiveAttribute client = ok("HTTP.MultiClient.Create", {clientPort_});
        ok("HTTP.MultiClient.SetRemoteAddress", {client, wire::Text("10.0.0.41")});
        ok("HTTP.MultiClient.SetRemotePort", {client, wire::Int32(80)});
        // Each name is appended to "HTTP.MultiClient.", so the rows pass bare command names such
        // as "SetSessionSize", and every row takes the client plus a single value.
        for (const auto& setting : settings) ok("HTTP.MultiClient." + setting.first, {client, setting.second});
        return client;
    }
    // One wire call per read, so status() answers with the server's view at the moment of the
    // call.
    int status(const RecursiveAttribute& client) { return RPC::Extract<int>(ok("HTTP.MultiClient.GetStatus", {client})); }
    // Polls (bounded) until the client's run has ended.
    void awaitEnd(const RecursiveAttribute& client) {
        // Gives up after 500 polls of about 1 ms each without failing; a run still going after
        // that leaves status at kRunning, and the caller's own check of status then reports it.
        for (int poll = 0; poll < 500 && status(client) == kRunning; ++poll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    Counters snapshot(const std::string& family, const RecursiveAttribute& id) {
        // The reply is converted with ToCounters so tests can compare whole maps or pick single
        // ids with at().
        return ToCounters(ok("HTTP." + family + ".GetCumulativeSnapshot", {id}));
    }

    // These are set once per test in SetUp. clientPort_ and serverPort_ are what Create and
    // Destroy commands take; multiServer_ is the one server every test shares.
    RecursiveAttribute clientPort_, serverPort_, multiServer_;
};

// One refused call: the command, its argument list exactly as sent, the single error name
// expected, and the exact message text.
struct Refusal {
    std::string name;
    std::vector<RecursiveAttribute> args;
    std::string error;
    std::string message;
};

// Creation takes a port; every command refuses what a server would, and a
// refused value leaves the setting as it was.
TEST_F(HTTPMultiSessions, CommandsRefuseBadArgumentsAndLeaveTheSettings) {
    // The client c is never given an address here, which is what makes the Start row later refuse
    // with "remote address not set".
    const RecursiveAttribute c = ok("HTTP.MultiClient.Create", {clientPort_});
    const RecursiveAttribute s = multiServer_;
    // Collects kind() of every multi-client and then every multi-server, so the order is clients
    // first. The same lambda is reused after the destroys to show that none remain.
    const auto kinds = [this] {
        std::vector<std::string> found;
        for (const auto& o : server().server().state().objects.all<HTTPMultiClient>()) found.push_back(o->kind());
        for (const auto& o : server().server().state().objects.all<HTTPMultiServer>()) found.push_back(o->kind());
        return found;
    };
    EXPECT_EQ(server().onLoop(kinds), (std::vector<std::string>{"HTTPMultiClient", "HTTPMultiServer"}));

    // Ids are printed once because several expected messages embed them.
    const std::string client = idText(c), multiServer = idText(s);
    // The rows mix unknown ids, objects of the wrong kind, wrong argument counts and wire types
    // (TechnicalError), and values out of range. Ranges are probed at their first refused value,
    // such as 65536 for a port and 1048576 for a flow label.
    const std::vector<Refusal> rows = {
        {"HTTP.MultiClient.Create", {wire::Int64(9999)}, "InvalidConfig", "no object with remote id 9999"},
        {"HTTP.MultiClient.Create", {s}, "InvalidConfig",
         "remote id " + multiServer + " is of kind HTTPMultiServer, not Port"},
        {"HTTP.MultiClient.Create", {}, "TechnicalError",
         "HTTP.MultiClient.Create: expected a LIST of 1 arguments, got LIST[0]"},
        {"HTTP.MultiServer.Create", {c}, "InvalidConfig", "remote id " + client + " is of kind HTTPMultiClient, not Port"},
        {"HTTP.MultiClient.Start", {s}, "InvalidConfig",
         "remote id " + multiServer + " is of kind HTTPMultiServer, not HTTPMultiClient"},
        {"HTTP.MultiClient.Start", {c}, "IncompleteConfig", "remote address not set"},
        {"HTTP.MultiServer.Stop", {c}, "InvalidConfig",
         "remote id " + client + " is of kind HTTPMultiClient, not HTTPMultiServer"},
        {"HTTP.MultiClient.Destroy", {wire::Int64(9999)}, "InvalidConfig", "no object with remote id 9999"},
        {"HTTP.MultiClient.SetTotalDuration", {c, wire::Int64(-1)}, "InvalidConfig", "-1"},
        {"HTTP.MultiClient.SetTotalSize", {c, wire::Int64(-1)}, "InvalidRequestSize", "-1"},
        {"HTTP.MultiClient.SetTotalSize", {c, wire::Int32(5)}, "TechnicalError",
         "HTTP.MultiClient.SetTotalSize: argument 2: expected INT64[1], got INT32[1]"},
        {"HTTP.MultiClient.SetSessionDuration", {c, wire::Int64(-2)}, "InvalidConfig", "-2"},
        {"HTTP.MultiClient.SetSessionSize", {c, wire::Int64(-3)}, "InvalidRequestSize", "-3"},
        {"HTTP.MultiClient.SetSessionRateLimit", {c, wire::Int64(-4)}, "InvalidConfig", "-4"},
        {"HTTP.MultiClient.SetInitialTimeToWait", {c, wire::Int64(-5)}, "InvalidConfig", "-5"},
        {"HTTP.MultiClient.SetMaximumConcurrentRequests", {c, wire::Int32(0)}, "InvalidConfig", "0"},
        {"HTTP.MultiClient.SetMaximumConcurrentRequests", {c, wire::Int32(65536)}, "InvalidConfig", "65536"},
        {"HTTP.MultiClient.SetCumulativeConnectionLimit", {c, wire::Int32(-1)}, "InvalidConfig", "-1"},
        {"HTTP.MultiClient.SetRemoteAddress", {c, wire::Text("10.0.0")}, "BadIPAddress", "10.0.0"},
        {"HTTP.MultiClient.SetRemotePort", {c, wire::Int32(0)}, "InvalidPortNumber", "0"},
        {"HTTP.MultiClient.SetRemotePort", {c, wire::Int32(65536)}, "InvalidPortNumber", "65536"},
        {"HTTP.MultiClient.SetTypeOfService", {c, wire::Int32(256)}, "InvalidConfig", "256"},
        {"HTTP.MultiClient.SetFlowLabel", {c, wire::Int32(1048576)}, "InvalidConfig", "1048576"},
        {"HTTP.MultiClient.SetMaximumConcurrentConnectionAttempts", {c, wire::Int32(0)}, "InvalidConfig", "0"},
        {"HTTP.MultiClient.SetMaximumSegmentSize", {c, wire::Int32(0)}, "InvalidConfig", "0"},
        {"HTTP.MultiClient.SetReceiveWindowScale", {c, wire::Int32(9)}, "InvalidWindowScaleFactor", "9"},
        {"HTTP.MultiClient.SetSnapshotInterval", {c, wire::Int64(kMs)}, "InvalidConfig", "1000000"},
        {"HTTP.MultiClient.SetSnapshotBufferLength", {c, wire::Int64(0)}, "InvalidConfig", "0"},
        {"HTTP.MultiClient.SetHTTPMethod", {c, wire::Text("get")}, "InvalidConfig", "method get"},
        {"HTTP.MultiClient.SetLocalPortRange", {c, wire::Int32(20000), wire::Int32(0)}, "InvalidPortNumber", "0"},
        {"HTTP.MultiClient.SetLocalPortRange", {c, wire::Int32(20000)}, "TechnicalError",
         "HTTP.MultiClient.SetLocalPortRange: expected a LIST of 3 arguments, got LIST[2]"},
        {"HTTP.MultiClient.SetPragueEnabled", {c, wire::Int32(2)}, "InvalidConfig", "2"},
        {"HTTP.MultiClient.SetInitialWindowSize", {c, wire::Int32(65536)}, "InvalidConfig", "65536"},
        {"HTTP.MultiClient.SetWindowScaleEnabled", {c, wire::Int32(-1)}, "InvalidConfig", "-1"},
        {"HTTP.MultiClient.SetSlowStartThreshold", {c, wire::Int32(0)}, "InvalidConfig", "0"},
        {"HTTP.MultiClient.SetCongestionAvoidanceAlgorithm", {c, wire::Text("cubic")}, "InvalidCongestionAvoider",
         "cubic"},
        {"HTTP.MultiClient.GetCumulativeSnapshot/Batch", {wire::IdList({RemoteId(9999)})}, "InvalidConfig",
         "no object with remote id 9999"},
        {"HTTP.MultiClient.GetHistory", {s}, "InvalidConfig",
         "remote id " + multiServer + " is of kind HTTPMultiServer, not HTTPMultiClient"},
        {"HTTP.MultiServer.SetPort", {s, wire::Int32(0)}, "InvalidPortNumber", "0"},
        {"HTTP.MultiServer.SetMaximumSegmentSize", {s, wire::Int32(65536)}, "InvalidConfig", "65536"},
        {"HTTP.MultiServer.SetWindowScaleFactor", {s, wire::Int32(-1)}, "InvalidWindowScaleFactor", "-1"},
        {"HTTP.MultiServer.SetCongestionAvoidanceAlgorithm", {s, wire::Text("NEWRENO")}, "InvalidCongestionAvoider",
         "NEWRENO"},
        {"HTTP.MultiServer.SetSnapshotInterval", {s, wire::Int64(3600000 * kMs + 1)}, "InvalidConfig",
         "3600000000001"},
        {"HTTP.MultiServer.GetCumulativeSnapshot/Batch", {wire::IdList({RemoteId(RPC::Extract<long long>(c))})},
         "InvalidConfig", "remote id " + client + " is of kind HTTPMultiClient, not HTTPMultiServer"},
        {"HTTP.MultiServer.GetHistory/Batch", {L({s})}, "TechnicalError",
         "HTTP.MultiServer.GetHistory/Batch: argument 1: expected a remote-id list (INT64 or STRING), got LIST[1]"},
    };
    // Each row must answer code 101. ASSERT stops at the first row that doesn't, so a missing
    // refusal is reported by command name before its names or message are checked.
    for (const Refusal& row : rows) {
        const Answer answer = call(row.name, row.args);
        ASSERT_EQ(answer.code, 101) << row.name;
        EXPECT_EQ(answer.errorNames(), Names(row.error.c_str())) << row.name;
        EXPECT_EQ(answer.errorMessage(), row.message) << row.name;
    }
    // Once the address is set, the next Start is refused for the port instead, which shows that
    // Start checks the address before the port.
    ok("HTTP.MultiClient.SetRemoteAddress", {c, wire::Text("10.0.0.41")});
    const Answer noPort = call("HTTP.MultiClient.Start", {c});
    EXPECT_EQ(std::make_pair(noPort.errorNames(), noPort.errorMessage()),
              std::make_pair(Names("IncompleteConfig"), std::string("remote port not set")));
    // Two refused Starts leave the client in kConfiguration.
    EXPECT_EQ(status(c), kConfiguration);

    // Nothing refused was stored: the settings read as a new client's.
    const RecursiveAttribute fresh = ok("HTTP.MultiClient.Create", {clientPort_});
    // remoteAddress is left out of the tuple because c was given a valid one just above; every
    // other field touched by a refusal row is included.
    const auto settings = [this](const RecursiveAttribute& id) {
        // Objects are read directly on the loop through get<HTTPMultiClient>, which also covers
        // settings that have no get command on the wire.
        const auto object = server().server().state().objects.get<HTTPMultiClient>(RemoteId(RPC::Extract<long long>(id)));
        return std::make_tuple(object->totalDuration, object->totalSize, object->sessionDuration, object->sessionSize,
                               object->sessionRateLimit, object->initialTimeToWait, object->maximumConcurrentRequests,
                               object->cumulativeConnectionLimit, object->remotePort, object->typeOfService,
                               object->flowLabel, object->maximumConcurrentConnectionAttempts,
                               object->maximumSegmentSize, object->receiveWindowScale, object->method,
                               object->localPortRange, object->prague, object->initialWindowSize,
                               object->windowScaleEnabled, object->slowStartThreshold, object->congestionAvoidance);
    };
    // Each tuple is built inside onLoop, and the two results are compared outside it.
    EXPECT_EQ(server().onLoop([&] { return settings(c); }), server().onLoop([&] { return settings(fresh); }));

    // Destroying a client, or the port of a server, removes it.
    ok("HTTP.MultiClient.Destroy", {c});
    ok("HTTP.MultiClient.Destroy", {fresh});
    // Only the server's port is destroyed, never the server itself, yet the kinds list must come
    // back empty: removing the port takes the multi-server with it.
    ok("Port.Destroy", {serverPort_});
    EXPECT_EQ(server().onLoop(kinds), std::vector<std::string>{});
}

// One row per setting: its set command and value, the get command (if
// any) with the new object's answer, and where the value is kept.
struct Setting {
    // The set command's bare name; the loops add the "HTTP.MultiClient." or "HTTP.MultiServer."
    // prefix.
    std::string set;
    // This is a list because some commands take more than one value: SetLocalPortRange sends two.
    std::vector<RecursiveAttribute> value;
    // Empty means there is no get command, and the value is then read from the object through the
    // kept map.
    std::string get;
    // What a new object answers before the set, in the same wire type as the set value.
    RecursiveAttribute initial;
    // What is read back after the set. For most rows it is the value itself; for SetLocalPortRange
    // it is both ports as I32.
    RecursiveAttribute stored;
};

// Every setting reads back what was set, over the wire where a get
// command exists and in the object otherwise; a new object reads its
// defaults.
TEST_F(HTTPMultiSessions, SettingsReadBackWhatWasSet) {
    using MC = HTTPMultiClient;
    const RecursiveAttribute c = ok("HTTP.MultiClient.Create", {clientPort_});
    // Runs the reader on the server loop against the client object found by its RemoteId, and
    // returns the reader's wire value.
    const auto field = [this](const RecursiveAttribute& id, std::function<RecursiveAttribute(const MC&)> read) {
        return server().onLoop([&] {
            return read(*server().server().state().objects.get<MC>(RemoteId(RPC::Extract<long long>(id))));
        });
    };
    // There must be an entry for every row with an empty get, because kept.at throws on a missing
    // name. Each entry converts the field to the wire type its set command takes.
    const std::map<std::string, std::function<RecursiveAttribute(const MC&)>> kept = {
        {"SetTotalDuration", [](const MC& m) { return wire::Int64(m.totalDuration); }},
        {"SetTotalSize", [](const MC& m) { return wire::Int64(m.totalSize); }},
        {"SetSessionDuration", [](const MC& m) { return wire::Int64(m.sessionDuration); }},
        {"SetSessionSize", [](const MC& m) { return wire::Int64(m.sessionSize); }},
        {"SetSessionRateLimit", [](const MC& m) { return wire::Int64(m.sessionRateLimit); }},
        {"SetInitialTimeToWait", [](const MC& m) { return wire::Int64(m.initialTimeToWait); }},
        {"SetMaximumConcurrentRequests", [](const MC& m) { return wire::Int32(m.maximumConcurrentRequests); }},
        {"SetCumulativeConnectionLimit", [](const MC& m) { return wire::Int32(m.cumulativeConnectionLimit); }},
        {"SetRemoteAddress", [](const MC& m) { return wire::Text(m.remoteAddress); }},
        {"SetRemotePort", [](const MC& m) { return wire::Int32(m.remotePort); }},
        {"SetTypeOfService", [](const MC& m) { return wire::Int32(m.typeOfService); }},
        {"SetFlowLabel", [](const MC& m) { return wire::Int32(m.flowLabel); }},
    };
    // Each row changes a different setting, so every initial read still sees the client's default.
    // SetLocalPortRange is stored as given (30000 then 20000) even though the first port is the
    // larger one.
    const std::vector<Setting> clientRows = {
        {"SetTotalDuration", {wire::Int64(5000 * kMs)}, "", wire::Int64(0), wire::Int64(5000 * kMs)},
        {"SetTotalSize", {wire::Int64(123456)}, "", wire::Int64(0), wire::Int64(123456)},
        {"SetSessionDuration", {wire::Int64(20 * kMs)}, "", wire::Int64(0), wire::Int64(20 * kMs)},
        {"SetSessionSize", {wire::Int64(4096)}, "", wire::Int64(0), wire::Int64(4096)},
        {"SetSessionRateLimit", {wire::Int64(250000)}, "", wire::Int64(0), wire::Int64(250000)},
        {"SetInitialTimeToWait", {wire::Int64(3 * kMs)}, "", wire::Int64(0), wire::Int64(3 * kMs)},
        {"SetMaximumConcurrentRequests", {wire::Int32(12)}, "", wire::Int32(1), wire::Int32(12)},
        {"SetCumulativeConnectionLimit", {wire::Int32(40)}, "", wire::Int32(0), wire::Int32(40)},
        {"SetRemoteAddress", {wire::Text("2001:db8::7")}, "", wire::Text(""), wire::Text("2001:db8::7")},
        {"SetRemotePort", {wire::Int32(8080)}, "", wire::Int32(0), wire::Int32(8080)},
        {"SetTypeOfService", {wire::Int32(255)}, "", wire::Int32(0), wire::Int32(255)},
        {"SetFlowLabel", {wire::Int32(1048575)}, "", wire::Int32(0), wire::Int32(1048575)},
        {"SetMaximumConcurrentConnectionAttempts", {wire::Int32(3)}, "GetMaximumConcurrentConnectionAttempts",
         wire::Int32(16), wire::Int32(3)},
        {"SetMaximumSegmentSize", {wire::Int32(536)}, "GetMaximumSegmentSize", wire::Int32(1460), wire::Int32(536)},
        {"SetReceiveWindowScale", {wire::Int32(8)}, "GetReceiveWindowScale", wire::Int32(7), wire::Int32(8)},
        {"SetSnapshotInterval", {wire::Int64(250 * kMs)}, "GetSnapshotInterval", wire::Int64(1000 * kMs),
         wire::Int64(250 * kMs)},
        {"SetSnapshotBufferLength", {wire::Int64(3600)}, "GetSnapshotBufferLength", wire::Int64(60),
         wire::Int64(3600)},
        {"SetHTTPMethod", {wire::Text("DELETE")}, "GetHTTPMethod", wire::Text("GET"), wire::Text("DELETE")},
        {"SetLocalPortRange", {wire::Int32(30000), wire::Int32(20000)}, "GetLocalPortRange", I32({49152, 65535}),
         I32({30000, 20000})},
        {"SetPragueEnabled", {wire::Int32(1)}, "IsPragueEnabled", wire::Int32(0), wire::Int32(1)},
        {"SetInitialWindowSize", {wire::Int32(1)}, "GetInitialWindowSize", wire::Int32(65535), wire::Int32(1)},
        {"SetWindowScaleEnabled", {wire::Int32(0)}, "IsWindowScaleEnabled", wire::Int32(1), wire::Int32(0)},
        {"SetSlowStartThreshold", {wire::Int32(2147483647)}, "GetSlowStartThreshold", wire::Int32(1048576),
         wire::Int32(2147483647)},
        {"SetCongestionAvoidanceAlgorithm", {wire::Text("sack-with-cubic")}, "GetCongestionAvoidanceAlgorithm",
         wire::Text("newreno"), wire::Text("sack-with-cubic")},
    };
    // The order within a row matters: read the default, set the value, read again. The first read
    // fails if an earlier row had touched the same setting.
    for (const Setting& row : clientRows) {
        const auto read = [&] {
            // An empty get means the value is read from the object on the loop; otherwise it is
            // read over the wire with the get command.
            return row.get.empty() ? field(c, kept.at(row.set)) : ok("HTTP.MultiClient." + row.get, {c});
        };
        EXPECT_EQ(read(), row.initial) << row.set;
        // Arguments are the client id followed by the row's values, giving three arguments for
        // SetLocalPortRange.
        std::vector<RecursiveAttribute> args{c};
        args.insert(args.end(), row.value.begin(), row.value.end());
        // A successful set answers with an empty list.
        EXPECT_EQ(ok("HTTP.MultiClient." + row.set, args), L()) << row.set;
        EXPECT_EQ(read(), row.stored) << row.set;
    }

    const RecursiveAttribute s = multiServer_;
    // Every server row has a get command, so all reads go over the wire. Each value is at a
    // range's edge, such as port 65535, window scale factor 0 and slow-start threshold 1.
    const std::vector<Setting> serverRows = {
        {"SetPort", {wire::Int32(65535)}, "GetPort", wire::Int32(80), wire::Int32(65535)},
        {"SetMaximumSegmentSize", {wire::Int32(9000)}, "GetMaximumSegmentSize", wire::Int32(1460), wire::Int32(9000)},
        {"SetInitialWindowSize", {wire::Int32(16384)}, "GetInitialWindowSize", wire::Int32(65535), wire::Int32(16384)},
        {"SetWindowScaleEnabled", {wire::Int32(0)}, "IsWindowScaleEnabled", wire::Int32(1), wire::Int32(0)},
        {"SetWindowScaleFactor", {wire::Int32(0)}, "GetWindowScaleFactor", wire::Int32(7), wire::Int32(0)},
        {"SetSlowStartThreshold", {wire::Int32(1)}, "GetSlowStartThreshold", wire::Int32(1048576), wire::Int32(1)},
        {"SetCongestionAvoidanceAlgorithm", {wire::Text("none")}, "GetCongestionAvoidanceAlgorithm",
         wire::Text("newreno"), wire::Text("none")},
        {"SetPragueEnabled", {wire::Int32(1)}, "IsPragueEnabled", wire::Int32(0), wire::Int32(1)},
        {"SetSnapshotInterval", {wire::Int64(10 * kMs)}, "GetSnapshotInterval", wire::Int64(1000 * kMs),
         wire::Int64(10 * kMs)},
        {"SetSnapshotBufferLength", {wire::Int64(1)}, "GetSnapshotBufferLength", wire::Int64(60), wire::Int64(1)},
    };
    // The loop runs on the fixture's server, which is never started in this test.
    for (const Setting& row : serverRows) {
        EXPECT_EQ(ok("HTTP.MultiServer." + row.get, {s}), row.initial) << row.set;
        std::vector<RecursiveAttribute> args{s};
        args.insert(args.end(), row.value.begin(), row.value.end());
        EXPECT_EQ(ok("HTTP.MultiServer." + row.set, args), L()) << row.set;
        EXPECT_EQ(ok("HTTP.MultiServer." + row.get, {s}), row.stored) << row.set;
    }
}

// Eleven sessions of 1000 bytes (the last 500) at 1 MB/s, three at once:
// four 1 ms waves, then Finished with exactly the total size; the server
// counts the same sessions the other way round, and a batch answers as
// the single requests.
TEST_F(HTTPMultiSessions, ClientRunsToFinishedWithinItsTotalSize) {
    // The server must be listening before the client starts; otherwise the client's connection
    // attempts are refused, as the next test shows.
    ok("HTTP.MultiServer.Start", {multiServer_});
    // 10500 / 1000 gives ten full sessions and one of 500 bytes. At three at a time that is waves
    // of 3, 3, 3 and 2, the four waves that set 210 and 230 below.
    const RecursiveAttribute c = makeClient({{"SetSessionSize", wire::Int64(1000)},
                                             {"SetTotalSize", wire::Int64(10500)},
                                             {"SetMaximumConcurrentRequests", wire::Int32(3)}});
    EXPECT_EQ(status(c), kConfiguration);
    // IsFinished answers 0 for a client that has not run yet.
    EXPECT_EQ(ok("HTTP.MultiClient.IsFinished", {c}), wire::Int32(0));
    ok("HTTP.MultiClient.Start", {c});
    awaitEnd(c);
    // ASSERT stops here if the run did not end in time, since every count below assumes a finished
    // run.
    ASSERT_EQ(status(c), kFinished);
    EXPECT_EQ(ok("HTTP.MultiClient.IsFinished", {c}), wire::Int32(1));

    const Counters client = snapshot("MultiClient", c);
    // The run's span is read from the reply itself: 220 gives the start, and the end is four 1 ms
    // waves later.
    const long long begin = client.at(220), end = begin + 4 * kMs;
    // The whole map is expected, so any extra or missing id fails. For example, 300 = 10500 + 20 *
    // 44 = 11380, and 350 alone holds the 880.
    const Counters expected = {
        {100, client.at(100)}, {110, 1000 * kMs}, {120, 1},
        {200, 10500}, {210, 4 * kMs}, {220, begin}, {230, end}, {250, 0}, {260, 0}, {270, 0}, {280, 0},
        {300, 10500 + 20 * 44}, {310, 44}, {320, 4 * kMs}, {330, begin}, {340, end},
        {350, 20 * 44}, {360, 44}, {370, 4 * kMs}, {380, begin}, {390, end},
        {400, 2 * kMs}, {410, kMs}, {420, 3 * kMs}, {430, 0},
        {510, 11}, {520, 11}, {530, 0}, {540, 0}, {550, 0}, {560, 11}, {570, 0}, {580, 0},
        {600, 11}, {601, 0}, {602, 0}, {603, 0}, {604, 0}, {605, 0}, {606, 0}, {607, 0}, {608, 0}, {609, 0},
        {610, 0}, {700, 0}};
    EXPECT_EQ(client, expected);

    // The server counted the same eleven sessions, so its map is the client's mirrored as a
    // listener. Only 100 is copied over, because each snapshot carries its own stamp there.
    Counters server = snapshot("MultiServer", multiServer_);
    Counters mirrored = Mirrored(client, true);
    mirrored[100] = server.at(100);
    EXPECT_EQ(server, mirrored);

    // A second client sends one PUT session of 2000 bytes. Its counts separate the client ids that
    // rise with PUT from those that rise with GET.
    const RecursiveAttribute other = makeClient({{"SetSessionSize", wire::Int64(2000)},
                                                 {"SetTotalSize", wire::Int64(2000)},
                                                 {"SetHTTPMethod", wire::Text("PUT")}});
    ok("HTTP.MultiClient.Start", {other});
    awaitEnd(other);
    // Converts the wire ids to RemoteIds for a single /Batch call and returns one Counters per id,
    // in reply order.
    const auto batch = [this](const std::string& family, std::vector<RecursiveAttribute> ids) {
        std::vector<RemoteId> remote;
        for (const auto& id : ids) remote.push_back(RemoteId(RPC::Extract<long long>(id)));
        const RecursiveAttribute reply = ok("HTTP." + family + ".GetCumulativeSnapshot/Batch", {wire::IdList(remote)});
        std::vector<Counters> maps;
        for (const auto& map : reply.checkedElements<RecursiveAttribute>()) maps.push_back(ToCounters(map));
        return maps;
    };
    // other is asked for first, so the check below also shows that the reply follows the order of
    // the request.
    const std::vector<Counters> clients = batch("MultiClient", {other, c});
    ASSERT_EQ(clients.size(), 2u);
    // All entries of one batch carry the same 100, so a batch is stamped once. Single snapshots
    // differ there, which is why 100 is copied before each comparison.
    EXPECT_EQ(clients[0].at(100), clients[1].at(100));
    Counters single = snapshot("MultiClient", other);
    single[100] = clients[0].at(100);
    EXPECT_EQ(clients[0], single);
    // The first client's earlier snapshot is reused, which shows that its counters did not move
    // while other ran.
    single = client;
    single[100] = clients[1].at(100);
    EXPECT_EQ(clients[1], single);
    EXPECT_EQ(std::make_pair(single.at(250), clients[0].at(250)), std::make_pair(0LL, 2000LL)) << "PUT sends";

    const std::vector<Counters> servers = batch("MultiServer", {multiServer_});
    ASSERT_EQ(servers.size(), 1u);
    // The server is also compared against its own single snapshot, with 100 copied from the batch
    // as before.
    server = snapshot("MultiServer", multiServer_);
    server[100] = servers[0].at(100);
    EXPECT_EQ(servers[0], server);
    // The server's 200 holds the PUT's 2000 (the client's 250 mirrored), and its 250 holds the GET
    // client's 10500 (the client's 200 mirrored).
    EXPECT_EQ(std::make_pair(server.at(200), server.at(250)), std::make_pair(2000LL, 10500LL));
    // 11 sessions from the first client plus 1 from the PUT client.
    EXPECT_EQ(server.at(560), 12);
}

// Stopping the client, or its total duration, aborts its sessions (reset
// on the server), stopping the server resets them (aborted there); without
// a listening server the first attempts are refused; an initial wait is
// Scheduled.
TEST_F(HTTPMultiSessions, CutRunsEndAsEachSideSees) {
    // The listener is needed so the stopped and timed clients run, and so stopping it later cuts
    // the reset client.
    ok("HTTP.MultiServer.Start", {multiServer_});
    const RecursiveAttribute stopped = makeClient({{"SetMaximumConcurrentRequests", wire::Int32(2)}});
    ok("HTTP.MultiClient.Start", {stopped});
    // A 2 ms sleep lets the two sessions get under way. The client has no total set here, so it is
    // still running when checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(status(stopped), kRunning);
    ok("HTTP.MultiClient.Stop", {stopped});
    // Stop takes effect before it answers: the very next status already reads Stopped.
    EXPECT_EQ(status(stopped), kStopped);
    EXPECT_EQ(ok("HTTP.MultiClient.IsFinished", {stopped}), wire::Int32(1));
    const Counters a = snapshot("MultiClient", stopped);
    const long long ran = a.at(210);
    EXPECT_GE(ran, 2 * kMs);
    // Each session moves one byte per 1000 units of run time. For example, ran = 2,500,000 gives 2
    // * 2500 = 5000; integer division drops any partial byte.
    EXPECT_EQ(a.at(200), 2 * (ran / 1000));  // two sessions at 1 MB/s
    // The 310 term ceiling-divides each session's share by 1460, the default
    // GetMaximumSegmentSize. For example, 200 = 5000 gives 2500 per session, (2500 + 1459) / 1460
    // = 2, and 2 + 2 * 2 = 6.
    EXPECT_EQ((std::vector<long long>{a.at(510), a.at(560), a.at(570), a.at(580), a.at(550), a.at(360), a.at(310)}),
              (std::vector<long long>{2, 0, 2, 0, 0, 4 + 2, 2 + (a.at(200) / 2 + 1459) / 1460 * 2}));
    // The server is still listening, so it mirrors with listening = true. The two aborted sessions
    // at 570 turn into 580 = 2 on its side.
    Counters mirrored = Mirrored(a, true);
    Counters server = snapshot("MultiServer", multiServer_);
    mirrored[100] = server.at(100);
    EXPECT_EQ(server, mirrored);

    // A 3 ms limit on a single session yields exactly 3000 bytes and 210 = 3 ms, and the run
    // counts as Finished, not Stopped.
    const RecursiveAttribute timed = makeClient({{"SetTotalDuration", wire::Int64(3 * kMs)}});
    ok("HTTP.MultiClient.Start", {timed});
    awaitEnd(timed);
    EXPECT_EQ(status(timed), kFinished);
    const Counters t = snapshot("MultiClient", timed);
    EXPECT_EQ((std::vector<long long>{t.at(120), t.at(200), t.at(210), t.at(510), t.at(560), t.at(570), t.at(550)}),
              (std::vector<long long>{1, 3000, 3 * kMs, 1, 0, 1, 0}));

    // A million bytes at 1 MB/s would take a second, so the session is still running when the
    // server is stopped on the next line.
    const RecursiveAttribute reset = makeClient({{"SetSessionSize", wire::Int64(1000000)}});
    ok("HTTP.MultiClient.Start", {reset});
    ok("HTTP.MultiServer.Stop", {multiServer_});
    // The server's stop ends the client's run at once, and the run reads as Finished.
    EXPECT_EQ(status(reset), kFinished);
    const Counters b = snapshot("MultiClient", reset);
    // This time the count lands in 580 rather than 570. Example: 200 = 3000 gives 310 = 1 + 1 +
    // (3000 + 1459) / 1460 = 4.
    EXPECT_EQ((std::vector<long long>{b.at(510), b.at(560), b.at(570), b.at(580), b.at(310), b.at(360)}),
              (std::vector<long long>{1, 0, 0, 1, 1 + 1 + (b.at(200) + 1459) / 1460, 2}));
    server = snapshot("MultiServer", multiServer_);
    // The server's counts add up over this test's runs. The reset client's 580 = 1 lands in the
    // server's 570. The server's 580 = 3 is the stopped client's two plus the timed client's one,
    // both swapped from their 570.
    EXPECT_EQ(std::make_pair(server.at(570), server.at(580)), std::make_pair(1LL, 3LL));
    // The stopped server reports 120 = 1 and 601 = 0, the same as Mirrored with listening = false.
    EXPECT_EQ(std::make_pair(server.at(120), server.at(601)), std::make_pair(1LL, 0LL));

    // Nothing listens any more, so all five concurrent attempts are refused: 510 and 540 are 5,
    // 520 is 0, and no bytes are sent.
    const RecursiveAttribute refused = makeClient({{"SetMaximumConcurrentRequests", wire::Int32(5)}});
    ok("HTTP.MultiClient.Start", {refused});
    EXPECT_EQ(status(refused), kFinished);
    const Counters r = snapshot("MultiClient", refused);
    // With no data moved, 330 and 340 both equal 380. The 300 total is checked as 100 across the
    // five attempts.
    EXPECT_EQ((std::vector<long long>{r.at(510), r.at(520), r.at(540), r.at(310), r.at(360), r.at(300), r.at(200),
                                      r.at(400), r.at(330), r.at(340)}),
              (std::vector<long long>{5, 0, 5, 5, 5, 100, 0, 0, r.at(380), r.at(380)}));

    // A 10-second initial wait keeps the client Scheduled past the status check. Stop ends it from
    // that state with no session started.
    const RecursiveAttribute waiting = makeClient({{"SetInitialTimeToWait", wire::Int64(10000 * kMs)}});
    ok("HTTP.MultiClient.Start", {waiting});
    EXPECT_EQ(status(waiting), kScheduled);
    ok("HTTP.MultiClient.Stop", {waiting});
    EXPECT_EQ(status(waiting), kStopped);
    EXPECT_EQ(snapshot("MultiClient", waiting).at(510), 0);
}

// Each sample is stamped with its interval's start; the cumulative one
// counts to its end, the interval one what moved within it; the newest
// matches the snapshot, and another connection's batch gets the same
// closed samples.
TEST_F(HTTPMultiSessions, HistorySamplesAddUpToTheSnapshot) {
    ok("HTTP.MultiServer.Start", {multiServer_});
    // Three sessions of 10000 bytes at 1 MB/s, one at a time, make a run of about 30 ms in 10 ms
    // samples.
    const RecursiveAttribute c = makeClient({{"SetSnapshotInterval", wire::Int64(10 * kMs)},
                                             {"SetSessionSize", wire::Int64(10000)},
                                             {"SetTotalSize", wire::Int64(30000)}});
    ok("HTTP.MultiClient.Start", {c});
    awaitEnd(c);
    ASSERT_EQ(status(c), kFinished);
    // A History holds parallel interval and cumulative lists plus a time at which it was read.
    const History history = ToHistory(ok("HTTP.MultiClient.GetHistory", {c}));
    const Counters last = snapshot("MultiClient", c);
    ASSERT_EQ(history.interval.size(), history.cumulative.size());
    ASSERT_GE(history.cumulative.size(), 4u);  // 30 ms in 10 ms samples

    std::vector<long long> starts, expectedStarts;
    Counters sums;
    // Sample k's interval and cumulative entries describe the same 10 ms interval, indexed
    // together.
    for (std::size_t k = 0; k < history.cumulative.size(); ++k) {
        const Counters& interval = history.interval[k];
        const Counters& cumulative = history.cumulative[k];
        // A cumulative sample's 100 is the start of its interval, not the moment it was read.
        const long long start = cumulative.at(100);
        starts.push_back(start);
        expectedStarts.push_back(history.cumulative.front().at(100) + static_cast<long long>(k) * 10 * kMs);
        // The interval's 110 is its length, cut at history.time for the newest, still-open sample.
        // For example, start T with time T + 4 ms gives 4 ms. The cumulative 110 is always 10 ms.
        EXPECT_EQ((std::vector<long long>{interval.at(100), interval.at(110), cumulative.at(110)}),
                  (std::vector<long long>{start, std::min(start + 10 * kMs, history.time) - start, 10 * kMs}))
            << "sample " << k;
        // sums keeps running totals of the interval values, so after sample k it must equal
        // cumulative sample k for every moving id. Cumulative counts therefore start from zero
        // before the first sample.
        Counters counted;
        for (int id : kMovingIds) {
            sums[id] += interval.at(id);
            counted[id] = cumulative.at(id);
        }
        EXPECT_EQ(counted, sums) << "sample " << k;
    }
    EXPECT_EQ(starts, expectedStarts);
    // The first start is aligned to a multiple of the 10 ms interval.
    EXPECT_EQ(starts.front() % (10 * kMs), 0);
    Counters newest = history.cumulative.back(), now = last;
    // 100 and 110 are dropped because the snapshot's stamp and span differ from the newest
    // sample's; every other id must match.
    for (int id : {100, 110}) newest.erase(id), now.erase(id);
    EXPECT_EQ(newest, now);
    EXPECT_EQ(now.at(200), 30000);

    // A second RPC connection shows that history is kept on the server, not per connection.
    std::unique_ptr<RPC::Client> other = Connect(server());
    const RecursiveAttribute batch =
        Call(*other, "HTTP.MultiClient.GetHistory/Batch", L({wire::IdList({RemoteId(RPC::Extract<long long>(c))})}))
            .payload;
    const auto& entries = batch.checkedElements<RecursiveAttribute>();
    ASSERT_EQ(entries.size(), 1u);
    const History again = ToHistory(entries[0]);
    // The newest sample is still open and may have grown between the two reads, so only the closed
    // samples must match exactly.
    const std::size_t closed = history.cumulative.size() - 1;  // all but the newest
    ASSERT_GE(again.cumulative.size(), closed);
    for (std::size_t k = 0; k < closed; ++k) {
        EXPECT_EQ(again.cumulative[k], history.cumulative[k]) << "sample " << k;
        EXPECT_EQ(again.interval[k], history.interval[k]) << "sample " << k;
    }

    // The server keeps its own history with the same rule: its newest cumulative sample matches
    // its snapshot apart from 100 and 110.
    const History serverHistory = ToHistory(ok("HTTP.MultiServer.GetHistory", {multiServer_}));
    ASSERT_FALSE(serverHistory.cumulative.empty());
    Counters serverNewest = serverHistory.cumulative.back();
    Counters serverNow = snapshot("MultiServer", multiServer_);
    for (int id : {100, 110}) serverNewest.erase(id), serverNow.erase(id);
    EXPECT_EQ(serverNewest, serverNow);
    // The client's 30000 bytes at 200 show up at the server's 250, swapped as in Mirrored.
    EXPECT_EQ(serverNow.at(250), 30000);
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
