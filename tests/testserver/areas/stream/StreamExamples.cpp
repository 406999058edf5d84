// Example requests of the stream, frame, frame tag, modifier and transmit
// result commands (core/Examples.h), on a stream with one frame.
#include <string>

#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

static void RegisterStreamExamples(TestServer& server) {
    ExampleBook& book = server.examples();
    // The setup creates a stream on the kept port with one frame, kept as "stream" and "frame" for
    // the examples below.
    book.addSetup({{"Stream.Create", {Kept("port")}, "stream"}, {"Frame.Create", {Kept("stream")}, "frame"}});
    // Each Destroy names the result kept from the Create listed just before it, not the setup's
    // stream or frame, so those stay for later groups.
    book.add({{"Stream.Create", {Kept("port")}},
              {"Stream.Destroy", {Kept("Stream.Create")}},
              {"Frame.Create", {Kept("stream")}},
              {"Frame.Destroy", {Kept("Frame.Create")}},
              {"Frame.SetBytes", {Kept("frame"), wire::Text(std::string(60, '\0'))}}});
    book.add(ExamplesOn("stream", {"Stream.Start", "Stream.Stop", "Stream.ClearCounters"}));
    // 1000 passes every setter's lower bound: -1 for the frame count and 0 for the two times.
    for (const char* setting : {"NumberOfFrames", "InterFrameGap", "InitialTimeToWait"}) {
        book.add({{std::string("Stream.Set") + setting, {Kept("stream"), wire::Int64(1000)}}});
    }
    book.add(ExamplesOn("frame", {"Frame.ClearCounters"}));
    for (const char* flag : {"L3AutoChecksumEnabled", "L3AutoLengthEnabled", "L4AutoChecksumEnabled",
                             "L4AutoLengthEnabled"}) {
        // The setter gets 1, which the 0–1 range check accepts, after the getter reads the
        // default.
        book.add({{std::string("Frame.Get") + flag, {Kept("frame")}},
                  {std::string("Frame.Set") + flag, {Kept("frame"), wire::Int32(1)}}});
    }
}

static void RegisterStreamResultExamples(TestServer& server) {
    ExampleBook& book = server.examples();
    for (const char* kind : {"Stream", "Frame"}) {
        // The first letter of the kind picks the name the setup kept: "stream" for Stream, "frame"
        // for Frame.
        const std::string object = kind[0] == 'S' ? "stream" : "frame";
        const std::string prefix = std::string(kind) + ".";
        // The same interval setters are exercised on both kinds, each on the kept object of that
        // kind.
        book.add({{prefix + "SetIntervalDuration", {Kept(object), wire::Int64(100000000)}},
                  {prefix + "SetIntervalBufferLength", {Kept(object), wire::Int64(10)}}});
        // The prefix turns these bare command names into Stream.* or Frame.* ones.
        book.add(ExamplesOn(object,
                            {"GetIntervalDuration", "GetIntervalBufferLength", "GetHistoryCounters",
                             "GetHistoryCounters/Batch"},
                            prefix));
    }
    // A batch command takes a list of ids: here a list of one.
    book.add(ExamplesOn("stream", {"Stream.GetCounters", "Stream.GetCounters/Batch", "Stream.GetRuntimeStatus",
                                   "Stream.GetRuntimeStatus/Batch"}));
    book.add(ExamplesOn("frame", {"Frame.GetCumulativeSnapshot", "Frame.GetCumulativeSnapshot/Batch",
                                  "Frame.GetFrameSizeModifierResult", "Frame.GetFrameSizeModifierResult/Batch"}));
}

static void RegisterFrameTagExamples(TestServer& server) {
    ExampleBook& book = server.examples();
    // EnableTag takes the frame and two 32-bit values, and SetTagPosition takes the frame, a
    // 32-bit value and a position.
    book.add({{"Frame.EnableTag", {Kept("frame"), wire::Int32(1), wire::Int32(1)}},
              {"Frame.SetTagPosition", {Kept("frame"), wire::Int32(0), wire::Int32(64)}}});
    // Each of these takes the kept frame and one 32-bit value.
    for (const char* command : {"Frame.SetAutomaticTagPosition", "Frame.GetTagPosition", "Frame.GetTagFormat",
                                "Frame.GetTagMetrics"}) {
        book.add({{command, {Kept("frame"), wire::Int32(1)}}});
    }
}

static void RegisterStreamModifierExamples(TestServer& server) {
    ExampleBook& book = server.examples();
    // The growing size modifier gets minimum 60, maximum 1514, step 1 and iteration 1. The random
    // one gets minimum 60 and maximum 1514.
    book.add({{"Stream.SetMultipleBurstModifier", {Kept("stream"), wire::Int64(1000), wire::Int64(10)}},
              {"Stream.SetNormalDistributionModifier", {Kept("stream"), wire::Int64(1000)}},
              {"Frame.SetGrowingSizeModifier", {Kept("frame"), wire::Int64(60), wire::Int64(1514),
                                                wire::Int64(1), wire::Int64(1)}},
              {"Frame.SetRandomSizeModifier", {Kept("frame"), wire::Int64(60), wire::Int64(1514)}},
              {"FrameModifier.AddIncrementalFieldModifier", {Kept("frame")}},
              {"FrameModifier.AddRandomFieldModifier", {Kept("frame")}},
              {"FrameModifier.DestroyFieldModifier", {Kept("FrameModifier.AddRandomFieldModifier")}}});
    // The settings of the incremental field modifier.
    const ExampleArgument modifier = Kept("FrameModifier.AddIncrementalFieldModifier");
    // Each getter takes only the incremental field modifier's id.
    for (const char* setting : {"Offset", "Length", "InitialValue", "MinimumValue", "MaximumValue", "ValueStep"}) {
        book.add({{std::string("FrameModifier.GetFieldModifier") + setting, {modifier}}});
    }
    // Each setter takes that modifier and one value, 32-bit for offset and length and 64-bit for
    // the rest.
    book.add({{"FrameModifier.SetFieldModifierOffset", {modifier, wire::Int32(1)}},
              {"FrameModifier.SetFieldModifierLength", {modifier, wire::Int32(1)}},
              {"FrameModifier.SetFieldModifierInitialValue", {modifier, wire::Int64(1000)}},
              {"FrameModifier.SetFieldModifierMinimumValue", {modifier, wire::Int64(10)}},
              {"FrameModifier.SetFieldModifierMaximumValue", {modifier, wire::Int64(1000)}},
              {"FrameModifier.SetFieldModifierValueStep", {modifier, wire::Int64(1000)}}});
}

// Registers the four example groups, all on the same setup stream and frame.
KESTRIX_TESTSERVER_EXAMPLES(stream) {
    RegisterStreamExamples(server);
    RegisterStreamResultExamples(server);
    RegisterFrameTagExamples(server);
    RegisterStreamModifierExamples(server);
}

}  // namespace testserver
}  // namespace kestrix
