// Commands and records of ICMP echo sessions, one area per IP version
// (ICMPv4, ICMPv6) with the same commands and arguments. A session is
// created with its port's id and an identifier; every later command names
// the session's id first.
//
//   Snapshot  LIST[INT64 rx requests, INT64 rx replies,
//                  INT64 tx requests, INT64 tx replies]
//   Result    LIST[INT64 refresh time stamp, Snapshot]
//
// Records decode leniently: a missing element leaves its value 0; an empty
// node or a node of the wrong kind fails the whole record.
#pragma once

#include <string>

#include "communication/Records.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {

namespace ICMPEcho {

// The echo counters of one session.
struct Snapshot {
    long long rxEchoRequests = 0;
    long long rxEchoReplies = 0;
    long long txEchoRequests = 0;
    long long txEchoReplies = 0;
};

// The counters with the server time at which they were read.
using Result = CounterReading<Snapshot>;

}  // namespace ICMPEcho

#define KESTRIX_ICMP_ECHO_COMMANDS                                                \
    /* Port id and identifier; answers the session's id. */                    \
    ORVANTA_COMMAND(CreateSession, RPC::RemoteId(RPC::RemoteId, int));         \
    ORVANTA_COMMAND(DestroySession, void(RPC::RemoteId));                      \
    ORVANTA_COMMAND(SetDestinationIP, void(RPC::RemoteId, std::string));       \
    ORVANTA_COMMAND(SetDataSize, void(RPC::RemoteId, int));                    \
    ORVANTA_COMMAND(SetEchoLoopInterval, void(RPC::RemoteId, long long));      \
    ORVANTA_COMMAND(SetEchoLoopCount, void(RPC::RemoteId, long long));         \
    ORVANTA_COMMAND(SendEchoRequest, void(RPC::RemoteId));                     \
    ORVANTA_COMMAND(StartEchoLoop, void(RPC::RemoteId));                       \
    ORVANTA_COMMAND(StopEchoLoop, void(RPC::RemoteId));                        \
    ORVANTA_COMMAND(ClearStats, void(RPC::RemoteId));                          \
    /* The counters without a time stamp, as older servers answer. */          \
    ORVANTA_COMMAND(GetStats, ICMPEcho::Snapshot(RPC::RemoteId))

namespace ICMPv4 {
using Snapshot = ICMPEcho::Snapshot;
using ICMPv4Result = ICMPEcho::Result;
KESTRIX_ICMP_ECHO_COMMANDS;
ORVANTA_COMMAND(SetTTL, void(RPC::RemoteId, int));
ORVANTA_COMMAND(SetTypeOfService, void(RPC::RemoteId, int));
namespace SessionInfo {
ORVANTA_COMMAND(GetCumulativeSnapshot, ICMPEcho::Result(RPC::RemoteId));
}  // namespace SessionInfo
}  // namespace ICMPv4

namespace ICMPv6 {
using Snapshot = ICMPEcho::Snapshot;
using ICMPv6Result = ICMPEcho::Result;
KESTRIX_ICMP_ECHO_COMMANDS;
ORVANTA_COMMAND(SetHopLimit, void(RPC::RemoteId, int));
ORVANTA_COMMAND(SetTrafficClass, void(RPC::RemoteId, int));
namespace SessionInfo {
ORVANTA_COMMAND(GetCumulativeSnapshot, ICMPEcho::Result(RPC::RemoteId));
}  // namespace SessionInfo
}  // namespace ICMPv6

#undef KESTRIX_ICMP_ECHO_COMMANDS

}  // namespace Communication
}  // namespace Orvanta

namespace Orvanta {
namespace RPC {

template <>
struct Codec<Communication::ICMPEcho::Snapshot> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::ICMPEcho::Snapshot& s) {
        return Detail::PackStructImpl(s.rxEchoRequests, s.rxEchoReplies, s.txEchoRequests, s.txEchoReplies);
    }
    static void unpack(const RecursiveAttribute& a, Communication::ICMPEcho::Snapshot& s) {
        Detail::UnpackStructImpl(a, s.rxEchoRequests, s.rxEchoReplies, s.txEchoRequests, s.txEchoReplies);
    }
};

}  // namespace RPC
}  // namespace Orvanta
