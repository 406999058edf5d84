// Raw captures of a port.
//
// Capture rule: a capture holds, from its last start, the frames that the
// server's started streams send (SentFrames.h; every port of the server
// receives every frame) while it runs and whose bytes match its filter
// (FrameFilter.h), in the order they left, each with its send time as
// time stamp and its bytes whole; it takes them in when a command reads,
// stops, clears or refilters it. A start discards what was held and
// captures anew, a clear discards what was held and a running capture goes
// on; a new filter discards what was held too (the counters start over)
// and counts from the time it is set. At most
// RawCapture::kFrameLimit frames are held.
//
// Status map (a counter map): 100 frames held, 110 their bytes, 120 frames
// with a bad checksum (always 0), 130 nanoseconds active since the last
// start, 140 state (2 inactive, 3 active).
//
// "Capture.GetFrames" [id, first, count] answers LIST[INT64 now, LIST of
// LIST[INT64 time stamp, STRING bytes]] with the held frames from index
// first on, at most count and at most kMaxFramesPerReply of them (none
// from the end on); the batched form takes LIST[ids, firsts, counts] of
// equal lengths and answers one such reply per position. Refused: a
// negative first or count (InvalidConfig with the value), a filter outside
// the subset (BadFilter with the text), an id of another kind
// (InvalidConfig), arguments of the wrong shape (TechnicalError).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "areas/capture/CaptureObjects.h"
#include "areas/port/PortObjects.h"
#include "areas/trigger/FrameFilter.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Sampling.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;

constexpr long long kMaxFramesPerReply = 10000;

enum : int {
    kCapturePacketCount = 100,
    kCaptureByteCount = 110,
    kCaptureErrorCount = 120,
    kCaptureDuration = 130,
    kCaptureState = 140,
};
enum : long long { kCaptureInactive = 2, kCaptureActive = 3 };

// The capture named by the first argument, up to date at `now`.
std::shared_ptr<RawCapture> CurrentCapture(Request& request, std::size_t count, long long now) {
    auto capture = Target<RawCapture>(request, count);
    capture->takeIn(request.state, now);
    return capture;
}

RecursiveAttribute CaptureSetFilter(Request& request) {
    const long long now = ServerState::Now();
    auto capture = CurrentCapture(request, 2, now);
    const std::string filter = request.args.text(1);
    ParseFilter(filter);
    capture->filter = filter;
    capture->frames.clear();
    capture->bytes = 0;
    return wire::List();
}

RecursiveAttribute CaptureStart(Request& request) {
    const long long now = ServerState::Now();
    auto capture = Target<RawCapture>(request, 1);
    capture->frames.clear();
    capture->bytes = 0;
    capture->running = true;
    capture->startedAt = capture->takenUpTo = now;
    return wire::List();
}

RecursiveAttribute CaptureStop(Request& request) {
    const long long now = ServerState::Now();
    auto capture = CurrentCapture(request, 1, now);
    if (capture->running) capture->stoppedAt = now;
    capture->running = false;
    return wire::List();
}

RecursiveAttribute CaptureClear(Request& request) {
    const long long now = ServerState::Now();
    auto capture = CurrentCapture(request, 1, now);
    capture->frames.clear();
    capture->bytes = 0;
    return wire::List();
}

RecursiveAttribute CaptureStatus(Request& request) {
    const long long now = ServerState::Now();
    auto capture = CurrentCapture(request, 1, now);
    const long long active = capture->running ? now - capture->startedAt : capture->stoppedAt - capture->startedAt;
    return CounterMap({kCapturePacketCount, kCaptureByteCount, kCaptureErrorCount, kCaptureDuration, kCaptureState},
                      {static_cast<long long>(capture->frames.size()), capture->bytes, 0, active,
                       capture->running ? kCaptureActive : kCaptureInactive});
}

// LIST[INT64 now, the frames first.. of at most count].
RecursiveAttribute CaptureFramesReply(const RawCapture& capture, long long first, long long count, long long now) {
    if (first < 0) OutOfRange(first);
    if (count < 0) OutOfRange(count);
    const long long held = static_cast<long long>(capture.frames.size());
    const long long end = first >= held ? first : std::min(held, first + std::min(count, kMaxFramesPerReply));
    std::vector<RecursiveAttribute> frames;
    for (long long i = first; i < end; ++i) {
        const TakenFrame& frame = capture.frames[static_cast<std::size_t>(i)];
        frames.push_back(wire::List({wire::Int64(frame.at), wire::Text(std::string(frame.bytes.begin(), frame.bytes.end()))}));
    }
    return wire::List({wire::Int64(now), wire::List(std::move(frames))});
}

RecursiveAttribute CaptureGetFrames(Request& request) {
    const long long now = ServerState::Now();
    auto capture = CurrentCapture(request, 3, now);
    return CaptureFramesReply(*capture, request.args.int64(1), request.args.int64(2), now);
}

// Argument i as a list of `size` 64-bit values (the empty list may be a
// node of any kind).
std::vector<long long> CaptureInt64List(const Arguments& args, std::size_t i, std::size_t size) {
    if (size == 0 && args.at(i).size() == 0) return {};
    const auto* values = args.at(i).elements<long long>();
    if (values == nullptr || values->size() != size) {
        args.fail(i, "expected INT64[" + std::to_string(size) + "], got " + Describe(args.at(i)));
    }
    return *values;
}

RecursiveAttribute CaptureGetFramesBatch(Request& request) {
    request.args.expectCount(3);
    const auto captures = request.state.objects.getEach<RawCapture>(request.args.remoteIdList(0));
    const std::vector<long long> firsts = CaptureInt64List(request.args, 1, captures.size());
    const std::vector<long long> counts = CaptureInt64List(request.args, 2, captures.size());
    const long long now = ServerState::Now();
    std::vector<RecursiveAttribute> replies;
    for (std::size_t i = 0; i < captures.size(); ++i) {
        captures[i]->takeIn(request.state, now);
        replies.push_back(CaptureFramesReply(*captures[i], firsts[i], counts[i], now));
    }
    return wire::List(std::move(replies));
}

const CommandEntry kCaptureCommands[] = {
    {"Capture.Add", CreateOn<RawCapture, Port>},
    {"Capture.Destroy", Destroy<RawCapture>},
    {"Capture.SetFilter", CaptureSetFilter},
    {"Capture.Start", CaptureStart},
    {"Capture.Stop", CaptureStop},
    {"Capture.Clear", CaptureClear},
    {"Capture.GetStatus", CaptureStatus},
    {"Capture.GetFrames", CaptureGetFrames},
    {"Capture.GetFrames/Batch", CaptureGetFramesBatch},
};

}  // namespace

void RegisterCaptureCommands(TestServer& server) { server.registerCommands(kCaptureCommands); }

}  // namespace testserver
}  // namespace kestrix
