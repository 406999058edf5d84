// Reply trees built by hand in the documented wire forms, so the simulated
// server does not share packing code with the client it tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "rpc/RecursiveAttribute.h"
#include "rpc/RemoteId.h"

namespace kestrix {
namespace testserver {
namespace wire {

using Orvanta::RPC::RecursiveAttribute;

inline RecursiveAttribute List(std::vector<RecursiveAttribute> items = {}) {
    return RecursiveAttribute(std::move(items));
}
inline RecursiveAttribute Int32(int value) { return RecursiveAttribute(std::vector<int>{value}); }
inline RecursiveAttribute Int64(long long value) { return RecursiveAttribute(std::vector<long long>{value}); }
inline RecursiveAttribute Text(std::string value) {
    return RecursiveAttribute(std::vector<std::string>{std::move(value)});
}
inline RecursiveAttribute Texts(std::vector<std::string> values) { return RecursiveAttribute(std::move(values)); }

// One remote id: INT64[n] or STRING[text].
RecursiveAttribute Id(const Orvanta::RPC::RemoteId& id);
// A remote-id list: one INT64 or STRING node by the first id's kind; the
// empty list is an INT32 node without elements.
RecursiveAttribute IdList(const std::vector<Orvanta::RPC::RemoteId>& ids);

// A reply body: LIST[INT32 code, payload], serialised.
std::string ReplyBody(int code, const RecursiveAttribute& payload);
// The payload of a 101 reply: LIST[STRING type names, STRING[message]].
RecursiveAttribute ErrorPayload(const std::vector<std::string>& typeNames, const std::string& message);

}  // namespace wire
}  // namespace testserver
}  // namespace kestrix
