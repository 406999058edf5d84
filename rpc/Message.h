// One RPC frame in memory: a 12-byte header followed by the body, in one
// byte string. All multi-byte header fields are big-endian.
//
//   offset 0  u8   version, always 1
//   offset 1  u8   flags; bit 0: body is a zlib stream
//   offset 2  u16  options, always 0
//   offset 4  u32  message id
//   offset 8  u32  length of the whole frame, header included
//   offset 12      body
//
// A body longer than 9999 bytes is compressed when that makes it shorter.
// A frame is at most 104857600 bytes long.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Orvanta {
namespace RPC {
namespace MessageProtocol {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kCompressThreshold = 9999;            // bodies longer than this are offered to zlib
constexpr std::size_t kMaxFrameSize = 100u * 1048576u;      // 104857600
constexpr std::size_t kMaxBodySize = kMaxFrameSize - kHeaderSize;  // 104857588
constexpr uint8_t kVersion = 1;
constexpr uint8_t kFlagCompressed = 0x01;

class Message {
public:
    // An empty frame buffer of kHeaderSize bytes, ready to receive a header.
    Message();

    // Builds a frame around `body`, taking the next process-wide message id.
    // A body still longer than kMaxBodySize after compression throws
    // std::runtime_error "Message is too long: <length>" and takes no id.
    explicit Message(std::string body);

    // The same with a given id (a reply carries its request's id).
    Message(std::string body, uint32_t id);

    // Checks a received header (the first 12 bytes) and sizes the buffer to
    // the frame length it gives. False, after an ERROR log line, for a
    // version other than 1, options other than 0, or a length outside
    // [12, 104857600].
    bool decode_header();
    // The same checks, leaving the buffer as it is: a reader that fills the
    // body as it arrives grows the buffer itself, so a header announcing a
    // large body costs nothing until the bytes come.
    bool check_header() const;

    // Replaces a compressed body by its inflation and clears flag bit 0;
    // does nothing for a plain body. Throws std::runtime_error on a corrupt
    // stream or one inflating past kMaxInflatedSize (the largest plain
    // body, kMaxBodySize). The frame then holds the header and the inflated
    // body in a buffer of their exact size; the compressed one is freed.
    void inflate_body();

    uint8_t version() const { return static_cast<uint8_t>(data_[0]); }
    uint8_t flags() const { return static_cast<uint8_t>(data_[1]); }
    uint16_t options() const;
    uint32_t id() const;
    // Writes `id` into the header (a frame built before its id was taken).
    void set_id(uint32_t id);
    uint32_t length() const;  // the header's length field
    bool compressed() const { return (flags() & kFlagCompressed) != 0; }

    // The whole frame; after decode_header() its size is the frame length.
    std::string& data() { return data_; }
    const std::string& data() const { return data_; }
    char* header() { return &data_[0]; }
    char* body() { return &data_[kHeaderSize]; }
    std::size_t body_size() const { return data_.size() - kHeaderSize; }
    // Frees the buffer; the frame is then as newly constructed. (Assigning
    // a new Message would keep the old buffer's capacity.)
    void release();
    // Moves the body out without copying it; the frame keeps only its
    // header, in a buffer of its own.
    std::string take_body();

    // Next id of the process-wide counter (fetch-and-add, wraps at 2^32).
    static uint32_t get_unique_id();

private:
    void build(std::string body, const uint32_t* id);

    std::string data_;
};

}  // namespace MessageProtocol
}  // namespace RPC
}  // namespace Orvanta
