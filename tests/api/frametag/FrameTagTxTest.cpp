// A frame's transmit tags end to end against the simulated server: made
// once and switched off on first use, the switch cached only once
// accepted, position and format read from the server on every call, and a
// receiver's copy of a transmit tag.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "api/core/Exception.h"
#include "api/frametag/FrameTagFormat.h"
#include "api/frametag/FrameTagMetrics.h"
#include "api/frametag/FrameTagRx.h"
#include "api/frametag/FrameTagTx.h"
#include "api/frametag/TaggedRx.h"
#include "api/port/KestrixPort.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Frame.h"
#include "api/stream/Stream.h"
#include "support/ServerTestSupport.h"
#include "tests/api/frametag/FrameTagTestSupport.h"

namespace {

using tagtest::Failure;
using namespace srvtest;
using API::Frame;
using API::FrameTagTx;
using API::FrameTagType;

// One line per journal entry from the first tag command on: the command,
// then its arguments after the frame id ("Frame.EnableTag 0 1").
class FrameTagTxTest : public ConnectionTest {
protected:
    // Connects to the given server and builds a port "trunk-1-1", a transmit stream on it and one
    // frame, so every test starts with a frame whose tags have not been asked for yet. The form
    // without an argument uses the fixture's default server.
    Frame* frame(InProcessServer& s) { return connect(s)->PortCreate("trunk-1-1")->TxStreamAdd()->FrameAdd(); }
    Frame* frame() { return frame(server()); }

