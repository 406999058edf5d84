// Handlers that areas share for creating, destroying and reading store
// objects.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Commands.h"
#include "core/ServerState.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

// [owner id] -> the id of a new T that belongs to the owner, an Owner. A T
// made from the server's state is given it.
template <class T, class Owner>
Orvanta::RPC::RecursiveAttribute CreateOn(Request& request) {
    request.args.expectCount(1);
    const Orvanta::RPC::RemoteId owner = request.args.remoteId(0);
    request.state.objects.get<Owner>(owner);
    std::shared_ptr<T> made;
    if constexpr (std::is_constructible_v<T, ServerState&>) {
        made = std::make_shared<T>(request.state);
    } else {
        made = std::make_shared<T>();
    }
    return wire::Id(request.state.objects.add(std::move(made), owner));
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

// What a reading command answers for one object at one time.
template <class T>
using ReadEntry = Orvanta::RPC::RecursiveAttribute (*)(const std::shared_ptr<T>&, ServerState&, long long);

// [id of a T] -> the Entry of that object now.
template <class T, ReadEntry<T> Entry>
Orvanta::RPC::RecursiveAttribute ReadOne(Request& request) {
    const std::shared_ptr<T> object = Target<T>(request, 1);
    return Entry(object, request.state, ServerState::Now());
}

// [list of ids of Ts] -> one Entry per id, in order, all at one time; every
// id must name a T.
template <class T, ReadEntry<T> Entry>
Orvanta::RPC::RecursiveAttribute ReadEach(Request& request) {
    request.args.expectCount(1);
    const auto objects = request.state.objects.getEach<T>(request.args.remoteIdList(0));
    const long long now = ServerState::Now();
    std::vector<Orvanta::RPC::RecursiveAttribute> entries;
    entries.reserve(objects.size());
    for (const auto& object : objects) entries.push_back(Entry(object, request.state, now));
    return wire::List(std::move(entries));
}

}  // namespace testserver
}  // namespace kestrix
