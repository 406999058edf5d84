/*
 * Builds the reply bodies of hostile_replies byte by byte: ParseHostileShape maps the scenario
 * text to a shape, and HostileReplyBody writes the outer LIST, a fixed INT32 code child and a
 * payload child that repeats the shape's element. Every length is written as a base-128 varint, so
 * the body stays well formed for any element count.
 */
#include "core/Hostile.h"

#include <cstdint>

namespace kestrix {
namespace testserver {

namespace {

// Writes v seven bits at a time, low bits first, with the top bit set on every byte but the last;
// 300 becomes 0xAC 0x02.
void PutVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

}  // namespace

bool ParseHostileShape(const std::string& text, HostileReply::Shape& shape) {
    if (text == "empty_lists") {
        shape = HostileReply::Shape::EmptyLists;
    } else if (text == "unpacked_ints") {
        shape = HostileReply::Shape::UnpackedInts;
    } else if (text == "empty_strings") {
        shape = HostileReply::Shape::EmptyStrings;
    } else {
        return false;
    }
    return true;
}

std::string HostileReplyBody(const HostileReply& reply) {
    // Field keys: type 0x08, list 0x12, int64Value one by one 0x20,
    // stringValue 0x32.
    std::string kind;
    std::string element;
    switch (reply.shape) {
        case HostileReply::Shape::EmptyLists:
            kind = std::string("\x08\x01", 2);
            element = std::string("\x12\x02\x08\x01", 4);
            break;
        case HostileReply::Shape::UnpackedInts:
            kind = std::string("\x08\x03", 2);
            element = std::string("\x20\x07", 2);
            break;
        case HostileReply::Shape::EmptyStrings:
            kind = std::string("\x08\x05", 2);
            element = std::string("\x32\x00", 2);
            break;
    }
    // Counts the whole elements that fit in bytes, never fewer than one: bytes 1000 with the
    // 4-byte empty list gives 250, and bytes 3 or 4 gives 1.
    const std::size_t count = reply.bytes > element.size() ? reply.bytes / element.size() : 1;
    // The payload length includes the kind field, so 250 empty lists make 2 + 1000 = 1002 bytes.
    const std::size_t payloadSize = kind.size() + count * element.size();
    const std::string code("\x08\x02\x1A\x01\x64", 5);  // INT32[100]

    std::string body;
    body.reserve(payloadSize + 32);
    body += std::string("\x08\x01", 2);  // the reply LIST
    body.push_back('\x12');
    PutVarint(body, code.size());
    body += code;
    body.push_back('\x12');
    PutVarint(body, payloadSize);
    body += kind;
    for (std::size_t i = 0; i < count; ++i) body += element;
    return body;
}

}  // namespace testserver
}  // namespace kestrix
