/*
 * Models multi-session HTTP runs by arithmetic rather than by moving packets. A client's start()
 * turns its settings into an HTTPMultiPlan: equal sessions run back to back in waves of the
 * concurrency, plus an optional shorter last session. It then looks for a started server that
 * listens on the remote address and port. The resulting HTTPMultiRun is shared by the client and
 * that server; halts from either side can only move its end earlier. countsAt derives the client's
 * counters at any time in closed form, the server sums the reversed counts of its runs, and
 * forEachReceived replays the same segments as frames so that frame visits agree with those
 * counters.
 */
#include "areas/http/multi/HTTPMultiObjects.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "areas/l3/L3Objects.h"
#include "communication/IPv6Address.h"
#include "core/Errors.h"

namespace kestrix {
namespace testserver {

namespace {

// Used whenever the client's session rate limit is 0.
constexpr long long kMultiDefaultRate = 1000000;  // bytes per second
constexpr long long kMultiHandshakeSegments = 2;  // the client's SYN and ACK
// Added to each frame's payload by MultiFrameOf; a 1400-byte segment becomes a 1454-byte frame.
constexpr long long kMultiFrameHeaderBytes = 14 + 20 + 20;  // Ethernet, IPv4, TCP
// Floor for frame sizes, so control segments with no payload (54 header bytes) count as 60.
constexpr long long kMultiSmallestFrame = 60;
// Each MultiFrameWalk may make at most this many visits, whatever counts they carry.
constexpr long long kMultiVisitLimit = 1000000;

// Saturates at kHTTPMultiNever instead of overflowing, for non-negative b. For example, a =
// kHTTPMultiNever - 1 with b = 5 gives kHTTPMultiNever.
long long MultiAdd(long long a, long long b) { return a >= kHTTPMultiNever - b ? kHTTPMultiNever : a + b; }
long long MultiMul(long long a, long long b) {
    // The zero check both gives the exact product and keeps kHTTPMultiNever / b from dividing by
    // zero.
    if (a == 0 || b == 0) return 0;
    return a >= kHTTPMultiNever / b ? kHTTPMultiNever : a * b;
}
// Rounds up for positive b. For example, 10000 bytes in 1400-byte segments gives 7 remainder 200,
// so 8 segments.
long long MultiCeilDiv(long long a, long long b) { return a / b + (a % b != 0 ? 1 : 0); }

// Bytes a session moves in `ns` at `rate` bytes per second.
long long MultiBytesIn(long long ns, long long rate) {
    // long double keeps rate * ns from overflowing long long. The result truncates, so 100000000
    // ns at 100000 bytes per second gives 10000 bytes.
    const long double bytes = static_cast<long double>(rate) * static_cast<long double>(ns) / 1e9L;
    return bytes >= static_cast<long double>(kHTTPMultiNever) ? kHTTPMultiNever : static_cast<long long>(bytes);
}
// Nanoseconds a session needs for `bytes` at `rate`, at least 1.
long long MultiTimeFor(long long bytes, long long rate) {
    if (bytes >= kHTTPMultiNever) return kHTTPMultiNever;
    const long double ns = static_cast<long double>(bytes) * 1e9L / static_cast<long double>(rate);
    if (ns >= static_cast<long double>(kHTTPMultiNever)) return kHTTPMultiNever;
    const long long whole = static_cast<long long>(ns);
    // Rounds up and never returns 0, so sessionTime is always a usable divisor in countsAt. For
    // example, 0 bytes gives 1 ns, and 10000 bytes at 100000 gives 100000000 ns.
    return std::max(1LL, static_cast<long double>(whole) < ns ? whole + 1 : whole);
}

// Whether the port `port` holds the address `text` on one of its stacks.
bool MultiPortHoldsAddress(const ServerState& state, const Orvanta::RPC::RemoteId& port, const std::string& text) {
    // Text that parses as IPv4 is only compared with IPv4 stacks; anything else must parse as
    // IPv6. The address 0 never matches.
    if (const std::optional<std::uint32_t> v4 = ReadIPv4Number(text)) {
        const std::uint32_t address = *v4;
        const auto stacks = state.objects.all<IPv4Stack>();
        return address != 0 && std::any_of(stacks.begin(), stacks.end(), [&](const auto& stack) {
                   return stack->owner() == port && stack->address == address;
               });
    }
    Orvanta::IPv6Address v6;
    if (!v6.assign(text)) return false;
    for (const auto& stack : state.objects.all<IPv6Stack>()) {
        if (stack->owner() != port) continue;
        const auto matches = [&](const IPv6Stack::Prefixed& entry) { return entry.address == v6.bytes(); };
        // Both manually set and stateless addresses count as held by the stack.
        if (std::any_of(stack->manual.begin(), stack->manual.end(), matches) ||
            std::any_of(stack->stateless.begin(), stack->stateless.end(), matches)) {
            return true;
        }
    }
    return false;
}

// Only a direction that moved bytes (or segments) gets times, so one that moved nothing keeps 0,
// meaning none.
void MultiSetSpan(HTTPMultiDirection& d, long long from, long long to) {
    if (d.bytes > 0) d.first = from, d.last = to, d.duration = to - from;
    if (d.segments > 0) d.tcpFirst = from, d.tcpLast = to, d.tcpDuration = to - from;
}

// A 0 on either side means no time yet, so it is ignored rather than taken as the earliest.
long long MultiEarliest(long long a, long long b) { return a == 0 ? b : b == 0 ? a : std::min(a, b); }

HTTPMultiDirection MultiSumDirection(const HTTPMultiDirection& a, const HTTPMultiDirection& b) {
    HTTPMultiDirection d;
    d.bytes = a.bytes + b.bytes;
    d.segments = a.segments + b.segments;
    d.duration = a.duration + b.duration;
    d.tcpDuration = a.tcpDuration + b.tcpDuration;
    d.first = MultiEarliest(a.first, b.first);
    d.tcpFirst = MultiEarliest(a.tcpFirst, b.tcpFirst);
    d.last = std::max(a.last, b.last);
    d.tcpLast = std::max(a.tcpLast, b.tcpLast);
    return d;
}

HTTPMultiDirection MultiMovedDirection(HTTPMultiDirection after, const HTTPMultiDirection& before) {
    after.bytes -= before.bytes;
    after.segments -= before.segments;
    after.duration -= before.duration;
    after.tcpDuration -= before.tcpDuration;
    return after;
}

}  // namespace

HTTPMultiCounts HTTPMultiReversed(HTTPMultiCounts counts) {
    std::swap(counts.rx, counts.tx);
    std::swap(counts.aborted, counts.resetByPeer);
    counts.refused = 0;
    return counts;
}

HTTPMultiCounts HTTPMultiSum(const HTTPMultiCounts& a, const HTTPMultiCounts& b) {
    HTTPMultiCounts c;
    c.rx = MultiSumDirection(a.rx, b.rx);
    c.tx = MultiSumDirection(a.tx, b.tx);
    c.attempts = a.attempts + b.attempts;
    c.established = a.established + b.established;
    c.refused = a.refused + b.refused;
    c.active = a.active + b.active;
    c.finished = a.finished + b.finished;
    c.aborted = a.aborted + b.aborted;
    c.resetByPeer = a.resetByPeer + b.resetByPeer;
    return c;
}

HTTPMultiCounts HTTPMultiMoved(const HTTPMultiCounts& after, const HTTPMultiCounts& before) {
    HTTPMultiCounts c = after;
    c.rx = MultiMovedDirection(after.rx, before.rx);
    c.tx = MultiMovedDirection(after.tx, before.tx);
    c.attempts -= before.attempts;
    c.established -= before.established;
    c.refused -= before.refused;
    c.finished -= before.finished;
    c.aborted -= before.aborted;
    c.resetByPeer -= before.resetByPeer;
    return c;
}

// The earliest of the natural end, the total-duration limit and any halt.
long long HTTPMultiRun::end() const { return std::min({plan_.natural, plan_.limit, haltAt_}); }

std::optional<HTTPMultiCut> HTTPMultiRun::cutBy() const {
    // A run whose natural end comes first was never cut, even if a halt or limit falls at the same
    // time.
    if (end() >= plan_.natural) return std::nullopt;
    // halt() only records a time before end(), so a recorded halt is always the end and its kind
    // wins. Otherwise the limit ended the run early, which counts as aborted.
    return haltAt_ < kHTTPMultiNever ? haltAs_ : HTTPMultiCut::Aborted;
}

void HTTPMultiRun::halt(long long now, HTTPMultiCut cut) {
    // A run that has ended, or that was already halted earlier, keeps its end; the first effective
    // halt wins.
    if (now >= end()) return;
    haltAt_ = now;
    haltAs_ = cut;
}

HTTPMultiCounts HTTPMultiRun::countsAt(long long t) const {
    HTTPMultiCounts c;
    const HTTPMultiPlan& p = plan_;
    // Clamping to end() freezes every count after the run ends.
    const long long u = std::min(t, end());
    if (u < p.begin) return c;
    // The cut only matters at the end instant itself; before that the run looks uncut.
    const std::optional<HTTPMultiCut> cutAs = u == end() ? cutBy() : std::nullopt;
    const bool cut = cutAs.has_value();
    if (p.refused) {
        if (cut) return c;  // cut before its attempts went out
        // A refused run only sends its first wave of attempts, all at begin.
        c.attempts = c.refused = std::min(p.concurrency, p.sessions);
        c.tx.segments = c.rx.segments = c.attempts;  // SYN out, RST back
        MultiSetSpan(c.tx, p.begin, p.begin);
        MultiSetSpan(c.rx, p.begin, p.begin);
        return c;
    }

    // Sessions of the same size and time run in waves of `concurrency`
    // back to back; the short last one, if any, runs in the last wave.
    const long long e = u - p.begin;
    const long long regular = p.shortLast ? p.sessions - 1 : p.sessions;
    // Example with 100 sessions, concurrency 4, sessionTime 100000000 and e = 250000000: wave 2,
    // within 50000000. waves = 2, done 8, started 12, 4 in flight with 5000 bytes each. That gives
    // 100000 bytes, and 8*8 + 4*4 = 80 payload segments at 1400 bytes.
    const long long wave = p.sessionTime >= kHTTPMultiNever ? 0 : e / p.sessionTime;
    const long long within = e - MultiMul(wave, p.sessionTime);
    // Caps the wave count at the regular sessions' last wave, so a run of unlimited time makes
    // done and started stop at regular.
    const long long waves = std::min(wave, regular / p.concurrency + 1);
    const long long done = std::min(regular, MultiMul(waves, p.concurrency));
    long long started = std::min(regular, MultiMul(waves + 1, p.concurrency));
    // A wave due exactly at the cut instant never started, so it counts neither as attempted nor
    // as in flight.
    if (cut && within == 0) started = done;  // due at the cut: never started
    const long long inFlight = started - done;
    const long long eachMoved = std::min(p.sessionBytes, MultiBytesIn(within, p.rate));
    long long bytes = MultiAdd(MultiMul(done, p.sessionBytes), MultiMul(inFlight, eachMoved));
    long long segments = MultiAdd(MultiMul(done, MultiCeilDiv(p.sessionBytes, p.segmentSize)),
                                  MultiMul(inFlight, MultiCeilDiv(eachMoved, p.segmentSize)));
    c.attempts = started;
    c.finished = done;
    c.active = inFlight;
    if (p.shortLast) {
        // The short session belongs to the last wave, index (sessions - 1) / concurrency, and
        // starts with it.
        const long long lastStart = MultiAdd(p.begin, MultiMul((p.sessions - 1) / p.concurrency, p.sessionTime));
        // Same rule as for the waves: it starts at lastStart unless the run is cut at that very
        // instant.
        if (u > lastStart || (u == lastStart && !cut)) {
            const long long moved = std::min(p.lastBytes, MultiBytesIn(u - lastStart, p.rate));
            bytes = MultiAdd(bytes, moved);
            segments = MultiAdd(segments, MultiCeilDiv(moved, p.segmentSize));
            ++c.attempts;
            ++(u >= MultiAdd(lastStart, p.lastTime) ? c.finished : c.active);
        }
    }
    // Every attempt of a served run is established; only refused runs fail to connect.
    c.established = c.attempts;

    // PUT and POST put the payload in tx; other methods put it in rx.
    HTTPMultiDirection& payload = p.upload ? c.tx : c.rx;
    payload.bytes = bytes;
    payload.segments = segments;
    // Each attempt sends SYN and ACK and receives one SYN-ACK. Each finished session adds a FIN
    // and an ACK both ways.
    c.tx.segments += kMultiHandshakeSegments * c.attempts + 2 * c.finished;  // SYN, ACK; FIN, ACK
    c.rx.segments += c.attempts + 2 * c.finished;                            // SYN-ACK; FIN, ACK
    if (cut) {
        // The client resets what it cuts; a vanished server resets it.
        if (*cutAs == HTTPMultiCut::ResetByPeer) {
            c.resetByPeer = c.active;
            c.rx.segments += c.active;
        } else {
            c.aborted = c.active;
            c.tx.segments += c.active;
        }
        c.active = 0;
    }
    // Nothing started means no times at all, keeping 0 as none.
    if (c.attempts > 0) {
        MultiSetSpan(c.tx, p.begin, u);
        MultiSetSpan(c.rx, p.begin, u);
    }
    return c;
}

namespace {

long long MultiFrameOf(long long payload) { return std::max(kMultiSmallestFrame, kMultiFrameHeaderBytes + payload); }

// The first nanosecond after its start at which a session at `rate` has
// moved more than `bytes`.
long long MultiPast(long long bytes, long long rate) {
    // Starts from the estimate for one byte past `bytes`, then steps each way to absorb long
    // double rounding. For example, 0 bytes at 100000 per second gives 10000 ns, where exactly 1
    // byte has moved.
    long long ns = MultiTimeFor(MultiAdd(bytes, 1), rate);
    while (ns < kHTTPMultiNever && MultiBytesIn(ns, rate) <= bytes) ++ns;
    while (ns > 1 && MultiBytesIn(ns - 1, rate) > bytes) --ns;
    return ns;
}

// Visits the frames one side receives of `count` sessions that start
// together, as countsAt counts their segments: the handshake's at the
// start, a payload segment once its first byte has moved (with its whole
// size), the FIN and the ACK at the session's end, a RST at a cut that
// finds it in flight.
class MultiFrameWalk {
public:
    MultiFrameWalk(const HTTPMultiPlan& plan, long long end, std::optional<HTTPMultiCut> cut, bool serverSide,
                   long long from, long long to, const HTTPMultiFrameVisit& visit)
        : p_(plan), end_(end), cut_(cut), serverSide_(serverSide), from_(from), to_(to), visit_(visit) {}

