// The simulated server's interface monitors over the wire: what each
// direction counts, switches and filters, stop, start and clear, the batch
// and the arguments a real server refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "areas/monitor/MonitorObjects.h"
#include "areas/monitor/MonitorTestSupport.h"

namespace kestrix {
namespace testserver {
namespace {

using MonitorCommands = MonitorTest;

// Times on the wire are nanoseconds. kSecond is the interval duration a new monitor answers
// (checked near the end), so every expected map here uses it.
constexpr long long kGap = 100000;  // 0.1 ms
constexpr long long kSecond = 1000000000;

// Refused requests: command, arguments, short error name and message.
struct MonitorRefusal {
    std::string command;
    std::vector<RecursiveAttribute> args;
    // The name goes through ErrorTypeNames before it is compared with the answer's error names;
    // the message must match the answer's text exactly.
    std::string error;
    std::string message;
};

// A port's frames are sent on its interface and received on every
// interface that holds a port, its own too; an interface without ports
// sees nothing, a stopped monitor counts nothing and one not yet started
// answers a period starting at 0. Frames sent before the start are left
// out.
TEST_F(MonitorCommands, EachDirectionFollowsTheStreamsOfTheServer) {
    // sending and idle sit on interfaces_[0], the interface of ports_[0], which the stream sends
    // on. receiving sits on interfaces_[1] and portless on interfaces_[2]. idle is never started.
    const RecursiveAttribute sending = monitor(interfaces_[0]);
    const RecursiveAttribute receiving = monitor(interfaces_[1]);
    const RecursiveAttribute portless = monitor(interfaces_[2]);
    const RecursiveAttribute idle = monitor(interfaces_[0]);
    const RecursiveAttribute sent = stream(ports_[0], {60, 100}, 10, kGap);

    // The first run goes before any start. At 0.1 ms apart its ten frames end near 1 ms, so the 5
    // ms sleep puts the whole run before the monitors start.
    startStream(sent);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the run is over
    for (const RecursiveAttribute& m : {sending, receiving, portless}) ok("InterfaceMonitor.Start", {m});
    // The period start is read back from the reply's own key 100 because only the server knows the
    // start time. The map holds nothing, so the earlier run was left out.
    EXPECT_EQ(counters(sending).second, ExpectedMonitorMap(counters(sending).second.at(100), kSecond, {}, {}));

    // startStream returns the run's start time. From it SentRun rebuilds the sent times and sizes
    // that ExpectedMonitorMap folds into counters.
    const long long t0 = startStream(sent);
    const std::vector<SentSized> frames = SentRun(t0, 10, kGap, {60, 100});
    const ReplyCounters got = awaitCount(sending, 300, 10);
    const long long started = got.at(100);
    // The start came before the run, so the whole run falls inside the period.
    EXPECT_LT(started, t0);
    // The sending interface also holds the port, so each frame counts both as sent and as
    // received.
    EXPECT_EQ(got, ExpectedMonitorMap(started, kSecond, frames, frames));
    const ReplyCounters received = awaitCount(receiving, 200, 10);
    // The receiving interface counts the same frames as received only, and nothing as sent.
    EXPECT_EQ(received, ExpectedMonitorMap(received.at(100), kSecond, frames, {}));
    const auto nothing = counters(portless);
    // The reply time (first) is at or after the last frame, so the empty map is not just an early
    // read.
    EXPECT_GE(nothing.first, frames.back().at);
    EXPECT_EQ(nothing.second, ExpectedMonitorMap(nothing.second.at(100), kSecond, {}, {}));
    // A monitor never started answers a period starting at 0 with nothing counted.
    EXPECT_EQ(counters(idle).second, ExpectedMonitorMap(0, kSecond, {}, {}));
}

// Each monitor starts with its settings; the run is counted by each as its
// switches and filters say.
TEST_F(MonitorCommands, SwitchesAndFiltersChooseTheFramesCounted) {
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, RecursiveAttribute>> settings;
        std::vector<long long> rxSizes, txSizes;  // the sizes counted; frame 'a' is 60 bytes, 'b' 100
    };
    const std::vector<long long> both = {60, 100};
    // "off and on" ends enabled and counts all. "rx filter undone" shows that an empty filter lets
    // every frame through for its direction while the other direction keeps the shared filter.
    // "nothing matches" filters out every size sent.
    const std::vector<Row> rows = {
        {"defaults", {}, both, both},
        {"rx off", {{"SetRxEnabled", wire::Int32(0)}}, {}, both},
        {"tx off", {{"SetTxEnabled", wire::Int32(0)}}, both, {}},
        {"off and on", {{"SetRxEnabled", wire::Int32(0)}, {"SetRxEnabled", wire::Int32(1)}}, both, both},
        {"both filtered", {{"SetFilter", wire::Text("len == 60")}}, {60}, {60}},
        {"rx filtered", {{"SetRxFilter", wire::Text("ether[0] == 0x62")}}, {100}, both},
        {"tx filtered", {{"SetTxFilter", wire::Text("len > 60 and ether[99] = 98")}}, both, {100}},
        {"rx filter undone", {{"SetFilter", wire::Text("len == 60")}, {"SetRxFilter", wire::Text("")}}, both, {60}},
        {"nothing matches", {{"SetFilter", wire::Text("len < 60")}}, {}, {}},
    };
    // Every monitor is on interfaces_[0] and is set up and started before the one run, so all see
    // the same frames and differ only by their settings.
    std::vector<RecursiveAttribute> monitors;
    for (const Row& row : rows) {
        monitors.push_back(monitor(interfaces_[0]));
        for (const auto& setting : row.settings) ok("InterfaceMonitor." + setting.first, {monitors.back(), setting.second});
        ok("InterfaceMonitor.Start", {monitors.back()});
    }
    const long long t0 = startStream(stream(ports_[0], both, 10, kGap));
    // Only the defaults monitor is awaited; the others are read afterwards, when the whole run has
    // been sent.
    awaitCount(monitors[0], 300, 10);

