// Modifier commands of streams and frames. Size and timing modifiers are
// settings of the frame (stream) they name, kept whole as last accepted;
// field modifiers are objects of their own under a frame, incremental or
// random, any number per frame. Values a real server refuses are answered
// with its error names: FrameTooSmall (message: the size) below 60 bytes,
// FrameSizeExceedsMDL (message: the largest MDL) above what any port
// sends, InvalidConfig (message: the value) for a size window whose
// minimum lies above its maximum, a step or iteration below 1, a negative
// gap or variance, a burst of no frame, a field offset outside the largest
// frame, a field length outside 1 to 7, a field step of 0, and a field
// bound that would not stay below the other. A change of a field bound or
// initial value moves the initial value into the bounds.
#include <algorithm>
#include <memory>
#include <string>

#include "areas/stream/StreamObjects.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;

// The largest MDL a port offers (Port.GetMaximumMDL).
constexpr long long kModifierLargestFrame = 9018;

// A field modifier of a frame.
class FieldModifier : public Object {
public:
    static constexpr const char* kKind = "FieldModifier";
    const char* kind() const override { return kKind; }

    bool incremental = true;
    int offset = 56;
    int length = 2;
    long long initialValue = 0;
    long long minimum = 0;
    long long maximum = 65535;
    long long step = 1;

    void clampInitialValue() { initialValue = std::min(std::max(initialValue, minimum), maximum); }
};

void CheckFrameSize(long long size) {
    if (size < 60) Raise<Orvanta::Communication::FrameTooSmall>(std::to_string(size));
    if (size > kModifierLargestFrame) {
        Raise<Orvanta::Communication::FrameSizeExceedsMDL>(std::to_string(kModifierLargestFrame));
    }
}

void CheckWindow(long long minimum, long long maximum) {
    CheckFrameSize(minimum);
    CheckFrameSize(maximum);
    if (minimum > maximum) OutOfRange(minimum);
}

RecursiveAttribute FrameSetGrowingSize(Request& request) {
    auto frame = Target<Frame>(request, 5);
    const long long minimum = request.args.int64(1);
    const long long maximum = request.args.int64(2);
    const long long step = request.args.int64(3);
    const long long iteration = request.args.int64(4);
    CheckWindow(minimum, maximum);
    if (step < 1) OutOfRange(step);
    if (iteration < 1) OutOfRange(iteration);
    frame->sizeModifier = "Growing";
    frame->sizeValues = {minimum, maximum, step, iteration};
    return wire::List();
}

RecursiveAttribute FrameSetRandomSize(Request& request) {
    auto frame = Target<Frame>(request, 3);
    const long long minimum = request.args.int64(1);
    const long long maximum = request.args.int64(2);
    CheckWindow(minimum, maximum);
    frame->sizeModifier = "Random";
    frame->sizeValues = {minimum, maximum};
    return wire::List();
}

RecursiveAttribute StreamSetMultipleBurst(Request& request) {
    auto stream = Target<Stream>(request, 3);
    const long long gap = request.args.int64(1);
    const long long burstSize = request.args.int64(2);
    if (gap < 0) OutOfRange(gap);
    if (burstSize < 1) OutOfRange(burstSize);
    stream->timing = "MultipleBurst";
    stream->timingValues = {gap, burstSize};
    return wire::List();
}

RecursiveAttribute StreamSetNormalDistribution(Request& request) {
    auto stream = Target<Stream>(request, 2);
    const long long variance = request.args.int64(1);
    if (variance < 0) OutOfRange(variance);
    stream->timing = "NormalDistribution";
    stream->timingValues = {variance};
    return wire::List();
}

template <bool incremental>
RecursiveAttribute FieldModifierAdd(Request& request) {
    request.args.expectCount(1);
    const RemoteId frameId = request.args.remoteId(0);
    request.state.objects.get<Frame>(frameId);
    auto modifier = std::make_shared<FieldModifier>();
    modifier->incremental = incremental;
    return wire::Id(request.state.objects.add(modifier, frameId));
}

RecursiveAttribute FieldModifierDestroy(Request& request) {
    auto modifier = Target<FieldModifier>(request, 1);
    request.state.objects.remove(modifier->id());
    return wire::List();
}

// A value that only an incremental modifier has.
std::shared_ptr<FieldModifier> IncrementalTarget(Request& request, std::size_t count) {
    auto modifier = Target<FieldModifier>(request, count);
    if (!modifier->incremental) {
        Raise<Orvanta::Communication::UnsupportedConfig>("a random field modifier has no initial value or step");
    }
    return modifier;
}

