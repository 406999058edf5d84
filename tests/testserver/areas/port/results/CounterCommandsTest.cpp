// The receive counters of the simulated ports, driven by the library's RPC
// client: the frames the world delivers to a port count on top of its
// background, sorted by their destination MAC, in the snapshot and in the
// history alike, from the last reset. The ports here are not started, so
// that they count no background and the counts are exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "areas/http/multi/HTTPMultiObjects.h"
#include "areas/port/PortClientFixture.h"
#include "areas/stream/StreamObjects.h"
#include "communication/HTTPMultiClientTypes.h"
#include "communication/Layer3Commands.h"
#include "communication/PortCounterTypes.h"
#include "communication/StreamCommands.h"
#include "core/ServerState.h"

namespace kestrix {
namespace testserver {
namespace {

namespace PortCmd = Orvanta::Communication::Port;
namespace StreamCmd = Orvanta::Communication::Stream;
namespace FrameCmd = Orvanta::Communication::Frame;
namespace MultiClientCmd = Orvanta::Communication::HTTP::MultiClient;
namespace MultiServerCmd = Orvanta::Communication::HTTP::MultiServer;
namespace IPv4Cmd = Orvanta::Communication::IPv4;

using Bytes = std::vector<unsigned char>;

// A frame of `size` bytes to the destination MAC `to` (6 bytes).
Bytes FrameTo(const Bytes& to, std::size_t size) {
    Bytes frame(size, 0);
    std::copy(to.begin(), to.end(), frame.begin());
    return frame;
}

const Bytes kUnicast{0x02, 0x00, 0x00, 0x00, 0x02, 0x01};
const Bytes kBroadcast{0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
const Bytes kMulticast{0x01, 0x00, 0x5e, 0x00, 0x00, 0x01};

// A counter map as "id=value ...": the time stamp as *, the first and last
// arrival from `origin`.
std::string MapText(const PortCmd::CounterMap& map, long long origin) {
    std::string text;
    for (std::size_t i = 0; i < map.size(); ++i) {
        const int id = static_cast<int>(map.keys()[i]);
        const long long value = map.values()[i];
        std::string shown = std::to_string(value);
        if (id == 120) shown = "*";
        if (id == 130 || id == 140) shown = "+" + std::to_string(value - origin);
        text += (text.empty() ? "" : " ") + std::to_string(id) + "=" + shown;
    }
    return text;
}

std::string SnapshotText(const PortCmd::Snapshot& snapshot, long long origin) {
    return "unicast " + MapText(snapshot.unicast, origin) + "; broadcast " + MapText(snapshot.broadcast, origin);
}

class PortCounters : public PortClientFixture {
protected:
    // Starts a stream on `port` that sends `count` frames, `frames` in turn,
    // 1 ns apart, and waits until it has sent them; returns the time its
    // first frame left.
    long long send(const RemoteId& port, const std::vector<Bytes>& frames, long long count) {
        const RemoteId stream = client().do_send<StreamCmd::Create>(std::make_tuple(port));
        for (const Bytes& bytes : frames) {
            const RemoteId frame = client().do_send<FrameCmd::Create>(std::make_tuple(stream));
            client().do_send<FrameCmd::SetBytes>(std::make_tuple(frame, bytes));
        }
        client().do_send<StreamCmd::SetNumberOfFrames>(std::make_tuple(stream, std::int64_t{count}));
        client().do_send<StreamCmd::SetInterFrameGap>(std::make_tuple(stream, std::int64_t{1}));
        return again(stream, count);
    }

    // Starts `stream` (again) and waits until it has sent its `count`
    // frames; returns the time its first frame left.
    long long again(const RemoteId& stream, long long count) {
        client().do_send<StreamCmd::Start>(std::make_tuple(stream));
        for (int i = 0; i < 1000; ++i) {
            const bool done = server().onLoop(
                [&] { return state().objects.get<Stream>(stream)->sent(ServerState::Now()) == count; });
            if (done) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return server().onLoop([&] { return state().objects.get<Stream>(stream)->frameTime(0); });
    }

    RemoteId streamOf(const RemoteId& port) {
        return server().onLoop([&] {
            for (const auto& stream : state().objects.all<Stream>()) {
                if (stream->owner() == port) return stream->id();
            }
            return RemoteId();
        });
    }

    PortCmd::Snapshot snapshot(const RemoteId& port) {
        return client().do_send<PortCmd::GetCounters>(std::make_tuple(port)).counters;
    }

    // The history's unicast packets: "intervals <sum of the interval
    // samples>, cumulative <newest cumulative sample>".
    std::string historyText(const RemoteId& port) {
        const PortCmd::History history = client().do_send<PortCmd::GetHistoryCounters>(std::make_tuple(port));
        long long sum = 0;
        for (const PortCmd::Snapshot& sample : history.interval) sum += sample.unicast.at(Counter::PacketCount);
        const long long newest =
            history.cumulative.empty() ? -1 : history.cumulative.back().unicast.at(Counter::PacketCount);
        return "intervals " + std::to_string(sum) + ", cumulative " + std::to_string(newest);
    }

    // Sends Command with `value` to the object it is given.
    template <class Command, class V>
    std::function<void(const RemoteId&)> setting(V value) {
        return [this, value](const RemoteId& id) { client().do_send<Command>(std::make_tuple(id, value)); };
    }

    using Counter = Orvanta::Communication::Trigger::CounterId;
};

TEST_F(PortCounters, CountEveryFrameAStreamDeliversByItsDestination) {
    struct Case {
        const char* what;
        std::vector<Bytes> frames;
        long long count;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"unicast",
         {FrameTo(kUnicast, 100), FrameTo(kUnicast, 200)},
         5,
         "unicast 120=* 100=5 110=700 170=1000000000 130=+0 140=+4 150=100 160=200; "
         "broadcast 120=* 100=0 110=0 170=1000000000"},
        {"broadcast",
         {FrameTo(kBroadcast, 64)},
         3,
         "unicast 120=* 100=0 110=0 170=1000000000; "
         "broadcast 120=* 100=3 110=192 170=1000000000 130=+0 140=+2 150=64 160=64"},
        {"multicast among unicast",
         {FrameTo(kMulticast, 80), FrameTo(kUnicast, 60)},
         4,
         "unicast 120=* 100=2 110=120 170=1000000000 130=+1 140=+3 150=60 160=60; "
         "broadcast 120=* 100=2 110=160 170=1000000000 130=+0 140=+2 150=80 160=80"},
    };
    for (const Case& c : cases) {
        const RemoteId sender = newPort();
        const RemoteId receiver = newPort();
        const long long first = send(sender, c.frames, c.count);
        EXPECT_EQ(SnapshotText(snapshot(receiver), first), c.expected) << c.what;
        // Every port receives what every stream sends, its sender's too.
        EXPECT_EQ(SnapshotText(snapshot(sender), first), c.expected) << c.what;
        client().do_send<PortCmd::Destroy>(std::make_tuple(sender));  // its stream goes with it
    }
}

TEST_F(PortCounters, HistoryAndSnapshotCountTheSameFramesFromTheLastReset) {
    const RemoteId sender = newPort();
    client().do_send<PortCmd::SetIntervalDuration>(std::make_tuple(port_, 10000000LL));
    EXPECT_EQ(historyText(port_), "intervals 0, cumulative 0");

    send(sender, {FrameTo(kUnicast, 60)}, 7);
    EXPECT_EQ(snapshot(port_).unicast.at(Counter::PacketCount), 7);
    EXPECT_EQ(historyText(port_), "intervals 7, cumulative 7");

    client().do_send<PortCmd::ResetCounters>(std::make_tuple(port_));
    EXPECT_EQ(snapshot(port_).unicast.at(Counter::PacketCount), 0);
    EXPECT_EQ(historyText(port_), "intervals 0, cumulative 0");

    send(sender, {FrameTo(kUnicast, 60)}, 4);
    EXPECT_EQ(snapshot(port_).unicast.at(Counter::PacketCount), 4);
    EXPECT_EQ(historyText(port_), "intervals 4, cumulative 4");
}

TEST_F(PortCounters, KeepWhatTheyReadOfARunTheStreamForgetsWhenItStartsAgain) {
    const RemoteId sender = newPort();
    client().do_send<PortCmd::SetIntervalDuration>(std::make_tuple(port_, 10000000LL));
    const long long first = send(sender, {FrameTo(kUnicast, 60)}, 3);
    EXPECT_EQ(SnapshotText(snapshot(port_), first),
              "unicast 120=* 100=3 110=180 170=10000000 130=+0 140=+2 150=60 160=60; "
              "broadcast 120=* 100=0 110=0 170=10000000");
    const long long second = again(streamOf(sender), 3);  // the stream now knows this run alone
    EXPECT_EQ(SnapshotText(snapshot(port_), first),
              "unicast 120=* 100=6 110=360 170=10000000 130=+0 140=+" + std::to_string(second - first + 2) +
                  " 150=60 160=60; broadcast 120=* 100=0 110=0 170=10000000");
    EXPECT_EQ(historyText(port_), "intervals 6, cumulative 6");
}

// A multi-session client on one port and a started multi-server (10.0.0.41,
// TCP port 80) on another; neither port runs. At 100,000 bytes a second
// a session's segment k (of 1460 bytes) counts once its first byte has
// moved, (1460k + 1) * 10 us after the session's start. The ports are read
// while the runs go as well.
TEST_F(PortCounters, CountTheSegmentsOfMultiSessionRunsOnBothSides) {
    using Setting = std::function<void(const RemoteId& multiClient)>;
    struct Case {
        const char* what;
        std::vector<Setting> settings;  // the client's
        long long resetByPeerAfter;     // > 0: the server resets the run this long after it began
        std::string client, server;     // each port's snapshot and history, the side's received segments
    };
    const auto size = [this](std::int64_t bytes) { return setting<MultiClientCmd::SetSessionSize>(bytes); };
    const auto concurrent = [this](std::int32_t n) {
        return setting<MultiClientCmd::SetMaximumConcurrentRequests>(n);
    };
    const std::string none = "unicast 120=* 100=0 110=0 170=1000000000; broadcast 120=* 100=0 110=0 170=1000000000 | "
                             "intervals 0, cumulative 0 | counted 0";
    const std::vector<Case> cases{
        // Sessions of 3000 bytes (1514 + 1514 + 134 byte frames), two at
        // once, then the last one of 1000; each brings the client a SYN-ACK
        // and a FIN and ACK, and the server a SYN, an ACK, a FIN and an ACK.
        {"GET in waves, the last session short",
         {size(3000), setting<MultiClientCmd::SetTotalSize>(std::int64_t{7000}), concurrent(2)},
         0,
         "unicast 120=* 100=16 110=7918 170=1000000000 130=+0 140=+40000000 150=60 160=1514; "
         "broadcast 120=* 100=0 110=0 170=1000000000 | intervals 16, cumulative 16 | counted 16",
         "unicast 120=* 100=12 110=720 170=1000000000 130=+0 140=+40000000 150=60 160=60; "
         "broadcast 120=* 100=0 110=0 170=1000000000 | intervals 12, cumulative 12 | counted 12"},
        {"PUT: the server receives the payload",
         {setting<MultiClientCmd::SetHTTPMethod>(std::string("PUT")), size(2000),
          setting<MultiClientCmd::SetCumulativeConnectionLimit>(std::int32_t{2})},
         0,
         "unicast 120=* 100=6 110=360 170=1000000000 130=+0 140=+40000000 150=60 160=60; "
         "broadcast 120=* 100=0 110=0 170=1000000000 | intervals 6, cumulative 6 | counted 6",
         "unicast 120=* 100=12 110=4696 170=1000000000 130=+0 140=+40000000 150=60 160=1514; "
         "broadcast 120=* 100=0 110=0 170=1000000000 | intervals 12, cumulative 12 | counted 12"},
        // Endless sessions cut after 5000 bytes: 4 segments each, the last
        // one whole; the client resets both, the server receives the RSTs.
        {"the total duration aborts two sessions",
         {setting<MultiClientCmd::SetTotalDuration>(std::int64_t{50000000}), concurrent(2)},
         0,
         "unicast 120=* 100=10 110=12232 170=1000000000 130=+0 140=+43810000 150=60 160=1514; "
         "broadcast 120=* 100=0 110=0 170=1000000000 | intervals 10, cumulative 10 | counted 10",
         "unicast 120=* 100=6 110=360 170=1000000000 130=+0 140=+50000000 150=60 160=60; "
         "broadcast 120=* 100=0 110=0 170=1000000000 | intervals 6, cumulative 6 | counted 6"},
        {"the server resets an endless session",
         {},
         50000000,
         "unicast 120=* 100=6 110=6176 170=1000000000 130=+0 140=+50000000 150=60 160=1514; "
         "broadcast 120=* 100=0 110=0 170=1000000000 | intervals 6, cumulative 6 | counted 6",
         "unicast 120=* 100=2 110=120 170=1000000000 130=+0 140=+0 150=60 160=60; "
         "broadcast 120=* 100=0 110=0 170=1000000000 | intervals 2, cumulative 2 | counted 2"},
        // Nobody listens on 8080: each of 3 attempts gets a RST.
        {"refused attempts",
         {setting<MultiClientCmd::SetRemotePort>(std::int32_t{8080}), concurrent(3)},
         0,
         "unicast 120=* 100=3 110=180 170=1000000000 130=+0 140=+0 150=60 160=60; "
         "broadcast 120=* 100=0 110=0 170=1000000000 | intervals 3, cumulative 3 | counted 3",
         none},
    };
    for (const Case& c : cases) {
        const RemoteId clientPort = newPort();
        const RemoteId serverPort = newPort();
        const RemoteId stack = client().do_send<IPv4Cmd::AddIPv4Protocol>(std::make_tuple(serverPort));
        client().do_send<IPv4Cmd::SetIP>(std::make_tuple(stack, std::string("10.0.0.41")));
        const RemoteId listener = client().do_send<MultiServerCmd::Create>(std::make_tuple(serverPort));
        client().do_send<MultiServerCmd::Start>(std::make_tuple(listener));
        const RemoteId multi = client().do_send<MultiClientCmd::Create>(std::make_tuple(clientPort));
        client().do_send<MultiClientCmd::SetRemoteAddress>(std::make_tuple(multi, std::string("10.0.0.41")));
        client().do_send<MultiClientCmd::SetRemotePort>(std::make_tuple(multi, std::int32_t{80}));
        client().do_send<MultiClientCmd::SetSessionRateLimit>(std::make_tuple(multi, std::int64_t{100000}));
        for (const Setting& set : c.settings) set(multi);
        client().do_send<MultiClientCmd::Start>(std::make_tuple(multi));
        const long long begin = server().onLoop([&] {
            const auto& run = state().objects.get<HTTPMultiClient>(multi)->run();
            if (c.resetByPeerAfter > 0) run->halt(run->plan().begin + c.resetByPeerAfter, HTTPMultiCut::ResetByPeer);
            return run->plan().begin;
        });
        const auto running = [&] {
            const std::int32_t status = client().do_send<MultiClientCmd::GetStatus>(std::make_tuple(multi));
            return status != static_cast<std::int32_t>(MultiClientCmd::Status::Finished);
        };
        // Reading the ports while the run goes takes its frames in piece by
        // piece; each piece must count each frame once.
        for (int poll = 0; poll < 10000 && running(); ++poll) {
            snapshot(clientPort);
            snapshot(serverPort);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // beyond the run's last frame
        // The ports receive the very segments that each side's counters count.
        using MultiId = MultiClientCmd::CounterId;
        const long long clientSegments = client()
                                             .do_send<MultiClientCmd::GetCumulativeSnapshot>(std::make_tuple(multi))
                                             .at(MultiId::RxSegmentsTCP);
        const long long serverSegments = client()
                                             .do_send<MultiServerCmd::GetCumulativeSnapshot>(std::make_tuple(listener))
                                             .at(MultiId::RxSegmentsTCP);
        EXPECT_EQ(SnapshotText(snapshot(clientPort), begin) + " | " + historyText(clientPort) + " | counted " +
                      std::to_string(clientSegments),
                  c.client)
            << c.what;
        EXPECT_EQ(SnapshotText(snapshot(serverPort), begin) + " | " + historyText(serverPort) + " | counted " +
                      std::to_string(serverSegments),
                  c.server)
            << c.what;
        for (const RemoteId& port : {clientPort, serverPort}) client().do_send<PortCmd::Destroy>(std::make_tuple(port));
    }
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
