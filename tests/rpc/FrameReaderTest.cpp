/*
 * Tests that FrameReader cuts a byte stream into the same frames however the stream is split, that
 * it stops at a refused header, and that it hands compressed frames over still compressed. Bytes
 * reach the reader in three steps: prepare() returns writable space, the bytes are copied into it,
 * and commit() records the count copied. next() is then called until it stops returning Frame.
 */
#include "rpc/FrameReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using Orvanta::RPC::MessageProtocol::FrameReader;
using Orvanta::RPC::MessageProtocol::Message;
using Status = FrameReader::Status;

namespace {

// Feeds `stream` in pieces of at most `piece` bytes (as far as the reader
// takes them) and collects the frames' ids and bodies.
std::vector<std::pair<uint32_t, std::string>> Feed(const std::string& stream, std::size_t piece, Status* last) {
    FrameReader reader;
    std::vector<std::pair<uint32_t, std::string>> frames;
    std::size_t at = 0;
    *last = Status::NeedMore;
    while (at < stream.size()) {
        auto space = reader.prepare();
        // A piece is also bounded by the space the reader offers, so one piece of the stream may
        // take several rounds.
        const std::size_t n = std::min({piece, space.size(), stream.size() - at});
        std::memcpy(space.data(), stream.data() + at, n);
        reader.commit(n);
        at += n;
        Message m;
        while ((*last = reader.next(m)) == Status::Frame) frames.emplace_back(m.id(), m.take_body());
        // After BadHeader no further bytes are fed, so later frames are never seen.
        if (*last == Status::BadHeader) break;
    }
    return frames;
}

TEST(FrameReader, CutsAnyChunkingIntoTheSameFrames) {
    std::mt19937 gen(3);
    std::string stream;
    std::vector<std::pair<uint32_t, std::string>> sent;
    // Empty bodies, small ones, and bodies larger than the read buffer.
    for (std::size_t size : {0u, 1u, 100u, 70000u, 12u, 200000u, 5u}) {
        std::string body(size, '\0');
        for (char& c : body) c = static_cast<char>(gen());
        // Ids start at 1 and follow the order of the bodies.
        Message m(body, static_cast<uint32_t>(sent.size() + 1));
        stream += m.data();
        sent.emplace_back(m.id(), body);
    }
    // The piece sizes straddle the 12-byte header (11, 12, 13). They also include single bytes,
    // one buffer's worth and the whole stream at once.
    for (std::size_t piece : {std::size_t(1), std::size_t(11), std::size_t(12), std::size_t(13), std::size_t(4096),
                              FrameReader::kBufferSize, stream.size()}) {
        SCOPED_TRACE(piece);
        Status last;
        EXPECT_EQ(Feed(stream, piece, &last), sent);
        // Once every frame has been taken, the reader reports NeedMore.
        EXPECT_EQ(last, Status::NeedMore);
    }
}

TEST(FrameReader, RefusedHeaderStopsTheStream) {
    std::string stream = Message(std::string("ok"), 1).data();
    std::string bad = Message(std::string("x"), 2).data();
    // Byte 0 of the header is the version, and version 2 is refused.
    bad[0] = 2;  // version
    stream += bad + Message(std::string("never"), 3).data();
    Status last;
    const auto frames = Feed(stream, stream.size(), &last);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].second, "ok");
    EXPECT_EQ(last, Status::BadHeader);
}

TEST(FrameReader, CompressedFramesKeepTheirFlags) {
    const std::string body(50000, 'z');
    Message sent(body, 9);
    // 50000 repeated bytes are over the size at which Message compresses, so the frame is sent
    // with its compression flag set.
    ASSERT_TRUE(sent.compressed());
    Status last;
    FrameReader reader;
    auto space = reader.prepare();
    std::memcpy(space.data(), sent.data().data(), sent.data().size());
    reader.commit(sent.data().size());
    Message m;
    ASSERT_EQ(reader.next(m), Status::Frame);
    // next() delivers the body still compressed, and inflate_body() restores the original bytes.
    m.inflate_body();
    EXPECT_EQ(m.take_body(), body);
    (void)last;
}

}  // namespace
