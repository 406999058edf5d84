/*
 * Decodes a request's argument tree for a handler. Every accessor reaches its element through at,
 * which first requires the tree to be a LIST and then the position to exist; single then requires
 * a node of the asked kind holding exactly one value. Each mismatch ends in a TechnicalError that
 * starts with the command, and fail numbers positions from 1, so index 0 reads "argument 1".
 * Describe supplies the "KIND[n]" text the messages quote, or "nothing" for an empty node.
 */
#include "core/Arguments.h"

#include "core/Errors.h"

namespace kestrix {
namespace testserver {

namespace RPC = Orvanta::RPC;
using RPC::RecursiveAttribute;

std::string Describe(const RecursiveAttribute& node) {
    if (node.isEmpty()) return "nothing";
    return std::string(RPC::ToString(node.kind())) + "[" + std::to_string(node.size()) + "]";
}

Arguments::Arguments(std::string command, RecursiveAttribute tree)
    : command_(std::move(command)), tree_(std::move(tree)) {}

void Arguments::fail(std::size_t i, const std::string& what) const {
    Raise<Orvanta::Communication::TechnicalError>(command_ + ": argument " + std::to_string(i + 1) + ": " + what);
}

// A tree that is not a LIST fails here like a LIST of the wrong length, and both quote the whole
// tree's description.
void Arguments::expectCount(std::size_t count) const {
    const auto* items = tree_.elements<RecursiveAttribute>();
    if (items == nullptr || items->size() != count) {
        Raise<Orvanta::Communication::TechnicalError>(command_ + ": expected a LIST of " + std::to_string(count) +
                                                      " arguments, got " + Describe(tree_));
    }
}

const RecursiveAttribute& Arguments::at(std::size_t i) const {
    const auto* items = tree_.elements<RecursiveAttribute>();
    // A tree that is not a LIST gets a message without a position, because no argument is at
    // fault; an index past the end is reported as that argument missing.
    if (items == nullptr) {
        Raise<Orvanta::Communication::TechnicalError>(command_ + ": expected an argument LIST, got " +
                                                      Describe(tree_));
    }
    if (i >= items->size()) fail(i, "missing");
    return (*items)[i];
}

// The result refers into the tree held by this Arguments, so it is valid only while that object
// lives.
template <class T>
const T& Arguments::single(std::size_t i, const char* kind) const {
    const RecursiveAttribute& node = at(i);
    const auto* values = node.elements<T>();
    if (values == nullptr || values->size() != 1) {
        fail(i, std::string("expected ") + kind + "[1], got " + Describe(node));
    }
    return values->front();
}

RPC::RemoteId Arguments::remoteId(std::size_t i) const {
    const RecursiveAttribute& node = at(i);
    // INT64 is tried before STRING; a node of either kind with other than one element, such as
    // STRING[2], falls through to the failure below.
    if (const auto* n = node.elements<long long>()) {
        if (n->size() == 1) return RPC::RemoteId(n->front());
    } else if (const auto* s = node.elements<std::string>()) {
        if (s->size() == 1) return RPC::RemoteId(s->front());
    }
    // fail never returns, so the function cannot end without a value.
    fail(i, "expected a remote id (INT64[1] or STRING[1]), got " + Describe(node));
}

std::vector<RPC::RemoteId> Arguments::remoteIdList(std::size_t i) const {
    const RecursiveAttribute& node = at(i);
    std::vector<RPC::RemoteId> ids;
    // The whole node becomes the list, one id per element; a node of any other kind passes only
    // when it is empty, so LIST[0] gives an empty vector while LIST[1] fails.
    if (const auto* n = node.elements<long long>()) {
        ids.assign(n->begin(), n->end());
    } else if (const auto* s = node.elements<std::string>()) {
        ids.assign(s->begin(), s->end());
    } else if (node.size() != 0) {
        fail(i, "expected a remote-id list (INT64 or STRING), got " + Describe(node));
    }
    return ids;
}

std::string Arguments::text(std::size_t i) const { return single<std::string>(i, "STRING"); }
int Arguments::int32(std::size_t i) const { return single<int>(i, "INT32"); }
long long Arguments::int64(std::size_t i) const { return single<long long>(i, "INT64"); }
double Arguments::real(std::size_t i) const { return single<double>(i, "DOUBLE"); }

}  // namespace testserver
}  // namespace kestrix
