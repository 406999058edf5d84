// What a receiver counted of the frames it took: how many, their bytes,
// the send times of the first and last, the smallest and largest size.
// Shared by the areas that count received or sent frames. Loop thread only.
#pragma once

#include <algorithm>
#include <limits>
#include <vector>

namespace kestrix {
namespace testserver {

struct FrameTally {
    long long packets = 0;
    long long bytes = 0;
    long long first = 0;
    long long last = 0;
    long long smallest = std::numeric_limits<long long>::max();
    long long largest = 0;

    // One frame of `size` bytes sent at `at` (ns).
    void add(long long size, long long at) {
        if (packets == 0 || at < first) first = at;
        if (packets == 0 || at > last) last = at;
        ++packets;
        bytes += size;
        smallest = std::min(smallest, size);
        largest = std::max(largest, size);
    }
    // What another tally counted.
    void add(const FrameTally& other) {
        if (other.packets == 0) return;
        if (packets == 0 || other.first < first) first = other.first;
        if (packets == 0 || other.last > last) last = other.last;
        packets += other.packets;
        bytes += other.bytes;
        smallest = std::min(smallest, other.smallest);
        largest = std::max(largest, other.largest);
    }
};

// Appends a tally's counters to a counter map of the id enumeration Id:
// packets and bytes, and with any packet the first and last time stamps
// and the smallest and largest frame size.
template <class Id>
void AppendTallyCounters(const FrameTally& tally, std::vector<int>& ids, std::vector<long long>& values) {
    ids.insert(ids.end(), {static_cast<int>(Id::PacketCount), static_cast<int>(Id::ByteCount)});
    values.insert(values.end(), {tally.packets, tally.bytes});
    if (tally.packets == 0) return;
    ids.insert(ids.end(), {static_cast<int>(Id::TimestampFirst), static_cast<int>(Id::TimestampLast),
                           static_cast<int>(Id::FramesizeMinimum), static_cast<int>(Id::FramesizeMaximum)});
    values.insert(values.end(), {tally.first, tally.last, tally.smallest, tally.largest});
}

}  // namespace testserver
}  // namespace kestrix
