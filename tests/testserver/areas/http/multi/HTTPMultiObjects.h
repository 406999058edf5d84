// The multi-session HTTP area's object kinds: a multi-client and a
// multi-server, each on a port and leaving the store with it, and the run
// a multi-client's Start makes, which the client and the server that took
// it share. The rule is told in HTTPMultiCommands.cpp. Loop thread only.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ObjectStore.h"
#include "core/Sampling.h"
#include "core/ServerState.h"

namespace kestrix {
namespace testserver {

// "Unlimited" for counts, sizes and times of a run.
constexpr long long kHTTPMultiNever = std::numeric_limits<long long>::max() / 4;

// The status codes of a multi-client ("HTTP.MultiClient.GetStatus").
enum class HTTPMultiStatus {
    Configuration = 100,
    Scheduled = 110,
    Running = 120,
    Finished = 130,
    Stopped = 140,
};

// How the sessions in flight end when a run is cut short.
enum class HTTPMultiCut { Stopped, Aborted, ResetByPeer };

// What one direction of a flow moved: payload bytes, TCP segments, the
// nanoseconds with either, and the first and last times (0: none).
struct HTTPMultiDirection {
    long long bytes = 0, segments = 0, duration = 0, tcpDuration = 0;
    long long first = 0, last = 0, tcpFirst = 0, tcpLast = 0;
};

// A flow's counts by a time, seen from one side.
struct HTTPMultiCounts {
    HTTPMultiDirection rx, tx;
    long long attempts = 0, established = 0, refused = 0;
    long long active = 0, finished = 0, aborted = 0, resetByPeer = 0;
};

// The other side's view: directions swapped, a side's own aborts are the
// other's resets, and a listener refuses nothing.
HTTPMultiCounts HTTPMultiReversed(HTTPMultiCounts counts);
// Two flows together: counts and durations added, the earliest first and
// the latest last times.
HTTPMultiCounts HTTPMultiSum(const HTTPMultiCounts& a, const HTTPMultiCounts& b);
// What moved from `before` to `after`: counts and durations subtracted;
// times and active sessions as at `after`.
HTTPMultiCounts HTTPMultiMoved(const HTTPMultiCounts& after, const HTTPMultiCounts& before);

// What a Start fixes of a run.
struct HTTPMultiPlan {
    long long startAt = 0;
    long long begin = 0;        // the first sessions start (after the wait)
    long long concurrency = 1;  // sessions at once
    long long sessions = kHTTPMultiNever;
    long long sessionBytes = kHTTPMultiNever, sessionTime = kHTTPMultiNever;
    bool shortLast = false;  // the last session carries the rest of the total size
    long long lastBytes = 0, lastTime = 0;
    long long rate = 0;                     // bytes per second of each session
    long long natural = kHTTPMultiNever;    // when the last session ends
    long long limit = kHTTPMultiNever;      // when the total duration ends
    long long segmentSize = 1460;
    bool upload = false;   // the client sends the payload
    bool refused = false;  // no server listened
};

// `count` alike frames of `bytes` bytes each, arriving at `at` (ns).
using HTTPMultiFrameVisit = std::function<void(long long at, long long bytes, long long count)>;

class HTTPMultiRun {
public:
    explicit HTTPMultiRun(const HTTPMultiPlan& plan) : plan_(plan) {}

    const HTTPMultiPlan& plan() const { return plan_; }
    // When the run ends or ended.
    long long end() const;
    // How it was cut short before its last session ended, if it was: by a
    // halt, or aborted by its total duration.
    std::optional<HTTPMultiCut> cutBy() const;
    // Cuts the run at `now` unless it has ended by then.
    void halt(long long now, HTTPMultiCut cut);
    // The client side's counts at `t` (frozen at the end).
    HTTPMultiCounts countsAt(long long t) const;
    // The frames carrying the segments that the client side (or the server
    // side) receives and that arrive in [fromNs, toNs): those its counts
    // count, each when they count it; alike frames of sessions that start
    // together come in one visit. At most 1000000 visits a call.
    void forEachReceived(bool serverSide, long long fromNs, long long toNs, const HTTPMultiFrameVisit& visit) const;

private:
    HTTPMultiPlan plan_;
    long long haltAt_ = kHTTPMultiNever;
    HTTPMultiCut haltAs_ = HTTPMultiCut::Stopped;
};

class HTTPMultiClient : public Object {
public:
    static constexpr const char* kKind = "HTTPMultiClient";
    const char* kind() const override { return kKind; }

    HTTPMultiClient() { window.start(ServerState::Now()); }
    // A run still going is aborted with its client.
    ~HTTPMultiClient() override;

    long long totalDuration = 0, totalSize = 0;      // 0: unlimited
    long long sessionDuration = 0, sessionSize = 0;  // 0: unlimited
    long long sessionRateLimit = 0;                  // bytes per second; 0: the default
    long long initialTimeToWait = 0;
    int maximumConcurrentRequests = 1;
    int cumulativeConnectionLimit = 0;  // 0: none
    std::string remoteAddress;          // "": not set
    int remotePort = 0;                 // 0: not set
    int typeOfService = 0;
    int flowLabel = 0;
    int maximumConcurrentConnectionAttempts = 16;
    int maximumSegmentSize = 1460;
    int receiveWindowScale = 7;
    std::string method = "GET";
    std::vector<int> localPortRange = {49152, 65535};
    bool prague = false;
    int initialWindowSize = 65535;
    bool windowScaleEnabled = true;
    int slowStartThreshold = 1048576;
    std::string congestionAvoidance = "newreno";
    SamplingWindow window;

    // Starts a new run at `now` (a run still going is stopped first).
    void start(ServerState& state, long long now);
    // Stops the run at `now` unless it has ended.
    void stop(long long now);
    HTTPMultiStatus status(long long now) const;
    // The last run; null before the first Start.
    const std::shared_ptr<HTTPMultiRun>& run() const { return run_; }

private:
    std::shared_ptr<HTTPMultiRun> run_;
};

class HTTPMultiServer : public Object {
public:
    static constexpr const char* kKind = "HTTPMultiServer";
    const char* kind() const override { return kKind; }

    HTTPMultiServer() { window.start(ServerState::Now()); }
    // The runs it serves are reset with it.
    ~HTTPMultiServer() override;

    int port = 80;
    int maximumSegmentSize = 1460;
    int initialWindowSize = 65535;
    bool windowScaleEnabled = true;
    int windowScaleFactor = 7;
    int slowStartThreshold = 1048576;
    std::string congestionAvoidance = "newreno";
    bool prague = false;
    SamplingWindow window;

    bool started() const { return started_; }
    void start() { started_ = true; }
    // Stopping resets the runs it serves.
    void stop(long long now);
    // Takes a run that connects to it.
    void serve(const std::shared_ptr<HTTPMultiRun>& run) { runs_.push_back(run); }
    // Its side of every run it took, together, at `t`.
    HTTPMultiCounts countsAt(long long t) const;
    // Every run it took, in the order it took them.
    const std::vector<std::shared_ptr<HTTPMultiRun>>& runs() const { return runs_; }

private:
    bool started_ = false;
    std::vector<std::shared_ptr<HTTPMultiRun>> runs_;
};

}  // namespace testserver
}  // namespace kestrix