    // Keeps only journal entries whose command contains "Tag", so port, stream and frame creation
    // drop out of the expected lists. Argument 0 is the frame id and is skipped; every INT32 of
    // the later arguments is appended. For example, Frame.EnableTag with arguments [frame id, 0,
    // 1] becomes "Frame.EnableTag 0 1".
    std::vector<std::string> tagCommands(InProcessServer& s) {
        std::vector<std::string> lines;
        for (const Json& entry : s.journal()) {
            const std::string command = entry["command"].asString();
            if (command.find("Tag") == std::string::npos) continue;
            std::string line = command;
            const auto& args = entry["args"]["LIST"].asArray();
            for (std::size_t i = 1; i < args.size(); ++i) {
                for (const Json& v : args[i]["INT32"].asArray()) line += " " + std::to_string(v.asInt());
            }
            lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> tagCommands() { return tagCommands(server()); }
};

// A second call to each getter returns the same object and sends nothing. Only two EnableTag
// commands go out, each with enabled value 0: tag type 0 for the time stamp and 1 for the sequence
// number.
TEST_F(FrameTagTxTest, EachGetterMakesItsTagOnceAndSwitchesItOff) {
    Frame* f = frame();
    FrameTagTx* time = f->FrameTagTimeGet();
    EXPECT_EQ(f->FrameTagTimeGet(), time);
    FrameTagTx* sequence = f->FrameTagSequenceGet();
    EXPECT_EQ(f->FrameTagSequenceGet(), sequence);
    EXPECT_NE(time, sequence);
    EXPECT_EQ(time->TypeGet(), FrameTagType::TimeStamp);
    EXPECT_EQ(sequence->TypeGet(), FrameTagType::SequenceNumber);
    EXPECT_FALSE(time->IsEnabled());
    EXPECT_EQ(tagCommands(), (std::vector<std::string>{"Frame.EnableTag 0 0", "Frame.EnableTag 1 0"}));
    // The first argument of every EnableTag is the frame's remote id, sent as a 64-bit integer.
    for (const Json& entry : server().journal("Frame.EnableTag")) {
        EXPECT_EQ(std::to_string(entry["args"]["LIST"].asArray().at(0)["INT64"].asArray().at(0).asInt()),
                  f->getRemoteId().toString());
    }
}

// The server refuses the first EnableTag once. The getter then throws and keeps no tag, so the
// next call sends the same switch-off again and this time returns a tag.
TEST_F(FrameTagTxTest, ARefusedFirstSwitchKeepsNoTagAndTheNextGetTriesAgain) {
    InProcessServer& s = start(R"({"replies": {"Frame.EnableTag": {"error": "InvalidConfig", "once": true}}})");
    Frame* f = frame(s);
    EXPECT_EQ(Failure([&] { f->FrameTagTimeGet(); }), "API::PrivateExceptions::InvalidConfig: Invalid config");
    FrameTagTx* tag = f->FrameTagTimeGet();
    EXPECT_FALSE(tag->IsEnabled());
    EXPECT_EQ(tagCommands(s), (std::vector<std::string>{"Frame.EnableTag 0 0", "Frame.EnableTag 0 0"}));
}

// Replies in order: accepted with code 100, then refused once, then the default. The getter's
// switch-off takes the accepted reply and the first Enable(true) takes the refusal, leaving
// IsEnabled false. Both later Enable(true) calls reach the server, even though the second asks for
// the value already cached.
TEST_F(FrameTagTxTest, TheSwitchIsKeptOnlyOnceAcceptedAndSentEveryTime) {
    InProcessServer& s =
        start(R"({"replies": {"Frame.EnableTag": [{"code": 100, "once": true}, {"error": "InvalidConfig", "once": true}]}})");
    Frame* f = frame(s);
    FrameTagTx* tag = f->FrameTagSequenceGet();
    EXPECT_EQ(Failure([&] { tag->Enable(true); }), "API::PrivateExceptions::InvalidConfig: Invalid config");
    EXPECT_FALSE(tag->IsEnabled());
    tag->Enable(true);
    tag->Enable(true);
    EXPECT_TRUE(tag->IsEnabled());
    EXPECT_EQ(tagCommands(s), (std::vector<std::string>{"Frame.EnableTag 1 0", "Frame.EnableTag 1 1",
                                                        "Frame.EnableTag 1 1", "Frame.EnableTag 1 1"}));
}

// Position is never cached: each PositionGet sends GetTagPosition. The simulated server gives 10
// for the time-stamp tag and 16 for the sequence tag. 4294967295 is sent as the signed 32-bit -1
// and reads back unchanged. 5 is refused with the value named in the message, and the automatic
// setting brings the time-stamp tag back to 10.
TEST_F(FrameTagTxTest, PositionIsTheServersAndTravelsAsItsThirtyTwoBits) {
    Frame* f = frame();
    FrameTagTx* time = f->FrameTagTimeGet();
    FrameTagTx* sequence = f->FrameTagSequenceGet();
    EXPECT_EQ(time->PositionGet(), 10u);
    EXPECT_EQ(sequence->PositionGet(), 16u);
    time->PositionSet(4294967295u);
    EXPECT_EQ(time->PositionGet(), 4294967295u);
    EXPECT_EQ(Failure([&] { sequence->PositionSet(5); }), "API::PrivateExceptions::InvalidConfig: Invalid config: 5");
    time->PositionAutomaticSet();
    EXPECT_EQ(time->PositionGet(), 10u);
    EXPECT_EQ(tagCommands(), (std::vector<std::string>{
                                 "Frame.EnableTag 0 0", "Frame.EnableTag 1 0", "Frame.GetTagPosition 0",
                                 "Frame.GetTagPosition 1", "Frame.SetTagPosition 0 -1", "Frame.GetTagPosition 0",
                                 "Frame.SetTagPosition 1 5", "Frame.SetAutomaticTagPosition 0",
                                 "Frame.GetTagPosition 0"}));
}

// Format and metrics are each fetched once and kept through position and switch changes.
// FormatDestroy drops only the format, so MetricsGet still sends nothing while the next FormatGet
// sends GetTagFormat 0 again. The sequence tag's text costs one GetTagFormat 1.
TEST_F(FrameTagTxTest, FormatAndMetricsAreReadOnceUntilDroppedAndPositionChangesKeepThem) {
    Frame* f = frame();
    FrameTagTx* tag = f->FrameTagTimeGet();
    API::FrameTagFormat* format = tag->FormatGet();
    EXPECT_EQ(tag->FormatGet(), format);
    EXPECT_EQ(tag->FormatStringGet(), "TimeStamp-10Nanoseconds");
    API::FrameTagMetrics* metrics = tag->MetricsGet();
    EXPECT_EQ(metrics->LengthGet(), 10u);
    EXPECT_EQ(metrics->AlignmentGet(), 2u);
    EXPECT_EQ(metrics->FrameTagGet(), tag);
    tag->PositionSet(20);
    tag->Enable(true);
    EXPECT_EQ(tag->FormatGet(), format);
    EXPECT_EQ(tag->MetricsGet(), metrics);
    tag->FormatDestroy();
    EXPECT_EQ(tag->MetricsGet(), metrics);
    EXPECT_EQ(f->FrameTagSequenceGet()->FormatStringGet(), "SequenceNumber-0_CRC");
    tag->FormatGet();
    EXPECT_EQ(tagCommands(), (std::vector<std::string>{"Frame.EnableTag 0 0", "Frame.GetTagFormat 0",
                                                       "Frame.GetTagMetrics 0", "Frame.SetTagPosition 0 20",
                                                       "Frame.EnableTag 0 1", "Frame.EnableTag 1 0",
                                                       "Frame.GetTagFormat 1", "Frame.GetTagFormat 0"}));
}

// The first GetTagFormat reply names tag type 5, which is neither known type. The read throws a
// TechnicalError naming 5 and caches nothing, so FormatStringGet asks again and gets the server's
// usual time-stamp format.
TEST_F(FrameTagTxTest, AFormatReplyOfUnknownTypeIsAnErrorAndTheNextReadAsksAgain) {
    InProcessServer& s = start(
        R"({"replies": {"Frame.GetTagFormat": {"payload": {"LIST": [{"INT32": [5]}, {"INT32": [0]}]}, "once": true}}})");
    FrameTagTx* tag = frame(s)->FrameTagTimeGet();
    EXPECT_EQ(Failure([&] { tag->FormatGet(); }),
              "API::TechnicalError: Technical error: Frame tag format of unknown tag type 5");
    EXPECT_EQ(tag->FormatStringGet(), "TimeStamp-10Nanoseconds");
    EXPECT_EQ(tagCommands(s),
              (std::vector<std::string>{"Frame.EnableTag 0 0", "Frame.GetTagFormat 0", "Frame.GetTagFormat 0"}));
}

// The description takes the switch from the cache (0, set by the getter's switch-off) but asks the
// server for the position, hence the GetTagPosition 1 line.
TEST_F(FrameTagTxTest, TheDescriptionShowsTheSwitchAndAsksForThePosition) {
    Frame* f = frame();
    FrameTagTx* tag = f->FrameTagSequenceGet();
    EXPECT_EQ(tag->DescriptionGet(), "FrameTagTx: {\n  Enabled: 0\n  Position: 16\n  Type: SequenceNumber\n}\n");
    EXPECT_EQ(tagCommands(), (std::vector<std::string>{"Frame.EnableTag 1 0", "Frame.GetTagPosition 1"}));
}

// Frame.Destroy holds no "Tag", so releasing the frame leaves the list at the getter's switch-off
// and the Enable(true).
TEST_F(FrameTagTxTest, ReleasingTheFrameSendsNoTagCommand) {
    Frame* f = frame();
    f->FrameTagTimeGet()->Enable(true);
    f->StreamGet()->FrameDestroy(*f);
    server().journal("Frame.Destroy");
    EXPECT_EQ(tagCommands(), (std::vector<std::string>{"Frame.EnableTag 0 0", "Frame.EnableTag 0 1"}));
}

// A receiver that keeps its tag settings locally, for the copy of a
// transmit tag.
class LocalRx : public API::TaggedRx {
public:
    // Passes the parent, the name "LocalRx" and the one tag type this receiver takes; the test
    // below shows a tag of another type being refused.
    LocalRx(API::AbstractObject& parent, FrameTagType type) : TaggedRx(parent, "LocalRx", type) {}
    bool Initialize() override { return TaggedRx::Initialize(); }
    bool Finalize() override { return TaggedRx::Finalize(); }
    // The filter is kept in the field below, which starts as "unset".
    void FilterSet(const std::string& f) override { filter = f; }
    std::string FilterGet() const override { return filter; }
    std::string filter = "unset";
    // Each setter appends one line to `sent`, so the test sees which values FrameTagSet pushed and
    // in what order.
    void SetTagFormat(const packet::TagFormat& f) override { sent.push_back("format " + std::to_string(f.format)); }
    void SetTagMetrics(const packet::TagMetrics& m) override {
        sent.push_back("metrics " + std::to_string(m.length) + "/" + std::to_string(m.alignment));
    }
    void SetTagPosition(API::FrameTag::frame_position_type p) override {
        sent.push_back("position " + std::to_string(p));
    }
    // The defaults do nothing and the getters return fixed values; the test checks only what is
    // pushed.
    void SetDefaultTagFormat() override {}
    void SetDefaultTagMetrics() override {}
    void SetDefaultTagPosition() override {}
    packet::TagFormat GetTagFormat() const override { return packet::TagFormat{packet::TimeStamp, 0}; }
    packet::TagMetrics GetTagMetrics() const override { return packet::TagMetrics{4, 1}; }
    API::FrameTag::frame_position_type GetTagPosition() const override { return 4; }
    std::vector<std::string> sent;
};

// A sequence-number tag given to a time-stamp receiver is refused before anything is pushed. The
// time-stamp tag then pushes its format code 2 (TimeStamp-10Nanoseconds in the conversion table),
// metrics 10/2 and the position 30 set just before.
TEST_F(FrameTagTxTest, AReceiverCopiesATransmitTagOfItsTypeOnly) {
    Frame* f = frame();
    auto rx = API::ChildObject<LocalRx>::Create(new LocalRx(*f, FrameTagType::TimeStamp));
    EXPECT_EQ(Failure([&] { rx->FrameTagSet(*f->FrameTagSequenceGet()); }),
              "API::PrivateExceptions::InvalidArgumentException: Invalid argument: FrameTag is of incorrect Type");
    EXPECT_EQ(rx->sent, std::vector<std::string>{});
    f->FrameTagTimeGet()->PositionSet(30);
    rx->FrameTagSet(*f->FrameTagTimeGet());
    EXPECT_EQ(rx->sent, (std::vector<std::string>{"format 2", "metrics 10/2", "position 30"}));
}

}  // namespace
