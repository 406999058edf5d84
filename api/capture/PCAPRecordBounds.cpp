/*
 * Follows a PCAP stream byte by byte through file header, record headers and record bodies,
 * keeping the offset just past the last complete unit. Headers are gathered in `header_` across
 * Feed calls, so the stream can arrive in pieces of any size. Each call moves the position and the
 * state forward, and data is never stored beyond one header.
 */
#include "api/capture/PCAPRecordBounds.h"

#include <algorithm>
#include <cstring>

namespace API {
namespace Detail {

namespace {

constexpr std::size_t kFileHeaderSize = 24;
constexpr std::size_t kRecordHeaderSize = 16;
constexpr std::size_t kIncludedLengthAt = 8;

// The magics as they lie in a file: microseconds and nanoseconds, little-
// then big-endian.
constexpr unsigned char kMagics[4][4] = {
    {0xd4, 0xc3, 0xb2, 0xa1}, {0x4d, 0x3c, 0xb2, 0xa1}, {0xa1, 0xb2, 0xc3, 0xd4}, {0xa1, 0xb2, 0x3c, 0x4d}};

// The caller must ensure four bytes exist at `at`.
std::uint32_t ReadU32(const std::string& bytes, std::size_t at, bool bigEndian) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    if (bigEndian) return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

}  // namespace

bool PCAPRecordBounds::MagicPossible() const {
    // Compares only the bytes gathered so far. With 2 header bytes, any magic that starts with
    // those 2 bytes still counts as possible.
    const std::size_t known = std::min<std::size_t>(header_.size(), 4);
    for (const auto& magic : kMagics) {
        if (std::memcmp(header_.data(), magic, known) == 0) return true;
    }
    return false;
}

void PCAPRecordBounds::Feed(const char* data, std::size_t size) {
    const char* const end = data + size;
    while (data != end && !notPcap_) {
        if (unit_ == Unit::RecordBody) {
            // A body piece is skipped, not stored. Only its length matters.
            const std::int64_t step = std::min<std::int64_t>(bodyLeft_, end - data);
            data += step;
            fed_ += step;
            bodyLeft_ -= step;
            if (bodyLeft_ == 0) {
                whole_ = fed_;
                unit_ = Unit::RecordHeader;
            }
            continue;
        }
        const std::size_t headerSize = unit_ == Unit::FileHeader ? kFileHeaderSize : kRecordHeaderSize;
        const std::size_t step = std::min<std::size_t>(headerSize - header_.size(), end - data);
        header_.append(data, step);
        data += step;
        fed_ += static_cast<std::int64_t>(step);
        // The magic check runs after every piece, so a stream is rejected as soon as its first
        // bytes stop matching.
        if (unit_ == Unit::FileHeader && !MagicPossible()) {
            notPcap_ = true;
            break;
        }
        if (header_.size() < headerSize) continue;
        if (unit_ == Unit::FileHeader) {
            // Of the four magics, only the big-endian ones start with this byte.
            bigEndian_ = static_cast<unsigned char>(header_[0]) == 0xa1;
            whole_ = fed_;
            unit_ = Unit::RecordHeader;
        } else {
            bodyLeft_ = ReadU32(header_, kIncludedLengthAt, bigEndian_);
            // A zero-length record is complete as soon as its header is, so the state stays on
            // record headers.
            if (bodyLeft_ == 0) {
                whole_ = fed_;
            } else {
                unit_ = Unit::RecordBody;
            }
        }
        header_.clear();
    }
    // After a normal end `data` equals `end` and this adds nothing. After rejection it counts the
    // unread rest.
    fed_ += end - data;  // a stream that is not PCAP is only counted
}

}  // namespace Detail
}  // namespace API
