// Packet dumps of a logical interface.
//
// Dump rule: a started dump keeps one growing stream in PCAP form (a
// 24-byte file header: magic a1b2c3d4 little-endian with microsecond time
// stamps, version 2.4, the snapshot length, link type 1 Ethernet; then per
// frame a 16-byte record header of seconds, microseconds, bytes kept and
// frame length, and the bytes kept) of the frames on its interface since
// the start: those the server's started streams send (SentFrames.h) while
// the interface holds a port (every port receives every frame, so each
// frame is on it once), matching the dump's filter (FrameFilter.h), cut
// to its snapshot length. Frames are taken in when a part is read or the
// dump stops. A start begins a new stream with the filter and snapshot
// length set by then (changes apply from the next start); a stop ends the
// growth and leaves the stream readable. Records that would take the
// stream past InterfaceDump::kStreamLimit bytes are left out.
//
// "PacketDump.DownloadPart" [id, INT64 offset, INT32 maximum] answers the
// stream's bytes from offset on, at most maximum of them (empty at the
// end). Refused with InvalidConfig (message: the value): an offset below
// 0 or past the end, a maximum outside 1..kMaxPartBytes, a snapshot length
// outside 1..65535; with BadFilter (message: the text) a filter outside
// the subset, the previous one staying; ids of another kind with
// InvalidConfig and arguments of the wrong shape with TechnicalError.
#include <algorithm>
#include <memory>
#include <string>

#include "areas/capture/CaptureObjects.h"
#include "areas/trigger/FrameFilter.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/Inventory.h"
#include "core/ObjectCommands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;

constexpr long long kMaxPartBytes = 16777216;

RecursiveAttribute DumpGetFilter(Request& request) { return wire::Text(Target<InterfaceDump>(request, 1)->filter); }

RecursiveAttribute DumpSetFilter(Request& request) {
    auto dump = Target<InterfaceDump>(request, 2);
    const std::string filter = request.args.text(1);
    ParseFilter(filter);
    dump->filter = filter;
    return wire::List();
}

RecursiveAttribute DumpGetSnapshotLength(Request& request) {
    return wire::Int32(Target<InterfaceDump>(request, 1)->snapshotLength);
}

RecursiveAttribute DumpSetSnapshotLength(Request& request) {
    auto dump = Target<InterfaceDump>(request, 2);
    const int length = request.args.int32(1);
    CheckRange(length, 1, 65535);
    dump->snapshotLength = length;
    return wire::List();
}

RecursiveAttribute DumpStart(Request& request) {
    Target<InterfaceDump>(request, 1)->start(ServerState::Now());
    return wire::List();
}

RecursiveAttribute DumpStop(Request& request) {
    auto dump = Target<InterfaceDump>(request, 1);
    dump->takeIn(request.state, ServerState::Now());
    dump->running = false;
    return wire::List();
}

RecursiveAttribute DumpDownloadPart(Request& request) {
    auto dump = Target<InterfaceDump>(request, 3);
    const long long offset = request.args.int64(1);
    const int maximum = request.args.int32(2);
    CheckRange(maximum, 1, kMaxPartBytes);
    dump->takeIn(request.state, ServerState::Now());
    CheckRange(offset, 0, static_cast<long long>(dump->stream.size()));
    const auto from = dump->stream.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto to = from + std::min<std::ptrdiff_t>(maximum, dump->stream.end() - from);
    return wire::Text(std::string(from, to));
}

const CommandEntry kPacketDumpCommands[] = {
    {"PacketDump.Create", CreateOn<InterfaceDump, Interface>},
    {"PacketDump.Destroy", Destroy<InterfaceDump>},
    {"PacketDump.GetFilter", DumpGetFilter},
    {"PacketDump.SetFilter", DumpSetFilter},
    {"PacketDump.GetSnapshotLength", DumpGetSnapshotLength},
    {"PacketDump.SetSnapshotLength", DumpSetSnapshotLength},
    {"PacketDump.Start", DumpStart},
    {"PacketDump.Stop", DumpStop},
    {"PacketDump.DownloadPart", DumpDownloadPart},
};

}  // namespace

void RegisterPacketDumpCommands(TestServer& server) { server.registerCommands(kPacketDumpCommands); }

}  // namespace testserver
}  // namespace kestrix
