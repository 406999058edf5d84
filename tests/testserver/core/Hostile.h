// Crafted reply bodies of the scenario key "hostile_replies": well-formed
// encodings that are tiny once compressed but large once inflated or
// decoded, written byte by byte without building a value tree.
#pragma once

#include <cstddef>
#include <string>

namespace kestrix {
namespace testserver {

struct HostileReply {
    enum class Shape {
        EmptyLists,    // a LIST of LIST children without elements, 4 bytes each
        UnpackedInts,  // an INT64 node whose elements come one by one, 2 bytes each
        EmptyStrings,  // a STRING node of empty elements, 2 bytes each
    };
    Shape shape = Shape::EmptyLists;
    std::size_t bytes = 0;  // the payload's approximate encoded size
};

// The shape named by its scenario text ("empty_lists", "unpacked_ints",
// "empty_strings"); false for another text.
bool ParseHostileShape(const std::string& text, HostileReply::Shape& shape);

// The body LIST[INT32[100], payload], the payload holding as many elements
// of the shape as fit in `bytes` (at least one).
std::string HostileReplyBody(const HostileReply& reply);

}  // namespace testserver
}  // namespace kestrix
