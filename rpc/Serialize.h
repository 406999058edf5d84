// Wire encoding of a value tree: one PbMessage (see PbMessage.proto).
//
// A node becomes a message with its kind in `type` and its elements in the
// one field of that kind (absent when there are none); a LIST holds one
// nested message per child.
#pragma once

#include <cstddef>
#include <string>

#include "rpc/RecursiveAttribute.h"

namespace Orvanta {
namespace RPC {

// REQUIRES: the tree holds no empty value (std::logic_error otherwise).
std::string Serialize(const RecursiveAttribute& value);

// Parses one PbMessage. Malformed input (truncated, a missing or unknown
// `type` at any level, nesting deeper than 100 levels below the root)
// throws std::runtime_error "Failed to deserialize message."; `out` is then
// unchanged.
//
// Memory: decoding n bytes holds at most 16 n + 40 bytes at any moment (as
// requested from operator new) and keeps only the returned tree, built
// without regrowing anything. Every element vector has exactly its element
// count, elements of a kind other than the node's are checked but not
// kept, and all nodes without elements share one node of their kind. Per
// element that is 4 bytes for an INT32 (at least 1 byte on the wire), 8
// for an INT64 (1) or a DOUBLE (8), 32 plus any text over 15 bytes for a
// STRING (2), and 8 plus a 40-byte node with its elements for a LIST child
// (6 with an element, 4 without). A long run of empty strings comes
// closest to the bound.
void Deserialize(const std::string& bytes, RecursiveAttribute& out);
void Deserialize(const char* data, std::size_t size, RecursiveAttribute& out);
RecursiveAttribute Deserialize(const std::string& bytes);

namespace Detail {
// The same encoding produced and read through the generated message class;
// tests hold Serialize and Deserialize to them. The reader returns false
// for malformed input.
std::string SerializeThroughMessage(const RecursiveAttribute& value);
bool DeserializeThroughMessage(const char* data, std::size_t size, RecursiveAttribute& out);
}  // namespace Detail

}  // namespace RPC
}  // namespace Orvanta
