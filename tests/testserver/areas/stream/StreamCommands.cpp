// Transmit stream and frame commands. A stream keeps its settings and runs
// by the clock once started (StreamObjects.h), alone, with its port or by
// a schedule group.
// A frame keeps its bytes and switches. Values a real server refuses are
// answered with its error names: InvalidConfig (message: the value) for a
// count below -1 or a negative time, FrameSizeExceedsMDL (message: the
// largest size) for content longer than any port sends.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "areas/port/PortObjects.h"
#include "areas/schedule/ScheduleObjects.h"
#include "areas/stream/SentFrames.h"
#include "areas/stream/StreamObjects.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;

// The largest MDL a port offers (Port.GetMaximumMDL).
constexpr std::size_t kLargestFrameBytes = 9018;

template <void (Schedulable::*Step)()>
RecursiveAttribute StreamApply(Request& request) {
    (*Target<Stream>(request, 1).*Step)();
    return wire::List();
}

RecursiveAttribute StreamClearCounters(Request& request) {
    Target<Stream>(request, 1)->clearCounters(ServerState::Now());
    return wire::List();
}

// Setters of a stream's numbers: the value must be at least `low`.
template <long long Stream::*Field, long long low>
RecursiveAttribute StreamSet(Request& request) {
    auto stream = Target<Stream>(request, 2);
    const long long value = request.args.int64(1);
    if (value < low) OutOfRange(value);
    (*stream).*Field = value;
    return wire::List();
}

RecursiveAttribute FrameCreate(Request& request) {
    request.args.expectCount(1);
    const RemoteId streamId = request.args.remoteId(0);
    auto stream = request.state.objects.get<Stream>(streamId);
    const RemoteId id = request.state.objects.add(std::make_shared<Frame>(), streamId);
    stream->frames.push_back(id);
    return wire::Id(id);
}

RecursiveAttribute FrameDestroy(Request& request) {
    auto frame = Target<Frame>(request, 1);
    if (auto stream = std::dynamic_pointer_cast<Stream>(request.state.objects.find(frame->owner()))) {
        stream->frames.erase(std::remove(stream->frames.begin(), stream->frames.end(), frame->id()),
                             stream->frames.end());
    }
    request.state.objects.remove(frame->id());
    return wire::List();
}

RecursiveAttribute FrameSetBytes(Request& request) {
    auto frame = Target<Frame>(request, 2);
    const std::string bytes = request.args.text(1);
    if (bytes.size() > kLargestFrameBytes) {
        Raise<Orvanta::Communication::FrameSizeExceedsMDL>(std::to_string(kLargestFrameBytes));
    }
    frame->bytes.assign(bytes.begin(), bytes.end());
    return wire::List();
}

RecursiveAttribute FrameClearCounters(Request& request) {
    Target<Frame>(request, 1);
    return wire::List();
}

template <bool Frame::*Switch>
struct FrameSwitch {
    static RecursiveAttribute Get(Request& request) { return wire::Int32((*Target<Frame>(request, 1)).*Switch ? 1 : 0); }
    static RecursiveAttribute Set(Request& request) {
        auto frame = Target<Frame>(request, 2);
        const int flag = request.args.int32(1);
        CheckRange(flag, 0, 1);
        (*frame).*Switch = flag != 0;
        return wire::List();
    }
};

using L3Checksum = FrameSwitch<&Frame::l3AutoChecksum>;
using L3Length = FrameSwitch<&Frame::l3AutoLength>;
using L4Checksum = FrameSwitch<&Frame::l4AutoChecksum>;
using L4Length = FrameSwitch<&Frame::l4AutoLength>;

// A port's start and stop start and stop its streams.
template <void (Schedulable::*Step)()>
void StreamsOfPort(ServerState& state, const RemoteId& port) {
    for (const auto& stream : state.objects.ownedBy<Stream>(port)) ((*stream).*Step)();
}

const CommandEntry kStreamCommands[] = {
    {"Stream.Create", CreateOn<Stream, Port>},
    {"Stream.Destroy", Destroy<Stream>},
    {"Stream.Start", StreamApply<&Schedulable::start>},
    {"Stream.Stop", StreamApply<&Schedulable::stop>},
    {"Stream.ClearCounters", StreamClearCounters},
    {"Stream.SetNumberOfFrames", StreamSet<&Stream::numberOfFrames, -1>},
    {"Stream.SetInterFrameGap", StreamSet<&Stream::interFrameGap, 0>},
    {"Stream.SetInitialTimeToWait", StreamSet<&Stream::initialTimeToWait, 0>},
    {"Frame.Create", FrameCreate},
    {"Frame.Destroy", FrameDestroy},
    {"Frame.SetBytes", FrameSetBytes},
    {"Frame.ClearCounters", FrameClearCounters},
    {"Frame.GetL3AutoChecksumEnabled", L3Checksum::Get},
    {"Frame.SetL3AutoChecksumEnabled", L3Checksum::Set},
    {"Frame.GetL3AutoLengthEnabled", L3Length::Get},
    {"Frame.SetL3AutoLengthEnabled", L3Length::Set},
    {"Frame.GetL4AutoChecksumEnabled", L4Checksum::Get},
    {"Frame.SetL4AutoChecksumEnabled", L4Checksum::Set},
    {"Frame.GetL4AutoLengthEnabled", L4Length::Get},
    {"Frame.SetL4AutoLengthEnabled", L4Length::Set},
};

}  // namespace

void RegisterStreamCommands(TestServer& server) {
    server.registerCommands(kStreamCommands);
    GroupMembers::Of(server.state()).add<Stream>();
    PortActivities::Of(server.state()).add(StreamsOfPort<&Schedulable::start>, StreamsOfPort<&Schedulable::stop>);
    // Every port receives what every stream, and every source added to
    // them, sends (SentFrames.h).
    PortDeliveries::Of(server.state())
        .add([](ServerState& state, const Port&, long long from, long long to, const PortDeliveries::Visit& visit) {
            ForEachSentFrame(state, from, to, [&](const SentFrame& sent) {
                const std::vector<unsigned char>& bytes = sent.frame->bytes;
                visit(DeliveredFrame{sent.sentAt, static_cast<long long>(bytes.size()), GroupAddressed(bytes)});
            });
        });
}

}  // namespace testserver
}  // namespace kestrix
