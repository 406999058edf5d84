#include "rpc/Compression.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace Orvanta {
namespace RPC {

std::string Compress(const std::string& data) {
    if (data.empty()) return std::string();
    std::string out(data.size() * 2, '\0');
    for (;;) {
        uLongf produced = out.size();
        int rc = compress2(reinterpret_cast<Bytef*>(&out[0]), &produced, reinterpret_cast<const Bytef*>(data.data()),
                           data.size(), Z_DEFAULT_COMPRESSION);
        switch (rc) {
            case Z_OK:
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

std::string Uncompress(const char* begin, const char* end, std::size_t limit) {
    const std::size_t inSize = static_cast<std::size_t>(end - begin);
    if (inSize == 0) return std::string();
    std::string out(std::min(inSize * 2, limit), '\0');
    for (;;) {
        uLongf produced = out.size();
        int rc = uncompress(reinterpret_cast<Bytef*>(&out[0]), &produced, reinterpret_cast<const Bytef*>(begin), inSize);
        switch (rc) {
            case Z_OK:
                out.resize(produced);
                return out;
            case Z_BUF_ERROR:
                if (out.size() >= limit) throw std::runtime_error("Data error occurred during decompression.");
                out.resize(std::min(out.size() * 2, limit));
                continue;
            case Z_MEM_ERROR:
                throw std::runtime_error("Memory error occurred during decompression.");
            case Z_DATA_ERROR:
                throw std::runtime_error("Data error occurred during decompression.");
            default:
                throw std::runtime_error("Unknown error occurred during decompression. Error code: " +
                                         std::to_string(rc));
        }
    }
}

std::string Uncompress(const std::string& data, std::size_t limit) {
    return Uncompress(data.data(), data.data() + data.size(), limit);
}

}  // namespace RPC
}  // namespace Orvanta
