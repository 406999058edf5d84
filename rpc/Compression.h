// zlib streams (RFC 1950) for message bodies.
#pragma once

#include <cstddef>
#include <string>

namespace Orvanta {
namespace RPC {

// Largest inflated body accepted from a peer. A stream that would inflate
// past it fails like a corrupt stream, so one small frame cannot exhaust
// memory.
constexpr std::size_t kMaxInflatedSize = std::size_t(1) << 30;

// Empty data gives an empty result. Failures throw std::runtime_error.
std::string Compress(const std::string& data);

// Inflates a whole zlib stream, doubling the output buffer from twice the
// input size while zlib reports it too small. An empty input gives an
// empty result. A corrupt stream, or one inflating past `limit` bytes,
// throws std::runtime_error "Data error occurred during decompression.".
std::string Uncompress(const char* begin, const char* end, std::size_t limit = kMaxInflatedSize);
std::string Uncompress(const std::string& data, std::size_t limit = kMaxInflatedSize);

}  // namespace RPC
}  // namespace Orvanta