    bool exhausted() const { return budget_ <= 0; }

    // Whether a session due at `start` has started by the run's end.
    bool starts(long long start) const { return start < end_ || (start == end_ && !cut_); }

    void sessions(long long start, long long time, long long bytes, long long count) {
        // The server receives SYN and ACK from each session; the client receives one SYN-ACK.
        frame(start, 0, (serverSide_ ? kMultiHandshakeSegments : 1) * count);  // SYN, ACK / SYN-ACK
        const long long finish = MultiAdd(start, time);
        // Payload frames only arrive on the side that receives the payload: the server for
        // uploads, the client otherwise.
        if (serverSide_ == p_.upload) {
            const long long segment = p_.segmentSize;
            long long k = 0;  // the first segment that may arrive from `from_` on
            if (from_ - 1 >= start) {
                // Skips the segments whose first byte had already moved by from_ - 1, since they
                // arrived before the window.
                k = MultiCeilDiv(std::min(bytes, MultiBytesIn(from_ - 1 - start, p_.rate)), segment);
            }
            for (; k < MultiCeilDiv(bytes, segment) && !exhausted(); ++k) {
                // Segment k arrives once more than k * segment bytes have moved, that is, once its
                // first byte is sent. No arrival falls later than the session's finish.
                const long long at = std::min(finish, MultiAdd(start, MultiPast(MultiMul(k, segment), p_.rate)));
                // Arrival times grow with k, so the first one past the window or the run's end
                // also ends the loop.
                if (at > end_ || at >= to_) break;
                frame(at, std::min(segment, bytes - k * segment), count);
            }
        }
        // A session that finishes by the run's end sends FIN and ACK. An unfinished one under a
        // cut yields a RST on the side that did not send it.
        if (finish <= end_) {
            frame(finish, 0, 2 * count);  // FIN, ACK
        } else if (cut_ && (*cut_ == HTTPMultiCut::ResetByPeer) != serverSide_) {
            frame(end_, 0, count);  // RST
        }
    }

