/*
 * Creates snapshots bound to the client's or the server's GetCumulativeSnapshot command and reads
 * them once before handing them out. Each reply goes through setResult, which replaces the
 * counters and stamps them with this host's clock. Initialize only registers the counter
 * attributes.
 */
#include "api/http/multi/HTTPMultiResultSnapshot.h"

#include <chrono>
#include <memory>

#include "api/http/multi/HTTPMultiClient.h"
#include "api/http/multi/HTTPMultiServer.h"

namespace API {

namespace {

namespace MultiCommands = Orvanta::Communication::HTTP;

// A new snapshot of `owner` refreshed by Cmd, read once.
template <class Cmd, class Owner>
HTTPMultiResultSnapshot* MakeSnapshot(Owner& owner) {
    // Held in a unique_ptr, so a read that throws in RefreshImpl deletes the snapshot; ownership
    // passes to the caller only after a successful read.
    auto snapshot = std::make_unique<CommandBoundResult<Cmd, HTTPMultiResultSnapshot>>(owner);
    snapshot->RefreshImpl();
    return snapshot.release();
}

}  // namespace

HTTPMultiResultSnapshot* HTTPMultiResultSnapshot::Create(HTTPMultiClient& client) {
    return MakeSnapshot<MultiCommands::MultiClient::GetCumulativeSnapshot>(client);
}

HTTPMultiResultSnapshot* HTTPMultiResultSnapshot::Create(HTTPMultiServer& server) {
    return MakeSnapshot<MultiCommands::MultiServer::GetCumulativeSnapshot>(server);
}

HTTPMultiResultSnapshot::~HTTPMultiResultSnapshot() = default;

bool HTTPMultiResultSnapshot::Initialize() {
    RegisterCounterAttributes(*this);
    return AbstractObject::Initialize();
}

bool HTTPMultiResultSnapshot::Finalize() { return AbstractObject::Finalize(); }

// The time stamp is taken after the counters are stored, from this host's system clock, not from
// the server's reply.
void HTTPMultiResultSnapshot::setResult(const CounterMap& counters) {
    CountersSet(counters);
    refreshTimestamp_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
}

}  // namespace API
