// Feeds arbitrary bytes to a receiver: header check, body, bounded
// inflation, then decoding of the body.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "rpc/Message.h"
#include "rpc/Serialize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Orvanta::RPC;
    using MessageProtocol::Message;
    if (size < MessageProtocol::kHeaderSize) return 0;
    Message m;
    std::memcpy(m.header(), data, MessageProtocol::kHeaderSize);
    // Large announced lengths are covered by unit tests; keep runs fast.
    if (m.length() > size) return 0;
    if (!m.decode_header()) {
        if (m.length() >= MessageProtocol::kHeaderSize && m.version() == 1 && m.options() == 0) std::abort();
        return 0;
    }
    if (m.data().size() != m.length()) std::abort();
    std::memcpy(m.body(), data + MessageProtocol::kHeaderSize, m.body_size());
    try {
        m.inflate_body();
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (m.compressed()) std::abort();
    RecursiveAttribute tree;
    try {
        Deserialize(m.take_body(), tree);
    } catch (const std::runtime_error&) {
        return 0;
    }
    (void)Serialize(tree);
    return 0;
}
