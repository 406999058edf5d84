#include "areas/http/HTTPObjects.h"

#include <map>
#include <set>
#include <utility>

#include "areas/l3/L3Objects.h"
#include "areas/port/PortObjects.h"
#include "communication/IPv6Address.h"
#include "core/Inventory.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RemoteId;

constexpr int kHTTPListenPort = 80;

// What changes by itself as time passes, kept so that settling visits
// only that: the page-request schedules started and still to act, the
// clients waiting to connect, and by HTTP server the clients that
// connected to it (an entry stays until it is seen to be gone or to have
// connected elsewhere since).
struct HTTPActivity {
    std::set<RemoteId> pendingSchedules;
    std::set<RemoteId> waitingClients;
    std::map<RemoteId, std::set<RemoteId>> served;

    static HTTPActivity& Of(ServerState& state) { return state.areas.get<HTTPActivity>(); }
};

// Whether the port `port` holds the address `text` on one of its stacks.
bool PortHoldsAddress(const ServerState& state, const Orvanta::RPC::RemoteId& port, const std::string& text) {
    if (const std::optional<std::uint32_t> address = ReadIPv4Number(text)) {
        for (const auto& stack : state.objects.all<IPv4Stack>()) {
            if (stack->owner() == port && *address != 0 && stack->address == *address) return true;
        }
        return false;
    }
    Orvanta::IPv6Address v6;
    if (!v6.assign(text)) return false;
    for (const auto& stack : state.objects.all<IPv6Stack>()) {
        if (stack->owner() != port) continue;
        for (const auto* list : {&stack->manual, &stack->stateless}) {
            for (const auto& entry : *list) {
                if (entry.address == v6.bytes()) return true;
            }
        }
    }
    return false;
}

// The round trip before the first byte of a request without a rate limit,
// as long as the latency the session counters read.
constexpr long long kHTTPRoundTrip = 2000000;  // ns: the 1 ms each way of the TCP session model

// Nanoseconds `bytes` take at `rate` bytes per second.
long long HTTPTransferTime(long long bytes, long double rate) {
    if (rate <= 0 || bytes <= 0) return 0;
    const long double ns = static_cast<long double>(bytes) * 1e9L / rate;
    return ns >= 9e18L ? 9000000000000000000LL : static_cast<long long>(ns);
}

// Bytes per second the port `port` sends at: its interface's speed (bits
// per second); 0 when it has none.
long double LineRate(const ServerState& state, const Orvanta::RPC::RemoteId& port) {
    const auto owner = std::dynamic_pointer_cast<Port>(state.objects.find(port));
    if (!owner) return 0;
    const auto interface = std::dynamic_pointer_cast<Interface>(state.objects.find(owner->interface));
    return interface ? static_cast<long double>(interface->speed) / 8 : 0;
}

// Nanoseconds a size request of `client` takes: at its rate limit, or
// without one at its port's line rate after a round trip.
long long SizeRequestTime(const ServerState& state, const HTTPClient& client) {
    if (client.rateLimit > 0) return HTTPTransferTime(client.requestValue, static_cast<long double>(client.rateLimit));
    const long double line = LineRate(state, client.owner());
    return line > 0 && client.requestValue > 0 ? kHTTPRoundTrip + HTTPTransferTime(client.requestValue, line) : 0;
}

}  // namespace

std::shared_ptr<HTTPServer> HTTPServerAt(const ServerState& state, const std::string& address) {
    for (const auto& server : state.objects.all<HTTPServer>()) {
        if (PortHoldsAddress(state, server->owner(), address)) return server;
    }
    return nullptr;
}

void HTTPClient::follow(HTTPStatusCode status, long long connectedAt, long long transferEnd) {
    switch (status) {
        case HTTPStatusCode::Configuration: phase_ = Phase::Idle; break;
        case HTTPStatusCode::Scheduled: phase_ = Phase::Scheduled; break;
        case HTTPStatusCode::Running: phase_ = Phase::Running; break;
        case HTTPStatusCode::Finished: phase_ = Phase::Finished; break;
        case HTTPStatusCode::Stopped: phase_ = Phase::Stopped; break;
        case HTTPStatusCode::Error: phase_ = Phase::Failed; break;
    }
    connectedAt_ = connectedAt;
    runEnd_ = transferEnd;
}

void HTTPClient::start() {
    Schedulable::start();
    begin(ServerState::Now());
}

