// The transmit tags of a port's frames (FrameTagHandlers.h).
#include "areas/stream/FrameTagHandlers.h"
#include "areas/stream/StreamObjects.h"
#include "core/Commands.h"

namespace kestrix {
namespace testserver {

namespace {

using FrameTags = FrameTagHandlers<Frame>;

// Frame.* command names map to the tag handlers of a port's Frame. Each handler checks the
// argument count and tag type itself.
const CommandEntry kFrameTagCommands[] = {
    {"Frame.EnableTag", FrameTags::enable},
    {"Frame.SetTagPosition", FrameTags::setPosition},
    {"Frame.SetAutomaticTagPosition", FrameTags::setAutomaticPosition},
    {"Frame.GetTagPosition", FrameTags::position},
    {"Frame.GetTagFormat", FrameTags::format},
    {"Frame.GetTagMetrics", FrameTags::metrics},
};

}  // namespace

// Registers the table above. Area.cpp calls this third, after the stream and result tables.
void RegisterFrameTagCommands(TestServer& server) { server.registerCommands(kFrameTagCommands); }

}  // namespace testserver
}  // namespace kestrix
