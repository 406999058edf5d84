// The simulated server's raw captures: what a capture on one port takes of
// a stream another port sends, the download in slices, the status map and
// the arguments a real server refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areas/capture/CaptureObjects.h"
#include "areas/capture/CaptureTestSupport.h"

namespace kestrix {
namespace testserver {
namespace {

using CaptureCommands = CaptureFixture;

// Frames sent before the start are not taken, those after it are, whole,
// stamped with their send times, in order; a filter keeps what matches,
// counting from the time it is set and dropping what was held, and a
// refused one leaves it in force.
TEST_F(CaptureCommands, AStreamOfOnePortIsCapturedOnAnother) {
    // The capture sits on a port other than the sender; per the capture rule, every port of the
    // server receives every frame.
    const RemoteId receiver = newPort();
    const std::vector<std::string> contents = {Content(60, 'a'), Content(64, 'b'), Content(1514, 'c')};
    // 30 frames cycle through the three contents, 10 of each; the same two numbers go to Expected,
    // which derives the stamps from them.
    const RemoteId sent = stream(port_, contents, 30, 100000);
    const RemoteId capture = RemoteId(RPC::Extract<long long>(ok("Capture.Add", {wire::Id(receiver)})));
    // An empty filter lets every frame through: all 30 frames are taken below.
    ok("Capture.SetFilter", {wire::Id(capture), wire::Text("")});

    ok("Stream.Start", {wire::Id(sent)});
    // The stream runs, but the capture has not started, so it holds nothing and reports state 2
    // (inactive).
    EXPECT_EQ(status(capture), (ReplyCounters{{100, 0}, {110, 0}, {120, 0}, {130, 0}, {140, 2}}));
    ok("Stream.Stop", {wire::Id(sent)});
    ok("Capture.Start", {wire::Id(capture)});
    ok("Stream.Start", {wire::Id(sent)});
    // Frames are stamped with their send times, so the expected stamps start from the stream's
    // first frame time.
    const long long t0 = firstFrameTime(sent);
    const ReplyCounters running = awaitFrames(capture, 30);
    // 10 × (60 + 64 + 1514) = 16,380 bytes held.
    EXPECT_EQ(running.at(110), 10 * (60 + 64 + 1514));
    EXPECT_EQ(running.at(140), 3);
    EXPECT_EQ(frames(capture, 0, 1000), Expected(contents, t0, 30, 100000));

    // Only the 64-byte content matches, 10 of every 30 frames.
    ok("Capture.SetFilter", {wire::Id(capture), wire::Text("len == 64 and ether[0] = 0x62")});
    // A new filter discards what was held, even though the capture keeps running.
    EXPECT_EQ(status(capture).at(100), 0);
    EXPECT_EQ(frames(capture, 0, 1000), std::vector<GotFrame>{});
    // The refused filter comes back as BadFilter with its text, and the filter set just before
    // stays in force, as the frames below show.
    EXPECT_EQ(refusal("Capture.SetFilter", {wire::Id(capture), wire::Text("udp port 65536")}),
              std::make_pair(ErrorTypeNames("BadFilter"), std::string("udp port 65536")));
    // The stream is sent again, so the filter counts from a new first frame time, t1.
    ok("Stream.Start", {wire::Id(sent)});
    const long long t1 = firstFrameTime(sent);
    awaitFrames(capture, 10);
    std::vector<GotFrame> only64;
    for (const GotFrame& frame : Expected(contents, t1, 30, 100000)) {
        if (frame.bytes.size() == 64) only64.push_back(frame);
    }
    EXPECT_EQ(frames(capture, 0, 1000), only64);
}

// 2,500 frames are served in the slices asked for, never past the end; the
// batched form answers each position as the single form does; a clear
// starts the indexes over.
TEST_F(CaptureCommands, FramesAreServedInSlices) {
    // 2,500 frames of two alternating contents; a stream larger than any single slice asked for
    // below.
    const std::vector<std::string> contents = {Content(60, 'x'), Content(61, 'y')};
    const RemoteId sent = stream(port_, contents, 2500, 1000);
    const RemoteId capture = RemoteId(RPC::Extract<long long>(ok("Capture.Add", {wire::Id(port_)})));
    // A second capture on a new port takes the same frames and serves as the other position in the
    // batch.
    const RemoteId other = RemoteId(RPC::Extract<long long>(ok("Capture.Add", {wire::Id(newPort())})));
    ok("Capture.Start", {wire::Id(capture)});
    ok("Capture.Start", {wire::Id(other)});
    ok("Stream.Start", {wire::Id(sent)});
    const long long t0 = firstFrameTime(sent);
    awaitFrames(capture, 2500);
    // Stopping fixes the held frames, so every read below sees the same 2,500.
    ok("Capture.Stop", {wire::Id(capture)});

    const std::vector<GotFrame> all = Expected(contents, t0, 2500, 1000);
    std::vector<GotFrame> joined;
    // The slices cover 0–999, 1000–1999 and 2000–2499; the last asks for 1000 but gets only the
    // 500 that remain.
    for (long long first : {0, 1000, 2000}) {
        const auto reply = ToCaptureResult(
            ok("Capture.GetFrames", {wire::Id(capture), wire::Int64(first), wire::Int64(1000)}));
        // The reply's first value is the server's current time, which is no earlier than the last
        // frame's stamp.
        EXPECT_GE(reply.first, all.back().at);
        joined.insert(joined.end(), reply.second.begin(), reply.second.end());
    }
    EXPECT_EQ(joined, all);
    EXPECT_EQ(frames(capture, 2499, 1000), std::vector<GotFrame>{all.back()});
    // A first index equal to the held count yields an empty list, not an error; a count of 0 does
    // the same.
    EXPECT_EQ(frames(capture, 2500, 1000), std::vector<GotFrame>{});
    EXPECT_EQ(frames(capture, 1, 0), std::vector<GotFrame>{});
    EXPECT_EQ(frames(capture, 10, 3), std::vector<GotFrame>(all.begin() + 10, all.begin() + 13));

    // The same capture may appear twice; each position is answered on its own, as a single request
    // would be.
    const RecursiveAttribute batch = ok("Capture.GetFrames/Batch", {wire::IdList({capture, other, capture}),
                                                                    I64({2000, 0, 5}), I64({1000, 1000, 2})});
    const auto& entries = batch.checkedElements<RecursiveAttribute>();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(ToCaptureResult(entries[0]).second, std::vector<GotFrame>(all.begin() + 2000, all.end()));
    // The other capture started before the stream, so its first 1000 frames match the stream's
    // from t0.
    EXPECT_EQ(ToCaptureResult(entries[1]).second, Expected(contents, t0, 1000, 1000));
    EXPECT_EQ(ToCaptureResult(entries[2]).second, std::vector<GotFrame>(all.begin() + 5, all.begin() + 7));
    // Three empty lists yield an empty reply.
    EXPECT_EQ(ok("Capture.GetFrames/Batch", {I64({}), I64({}), I64({})}), L());

    ok("Capture.Clear", {wire::Id(capture)});
    EXPECT_EQ(frames(capture, 0, 1000), std::vector<GotFrame>{});
}

// The status map after each step: active while running, the active time
// fixed once stopped, counts dropped by a clear and by a new start.
TEST_F(CaptureCommands, StatusAfterStartStopAndClear) {
    // 20 frames of 100 bytes, so a full capture holds 20 frames and 2,000 bytes.
    const RemoteId sent = stream(port_, {Content(100, 's')}, 20, 1000);
    const RemoteId capture = RemoteId(RPC::Extract<long long>(ok("Capture.Add", {wire::Id(port_)})));
    EXPECT_EQ(status(capture), (ReplyCounters{{100, 0}, {110, 0}, {120, 0}, {130, 0}, {140, 2}}));
    ok("Capture.Start", {wire::Id(capture)});
    ok("Stream.Start", {wire::Id(sent)});
    const ReplyCounters running = awaitFrames(capture, 20);
    EXPECT_EQ(running.at(140), 3);
    EXPECT_GT(running.at(130), 0);

    ok("Capture.Stop", {wire::Id(capture)});
    const ReplyCounters stopped = status(capture);
    EXPECT_EQ(stopped.at(140), 2);
    // The active time freezes at the stop, no less than the last reading taken while running, and
    // it stays the same on later reads.
    EXPECT_GE(stopped.at(130), running.at(130));
    EXPECT_EQ(status(capture), stopped);
    EXPECT_EQ(stopped, (ReplyCounters{{100, 20}, {110, 2000}, {120, 0}, {130, stopped.at(130)}, {140, 2}}));
    // A second stop leaves the status as it was, the stop time included.
    ok("Capture.Stop", {wire::Id(capture)});
    EXPECT_EQ(status(capture), stopped);

    ok("Capture.Clear", {wire::Id(capture)});
    // A clear drops the frame and byte counts but keeps the active time and the inactive state.
    EXPECT_EQ(status(capture), (ReplyCounters{{100, 0}, {110, 0}, {120, 0}, {130, stopped.at(130)}, {140, 2}}));

    ok("Capture.Start", {wire::Id(capture)});
    ok("Stream.Start", {wire::Id(sent)});
    awaitFrames(capture, 20);
    // A clear while running keeps the capture active, and the next run of the stream is taken from
    // index 0 again.
    ok("Capture.Clear", {wire::Id(capture)});  // running: captures on
    const ReplyCounters cleared = status(capture);
    EXPECT_EQ(cleared.at(100), 0);
    EXPECT_EQ(cleared.at(140), 3);
    ok("Stream.Start", {wire::Id(sent)});
    awaitFrames(capture, 20);
}

TEST_F(CaptureCommands, ArgumentsARealServerRefuses) {
    const RemoteId capture = RemoteId(RPC::Extract<long long>(ok("Capture.Add", {wire::Id(port_)})));
    const std::string c = capture.toString();
    const std::string p = port_.toString();
    // Each case gives the command, its arguments, the error type and the exact error text
    // expected.
    expectRefusals({
        {"Capture.Add", {wire::Id(interface_)}, "InvalidConfig",
         "remote id " + interface_.toString() + " is of kind Interface, not Port"},
        {"Capture.Add", {wire::Id(port_), wire::Id(port_)}, "TechnicalError",
         "Capture.Add: expected a LIST of 1 arguments, got LIST[2]"},
        {"Capture.Start", {wire::Id(port_)}, "InvalidConfig", "remote id " + p + " is of kind Port, not Capture"},
        {"Capture.GetStatus", {wire::Int64(987654)}, "InvalidConfig", "no object with remote id 987654"},
        {"Capture.SetFilter", {wire::Id(capture), wire::Text("ip and and udp")}, "BadFilter", "ip and and udp"},
        {"Capture.SetFilter", {wire::Id(capture), wire::Int32(1)}, "TechnicalError",
         "Capture.SetFilter: argument 2: expected STRING[1], got INT32[1]"},
        {"Capture.GetFrames", {wire::Id(capture), wire::Int64(-1), wire::Int64(10)}, "InvalidConfig", "-1"},
        {"Capture.GetFrames", {wire::Id(capture), wire::Int64(0), wire::Int64(-5)}, "InvalidConfig", "-5"},
        {"Capture.GetFrames", {wire::Id(capture), wire::Int32(0), wire::Int64(10)}, "TechnicalError",
         "Capture.GetFrames: argument 2: expected INT64[1], got INT32[1]"},
        {"Capture.GetFrames", {wire::Id(capture), wire::Int64(0)}, "TechnicalError",
         "Capture.GetFrames: expected a LIST of 3 arguments, got LIST[2]"},
        {"Capture.GetFrames/Batch", {wire::IdList({capture, capture}), I64({0, 0}), I64({10})}, "TechnicalError",
         "Capture.GetFrames/Batch: argument 3: expected INT64[2], got INT64[1]"},
        {"Capture.GetFrames/Batch", {wire::IdList({capture, port_}), I64({0, 0}), I64({1, 1})}, "InvalidConfig",
         "remote id " + p + " is of kind Port, not Capture"},
        {"Capture.GetFrames/Batch", {wire::IdList({capture}), I64({0}), I64({-2})}, "InvalidConfig", "-2"},
        {"Capture.Destroy", {wire::Id(interface_)}, "InvalidConfig",
         "remote id " + interface_.toString() + " is of kind Interface, not Capture"},
    });
    // The refused filter left the one in force.
    EXPECT_EQ(server().onLoop([&] { return state().objects.get<RawCapture>(capture)->filter; }), "");

    // A capture goes with its port.
    ok("Port.Destroy", {wire::Id(port_)});
    // Destroying the port removed its capture as well, so the capture's id is now unknown.
    EXPECT_EQ(refusal("Capture.GetStatus", {wire::Id(capture)}),
              std::make_pair(ErrorTypeNames("InvalidConfig"), "no object with remote id " + c));
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