void HTTPClient::stop() {
    Schedulable::stop();
    halt(ServerState::Now());
}

void HTTPClient::awaitSchedule() {
    if (phase_ != Phase::Waiting && phase_ != Phase::Running) phase_ = Phase::Scheduled;
}

void HTTPClient::begin(long long at) {
    if (id().hasValue()) HTTPActivity::Of(state_).waitingClients.insert(id());
    phase_ = Phase::Waiting;
    beginAt_ = at;
    connectedAt_ = 0;
    errorName_.clear();
    errorMessage_.clear();
}

void HTTPClient::halt(long long now) {
    status(now);
    if (phase_ == Phase::Running) runEnd_ = now;
    if (phase_ == Phase::Scheduled || phase_ == Phase::Waiting || phase_ == Phase::Running) phase_ = Phase::Stopped;
}

HTTPStatusCode HTTPClient::status(long long now) {
    if (phase_ == Phase::Waiting && now - beginAt_ >= initialTimeToWait) connect();
    if (phase_ == Phase::Running && now >= runEnd_) phase_ = Phase::Finished;
    switch (phase_) {
        case Phase::Idle: return HTTPStatusCode::Configuration;
        case Phase::Scheduled:
        case Phase::Waiting: return HTTPStatusCode::Scheduled;
        case Phase::Running: return HTTPStatusCode::Running;
        case Phase::Finished: return HTTPStatusCode::Finished;
        case Phase::Stopped: return HTTPStatusCode::Stopped;
        case Phase::Failed: break;
    }
    return HTTPStatusCode::Error;
}

void HTTPClient::connect() {
    const long long connectAt = beginAt_ + initialTimeToWait;
    if (remoteAddress.empty()) return fail("IncompleteConfig", "remote address not set");
    if (remotePort == kHTTPListenPort) {
        if (const auto server = HTTPServerAt(state_, remoteAddress)) {
            serverId_ = server->id().toString();
            if (id().hasValue()) HTTPActivity::Of(state_).served[server->id()].insert(id());
            phase_ = Phase::Running;
            connectedAt_ = connectAt;
            runEnd_ = connectAt + (sizeRequest ? SizeRequestTime(state_, *this) : requestValue);
            return;
        }
    }
    fail("TCPConnectionRefused", remoteAddress + " port " + std::to_string(remotePort));
}

void HTTPClient::fail(const char* name, std::string message) {
    phase_ = Phase::Failed;
    errorName_ = name;
    errorMessage_ = std::move(message);
}

void HTTPPageRequest::start() {
    Schedule::start();
    startedAt_ = ServerState::Now();
    pending_ = true;
    HTTPActivity::Of(state_).pendingSchedules.insert(id());
    if (auto client = client_.lock()) client->awaitSchedule();
    if (initialTimeToWait == 0) settle(startedAt_);
}

void HTTPPageRequest::stop() {
    const bool started = state() == RunState::Started;
    Schedule::stop();
    pending_ = false;
    auto client = client_.lock();
    if (started && client) client->halt(ServerState::Now());
}

void HTTPPageRequest::settle(long long now) {
    if (!pending_ || now - startedAt_ < initialTimeToWait) return;
    pending_ = false;
    if (auto client = client_.lock()) client->begin(startedAt_ + initialTimeToWait);
}

void SettleHTTPSchedules(ServerState& state) {
    const long long now = ServerState::Now();
    // A schedule leaves the list once it has acted or stopped.
    state.objects.kept<HTTPPageRequest>(HTTPActivity::Of(state).pendingSchedules, [now](HTTPPageRequest& schedule) {
        schedule.settle(now);
        return schedule.pending();
    });
}

std::vector<std::shared_ptr<HTTPClient>> HTTPClientsServedBy(ServerState& state, const HTTPServer& server) {
    const long long now = ServerState::Now();
    HTTPActivity& activity = HTTPActivity::Of(state);
    state.objects.kept<HTTPClient>(activity.waitingClients, [now](HTTPClient& client) {
        client.status(now);
        return client.waiting();
    });
    const std::string serverId = server.id().toString();
    return state.objects.kept<HTTPClient>(activity.served[server.id()], [&serverId](const HTTPClient& client) {
        return client.serverId() == serverId;
    });
}

}  // namespace testserver
}  // namespace kestrix
