// Handlers of the clock and the identity texts, which a traffic and a
// rendezvous server answer under names of their own.
#pragma once

#include <string>

#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

// [] -> INT64: the server's clock, nanoseconds since the epoch.
inline Orvanta::RPC::RecursiveAttribute CurrentTimestamp(Request& request) {
    request.args.expectCount(0);
    return wire::Int64(ServerState::Now());
}

// [] -> STRING: one text of the scenario's "identity".
template <std::string IdentitySpec::*Field>
Orvanta::RPC::RecursiveAttribute IdentityText(Request& request) {
    request.args.expectCount(0);
    return wire::Text(request.state.identity.*Field);
}

}  // namespace testserver
}  // namespace kestrix
