// Handlers that areas share for creating and destroying store objects.
#pragma once

#include <memory>

#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

// [owner id] -> the id of a new T that belongs to the owner, an Owner.
template <class T, class Owner>
Orvanta::RPC::RecursiveAttribute CreateOn(Request& request) {
    request.args.expectCount(1);
    const Orvanta::RPC::RemoteId owner = request.args.remoteId(0);
    request.state.objects.get<Owner>(owner);
    return wire::Id(request.state.objects.add(std::make_shared<T>(), owner));
}

// [id of a T] -> empty; drops it with what belongs to it.
template <class T>
Orvanta::RPC::RecursiveAttribute Destroy(Request& request) {
    request.args.expectCount(1);
    const Orvanta::RPC::RemoteId id = request.args.remoteId(0);
    request.state.objects.get<T>(id);
    request.state.objects.remove(id);
    return wire::List();
}

}  // namespace testserver
}  // namespace kestrix
