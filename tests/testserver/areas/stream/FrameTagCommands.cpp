// The transmit tags of a frame. Each command names the frame and the tag
// type (0 time stamp, 1 sequence number; another type: OutOfRange). The
// server chooses the formats and metrics and places a tag automatically at
// the end of the frame (TaggedReceiver.h). A set position (bytes from the
// end of the frame back to the tag's first byte, read as unsigned) must
// leave room for the tag: below its length is OutOfRange.
#include <cstdint>

#include "areas/stream/StreamObjects.h"
#include "areas/stream/TaggedReceiver.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;

// The frame's tag named by argument 1 of a request of `count` arguments.
Frame::Tag& TagOf(Request& request, std::size_t count, int& type) {
    auto frame = Target<Frame>(request, count);
    type = request.args.int32(1);
    CheckRange(type, 0, 1);
    return frame->tags[type];
}

RecursiveAttribute FrameEnableTag(Request& request) {
    int type = 0;
    Frame::Tag& tag = TagOf(request, 3, type);
    const int flag = request.args.int32(2);
    CheckRange(flag, 0, 1);
    tag.enabled = flag != 0;
    return wire::List();
}

RecursiveAttribute FrameSetTagPosition(Request& request) {
    int type = 0;
    Frame::Tag& tag = TagOf(request, 3, type);
    const std::uint32_t position = static_cast<std::uint32_t>(request.args.int32(2));
    if (position < static_cast<std::uint32_t>(TagTypeOf(type).chosen.length)) OutOfRange(position);
    tag.automatic = false;
    tag.position = position;
    return wire::List();
}

RecursiveAttribute FrameSetAutomaticTagPosition(Request& request) {
    int type = 0;
    TagOf(request, 2, type).automatic = true;
    return wire::List();
}

RecursiveAttribute FrameGetTagPosition(Request& request) {
    int type = 0;
    const Frame::Tag& tag = TagOf(request, 2, type);
    const std::uint32_t position = tag.automatic ? TagTypeOf(type).chosen.position : tag.position;
    return wire::Int32(static_cast<int>(position));
}

RecursiveAttribute FrameGetTagFormat(Request& request) {
    int type = 0;
    TagOf(request, 2, type);
    return wire::List({wire::Int32(type), wire::Int32(TagTypeOf(type).chosen.format)});
}

RecursiveAttribute FrameGetTagMetrics(Request& request) {
    int type = 0;
    TagOf(request, 2, type);
    return wire::List({wire::Int32(TagTypeOf(type).chosen.length), wire::Int32(TagTypeOf(type).chosen.alignment)});
}

const CommandEntry kFrameTagCommands[] = {
    {"Frame.EnableTag", FrameEnableTag},
    {"Frame.SetTagPosition", FrameSetTagPosition},
    {"Frame.SetAutomaticTagPosition", FrameSetAutomaticTagPosition},
    {"Frame.GetTagPosition", FrameGetTagPosition},
    {"Frame.GetTagFormat", FrameGetTagFormat},
    {"Frame.GetTagMetrics", FrameGetTagMetrics},
};

}  // namespace

void RegisterFrameTagCommands(TestServer& server) { server.registerCommands(kFrameTagCommands); }

}  // namespace testserver
}  // namespace kestrix
