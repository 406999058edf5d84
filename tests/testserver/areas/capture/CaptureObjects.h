// The capture area's object kinds: raw captures of a port and packet dumps
// of a logical interface. A capture belongs to its port, a dump to its
// interface; each leaves the store with its owner. The rules are told in
// CaptureCommands.cpp and PacketDumpCommands.cpp. Loop thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/ObjectStore.h"
#include "core/ServerState.h"

namespace kestrix {
namespace testserver {

// One frame taken in: when it was sent and its bytes.
struct TakenFrame {
    long long at;  // nanoseconds since the epoch
    std::vector<unsigned char> bytes;
};

// The frames the server's started streams sent in [fromNs, toNs) whose
// bytes match `filter` (FrameFilter.h; BadFilter for a text outside it),
// in the order they left (streams in id order for equal times).
std::vector<TakenFrame> SentFramesMatching(const ServerState& state, long long fromNs, long long toNs,
                                           const std::string& filter);

class RawCapture : public Object {
public:
    static constexpr const char* kKind = "Capture";
    const char* kind() const override { return kKind; }

    // At most this many frames are held; later ones are not taken.
    static constexpr std::size_t kFrameLimit = 1000000;

    std::string filter;
    bool running = false;
    long long startedAt = 0;  // last start; 0 before any
    long long stoppedAt = 0;  // last stop after it
    long long takenUpTo = 0;  // frames sent before this are taken or passed
    std::vector<TakenFrame> frames;  // since the last start or clear
    long long bytes = 0;             // their sizes summed

    // Takes in what reached the port up to `now` while running.
    void takeIn(const ServerState& state, long long now);
};

class InterfaceDump : public Object {
public:
    static constexpr const char* kKind = "PacketDump";
    const char* kind() const override { return kKind; }

    // Records that would take the stream past this many bytes are left out.
    static constexpr std::size_t kStreamLimit = std::size_t(64) << 20;

    std::string filter;         // for the next start
    int snapshotLength = 65535;  // for the next start
    bool running = false;
    std::string runFilter;       // those of the running (or last) dump
    int runSnapshotLength = 65535;
    long long takenUpTo = 0;
    std::vector<unsigned char> stream;  // PCAP bytes since the last start

    // Begins a new stream at `now`: the file header alone.
    void start(long long now);
    // Appends the records of the frames on the interface up to `now`
    // while running.
    void takeIn(const ServerState& state, long long now);
};

}  // namespace testserver
}  // namespace kestrix
