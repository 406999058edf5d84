/*
 * Keeps two per-server lists: the ids of started streams, and outside frame sources added by other
 * areas. ForEachSentFrame rebuilds each started stream's run from its timing alone, finding the
 * first frame index at or after fromNs and the count due by toNs. It caps that span at
 * kSentFramesLimit, looks up the frame ids once, and visits frame k modulo the frame count. After
 * the streams, it calls the added sources in the order they were added, with the same window and
 * visitor.
 */
#include "areas/stream/SentFrames.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "areas/stream/StreamObjects.h"
#include "core/ServerState.h"

namespace kestrix {
namespace testserver {

namespace {

struct SentFrameSources {
    std::vector<SentFrameSource> sources;
};

// The ids of the streams that have started; an id whose stream has gone
// leaves at the next visit.
struct StartedStreams {
    mutable std::set<Orvanta::RPC::RemoteId> ids;
};

// The streams that have started and are still there, in id order.
std::vector<std::shared_ptr<Stream>> StartedStreamsOf(const ServerState& state) {
    // If no stream has ever been noted, the area is absent and no stream is visited.
    const StartedStreams* started = state.areas.find<StartedStreams>();
    if (!started) return {};
    // The ids set is mutable so this const lookup can drop ids whose streams have left the store;
    // the predicate keeps every stream still there.
    return state.objects.kept<Stream>(started->ids, [](const Stream&) { return true; });
}

}  // namespace

void NoteStreamStarted(ServerState& state, const Stream& stream) {
    // A stream whose id has no value is not in the store and is not noted.
    if (stream.id().hasValue()) state.areas.get<StartedStreams>().ids.insert(stream.id());
}

void AddSentFrameSource(ServerState& state, SentFrameSource source) {
    state.areas.get<SentFrameSources>().sources.push_back(std::move(source));
}

void ForEachSentFrame(const ServerState& state, long long fromNs, long long toNs, const SentFrameVisit& visit) {
    for (const std::shared_ptr<Stream>& stream : StartedStreamsOf(state)) {
        if (stream->frames.empty()) continue;
        // A gap of 0 counts as 1 ns, matching frameTime and sentSinceStart, so the division below
        // never divides by zero.
        const long long gap = std::max(1LL, stream->interFrameGap);
        const long long start = stream->frameTime(0);
        // Ceiling division gives the first frame at or after fromNs: with start 1000 and gap 1000,
        // fromNs 2500 gives (1499)/1000+1 = 2, and frame 2 leaves at 3000.
        long long k = fromNs <= start ? 0 : (fromNs - start - 1) / gap + 1;
        long long end = stream->sentInRun(toNs);
        if (end - k > kSentFramesLimit) end = k + kSentFramesLimit;
        if (k >= end) continue;
        std::vector<std::shared_ptr<Frame>> frames;
        for (const Orvanta::RPC::RemoteId& frameId : stream->frames) {
            // A null result is kept in its slot so that indices still line up with k modulo the
            // count; it is skipped at visit time.
            frames.push_back(std::dynamic_pointer_cast<Frame>(state.objects.find(frameId)));
        }
        for (; k < end; ++k) {
            const long long at = stream->frameTime(k);
            if (at >= toNs) break;
            // Frames take turns: with 2 frames, k = 3 sends frame 1.
            const Frame* frame = frames[static_cast<std::size_t>(k % static_cast<long long>(frames.size()))].get();
            // The stream itself is passed both as the stream and as the sender, and its owning
            // port as the port.
            if (frame) visit(SentFrame{stream.get(), stream->owner(), frame, k, at, stream.get()});
        }
    }
    if (const SentFrameSources* added = state.areas.find<SentFrameSources>()) {
        for (const SentFrameSource& source : added->sources) source(fromNs, toNs, visit);
    }
}

}  // namespace testserver
}  // namespace kestrix
