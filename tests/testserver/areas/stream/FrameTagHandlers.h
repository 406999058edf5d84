// The transmit-tag commands of a frame kind T (a port's frame, an
// endpoint's frame) whose `tags[2]` hold {enabled, automatic, position}
// per tag type. Each command names the frame and the tag type (0 time
// stamp, 1 sequence number; another type: OutOfRange). The server chooses
// the formats and metrics and places a tag automatically at the end of the
// frame (TaggedReceiver.h). A set position (bytes from the end of the frame
// back to the tag's first byte, read as unsigned) must leave room for the
// tag: below its length is OutOfRange. Loop thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "areas/stream/TaggedReceiver.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

template <class T>
struct FrameTagHandlers {
    using Reply = Orvanta::RPC::RecursiveAttribute;

    static Reply enable(Request& request) {
        int type = 0;
        auto& tag = tagOf(request, 3, type);
        const int flag = request.args.int32(2);
        CheckRange(flag, 0, 1);
        tag.enabled = flag != 0;
        return wire::List();
    }
    static Reply setPosition(Request& request) {
        int type = 0;
        auto& tag = tagOf(request, 3, type);
        const auto position = static_cast<std::uint32_t>(request.args.int32(2));
        if (position < static_cast<std::uint32_t>(TagTypeOf(type).chosen.length)) OutOfRange(position);
        tag.automatic = false;
        tag.position = position;
        return wire::List();
    }
    static Reply setAutomaticPosition(Request& request) {
        int type = 0;
        tagOf(request, 2, type).automatic = true;
        return wire::List();
    }
    static Reply position(Request& request) {
        int type = 0;
        const auto& tag = tagOf(request, 2, type);
        return wire::Int32(static_cast<int>(tag.automatic ? TagTypeOf(type).chosen.position : tag.position));
    }
    static Reply format(Request& request) {
        int type = 0;
        tagOf(request, 2, type);
        return wire::List({wire::Int32(type), wire::Int32(TagTypeOf(type).chosen.format)});
    }
    static Reply metrics(Request& request) {
        int type = 0;
        tagOf(request, 2, type);
        return wire::List({wire::Int32(TagTypeOf(type).chosen.length), wire::Int32(TagTypeOf(type).chosen.alignment)});
    }

private:
    // The frame's tag named by argument 1 of a request of `count` arguments.
    static auto& tagOf(Request& request, std::size_t count, int& type) {
        auto frame = Target<T>(request, count);
        type = request.args.int32(1);
        CheckRange(type, 0, 1);
        return frame->tags[type];
    }
};

}  // namespace testserver
}  // namespace kestrix
