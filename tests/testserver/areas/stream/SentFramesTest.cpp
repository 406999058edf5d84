// The frames started streams have sent, as receivers see them.
#include "areas/stream/SentFrames.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "areas/stream/StreamObjects.h"
#include "core/ServerState.h"

namespace kestrix {
namespace testserver {
namespace {

using Orvanta::RPC::RemoteId;

// Stands for the port that owns the streams.
struct SendingPort : Object {
    const char* kind() const override { return "Port"; }
};

class SentFramesTest : public ::testing::Test {
protected:
    SentFramesTest() : state_(Scenario{}) {}

    // A stream of `frames` frames of 60, 61, ... bytes under a port object.
    std::shared_ptr<Stream> stream(int frames, long long count, long long gap) {
        // The stream is built on this test's state so that its start notes it there.
        auto made = std::make_shared<Stream>(state_);
        made->numberOfFrames = count;
        made->interFrameGap = gap;
        // The port is made the stream's owner, which the check in seen() compares against.
        state_.objects.add(made, port_);
        for (int i = 0; i < frames; ++i) {
            auto frame = std::make_shared<Frame>();
            frame->bytes.resize(60 + static_cast<std::size_t>(i));
            // Each frame is owned by the stream, and its id is recorded in creation order, which
            // sets the turn order.
            made->frames.push_back(state_.objects.add(frame, made->id()));
        }
        return made;
    }

    // "stream/index/size@offset" of each frame sent in [from, to), the
    // offset from the stream's first frame.
    std::vector<std::string> seen(long long from, long long to) {
        std::vector<std::string> lines;
        ForEachSentFrame(state_, from, to, [&](const SentFrame& f) {
            EXPECT_EQ(f.port, port_);
            lines.push_back(f.stream->id().toString() + "/" + std::to_string(f.index) + "/" +
                            std::to_string(f.frame->bytes.size()) + "@" +
                            std::to_string(f.sentAt - f.stream->frameTime(0)));
        });
        return lines;
    }

    ServerState state_;
    // Declared after state_, so it is initialized after the store exists.
    RemoteId port_ = state_.objects.add(std::make_shared<SendingPort>());
};

TEST_F(SentFramesTest, FramesTakeTurnsWithinTheWindowUpToTheStreamsCount) {
    std::shared_ptr<Stream> s = stream(2, 5, 1000);
    // A stream that was never started sends nothing, even within a wide window.
    EXPECT_EQ(seen(0, s->frameTime(0) + 1000000), std::vector<std::string>{});  // not started

    s->start();
    const std::string id = s->id().toString();
    const long long t0 = s->frameTime(0);
    // The window [t0+1000, t0+4000) holds frames 1–3. Frame 4 at t0+4000 is excluded by the open
    // end. Sizes alternate 61, 60 as k alternates between odd and even.
    EXPECT_EQ(seen(t0 + 1000, t0 + 4000),
              (std::vector<std::string>{id + "/1/61@1000", id + "/2/60@2000", id + "/3/61@3000"}));
    // From t0+1 the first index is (0)/1000+1 = 1. Frame 1 leaves at t0+1000, which is not before
    // the end, so nothing is seen.
    EXPECT_EQ(seen(t0 + 1, t0 + 1000), std::vector<std::string>{});  // between two frames
    // The window spans a thousand gaps, but the count of 5 stops the run after frames 0–4.
    EXPECT_EQ(seen(0, t0 + 1000000),
              (std::vector<std::string>{id + "/0/60@0", id + "/1/61@1000", id + "/2/60@2000", id + "/3/61@3000",
                                        id + "/4/60@4000"}));
}

TEST_F(SentFramesTest, StreamsWithoutFramesSendNothingAndEndlessOnesAreBounded) {
    std::shared_ptr<Stream> empty = stream(0, 5, 1000);
    // A count of -1 never stops, and a gap of 1 ns puts ten times the limit inside the window.
    std::shared_ptr<Stream> endless = stream(1, -1, 1);
    empty->start();
    endless->start();
    long long visited = 0;
    long long last = -1;
    ForEachSentFrame(state_, 0, endless->frameTime(0) + 10 * kSentFramesLimit, [&](const SentFrame& f) {
        ++visited;
        last = f.index;
    });
    // Only the limit's worth is visited, with indices 0 to limit-1. The frameless stream adds
    // nothing.
    EXPECT_EQ(visited, kSentFramesLimit);
    EXPECT_EQ(last, kSentFramesLimit - 1);
}

TEST_F(SentFramesTest, StartedStreamsInIdOrderTheirRunKeptAfterAStopUntilTheyGo) {
    std::shared_ptr<Stream> first = stream(1, 1, 1000);
    std::shared_ptr<Stream> second = stream(1, 1, 1000);
    std::shared_ptr<Stream> idle = stream(1, 1, 1000);
    // The second stream starts first, yet the expected output lists the first stream before it,
    // since visits go in id order.
    second->start();
    first->start();
    // Stopping freezes the run at what it had sent, so its one frame is still seen below.
    second->stop();
    const std::string a = first->id().toString();
    const std::string b = second->id().toString();
    const long long to = first->frameTime(0) + 1000000;
    EXPECT_EQ(seen(0, to), (std::vector<std::string>{a + "/0/60@0", b + "/0/60@0"}));

    // Once removed from the store, the first stream drops out of later visits.
    state_.objects.remove(first->id());
    EXPECT_EQ(seen(0, to), std::vector<std::string>{b + "/0/60@0"});
    // A stream that was never started, never stopped and never noted counts no frames.
    EXPECT_EQ(idle->sentInRun(to), 0);
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
