/*
 * Turns the frames that started streams sent into raw captures and PCAP dump streams.
 * SentFramesMatching gathers the frames sent in a half-open time window that pass a filter, sorted
 * by send time. Both takeIn methods ask it for the window from their takenUpTo to now and then
 * move takenUpTo to now, so each sent frame is looked at once. InterfaceDump::start must come
 * before its takeIn, since it writes the file header and fixes the run's filter and snapshot
 * length.
 */
#include "areas/capture/CaptureObjects.h"

#include <algorithm>
#include <cstdint>

#include "areas/port/PortObjects.h"
#include "areas/stream/SentFrames.h"
#include "areas/stream/StreamObjects.h"
#include "areas/trigger/FrameFilter.h"

namespace kestrix {
namespace testserver {

namespace {

// Low byte first: 0xa1b2c3d4 is written as d4 c3 b2 a1.
void PutLE32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

void PutLE16(std::vector<unsigned char>& out, std::uint16_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

// A dump whose interface has no port gets no records.
bool InterfaceHoldsPort(const ServerState& state, const Orvanta::RPC::RemoteId& interface) {
    for (const auto& port : state.objects.all<Port>()) {
        if (port->interface == interface) return true;
    }
    return false;
}

}  // namespace

std::vector<TakenFrame> SentFramesMatching(const ServerState& state, long long fromNs, long long toNs,
                                           const std::string& filter) {
    // Parsed before the window check, so a bad filter text is refused even for an empty window.
    const FrameFilter matching = ParseFilter(filter);
    std::vector<TakenFrame> taken;
    if (toNs <= fromNs) return taken;
    ForEachSentFrame(state, fromNs, toNs, [&](const SentFrame& sent) {
        if (matching.matches(sent.frame->bytes)) taken.push_back(TakenFrame{sent.sentAt, sent.frame->bytes});
    });
    // A stable sort keeps the walk's order among frames with equal times.
    std::stable_sort(taken.begin(), taken.end(),
                     [](const TakenFrame& a, const TakenFrame& b) { return a.at < b.at; });
    return taken;
}

void RawCapture::takeIn(const ServerState& state, long long now) {
    // Being stopped, or a second call at the same time, takes nothing, so no frame is taken twice.
    if (!running || now <= takenUpTo) return;
    for (TakenFrame& frame : SentFramesMatching(state, takenUpTo, now, filter)) {
        // Frames past the limit are skipped but still passed, since takenUpTo moves to now anyway.
        if (frames.size() >= kFrameLimit) break;
        bytes += static_cast<long long>(frame.bytes.size());
        frames.push_back(std::move(frame));
    }
    takenUpTo = now;
}

void InterfaceDump::start(long long now) {
    running = true;
    // Frozen for the run: SetFilter or SetSnapshotLength during it only affect the next start.
    runFilter = filter;
    runSnapshotLength = snapshotLength;
    takenUpTo = now;
    stream.clear();
    PutLE32(stream, 0xa1b2c3d4u);  // microsecond time stamps
    // Version 2.4, major then minor.
    PutLE16(stream, 2);
    PutLE16(stream, 4);
    PutLE32(stream, 0);  // time zone
    PutLE32(stream, 0);  // accuracy
    PutLE32(stream, static_cast<std::uint32_t>(runSnapshotLength));
    PutLE32(stream, 1);  // Ethernet
}

void InterfaceDump::takeIn(const ServerState& state, long long now) {
    if (!running || now <= takenUpTo) return;
    const long long from = takenUpTo;
    // Moved before the port check, so frames sent while the interface held no port are passed for
    // good.
    takenUpTo = now;
    if (!InterfaceHoldsPort(state, owner())) return;
    for (const TakenFrame& frame : SentFramesMatching(state, from, now, runFilter)) {
        // A 300-byte frame under snapshot length 100 keeps 100 bytes, and its length field stays
        // 300.
        const std::size_t kept = std::min(frame.bytes.size(), static_cast<std::size_t>(runSnapshotLength));
        // The first record that would pass the limit ends the loop, and the rest of this window is
        // lost.
        if (stream.size() + 16 + kept > kStreamLimit) break;
        // at = 1234567891500 ns gives 1234 seconds and 567891 microseconds.
        PutLE32(stream, static_cast<std::uint32_t>(frame.at / 1000000000));
        PutLE32(stream, static_cast<std::uint32_t>(frame.at % 1000000000 / 1000));
        PutLE32(stream, static_cast<std::uint32_t>(kept));
        PutLE32(stream, static_cast<std::uint32_t>(frame.bytes.size()));
        stream.insert(stream.end(), frame.bytes.begin(), frame.bytes.begin() + static_cast<std::ptrdiff_t>(kept));
    }
}

}  // namespace testserver
}  // namespace kestrix
