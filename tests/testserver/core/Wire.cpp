/*
 * Builds reply trees by hand: one remote id becomes a one-element INT64 or STRING node, an id list
 * becomes a single node whose kind follows the first id, and a reply body is a serialised LIST of
 * an INT32 code and its payload.
 */
#include "core/Wire.h"

#include <stdexcept>

#include "rpc/Serialize.h"

namespace kestrix {
namespace testserver {
namespace wire {

RecursiveAttribute Id(const Orvanta::RPC::RemoteId& id) {
    if (id.isInt64()) return Int64(id.asInt64());
    if (id.isString()) return Text(id.asString());
    throw std::logic_error("remote id without a value");
}

RecursiveAttribute IdList(const std::vector<Orvanta::RPC::RemoteId>& ids) {
    // An empty list has no first id to choose a kind by, so it takes the INT32 form with no
    // elements.
    if (ids.empty()) return RecursiveAttribute(std::vector<int>());
    if (ids.front().isString()) {
        std::vector<std::string> texts;
        for (const auto& id : ids) texts.push_back(id.asString());
        return RecursiveAttribute(std::move(texts));
    }
    std::vector<long long> numbers;
    for (const auto& id : ids) numbers.push_back(id.asInt64());
    return RecursiveAttribute(std::move(numbers));
}

std::string ReplyBody(int code, const RecursiveAttribute& payload) {
    return Orvanta::RPC::Serialize(List({Int32(code), payload}));
}

RecursiveAttribute ErrorPayload(const std::vector<std::string>& typeNames, const std::string& message) {
    return List({Texts(typeNames), Text(message)});
}

}  // namespace wire
}  // namespace testserver
}  // namespace kestrix