    const std::vector<SentSized> frames = SentRun(t0, 10, kGap, both);
    // Keeps the frames of the listed sizes in sent order. An empty list keeps none, which is how a
    // row says a direction counts nothing.
    const auto ofSizes = [&frames](const std::vector<long long>& sizes) {
        std::vector<SentSized> kept;
        for (const SentSized& frame : frames) {
            if (std::find(sizes.begin(), sizes.end(), frame.size) != sizes.end()) kept.push_back(frame);
        }
        return kept;
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Each monitor is checked against its own period start, since each started at its own
        // time.
        const ReplyCounters got = counters(monitors[i]).second;
        EXPECT_EQ(got, ExpectedMonitorMap(got.at(100), kSecond, ofSizes(rows[i].rxSizes), ofSizes(rows[i].txSizes)))
            << rows[i].name;
    }
}

// A switch turned off, or a filter that keeps nothing, set while frames go:
// the frames sent before it count, also those not yet read, and none after;
// the other direction goes on.
TEST_F(MonitorCommands, ASettingCountsFromTheTimeItIsSet) {
    // kMonitorMs is one millisecond in nanoseconds (the refusal of -20 * kMonitorMs reads
    // -20000000). Frames therefore go every 0.5 ms, and the 1000 of them take about half a second,
    // long enough to change a setting inside the run.
    constexpr long long gap = kMonitorMs / 2;
    constexpr long long count = 1000;
    const std::vector<std::pair<std::string, RecursiveAttribute>> rows = {
        {"InterfaceMonitor.SetRxEnabled", wire::Int32(0)},
        {"InterfaceMonitor.SetRxFilter", wire::Text("len < 60")},
    };
    for (const auto& row : rows) {
        const RecursiveAttribute m = monitor(interfaces_[0]);
        ok("InterfaceMonitor.Start", {m});
        const long long t0 = startStream(stream(ports_[0], {80}, count, gap));
        // read is the received count once at least 20 are in.
        const long long read = awaitAtLeast(m, 200, 20).at(200);
        // At 0.5 ms a frame, the 20 ms sleep sends 20 * kMonitorMs / gap = 40 more frames that
        // were not read before the setting.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ok(row.first, {m, row.second});
        const long long rx = counters(m).second.at(200);
        // Those 40 count even though the monitor takes them in only when the setting is made.
        EXPECT_GE(rx, read + 20 * kMonitorMs / gap) << row.first;
        // The setting must land inside the run, and the cut of frames below needs rx within count.
        ASSERT_LT(rx, count) << row.first;

        // Waits until all 1000 count as sent: the other direction goes on.
        const ReplyCounters got = awaitCount(m, 300, count);
        const std::vector<SentSized> frames = SentRun(t0, count, gap, {80});
        // Received counts keep only the first rx frames of the run; sent counts keep all of them.
        EXPECT_EQ(got, ExpectedMonitorMap(got.at(100), kSecond,
                                          std::vector<SentSized>(frames.begin(), frames.begin() + rx), frames))
            << row.first;
    }
}

// A stop keeps the counters and counts nothing more; a clear empties them
// and starts the period at its time; a start counts anew, and a clear of
// a running monitor goes on counting.
TEST_F(MonitorCommands, StopClearAndStartAgain) {
    const RecursiveAttribute m = monitor(interfaces_[0]);
    const RecursiveAttribute watch = monitor(interfaces_[0]);  // runs throughout
    const RecursiveAttribute sent = stream(ports_[0], {64}, 10, kGap);
    ok("InterfaceMonitor.Start", {m});
    ok("InterfaceMonitor.Start", {watch});
    const long long t0 = startStream(sent);
    const ReplyCounters first = awaitCount(m, 300, 10);
    awaitCount(watch, 300, 10);  // taken in before the run restarts
    // Both directions count all ten frames of the run.
    EXPECT_EQ(first, ExpectedMonitorMap(first.at(100), kSecond, SentRun(t0, 10, kGap, {64}), SentRun(t0, 10, kGap, {64})));

    ok("InterfaceMonitor.Stop", {m});
    // A second stop of a stopped monitor is still accepted.
    ok("InterfaceMonitor.Stop", {m});
    startStream(sent);
    // watch reaching 20 shows the second run was counted by a running monitor, while m, stopped,
    // stays as it was.
    awaitCount(watch, 300, 20);
    EXPECT_EQ(counters(m).second, first);

    // The reply time before the clear; the clear's new period start must come after it.
    const auto beforeClear = counters(m).first;
    ok("InterfaceMonitor.ClearCounters", {m});
    const ReplyCounters cleared = counters(m).second;
    EXPECT_GT(cleared.at(100), beforeClear);
    EXPECT_EQ(cleared, ExpectedMonitorMap(cleared.at(100), kSecond, {}, {}));

    // A start after the clear counts anew from its own time, later than the clear.
    ok("InterfaceMonitor.Start", {m});
    const long long t1 = startStream(sent);
    const ReplyCounters second = awaitCount(m, 300, 10);
    EXPECT_GT(second.at(100), cleared.at(100));
    const std::vector<SentSized> run = SentRun(t1, 10, kGap, {64});
    EXPECT_EQ(second, ExpectedMonitorMap(second.at(100), kSecond, run, run));

    // A clear of a running monitor empties the counters but leaves it running, so the next run
    // counts in full.
    ok("InterfaceMonitor.ClearCounters", {m});
    const long long t2 = startStream(sent);
    const ReplyCounters third = awaitCount(m, 300, 10);
    const std::vector<SentSized> again = SentRun(t2, 10, kGap, {64});
    EXPECT_EQ(third, ExpectedMonitorMap(third.at(100), kSecond, again, again));
}

// The batch answers each id as the single request does, all at one time;
// the empty list gets the empty list.
TEST_F(MonitorCommands, BatchedCountersAnswerEachId) {
    // a is on interfaces_[0] and b on interfaces_[1]. The run goes on ports_[1], so both receive
    // it.
    const RecursiveAttribute a = monitor(interfaces_[0]);
    const RecursiveAttribute b = monitor(interfaces_[1]);
    // b's sent filter keeps only 1-byte frames and the run sends 70 and 90, so the two monitors
    // answer different maps.
    ok("InterfaceMonitor.SetTxFilter", {b, wire::Text("len == 1")});
    ok("InterfaceMonitor.Start", {a});
    ok("InterfaceMonitor.Start", {b});
    startStream(stream(ports_[1], {70, 90}, 10, kGap));
    // Both are awaited on the received count before the batch, so the batch and the single
    // requests below read settled counters.
    awaitCount(a, 200, 10);
    awaitCount(b, 200, 10);

    // a is named twice. Each entry must still answer as a single request does, since reading
    // counters does not use them up.
    const RecursiveAttribute batch = ok("InterfaceMonitor.GetCounters/Batch", {wire::IdList({
        RemoteId(RPC::Extract<long long>(a)), RemoteId(RPC::Extract<long long>(b)), RemoteId(RPC::Extract<long long>(a))})});
    const auto& entries = batch.checkedElements<RecursiveAttribute>();
    ASSERT_EQ(entries.size(), 3u);
    const std::vector<RecursiveAttribute> ids = {a, b, a};
    long long time = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Each entry is a pair of reply time and counters.
        const auto& parts = entries[i].checkedElements<RecursiveAttribute>();
        ASSERT_EQ(parts.size(), 2u);
        // The first entry's time is taken as the batch's time, and every entry must carry it.
        if (i == 0) time = RPC::Extract<long long>(parts[0]);
        EXPECT_EQ(RPC::Extract<long long>(parts[0]), time);
        EXPECT_EQ(ToCounters(parts[1]), counters(ids[i]).second) << i;
    }
    // An empty id list gets an empty list from both batch commands.
    EXPECT_EQ(ok("InterfaceMonitor.GetCounters/Batch", {I64({})}), L());
    EXPECT_EQ(ok("InterfaceMonitor.GetHistoryCounters/Batch", {I64({})}), L());
}

TEST_F(MonitorCommands, ArgumentsARealServerRefuses) {
    const RecursiveAttribute m = monitor(interfaces_[0]);
    // The ids as text, as they appear in the error messages.
    const std::string id = RemoteId(RPC::Extract<long long>(m)).toString();
    const std::string port = RemoteId(RPC::Extract<long long>(ports_[0])).toString();
    const std::string interface = RemoteId(RPC::Extract<long long>(interfaces_[0])).toString();
    // The rows cover a wrong kind of object, an unknown id, a wrong number or type of arguments,
    // filters that do not parse, enable values 2 and -1, intervals of zero and below, and buffer
    // lengths 0 and 3601.
    const std::vector<MonitorRefusal> rows = {
        {"InterfaceMonitor.Create", {ports_[0]}, "InvalidConfig", "remote id " + port + " is of kind Port, not Interface"},
        {"InterfaceMonitor.Create", {}, "TechnicalError",
         "InterfaceMonitor.Create: expected a LIST of 1 arguments, got LIST[0]"},
        {"InterfaceMonitor.Start", {interfaces_[0]}, "InvalidConfig",
         "remote id " + interface + " is of kind Interface, not InterfaceMonitor"},
        {"InterfaceMonitor.Stop", {wire::Int64(987654)}, "InvalidConfig", "no object with remote id 987654"},
        {"InterfaceMonitor.ClearCounters", {m, m}, "TechnicalError",
         "InterfaceMonitor.ClearCounters: expected a LIST of 1 arguments, got LIST[2]"},
        {"InterfaceMonitor.SetFilter", {m, wire::Text("udp port")}, "BadFilter", "udp port"},
        {"InterfaceMonitor.SetRxFilter", {m, wire::Text("len >= 60 and")}, "BadFilter", "len >= 60 and"},
        {"InterfaceMonitor.SetTxFilter", {m, wire::Int32(1)}, "TechnicalError",
         "InterfaceMonitor.SetTxFilter: argument 2: expected STRING[1], got INT32[1]"},
        {"InterfaceMonitor.SetRxEnabled", {m, wire::Int32(2)}, "InvalidConfig", "2"},
        {"InterfaceMonitor.SetTxEnabled", {m, wire::Int32(-1)}, "InvalidConfig", "-1"},
        {"InterfaceMonitor.SetTxEnabled", {m, wire::Int64(1)}, "TechnicalError",
         "InterfaceMonitor.SetTxEnabled: argument 2: expected INT32[1], got INT64[1]"},
        {"InterfaceMonitor.SetRxEnabled", {m}, "TechnicalError",
         "InterfaceMonitor.SetRxEnabled: expected a LIST of 2 arguments, got LIST[1]"},
        {"InterfaceMonitor.SetIntervalDuration", {m, wire::Int64(0)}, "InvalidConfig", "0"},
        {"InterfaceMonitor.SetIntervalDuration", {m, wire::Int64(-20 * kMonitorMs)}, "InvalidConfig", "-20000000"},
        {"InterfaceMonitor.SetIntervalDuration", {m, wire::Int32(20)}, "TechnicalError",
         "InterfaceMonitor.SetIntervalDuration: argument 2: expected INT64[1], got INT32[1]"},
        {"InterfaceMonitor.SetIntervalBufferLength", {m, wire::Int64(0)}, "InvalidConfig", "0"},
        {"InterfaceMonitor.SetIntervalBufferLength", {m, wire::Int64(3601)}, "InvalidConfig", "3601"},
        {"InterfaceMonitor.GetIntervalDuration", {ports_[0]}, "InvalidConfig",
         "remote id " + port + " is of kind Port, not InterfaceMonitor"},
        {"InterfaceMonitor.GetCounters/Batch", {wire::IdList({RemoteId(RPC::Extract<long long>(m)),
                                                              RemoteId(RPC::Extract<long long>(ports_[0]))})},
         "InvalidConfig", "remote id " + port + " is of kind Port, not InterfaceMonitor"},
        {"InterfaceMonitor.GetHistoryCounters/Batch", {L({m})}, "TechnicalError",
         "InterfaceMonitor.GetHistoryCounters/Batch: argument 1: expected a remote-id list (INT64 or STRING), got "
         "LIST[1]"},
        {"InterfaceMonitor.GetHistoryCounters", {m, m}, "TechnicalError",
         "InterfaceMonitor.GetHistoryCounters: expected a LIST of 1 arguments, got LIST[2]"},
    };
    for (const MonitorRefusal& row : rows) {
        const Answer answer = call(row.command, row.args);
        // Every refusal must answer code 101; the ASSERT stops at the first row that does not and
        // names its command.
        ASSERT_EQ(answer.code, 101) << row.command;
        EXPECT_EQ(std::make_pair(answer.errorNames(), answer.errorMessage()),
                  std::make_pair(ErrorTypeNames(row.error), row.message))
            << row.command;
    }

    // Nothing refused changed a setting.
    const RemoteId monitorId(RPC::Extract<long long>(m));
    // Reads the monitor's settings straight from the server state, run through onLoop, which hands
    // back the tuple.
    const auto settings = [&] {
        const auto held = server().server().state().objects.get<InterfaceMonitor>(monitorId);
        return std::make_tuple(held->rxEnabled, held->txEnabled, held->rxFilter, held->txFilter);
    };
    // Both directions are still on and both filters empty, so none of the refused setters changed
    // anything.
    EXPECT_EQ(server().onLoop(settings), std::make_tuple(true, true, std::string(), std::string()));
    // The interval duration and buffer length are still kSecond and 10 after the refused values.
    EXPECT_EQ(ok("InterfaceMonitor.GetIntervalDuration", {m}), wire::Int64(kSecond));
    EXPECT_EQ(ok("InterfaceMonitor.GetIntervalBufferLength", {m}), wire::Int64(10));

    // A monitor goes with its interface.
    server().onLoop([&] {
        // Removing the interface from the state takes its monitor with it, so the monitor's id is
        // unknown afterwards.
        server().server().state().objects.remove(RemoteId(RPC::Extract<long long>(interfaces_[0])));
        return 0;
    });
    const Answer gone = call("InterfaceMonitor.GetCounters", {m});
    ASSERT_EQ(gone.code, 101);
    EXPECT_EQ(gone.errorMessage(), "no object with remote id " + id);
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
