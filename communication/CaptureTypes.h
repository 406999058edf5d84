// Wire records and commands of raw packet captures. Every command but
// "Capture.Add" (which takes the port's id and answers the new capture's
// id) names the capture by its remote id first.
//
//   StatusMap      LIST[INT32 ids, INT64 values]; the first equal id wins,
//                  an id without a value counts as absent
//   FrameInfo      LIST[INT64 capture time, STRING bytes]
//   CaptureResult  LIST[INT64 reply time, LIST of FrameInfo]
//
// The records decode leniently: a short list leaves the missing trailing
// fields at their defaults; an empty node fails with std::runtime_error
// "Tried to read from empty RecursiveAttribute.", a node of the wrong
// kind with std::bad_cast.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "communication/Records.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {
namespace Capture {

// The counters of a capture's status.
enum StatusInfoId : std::int32_t {
    PacketCount = 100,  // frames captured
    ByteCount = 110,    // their bytes
    ErrorCount = 120,   // captured frames with a bad CRC
    Duration = 130,     // nanoseconds the capture has been active
    State = 140,        // 0 unknown, 1 unavailable, 2 inactive, 3 active
};

// The id's name ("PacketCount"), or "StatusInfoId(<n>)" for another value.
inline std::string ConvertStatusInfoId(StatusInfoId id) {
    switch (id) {
    case PacketCount: return "PacketCount";
    case ByteCount: return "ByteCount";
    case ErrorCount: return "ErrorCount";
    case Duration: return "Duration";
    case State: return "State";
    }
    return "StatusInfoId(" + std::to_string(static_cast<std::int32_t>(id)) + ")";
}

inline std::ostream& operator<<(std::ostream& os, StatusInfoId id) { return os << ConvertStatusInfoId(id); }

using StatusMap = FastMap<StatusInfoId, std::int64_t>;

// One captured frame, without CRC.
struct FrameInfo {
    std::int64_t timestamp = 0;  // ns since the epoch, server clock
    std::string bytes;
};

// One reply of a frame download.
struct CaptureResult {
    std::int64_t timestamp = 0;  // the server's time of the reply, ns since the epoch
    std::vector<FrameInfo> frames;
};

ORVANTA_COMMAND(Add, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_COMMAND(SetFilter, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(Start, void(RPC::RemoteId));
ORVANTA_COMMAND(Stop, void(RPC::RemoteId));
ORVANTA_COMMAND(Clear, void(RPC::RemoteId));
ORVANTA_COMMAND(GetStatus, StatusMap(RPC::RemoteId));
// Arguments: the index of the first frame and the most frames wanted.
ORVANTA_COMMAND(GetFrames, CaptureResult(RPC::RemoteId, long long, long long));

}  // namespace Capture
}  // namespace Communication
}  // namespace Orvanta

namespace Orvanta {
namespace RPC {

template <>
struct Codec<Communication::Capture::FrameInfo> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::Capture::FrameInfo& f) {
        return Detail::PackStructImpl(f.timestamp, f.bytes);
    }
    static void unpack(const RecursiveAttribute& a, Communication::Capture::FrameInfo& f) {
        Detail::UnpackStructImpl(a, f.timestamp, f.bytes);
    }
};

template <>
struct Codec<Communication::Capture::CaptureResult> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::Capture::CaptureResult& r) {
        return Detail::PackStructImpl(r.timestamp, r.frames);
    }
    static void unpack(const RecursiveAttribute& a, Communication::Capture::CaptureResult& r) {
        Detail::UnpackStructImpl(a, r.timestamp, r.frames);
    }
};

}  // namespace RPC
}  // namespace Orvanta
