// Command lists shared by the counting families, declared in the family's
// namespace (which gives their wire names). Each names the counting
// object by its remote id.
#pragma once

#include <string>

#include "communication/PacketTypes.h"
#include "rpc/Command.h"
#include "rpc/RecursiveAttribute.h"
#include "rpc/RemoteId.h"

// A receiver's life on a port: Create takes the port's id and answers the
// receiver's; the filter is a BPF text.
#define ORVANTA_RECEIVER_COMMANDS()                               \
    ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));        \
    ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));                \
    ORVANTA_COMMAND(SetFilter, void(RPC::RemoteId, std::string)); \
    ORVANTA_COMMAND(ClearCounters, void(RPC::RemoteId))

// The sampled history: GetHistoryCounters answers HISTORY; the sampling
// interval in nanoseconds; the number of samples kept.
#define ORVANTA_SAMPLING_COMMANDS(HISTORY)                                \
    ORVANTA_COMMAND(GetHistoryCounters, HISTORY(RPC::RemoteId));          \
    ORVANTA_COMMAND(GetIntervalDuration, long long(RPC::RemoteId));       \
    ORVANTA_COMMAND(SetIntervalDuration, void(RPC::RemoteId, long long)); \
    ORVANTA_COMMAND(GetIntervalBufferLength, long long(RPC::RemoteId));   \
    ORVANTA_COMMAND(SetIntervalBufferLength, void(RPC::RemoteId, long long))

// The counters of a session: the cumulative snapshot answers RESULT, the
// history HISTORY; the sampling interval in nanoseconds; the number of
// samples kept.
#define ORVANTA_SESSION_RESULT_COMMANDS(RESULT, HISTORY)                    \
    ORVANTA_COMMAND(GetCumulativeSnapshot, RESULT(RPC::RemoteId));          \
    ORVANTA_COMMAND(GetCombinedSnapshotHistory, HISTORY(RPC::RemoteId));    \
    ORVANTA_COMMAND(GetIntervalDuration, long long(RPC::RemoteId));         \
    ORVANTA_COMMAND(SetIntervalDuration, void(RPC::RemoteId, long long));   \
    ORVANTA_COMMAND(GetBufferLength, long long(RPC::RemoteId));             \
    ORVANTA_COMMAND(SetIntervalBufferLength, void(RPC::RemoteId, long long))

// The tag a receiver reads from each frame. The position travels as INT32
// holding the 32 bits of the unsigned value; GetTagFormat is left as a
// value tree so that its reader (API::TagFormatFromReply) can refuse an
// unknown tag type.
#define ORVANTA_TAG_COMMANDS()                                               \
    ORVANTA_COMMAND(SetTagFormat, void(RPC::RemoteId, packet::TagFormat));   \
    ORVANTA_COMMAND(SetTagMetrics, void(RPC::RemoteId, packet::TagMetrics)); \
    ORVANTA_COMMAND(SetTagPosition, void(RPC::RemoteId, int));               \
    ORVANTA_COMMAND(SetDefaultTagFormat, void(RPC::RemoteId));               \
    ORVANTA_COMMAND(SetDefaultTagMetrics, void(RPC::RemoteId));              \
    ORVANTA_COMMAND(SetDefaultTagPosition, void(RPC::RemoteId));             \
    ORVANTA_COMMAND(GetTagFormat, RPC::RecursiveAttribute(RPC::RemoteId));   \
    ORVANTA_COMMAND(GetTagMetrics, packet::TagMetrics(RPC::RemoteId));       \
    ORVANTA_COMMAND(GetTagPosition, int(RPC::RemoteId))
