/*
 * Builds and parses RPC frames held in one std::string: a 12-byte big-endian header followed by
 * the body. Outgoing frames go through build, which may compress the body and then stamps the
 * version, flags, id and total length. An incoming frame starts as a bare header buffer;
 * check_header or decode_header validates it before the body is read, and inflate_body then undoes
 * any compression. Ids come from one process-wide atomic counter shared by all frames.
 */
#include "rpc/Message.h"

#include <cstring>
#include <stdexcept>

#include "rpc/Compression.h"
#include "rpc/Logger.h"

namespace Orvanta {
namespace RPC {
namespace MessageProtocol {

namespace {

// Starts at 0, so the first id taken is 0; relaxed ordering is enough because only the uniqueness
// of each fetched value matters.
std::atomic<uint32_t> gNextId{0};

void PutU32(char* p, uint32_t v) {
    p[0] = static_cast<char>(v >> 24);
    p[1] = static_cast<char>(v >> 16);
    p[2] = static_cast<char>(v >> 8);
    p[3] = static_cast<char>(v);
}

// Reads through unsigned char so that bytes at or above 0x80 are not sign-extended before
// shifting; this is the inverse of PutU32.
uint32_t GetU32(const char* p) {
    auto b = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

}  // namespace

uint32_t Message::get_unique_id() { return gNextId.fetch_add(1, std::memory_order_relaxed); }

Message::Message() : data_(kHeaderSize, '\0') {}

Message::Message(std::string body) { build(std::move(body), nullptr); }

Message::Message(std::string body, uint32_t id) { build(std::move(body), &id); }

void Message::build(std::string body, const uint32_t* id) {
    uint8_t flags = 0;
    // Only bodies over 9999 bytes are offered to compression, and the packed form is kept only if
    // it is strictly shorter: a 20000-byte body packing to 3000 bytes is sent as 3000 bytes with
    // flag bit 0 set.
    if (body.size() > kCompressThreshold) {
        std::string packed = Compress(body);
        if (packed.size() < body.size()) {
            body.swap(packed);
            flags = kFlagCompressed;
        }
        if (body.size() > kMaxBodySize) throw std::runtime_error("Message is too long: " + std::to_string(body.size()));
    }
    data_.reserve(kHeaderSize + body.size());
    data_.assign(kHeaderSize, '\0');
    data_.append(body);
    data_[0] = static_cast<char>(kVersion);
    data_[1] = static_cast<char>(flags);
    PutU32(&data_[4], id ? *id : get_unique_id());
    // The length counts the header too: a 100-byte body gives 112.
    PutU32(&data_[8], static_cast<uint32_t>(data_.size()));
}

uint16_t Message::options() const {
    return static_cast<uint16_t>((uint8_t(data_[2]) << 8) | uint8_t(data_[3]));
}
uint32_t Message::id() const { return GetU32(&data_[4]); }
void Message::set_id(uint32_t id) { PutU32(&data_[4], id); }
uint32_t Message::length() const { return GetU32(&data_[8]); }

static_assert(kMaxInflatedSize == kMaxBodySize, "an inflated body is bounded like a plain one");

// On a bad header the buffer keeps its size; on a good one it grows to the whole frame, ready for
// the body bytes.
bool Message::decode_header() {
    if (!check_header()) return false;
    data_.resize(length());
    return true;
}

bool Message::check_header() const {
    if (version() != kVersion) {
        ORVANTA_LOG(ERROR) << "RPC Error: unsupported version: " << unsigned(version());
        return false;
    }
    if (options() != 0) {
        ORVANTA_LOG(ERROR) << "RPC Error: Unsupported Message options detected.";
        return false;
    }
    const uint32_t len = length();
    if (len > kMaxFrameSize) {
        ORVANTA_LOG(ERROR) << "RPC Error: Message exceeds maximum allowed length " << len << "/" << kMaxBodySize;
        return false;
    }
    // A length below 12 would let resize cut into the header and make body_size underflow.
    if (len < kHeaderSize) {
        ORVANTA_LOG(ERROR) << "RPC Error: Message length " << len << " is shorter than its header";
        return false;
    }
    return true;
}

void Message::inflate_body() {
    if (!compressed()) return;
    std::string frame =
        Uncompress(kHeaderSize, data_.data() + kHeaderSize, data_.data() + data_.size(), kMaxInflatedSize);
    // Puts the received header in front of the inflated body.
    std::memcpy(&frame[0], data_.data(), kHeaderSize);
    data_.swap(frame);
    data_[1] = static_cast<char>(flags() & ~kFlagCompressed);
}

// The old buffer and its capacity go to the temporary, which frees it at the end of the statement.
void Message::release() { std::string(kHeaderSize, '\0').swap(data_); }

// Swaps the whole frame into body, copies its first 12 bytes back as the new header-only frame,
// then drops them from body.
std::string Message::take_body() {
    std::string body;
    body.swap(data_);
    data_.assign(body, 0, kHeaderSize);
    body.erase(0, kHeaderSize);
    return body;
}

}  // namespace MessageProtocol
}  // namespace RPC
}  // namespace Orvanta
