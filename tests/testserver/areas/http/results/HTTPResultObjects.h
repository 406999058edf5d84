// The session information objects of HTTP sessions. The counter rule is
// told in HTTPResultCommands.cpp. Loop thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "areas/http/HTTPObjects.h"
#include "core/ObjectStore.h"
#include "core/Sampling.h"

namespace kestrix {
namespace testserver {

// One HTTP session seen from its client or from the server that served
// it; belongs to the client either way. Its first snapshot fixes the
// session's time origin; its samples start when it is made, or when the
// session connected if that came first.
class HTTPSessionRecord : public Object {
public:
    static constexpr const char* kKind = "HTTPSessionInfo";
    const char* kind() const override { return kKind; }

    HTTPSessionRecord(std::shared_ptr<HTTPClient> client, bool serverSide)
        : client(std::move(client)), serverSide(serverSide) {}

    std::shared_ptr<HTTPClient> client;
    bool serverSide;
    long long firstSnapshot = 0;
    SamplingWindow window;
    // For a client elsewhere: brings `client` up to a time.
    std::function<void(HTTPClient&, long long now)> follow;

    // The client's status settled at `now`.
    void settle(long long now) {
        if (follow) follow(*client, now);
        client->status(now);
    }
    // When samples made at `now` start: the connection time when the
    // settled client connected before, so that they cover the whole session.
    long long samplingStart(long long now) const {
        const long long connected = client->connectedAt();
        return connected != 0 && connected < now ? connected : now;
    }
};

// A client that is no port's but that an HTTP server here serves (an
// endpoint's): its session as an HTTPClient that `follow` brings up to a
// time, and the object a record of it belongs to.
struct ForeignHTTPClient {
    std::shared_ptr<HTTPClient> client;
    Orvanta::RPC::RemoteId owner;
    std::function<void(HTTPClient&, long long now)> follow;
};
// Finds the client of a client id that `server` served; nothing when the
// id is none of the finder's.
using ForeignHTTPClientFinder =
    std::function<std::optional<ForeignHTTPClient>(const std::string& clientId, const HTTPServer& server)>;
void AddForeignHTTPClientFinder(ServerState& state, ForeignHTTPClientFinder finder);

}  // namespace testserver
}  // namespace kestrix