    // `count` frames of refused attempts: each a RST for the client.
    void refused(long long count) {
        // Only the client receives the RSTs, all at begin.
        if (!serverSide_) frame(p_.begin, 0, count);
    }

private:
    void frame(long long at, long long payload, long long count) {
        // Drops frames outside [from_, to_) or after the run's end. Each remaining visit uses one
        // unit of budget, however many frames it carries.
        if (at < from_ || at >= to_ || at > end_ || count <= 0) return;
        --budget_;
        visit_(at, MultiFrameOf(payload), count);
    }

    const HTTPMultiPlan& p_;
    long long end_;
    std::optional<HTTPMultiCut> cut_;
    bool serverSide_;
    long long from_, to_;
    const HTTPMultiFrameVisit& visit_;
    long long budget_ = kMultiVisitLimit;
};

}  // namespace

void HTTPMultiRun::forEachReceived(bool serverSide, long long fromNs, long long toNs,
                                   const HTTPMultiFrameVisit& visit) const {
    const HTTPMultiPlan& p = plan_;
    const long long last = end();
    // Handles an empty window, and a run that was halted before its first sessions began.
    if (toNs <= fromNs || last < p.begin) return;
    MultiFrameWalk walk(p, last, cutBy(), serverSide, fromNs, toNs, visit);
    if (p.refused) {
        walk.refused(std::min(p.concurrency, p.sessions));
        return;
    }
    // The waves of sessions of the same size and time, from the first that
    // may end at `fromNs` or later; then the short last session.
    const long long regular = p.shortLast ? p.sessions - 1 : p.sessions;
    const long long waves = MultiCeilDiv(regular, p.concurrency);
    long long wave = 0;
    // Starts one wave early so a wave whose end frames may fall at fromNs is not skipped. frame()
    // discards anything that arrived before fromNs.
    if (p.sessionTime < kHTTPMultiNever && fromNs > p.begin) wave = std::max(0LL, (fromNs - p.begin) / p.sessionTime - 1);
    for (; wave < waves && !walk.exhausted(); ++wave) {
        const long long start = MultiAdd(p.begin, MultiMul(wave, p.sessionTime));
        // Later waves start later, so the first wave past the window, or not started by the run's
        // end, stops the loop.
        if (start >= toNs || !walk.starts(start)) break;
        // The last regular wave holds only the sessions left over, for example 1 when 9 regular
        // sessions run 4 at a time.
        walk.sessions(start, p.sessionTime, p.sessionBytes, std::min(p.concurrency, regular - wave * p.concurrency));
    }
    if (p.shortLast) {
        const long long start = MultiAdd(p.begin, MultiMul((p.sessions - 1) / p.concurrency, p.sessionTime));
        if (start < toNs && walk.starts(start)) walk.sessions(start, p.lastTime, p.lastBytes, 1);
    }
}

HTTPMultiClient::~HTTPMultiClient() {
    // The server holds the same run, so its counts for this run freeze at this abort.
    if (run_) run_->halt(ServerState::Now(), HTTPMultiCut::Aborted);
}

void HTTPMultiClient::start(ServerState& state, long long now) {
    // The run cannot be planned without a target, so start() refuses before touching the existing
    // run.
    if (remoteAddress.empty()) Raise<Orvanta::Communication::IncompleteConfig>("remote address not set");
    if (remotePort == 0) Raise<Orvanta::Communication::IncompleteConfig>("remote port not set");
    // The old run stays with any server that took it, counted up to this stop.
    if (run_) run_->halt(now, HTTPMultiCut::Stopped);

    HTTPMultiPlan p;
    p.startAt = now;
    p.begin = MultiAdd(now, initialTimeToWait);
    p.concurrency = maximumConcurrentRequests;
    p.rate = sessionRateLimit > 0 ? sessionRateLimit : kMultiDefaultRate;
    // A session size of 0 makes each session unbounded. A total size then plans a single session
    // of that size, because the needed count is 1 and lastBytes is the whole total.
    p.sessionBytes = sessionSize > 0 ? sessionSize : kHTTPMultiNever;
    p.sessionTime = MultiTimeFor(p.sessionBytes, p.rate);
    // A session duration shorter than the size's time caps both the time and the bytes. For
    // example, 10000 bytes at 100000 per second takes 100000000 ns, and a 50000000 ns duration
    // cuts that to 5000 bytes.
    if (sessionDuration > 0 && sessionDuration < p.sessionTime) {
        p.sessionTime = sessionDuration;
        p.sessionBytes = std::min(p.sessionBytes, MultiBytesIn(sessionDuration, p.rate));
    }
    if (cumulativeConnectionLimit > 0) p.sessions = cumulativeConnectionLimit;
    if (totalSize > 0 && p.sessionBytes > 0) {
        const long long needed = MultiCeilDiv(totalSize, p.sessionBytes);
        // The total size shapes the plan only if it fits within the connection limit; otherwise
        // the limit alone sets the session count. For example, a total of 25000 with 10000-byte
        // sessions gives 3 sessions, the last of 5000 bytes.
        if (needed <= p.sessions) {
            p.sessions = needed;
            p.lastBytes = totalSize - (needed - 1) * p.sessionBytes;
            p.shortLast = p.lastBytes < p.sessionBytes;
            p.lastTime = MultiTimeFor(p.lastBytes, p.rate);
        }
    }
    if (totalDuration > 0) p.limit = MultiAdd(now, totalDuration);
    p.upload = method == "PUT" || method == "POST";

    std::shared_ptr<HTTPMultiServer> server;
    // The first started server on the remote port whose port object holds the remote address takes
    // the run.
    for (const auto& candidate : state.objects.all<HTTPMultiServer>()) {
        if (candidate->started() && candidate->port == remotePort &&
            MultiPortHoldsAddress(state, candidate->owner(), remoteAddress)) {
            server = candidate;
            break;
        }
    }
    p.refused = !server;
    if (p.refused) {
        // A refused run ends at begin, the instant its attempts are rejected.
        p.natural = p.begin;
    } else {
        // Segments are the smaller of the two sides' maximum segment sizes.
        p.segmentSize = std::min(maximumSegmentSize, server->maximumSegmentSize);
        if (p.sessions < kHTTPMultiNever) {
            // The natural end is when the last wave ends. Its length is lastTime only if the short
            // session is alone in that wave; otherwise a full session there outlasts it. For
            // example, 100 sessions, 4 at a time: wave 24 holds 4, so the end is begin + 25 *
            // sessionTime.
            const long long lastWave = (p.sessions - 1) / p.concurrency;
            const bool lastAlone = p.sessions - lastWave * p.concurrency == 1;
            p.natural = MultiAdd(MultiAdd(p.begin, MultiMul(lastWave, p.sessionTime)),
                                 p.shortLast && lastAlone ? p.lastTime : p.sessionTime);
        }
    }
    run_ = std::make_shared<HTTPMultiRun>(p);
    // The server keeps the run too, so it can count it and reset it when stopped.
    if (server) server->serve(run_);
}

void HTTPMultiClient::stop(long long now) {
    if (run_) run_->halt(now, HTTPMultiCut::Stopped);
}

HTTPMultiStatus HTTPMultiClient::status(long long now) const {
    if (!run_) return HTTPMultiStatus::Configuration;
    // Scheduled during the initial wait, Running until end().
    if (now < run_->end()) return now < run_->plan().begin ? HTTPMultiStatus::Scheduled : HTTPMultiStatus::Running;
    // Only a halt of kind Stopped reports Stopped. Natural ends, total-duration aborts and resets
    // by the peer all report Finished.
    return run_->cutBy() == HTTPMultiCut::Stopped ? HTTPMultiStatus::Stopped : HTTPMultiStatus::Finished;
}

HTTPMultiServer::~HTTPMultiServer() { stop(ServerState::Now()); }

void HTTPMultiServer::stop(long long now) {
    // Clearing the flag keeps later client Starts from connecting; runs that have already ended
    // ignore the halt.
    started_ = false;
    for (const auto& run : runs_) run->halt(now, HTTPMultiCut::ResetByPeer);
}

HTTPMultiCounts HTTPMultiServer::countsAt(long long t) const {
    HTTPMultiCounts total;
    // Sums every run this server ever took, including runs that were stopped or replaced, each
    // from the server's side.
    for (const auto& run : runs_) total = HTTPMultiSum(total, HTTPMultiReversed(run->countsAt(t)));
    return total;
}

}  // namespace testserver
}  // namespace kestrix
