// Checked access to a request's argument tree. Every mismatch raises the
// server error TechnicalError naming the command, the argument position and
// what was expected, as a real server rejects a request it cannot decode.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "rpc/RecursiveAttribute.h"
#include "rpc/RemoteId.h"

namespace kestrix {
namespace testserver {

class Arguments {
public:
    Arguments(std::string command, Orvanta::RPC::RecursiveAttribute tree);

    const Orvanta::RPC::RecursiveAttribute& tree() const { return tree_; }

    // The tree must be a LIST of exactly `count` elements.
    void expectCount(std::size_t count) const;

    // Element i (the tree must be a LIST holding it).
    const Orvanta::RPC::RecursiveAttribute& at(std::size_t i) const;

    // One remote id: an INT64 or STRING node with exactly one element.
    Orvanta::RPC::RemoteId remoteId(std::size_t i) const;
    // A remote-id list: one INT64 or STRING node, or a node of another kind
    // without elements (the empty list).
    std::vector<Orvanta::RPC::RemoteId> remoteIdList(std::size_t i) const;
    // Single values: a node of the kind with exactly one element.
    std::string text(std::size_t i) const;
    int int32(std::size_t i) const;
    long long int64(std::size_t i) const;
    double real(std::size_t i) const;

    // Raises TechnicalError "<command>: argument <i>: <what>".
    [[noreturn]] void fail(std::size_t i, const std::string& what) const;

private:
    template <class T>
    const T& single(std::size_t i, const char* kind) const;

    std::string command_;
    Orvanta::RPC::RecursiveAttribute tree_;
};

// "INT64[2]", "LIST[0]", ...: a node's kind and size, for messages.
std::string Describe(const Orvanta::RPC::RecursiveAttribute& node);

}  // namespace testserver
}  // namespace kestrix
