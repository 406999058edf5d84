// A stream's timing settings at the far end of their range, over the wire:
// the server keeps them, and a started stream's counters, runtime status
// and sent frames stay within the 64-bit clock (a frame beyond it is never
// sent).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "areas/port/PortClientFixture.h"
#include "areas/stream/SentFrames.h"
#include "areas/stream/StreamObjects.h"
#include "communication/StreamCommands.h"
#include "communication/StreamTypes.h"
#include "core/ServerState.h"

namespace kestrix {
namespace testserver {
namespace {

namespace StreamCmd = Orvanta::Communication::Stream;
namespace FrameCmd = Orvanta::Communication::Frame;

constexpr long long kNever = std::numeric_limits<long long>::max();

struct TimingCase {
    long long wait;
    long long gap;
    long long count;
    // Counters as "id=value" (time stamps from the first frame's time),
    // then the transmit state, then the frames sent in the whole clock and
    // from now on as "index@offset".
    std::string expected;
};

class StreamTiming : public PortClientFixture {
protected:
    // What the started stream counts, reports and has sent, in the form of
    // TimingCase::expected.
    std::string observe(const RemoteId& stream) {
        using Counters = std::tuple<long long, std::tuple<std::vector<int>, std::vector<long long>>>;
        using Status = std::tuple<long long, std::tuple<std::vector<int>, std::vector<int>>>;
        const Counters counters = client().do_send<StreamCmd::GetCounters, Counters>(std::make_tuple(stream));
        const Status status = client().do_send<StreamCmd::GetRuntimeStatus, Status>(std::make_tuple(stream));
        const long long firstFrame = server().onLoop([&] { return state().objects.get<Stream>(stream)->frameTime(0); });

        std::string text = "counters";
        const std::vector<int>& ids = std::get<0>(std::get<1>(counters));
        const std::vector<long long>& values = std::get<1>(std::get<1>(counters));
        for (std::size_t i = 0; i < ids.size(); ++i) {
            std::string value = std::to_string(values[i]);
            if (ids[i] == 120 || ids[i] == 170) value = "*";  // the reading's time and interval
            if (ids[i] == 130 || ids[i] == 140) value = "+" + std::to_string(values[i] - firstFrame);
            text += " " + std::to_string(ids[i]) + "=" + value;
        }
        text += "; state " + std::to_string(std::get<1>(std::get<1>(status)).at(0));
        server().onLoop([&] {
            const long long now = ServerState::Now();
            for (long long from : {0LL, now}) {
                text += ";";
                ForEachSentFrame(state(), from, kNever, [&](const SentFrame& f) {
                    text += " " + std::to_string(f.index) + "@" + std::to_string(f.sentAt - firstFrame);
                });
            }
        });
        return text;
    }
};

TEST_F(StreamTiming, SettingsNearTheClocksEndAreKeptAndNothingIsSentBeyondIt) {
    const std::vector<TimingCase> cases = {
        {kNever, 10000000, 100, "counters 120=* 100=0 110=0 170=*; state 2;;"},
        {kNever - 1, 1, -1, "counters 120=* 100=0 110=0 170=*; state 2;;"},
        {kNever, kNever, -1, "counters 120=* 100=0 110=0 170=*; state 2;;"},
        {0, kNever, -1, "counters 120=* 100=1 110=60 170=* 130=+0 140=+0 150=60 160=60; state 2; 0@0;"},
        {0, kNever, 1, "counters 120=* 100=1 110=60 170=* 130=+0 140=+0 150=60 160=60; state 1; 0@0;"},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.wait) + " " + std::to_string(c.gap) + " " + std::to_string(c.count));
        const RemoteId stream = client().do_send<StreamCmd::Create>(std::make_tuple(port_));
        client().do_send<FrameCmd::Create>(std::make_tuple(stream));
        client().do_send<StreamCmd::SetInitialTimeToWait>(std::make_tuple(stream, c.wait));
        client().do_send<StreamCmd::SetInterFrameGap>(std::make_tuple(stream, c.gap));
        client().do_send<StreamCmd::SetNumberOfFrames>(std::make_tuple(stream, c.count));
        EXPECT_EQ(server().onLoop([&] {
            auto kept = state().objects.get<Stream>(stream);
            return std::vector<long long>{kept->initialTimeToWait, kept->interFrameGap, kept->numberOfFrames};
        }),
                  (std::vector<long long>{c.wait, c.gap, c.count}));
        client().do_send<StreamCmd::Start>(std::make_tuple(stream));
        EXPECT_EQ(observe(stream), c.expected);
        client().do_send<StreamCmd::Destroy>(std::make_tuple(stream));
    }
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