RecursiveAttribute FieldGetOffset(Request& request) { return wire::Int32(Target<FieldModifier>(request, 1)->offset); }
RecursiveAttribute FieldGetLength(Request& request) { return wire::Int32(Target<FieldModifier>(request, 1)->length); }
RecursiveAttribute FieldGetMinimum(Request& request) { return wire::Int64(Target<FieldModifier>(request, 1)->minimum); }
RecursiveAttribute FieldGetMaximum(Request& request) { return wire::Int64(Target<FieldModifier>(request, 1)->maximum); }
RecursiveAttribute FieldGetInitialValue(Request& request) {
    return wire::Int64(IncrementalTarget(request, 1)->initialValue);
}
RecursiveAttribute FieldGetStep(Request& request) { return wire::Int64(IncrementalTarget(request, 1)->step); }

RecursiveAttribute FieldSetOffset(Request& request) {
    auto modifier = Target<FieldModifier>(request, 2);
    const int offset = request.args.int32(1);
    CheckRange(offset, 0, kModifierLargestFrame - 1);
    modifier->offset = offset;
    return wire::List();
}

RecursiveAttribute FieldSetLength(Request& request) {
    auto modifier = Target<FieldModifier>(request, 2);
    const int length = request.args.int32(1);
    CheckRange(length, 1, 7);
    modifier->length = length;
    return wire::List();
}

RecursiveAttribute FieldSetMinimum(Request& request) {
    auto modifier = Target<FieldModifier>(request, 2);
    const long long minimum = request.args.int64(1);
    if (minimum >= modifier->maximum) OutOfRange(minimum);
    modifier->minimum = minimum;
    modifier->clampInitialValue();
    return wire::List();
}

RecursiveAttribute FieldSetMaximum(Request& request) {
    auto modifier = Target<FieldModifier>(request, 2);
    const long long maximum = request.args.int64(1);
    if (maximum <= modifier->minimum) OutOfRange(maximum);
    modifier->maximum = maximum;
    modifier->clampInitialValue();
    return wire::List();
}

RecursiveAttribute FieldSetInitialValue(Request& request) {
    auto modifier = IncrementalTarget(request, 2);
    modifier->initialValue = request.args.int64(1);
    modifier->clampInitialValue();
    return wire::List();
}

RecursiveAttribute FieldSetStep(Request& request) {
    auto modifier = IncrementalTarget(request, 2);
    const long long step = request.args.int64(1);
    if (step == 0) OutOfRange(step);
    modifier->step = step;
    return wire::List();
}

const CommandEntry kModifierCommands[] = {
    {"Stream.SetMultipleBurstModifier", StreamSetMultipleBurst},
    {"Stream.SetNormalDistributionModifier", StreamSetNormalDistribution},
    {"Frame.SetGrowingSizeModifier", FrameSetGrowingSize},
    {"Frame.SetRandomSizeModifier", FrameSetRandomSize},
    {"FrameModifier.AddIncrementalFieldModifier", FieldModifierAdd<true>},
    {"FrameModifier.AddRandomFieldModifier", FieldModifierAdd<false>},
    {"FrameModifier.DestroyFieldModifier", FieldModifierDestroy},
    {"FrameModifier.GetFieldModifierOffset", FieldGetOffset},
    {"FrameModifier.GetFieldModifierLength", FieldGetLength},
    {"FrameModifier.GetFieldModifierInitialValue", FieldGetInitialValue},
    {"FrameModifier.GetFieldModifierMinimumValue", FieldGetMinimum},
    {"FrameModifier.GetFieldModifierMaximumValue", FieldGetMaximum},
    {"FrameModifier.GetFieldModifierValueStep", FieldGetStep},
    {"FrameModifier.SetFieldModifierOffset", FieldSetOffset},
    {"FrameModifier.SetFieldModifierLength", FieldSetLength},
    {"FrameModifier.SetFieldModifierInitialValue", FieldSetInitialValue},
    {"FrameModifier.SetFieldModifierMinimumValue", FieldSetMinimum},
    {"FrameModifier.SetFieldModifierMaximumValue", FieldSetMaximum},
    {"FrameModifier.SetFieldModifierValueStep", FieldSetStep},
};

}  // namespace

void RegisterStreamModifierCommands(TestServer& server) { server.registerCommands(kModifierCommands); }

}  // namespace testserver
}  // namespace kestrix
