// How long a packet dump's download waits: after an empty part; once the
// stop began, for each reply and for the file to take more bytes; and for
// the whole fetch after the stop. Process-wide; a download takes the values
// at its start. Tests shorten them.
#pragma once

#include <chrono>

namespace API {
namespace Detail {

struct PacketDumpTimes {
    std::chrono::milliseconds pause{1000};
    std::chrono::milliseconds partLimit{5000};
    std::chrono::milliseconds drainLimit{30000};
};

PacketDumpTimes PacketDumpTimesGet();
void PacketDumpTimesSet(const PacketDumpTimes& times);

}  // namespace Detail
}  // namespace API
