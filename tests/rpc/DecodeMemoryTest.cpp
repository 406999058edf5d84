// What reading a reply costs in memory: inflation, the frame buffer and the
// value-tree decoder, measured by counting every operator new of this
// program (zlib's own state comes from malloc and is not counted).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "rpc/Compression.h"
#include "rpc/FrameReader.h"
#include "rpc/Message.h"
#include "rpc/Serialize.h"

namespace {

std::atomic<std::size_t> gLiveBytes{0};
std::atomic<std::size_t> gPeakBytes{0};

// Each block carries its size in front, so delete knows what it frees.
constexpr std::size_t kSizeSlot = alignof(std::max_align_t);

void* CountedNew(std::size_t n) {
    void* block = std::malloc(n + kSizeSlot);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = n;
    const std::size_t live = gLiveBytes.fetch_add(n) + n;
    std::size_t peak = gPeakBytes.load();
    while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + kSizeSlot;
}

void CountedDelete(void* p) noexcept {
    if (p == nullptr) return;
    void* block = static_cast<char*>(p) - kSizeSlot;
    gLiveBytes.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}

}  // namespace

void* operator new(std::size_t n) { return CountedNew(n); }
void* operator new[](std::size_t n) { return CountedNew(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return CountedNew(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { CountedDelete(p); }
void operator delete[](void* p) noexcept { CountedDelete(p); }
void operator delete(void* p, std::size_t) noexcept { CountedDelete(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedDelete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedDelete(p); }

namespace {

namespace RPC = Orvanta::RPC;
using RPC::MessageProtocol::FrameReader;
using RPC::MessageProtocol::Message;
using RPC::RecursiveAttribute;

// Bytes allocated since construction: still live, and at most at once.
class AllocationWatch {
public:
    AllocationWatch() : start_(gLiveBytes.load()) { gPeakBytes.store(start_); }
    std::size_t live() const { return gLiveBytes.load() - start_; }
    std::size_t peak() const { return gPeakBytes.load() - start_; }

private:
    std::size_t start_;
};

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

std::string Inflated(const std::string& compressed) {
    try {
        return RPC::Uncompress(compressed);
    } catch (const std::runtime_error& e) {
        return std::string("runtime_error: ") + e.what();
    }
}

// A stream inflating to exactly the largest plain body is read; one byte
// more is refused like a corrupt stream, having allocated nothing but its
// scratch buffer (and the exception's text).
TEST(InflationLimit, StopsAtTheLargestPlainBody) {
    EXPECT_EQ(RPC::kMaxInflatedSize, RPC::MessageProtocol::kMaxBodySize);
    const struct {
        std::size_t inflated;
        const char* outcome;  // null: accepted
        std::size_t peakAtMost;
    } cases[] = {
        {RPC::kMaxInflatedSize, nullptr, RPC::kMaxInflatedSize + 65536 + 256},
        {RPC::kMaxInflatedSize + 1, "runtime_error: Data error occurred during decompression.", 65536 + 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inflated);
        std::string compressed = RPC::Compress(std::string(c.inflated, '\0'));
        AllocationWatch watch;
        const std::string result = Inflated(compressed);
        EXPECT_LE(watch.peak(), c.peakAtMost);
        if (c.outcome) {
            EXPECT_EQ(result, c.outcome);
        } else {
            EXPECT_EQ(result.size(), c.inflated);
            EXPECT_EQ(result.find_first_not_of('\0'), std::string::npos);
        }
    }
}

// A compressed frame past the limit is refused by inflate_body with the
// same text; one within it becomes header plus body without further copies.
TEST(InflationLimit, FrameInflationCostsTheBodyOnce) {
    const std::string plain(8 * 1048576, 'k');
    Message frame(plain, 7);
    ASSERT_TRUE(frame.compressed());
    {
        AllocationWatch watch;
        frame.inflate_body();
        const std::string body = frame.take_body();
        EXPECT_EQ(body, plain);
        EXPECT_EQ(frame.data().size(), RPC::MessageProtocol::kHeaderSize);
        // The inflated frame, and the compressed one until it is freed.
        EXPECT_LE(watch.peak(), plain.size() + 12 + 65536 + 1048576);
    }

    Message bomb(std::string(RPC::kMaxInflatedSize + 1, 'k'), 8);
    ASSERT_TRUE(bomb.compressed());
    AllocationWatch watch;
    try {
        bomb.inflate_body();
        FAIL() << "inflated to " << bomb.body_size();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Data error occurred during decompression.");
    }
    EXPECT_LE(watch.peak(), 65536u + 256);  // the scratch buffer and the exception's text
}

// Hostile bodies, each tiny per element on the wire: decoding allocates the
// tree it returns and nothing else, within 16 bytes per input byte plus 40.
TEST(DecodeMemory, HostileShapesCostTheirTreeOnly) {
    constexpr std::size_t kCount = 1 << 18;
    constexpr std::size_t kNode = sizeof(RecursiveAttribute::Impl<int>);
    constexpr std::size_t kHandle = sizeof(RecursiveAttribute);
    const std::string emptyChild("\x12\x02\x08\x01", 4);
    const struct {
        const char* name;
        std::string body;
        std::size_t elements;
        std::size_t treeBytes;  // what the tree itself needs
    } cases[] = {
        {"empty lists", std::string("\x08\x01", 2) + Repeat(emptyChild, kCount), kCount,
         kNode + kCount * kHandle + kNode},  // the children share one node
        {"empty children of every kind",
         std::string("\x08\x01", 2) + Repeat(std::string("\x12\x02\x08\x01\x12\x02\x08\x02\x12\x02\x08\x03"
                                                         "\x12\x02\x08\x04\x12\x02\x08\x05",
                                                         20),
                                             kCount / 5),
         kCount / 5 * 5, kNode + kCount / 5 * 5 * kHandle + 5 * kNode},
        {"unpacked int64", std::string("\x08\x03", 2) + Repeat(std::string("\x20\x07", 2), kCount), kCount,
         kNode + kCount * sizeof(long long)},
        {"unpacked int32", std::string("\x08\x02", 2) + Repeat(std::string("\x18\x07", 2), kCount), kCount,
         kNode + kCount * sizeof(int)},
        {"packed int64, one byte each",
         std::string("\x08\x03\x22\x80\x80\x10", 6) + std::string(kCount, '\x01'), kCount,
         kNode + kCount * sizeof(long long)},
        {"empty strings", std::string("\x08\x05", 2) + Repeat(std::string("\x32\x00", 2), kCount), kCount,
         kNode + kCount * sizeof(std::string)},
        {"one-element children",
         std::string("\x08\x01", 2) + Repeat(std::string("\x12\x04\x08\x02\x18\x07", 6), kCount), kCount,
         kNode + kCount * (kHandle + kNode + sizeof(int))},
        {"a list's integers are not kept", std::string("\x08\x01", 2) + Repeat(std::string("\x18\x07", 2), kCount), 0,
         kNode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AllocationWatch watch;
        {
            const RecursiveAttribute tree = RPC::Deserialize(c.body);
            EXPECT_EQ(tree.size(), c.elements);
            EXPECT_EQ(watch.live(), c.treeBytes);
        }
        EXPECT_LE(watch.peak(), c.treeBytes);
        EXPECT_LE(watch.peak(), 16 * c.body.size() + 40);
        EXPECT_EQ(watch.live(), 0u);
    }
}

// A header announcing the largest frame costs nothing until its body comes;
// the body's storage grows with the bytes received and is freed by release.
TEST(FrameMemory, StorageFollowsTheBytesReceived) {
    const std::string body(4 * 1048576 + 5, 'b');
    std::string header = Message(std::string(), 3).data();
    const uint32_t announced = RPC::MessageProtocol::kMaxFrameSize;
    for (int i = 0; i < 4; ++i) header[8 + i] = static_cast<char>(announced >> (24 - 8 * i));

    const std::string stream = header + body;
    AllocationWatch watch;
    FrameReader reader;
    std::size_t at = 0;
    Message frame;
    std::vector<std::size_t> liveAfter;  // after each MiB of body
    while (at < stream.size()) {
        auto space = reader.prepare();
        const std::size_t n = std::min(space.size(), stream.size() - at);
        std::memcpy(space.data(), stream.data() + at, n);
        reader.commit(n);
        at += n;
        ASSERT_EQ(reader.next(frame), FrameReader::Status::NeedMore);
        // Never more than twice what arrived, plus the read buffer.
        EXPECT_LE(watch.live(), 2 * at + 2 * FrameReader::kBufferSize) << "after " << at << " bytes";
    }
    reader.release();
    EXPECT_LE(watch.live(), FrameReader::kBufferSize + 64);
}

// A whole frame arriving in pieces is read into its own storage, within
// twice its size at the moment of the last growth.
TEST(FrameMemory, LargeFrameArrivesWhole) {
    std::mt19937 gen(11);
    std::string body(3 * 1048576 + 17, '\0');
    for (char& c : body) c = static_cast<char>(gen());
    const std::string stream = Message(body, 5).data();
    ASSERT_FALSE(Message(body, 5).compressed());

    AllocationWatch watch;
    FrameReader reader;
    Message frame;
    std::size_t at = 0;
    FrameReader::Status status = FrameReader::Status::NeedMore;
    while (at < stream.size()) {
        auto space = reader.prepare();
        const std::size_t n = std::min<std::size_t>({space.size(), stream.size() - at, 100000});
        std::memcpy(space.data(), stream.data() + at, n);
        reader.commit(n);
        at += n;
        status = reader.next(frame);
    }
    ASSERT_EQ(status, FrameReader::Status::Frame);
    EXPECT_EQ(frame.id(), 5u);
    EXPECT_EQ(frame.take_body(), body);
    // The last growth holds the old storage and the new one at once.
    EXPECT_LE(watch.peak(), 2 * stream.size() + 2 * FrameReader::kBufferSize);
}

}  // namespace
