// The frames the server's started streams have sent, one by one, for the
// receivers of other areas (triggers, latency, sequence checks).
//
// A stream's run counts from its last start: frame k of the run is the
// stream's frame k modulo its number of frames, in the order of creation,
// and left at Stream::frameTime(k). Earlier runs are forgotten. Every
// port of the server receives what every stream sends, and what the
// sources other areas add (AddSentFrameSource) send to the ports. Loop
// thread only.
#pragma once

#include <functional>
#include <vector>

#include "rpc/RemoteId.h"

namespace kestrix {
namespace testserver {

class Frame;
class Object;
class ServerState;
class Stream;

struct SentFrame {
    const Stream* stream;         // nullptr for a frame of another source
    Orvanta::RPC::RemoteId port;  // the sending port; null for another source
    const Frame* frame;           // valid during the visit
    long long index;   // k, the frame's number in its stream's run
    long long sentAt;  // nanoseconds since the epoch
    const Object* sender;  // the stream that sent it, of whatever kind
};

using SentFrameVisit = std::function<void(const SentFrame&)>;
// A source of frames sent to the ports from outside them: it visits its
// frames sent in [fromNs, toNs), stream by stream, as ForEachSentFrame.
using SentFrameSource = std::function<void(long long fromNs, long long toNs, const SentFrameVisit& visit)>;

// Adds a source whose frames every later ForEachSentFrame visits after the
// ports' own, in the order the sources were added.
void AddSentFrameSource(ServerState& state, SentFrameSource source);

// Notes that `stream`, which is in the store, has started: ForEachSentFrame
// visits the streams that have, which alone have sent anything.
void NoteStreamStarted(ServerState& state, const Stream& stream);

// At most this many frames of one stream are visited by one call; the
// later ones of the window are left out.
constexpr long long kSentFramesLimit = 1000000;

// Visits the frames sent at or after `fromNs` and before `toNs`, stream by
// stream in id order, each stream's in the order they left.
void ForEachSentFrame(const ServerState& state, long long fromNs, long long toNs, const SentFrameVisit& visit);

}  // namespace testserver
}  // namespace kestrix
