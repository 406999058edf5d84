/*
 * Compresses whole buffers into zlib streams and inflates them back, reporting every zlib failure
 * as std::runtime_error. Compress retries compress2 with a doubling output buffer. Uncompress runs
 * a fresh Inflation twice over the same input: first it counts the inflated size against the limit
 * using a scratch buffer, then it inflates into a string allocated once at exactly that size,
 * behind any requested headroom.
 */
#include "rpc/Compression.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace Orvanta {
namespace RPC {

std::string Compress(const std::string& data) {
    if (data.empty()) return std::string();
    // The buffer starts at twice the input size and doubles on each Z_BUF_ERROR, so a 10-byte
    // input tries 20 bytes, then 40, and so on until compress2 fits.
    std::string out(data.size() * 2, '\0');
    for (;;) {
        uLongf produced = out.size();
        int rc = compress2(reinterpret_cast<Bytef*>(&out[0]), &produced, reinterpret_cast<const Bytef*>(data.data()),
                           data.size(), Z_DEFAULT_COMPRESSION);
        switch (rc) {
            case Z_OK:
                // compress2 has set produced to the stream's real length, so the spare capacity is
                // cut off.
                out.resize(produced);
                return out;
            case Z_BUF_ERROR:
                out.resize(out.size() * 2);
                continue;
            case Z_MEM_ERROR:
                throw std::runtime_error("Memory error occurred during compression.");
            case Z_STREAM_ERROR:
                throw std::runtime_error("Compression failed due to invalid level parameter.");
            default:
                throw std::runtime_error("Unknown error occurred during compression. Error code: " + std::to_string(rc));
        }
    }
}

namespace {

[[noreturn]] void ThrowInflateError(int rc) {
    switch (rc) {
        case Z_MEM_ERROR:
            throw std::runtime_error("Memory error occurred during decompression.");
        case Z_DATA_ERROR:
        case Z_NEED_DICT:
        case Z_BUF_ERROR:  // the input ended inside the stream
            throw std::runtime_error("Data error occurred during decompression.");
        default:
            throw std::runtime_error("Unknown error occurred during decompression. Error code: " +
                                     std::to_string(rc));
    }
}

// One inflation of a whole stream. With `out` null the output goes to a
// scratch buffer and is only counted; counting stops with a data error as
// soon as it passes `limit`. Otherwise `out` must hold exactly the size a
// counting run returned. Returns the inflated size.
class Inflation {
public:
    Inflation() {
        if (int rc = inflateInit(&stream_); rc != Z_OK) ThrowInflateError(rc);
    }
    ~Inflation() { inflateEnd(&stream_); }
    Inflation(const Inflation&) = delete;
    Inflation& operator=(const Inflation&) = delete;

    // Input is fed in slices of at most 2^30 bytes because avail_in and avail_out are 32-bit. In
    // counting mode the scratch buffer is overwritten on every pass, and only the number of bytes
    // inflate wrote is added up.
    std::size_t run(const char* begin, const char* end, std::size_t limit, char* out) {
        static constexpr std::size_t kScratch = 64 * 1024;
        static constexpr std::size_t kMaxStep = 1u << 30;  // fits zlib's 32-bit counters
        std::string scratch(out ? 0 : kScratch, '\0');
        std::size_t produced = 0;
        std::size_t consumed = 0;
        const std::size_t inSize = static_cast<std::size_t>(end - begin);
        for (;;) {
            // A new input slice is handed over only after zlib has consumed the previous one
            // completely.
            if (stream_.avail_in == 0 && consumed < inSize) {
                const std::size_t step = std::min(inSize - consumed, kMaxStep);
                stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(begin + consumed));
                stream_.avail_in = static_cast<uInt>(step);
                consumed += step;
            }
            std::size_t room;
            if (out) {
                room = std::min(limit - produced, kMaxStep);
                stream_.next_out = reinterpret_cast<Bytef*>(out + produced);
            } else {
                room = scratch.size();
                stream_.next_out = reinterpret_cast<Bytef*>(&scratch[0]);
            }
            stream_.avail_out = static_cast<uInt>(room);
            const int rc = inflate(&stream_, Z_NO_FLUSH);
            produced += room - stream_.avail_out;
            // This check runs after every inflate step, so a small limit fails as soon as one step
            // overshoots it. For example, with a limit of 100, a first step that fills the 64 KiB
            // scratch buffer throws at once.
            if (produced > limit) ThrowInflateError(Z_DATA_ERROR);
            if (rc == Z_STREAM_END) return produced;
            // Z_BUF_ERROR with no input left means no progress is possible: the stream ended
            // before its end marker.
            if (rc == Z_BUF_ERROR && stream_.avail_in == 0 && consumed == inSize) ThrowInflateError(Z_DATA_ERROR);
            // In filling mode the buffer holds exactly the counted size, so a stream that wants
            // more output than was counted is refused.
            if (rc == Z_BUF_ERROR && out && produced == limit) ThrowInflateError(Z_DATA_ERROR);
            if (rc != Z_OK && rc != Z_BUF_ERROR) ThrowInflateError(rc);
        }
    }

private:
    z_stream stream_{};
};

}  // namespace

// Example: headroom 12 and a stream inflating to 100 bytes give a 112-byte string whose data
// starts at offset 12. A stream that inflates to nothing skips the second pass and returns only
// the headroom.
std::string Uncompress(std::size_t headroom, const char* begin, const char* end, std::size_t limit) {
    if (begin == end) return std::string(headroom, '\0');
    const std::size_t size = Inflation().run(begin, end, limit, nullptr);
    std::string out(headroom + size, '\0');
    // The same bytes inflate the same way; the size is exact.
    if (size != 0 && Inflation().run(begin, end, size, &out[headroom]) != size) ThrowInflateError(Z_DATA_ERROR);
    return out;
}

std::string Uncompress(const char* begin, const char* end, std::size_t limit) {
    return Uncompress(0, begin, end, limit);
}

std::string Uncompress(const std::string& data, std::size_t limit) {
    return Uncompress(data.data(), data.data() + data.size(), limit);
}

}  // namespace RPC
}  // namespace Orvanta
