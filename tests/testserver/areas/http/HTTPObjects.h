// The HTTP area's object kinds. Each belongs to a port and leaves the store
// with it; an HTTP client is a schedule group member and owns its
// page-request schedules. The session rule is told in HTTPCommands.cpp.
// Loop thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "areas/schedule/ScheduleObjects.h"
#include "core/ObjectStore.h"
#include "core/ServerState.h"

namespace kestrix {
namespace testserver {

// The HTTP status codes of a request ("HTTP.Client.GetRequestStatus").
enum class HTTPStatusCode {
    Configuration = 100,
    Scheduled = 110,
    Running = 130,
    Finished = 140,
    Stopped = 150,
    Error = 160,
};

class HTTPClient : public Object, public Schedulable {
public:
    static constexpr const char* kKind = "HTTPClient";
    const char* kind() const override { return kKind; }

    explicit HTTPClient(ServerState& state) : state_(state) {}

    bool sizeRequest = false;       // else a duration request
    long long requestValue = 0;     // bytes or nanoseconds
    long long rateLimit = 0;        // bytes per second; 0: none
    long long initialTimeToWait = 0;  // nanoseconds between start and request
    std::string method = "GET";
    std::string remoteAddress;
    int remotePort = 80;
    int localPort = 0;  // 0: chosen per connection
    int typeOfService = 0;
    bool latency = false;
    bool restart = false;
    bool prague = false;
    bool capture = false;
    long long historyInterval = 1000000000;

    // A group start begins the request at once; a started request starts
    // over. Stop ends a request that waits or runs.
    void start() override;
    void stop() override;

    // A started page-request schedule waits to begin the request.
    void awaitSchedule();
    // The request begins at `at` (its own initial wait still to pass).
    void begin(long long at);
    // Ends a waiting or running request as stopped.
    void halt(long long now);
    // Takes on the session of a client elsewhere that a server here serves
    // (an endpoint's): its status, when it connected (0: never) and when its
    // transfer ends or ended.
    void follow(HTTPStatusCode status, long long connectedAt, long long transferEnd);

    // The status at `now`, the request connected or refused once its wait
    // is over.
    HTTPStatusCode status(long long now);
    // Its request begun and waiting to connect, as last settled.
    bool waiting() const { return phase_ == Phase::Waiting; }
    // The error that ended the last request: its short name ("" for none)
    // and its message.
    const std::string& errorName() const { return errorName_; }
    const std::string& errorMessage() const { return errorMessage_; }
    // The id of the HTTP server that took the last request; "" before.
    const std::string& serverId() const { return serverId_; }

    // The session of the last request: when it connected (0: it never
    // did) and when its transfer ends or ended (stopped, finished or still
    // to finish).
    long long connectedAt() const { return connectedAt_; }
    long long transferEnd() const { return runEnd_; }

private:
    enum class Phase { Idle, Scheduled, Waiting, Running, Finished, Stopped, Failed };

    void connect();
    void fail(const char* name, std::string message);

    ServerState& state_;
    Phase phase_ = Phase::Idle;
    long long beginAt_ = 0;
    long long runEnd_ = 0;
    long long connectedAt_ = 0;
    std::string errorName_;
    std::string errorMessage_;
    std::string serverId_;
};

// Listens on TCP port 80 at every address of its port's IPv4 and IPv6
// stacks.
class HTTPServer : public Object {
public:
    static constexpr const char* kKind = "HTTPServer";
    const char* kind() const override { return kKind; }
};

// The HTTP server that listens at `address` port 80; nullptr for none.
std::shared_ptr<HTTPServer> HTTPServerAt(const ServerState& state, const std::string& address);

// A page-request schedule: once started and its wait is over, it begins
// its client's request.
class HTTPPageRequest : public Schedule {
public:
    HTTPPageRequest(ServerState& state, const std::shared_ptr<HTTPClient>& client) : state_(state), client_(client) {}

    void start() override;
    void stop() override;
    // Begins the request when started, not yet acted and the wait is over
    // at `now`.
    void settle(long long now);
    // Started, and not yet acted.
    bool pending() const { return pending_; }

private:
    ServerState& state_;
    std::weak_ptr<HTTPClient> client_;
    long long startedAt_ = 0;
    bool pending_ = false;
};

// Acts for every page-request schedule whose wait is over.
void SettleHTTPSchedules(ServerState& state);

// The clients, of any port, whose last request `server` took, in id order;
// the requests whose wait is over connected first.
std::vector<std::shared_ptr<HTTPClient>> HTTPClientsServedBy(ServerState& state, const HTTPServer& server);

}  // namespace testserver
}  // namespace kestrix
