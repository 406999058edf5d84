// Feeds arbitrary bytes to a receiver: header check, the frame reader,
// body, bounded inflation, then decoding of the body.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "rpc/FrameReader.h"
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
    {
        // The frame reader, fed in small pieces, cuts out the same frame.
        MessageProtocol::FrameReader reader;
        Message cut;
        std::size_t at = 0;
        MessageProtocol::FrameReader::Status status = MessageProtocol::FrameReader::Status::NeedMore;
        while (status == MessageProtocol::FrameReader::Status::NeedMore && at < m.length()) {
            auto space = reader.prepare();
            const std::size_t n = std::min<std::size_t>({space.size(), m.length() - at, 4099});
            std::memcpy(space.data(), data + at, n);
            reader.commit(n);
            at += n;
            status = reader.next(cut);
        }
        if (status != MessageProtocol::FrameReader::Status::Frame || cut.data() != m.data()) std::abort();
    }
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
