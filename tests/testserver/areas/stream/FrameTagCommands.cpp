// The transmit tags of a frame. Each command names the frame and the tag
// type (0 time stamp, 1 sequence number; another type: OutOfRange). The
// server chooses the formats and metrics:
//
//   time stamp       format 2 ("TimeStamp-10Nanoseconds"), length 10, alignment 2
//   sequence number  format 1 ("SequenceNumber-0_CRC"),    length 6,  alignment 2
//
// and places a tag automatically at the end of the frame, the sequence
// number just before the time stamp (positions 10 and 16). A set position
// (bytes from the end of the frame back to the tag's first byte, read as
// unsigned) must leave room for the tag: below its length is OutOfRange.
#include <cstdint>

#include "areas/stream/StreamObjects.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;

struct TagChoice {
    int format;
    int length;
    int alignment;
    std::uint32_t automaticPosition;
};
const TagChoice kTagChoices[] = {{2, 10, 2, 10}, {1, 6, 2, 16}};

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
    if (position < static_cast<std::uint32_t>(kTagChoices[type].length)) OutOfRange(position);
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
    const std::uint32_t position = tag.automatic ? kTagChoices[type].automaticPosition : tag.position;
    return wire::Int32(static_cast<int>(position));
}

RecursiveAttribute FrameGetTagFormat(Request& request) {
    int type = 0;
    TagOf(request, 2, type);
    return wire::List({wire::Int32(type), wire::Int32(kTagChoices[type].format)});
}

RecursiveAttribute FrameGetTagMetrics(Request& request) {
    int type = 0;
    TagOf(request, 2, type);
    return wire::List({wire::Int32(kTagChoices[type].length), wire::Int32(kTagChoices[type].alignment)});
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

void RegisterFrameTagExamples(TestServer& server);  // StreamExamples.cpp

void RegisterFrameTagCommands(TestServer& server) {
    server.registerCommands(kFrameTagCommands);
    RegisterFrameTagExamples(server);
}

}  // namespace testserver
}  // namespace kestrix
