// The stream area's object kinds: transmit streams and their frames. A
// stream belongs to a port and a frame to a stream; each leaves the store
// with its owner. Loop thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "areas/schedule/ScheduleObjects.h"
#include "core/AreaState.h"
#include "core/ObjectStore.h"
#include "rpc/RemoteId.h"

namespace kestrix {
namespace testserver {

class ServerState;

// A transmit stream. Once started it sends one frame every gap after its
// initial wait, its frames in turn, and stops by itself after its number
// of frames (-1: until stopped). What it has sent is computed from the
// time, so nothing runs between requests. Any wait and gap are accepted:
// a frame due beyond the 64-bit clock is never sent.
class Stream : public Object, public Schedulable {
public:
    static constexpr const char* kKind = "Stream";
    const char* kind() const override { return kKind; }

    // The server whose ports receive what it sends.
    explicit Stream(ServerState& state) : state_(state) {}

    long long numberOfFrames = 100;
    long long interFrameGap = 10000000;  // nanoseconds
    long long initialTimeToWait = 0;     // nanoseconds
    std::vector<Orvanta::RPC::RemoteId> frames;  // in the order of creation
    AreaState areas;                              // what other areas keep per stream
    // The last timing modifier setting (ModifierCommands.cpp): "" for none,
    // "MultipleBurst" or "NormalDistribution", with its values.
    std::string timing;
    std::vector<long long> timingValues;

    void start() override;
    void stop() override;

    // Frames sent up to `nowNs` since the last start (or clear).
    long long sent(long long nowNs) const;
    // Started, and still short of its number of frames at `nowNs`.
    bool transmitting(long long nowNs) const;
    // Counts from `nowNs` anew.
    void clearCounters(long long nowNs);

    // The counted frames of the current (or last) run at `nowNs` are those
    // numbered from clearedFrames() up to, not including, sentInRun(nowNs);
    // frame k of the run left at frameTime(k), kNeverSent when that lies
    // beyond the clock.
    static constexpr long long kNeverSent = std::numeric_limits<long long>::max();
    long long clearedFrames() const { return cleared_; }
    long long sentInRun(long long nowNs) const { return sentSinceStart(nowNs); }
    long long frameTime(long long k) const;

private:
    // Frames sent since the start, by the settings in force.
    long long sentSinceStart(long long nowNs) const;

    ServerState& state_;
    bool running_ = false;
    long long startedAt_ = 0;
    long long sentAtStop_ = 0;  // what the last run sent, once stopped
    long long cleared_ = 0;     // frames counted before the last clear
};

// One frame of a stream: its bytes and its automatic length and checksum
// switches.
class Frame : public Object {
public:
    static constexpr const char* kKind = "Frame";
    const char* kind() const override { return kKind; }

    std::vector<unsigned char> bytes = std::vector<unsigned char>(60, 0);
    bool l3AutoChecksum = false;
    bool l3AutoLength = false;
    bool l4AutoChecksum = false;
    bool l4AutoLength = false;
    AreaState areas;  // what other areas keep per frame
    // The time-stamp (0) and sequence-number (1) tags, by tag type.
    struct Tag {
        bool enabled = false;
        bool automatic = true;        // placed by the server
        std::uint32_t position = 0;   // when not automatic
    };
    Tag tags[2];
    // The last size modifier setting (ModifierCommands.cpp): "" for none,
    // "Growing" (minimum, maximum, step, iteration) or "Random" (minimum,
    // maximum).
    std::string sizeModifier;
    std::vector<long long> sizeValues;
};

}  // namespace testserver
}  // namespace kestrix
