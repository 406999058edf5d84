// The frames the server's started streams have sent, one by one, for the
// receivers of other areas (triggers, latency, sequence checks).
//
// A stream's run counts from its last start: frame k of the run is the
// stream's frame k modulo its number of frames, in the order of creation,
// and left at Stream::frameTime(k). Earlier runs are forgotten. Every
// port of the server receives what every stream sends. Loop thread only.
#pragma once

#include <functional>

#include "rpc/RemoteId.h"

namespace kestrix {
namespace testserver {

class Frame;
class ServerState;
class Stream;

struct SentFrame {
    const Stream* stream;
    Orvanta::RPC::RemoteId port;  // the sending port
    const Frame* frame;
    long long index;   // k, the frame's number in its stream's run
    long long sentAt;  // nanoseconds since the epoch
};

// At most this many frames of one stream are visited by one call; the
// later ones of the window are left out.
constexpr long long kSentFramesLimit = 1000000;

// Visits the frames sent at or after `fromNs` and before `toNs`, stream by
// stream in id order, each stream's in the order they left.
void ForEachSentFrame(const ServerState& state, long long fromNs, long long toNs,
                      const std::function<void(const SentFrame&)>& visit);

}  // namespace testserver
}  // namespace kestrix
