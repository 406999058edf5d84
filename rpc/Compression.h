// zlib streams (RFC 1950) for message bodies.
#pragma once

#include <cstddef>
#include <string>

namespace Orvanta {
namespace RPC {

// Largest inflated body accepted from a peer: the largest body a frame
// carries uncompressed (a frame of 104857600 bytes less its 12-byte
// header). A stream that would inflate past it fails like a corrupt stream,
// so one small frame cannot exhaust memory.
constexpr std::size_t kMaxInflatedSize = 100u * 1048576u - 12u;

// Empty data gives an empty result. Failures throw std::runtime_error.
std::string Compress(const std::string& data);

// Inflates a whole zlib stream; bytes after its end are ignored. An empty
// input gives an empty result. A corrupt or truncated stream, or one
// inflating past `limit` bytes, throws std::runtime_error "Data error
// occurred during decompression.".
//
// Memory: the stream is inflated twice, first into a fixed 64 KiB scratch
// buffer to learn its size and check it whole, then into a result of
// exactly that size. A refused stream allocates nothing but the scratch
// buffer and zlib's own state (about 7 KiB plus its 32 KiB window); an
// accepted one allocates the result once.
std::string Uncompress(const char* begin, const char* end, std::size_t limit = kMaxInflatedSize);
std::string Uncompress(const std::string& data, std::size_t limit = kMaxInflatedSize);
// The same, the result starting with `headroom` zero bytes before the
// inflated data (the limit counts the inflated data only), so a caller can
// put a header in front without copying the data again.
std::string Uncompress(std::size_t headroom, const char* begin, const char* end, std::size_t limit);

}  // namespace RPC
}  // namespace Orvanta
