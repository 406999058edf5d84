/*
 * Fills either a shared read buffer or an unfinished frame's own string, and cuts complete frames
 * out of whichever holds them. prepare() and commit() advance the fill position, and next()
 * consumes bytes from begin_ and moves a finished frame out. Once a body overflows the buffer, the
 * reader switches to partial_ until that frame is complete.
 */
#include "rpc/FrameReader.h"

#include <algorithm>
#include <cstring>

namespace Orvanta {
namespace RPC {
namespace MessageProtocol {

FrameReader::FrameReader() : buffer_(kBufferSize) {}

boost::asio::mutable_buffer FrameReader::prepare() {
    if (hasPartial_) {
        std::string& frame = partial_.data();
        if (partialFilled_ == frame.size()) {
            // A fresh string of exactly the new size: growing in place would
            // round the capacity up to twice the old one, past the frame.
            const std::size_t grown =
                std::min<std::size_t>(std::max(frame.size() * 2, frame.size() + kBufferSize), partial_.length());
            std::string larger;
            larger.reserve(grown);
            larger.append(frame).resize(grown);
            frame.swap(larger);
        }
        return boost::asio::buffer(&frame[partialFilled_], frame.size() - partialFilled_);
    }
    // An empty buffer is rewound, so the next read gets all of its space.
    if (begin_ == end_) {
        begin_ = end_ = 0;
    } else if (buffer_.size() - end_ < kHeaderSize) {
        // Too little room for even a header: move the unconsumed tail forward.
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    return boost::asio::buffer(buffer_.data() + end_, buffer_.size() - end_);
}

void FrameReader::commit(std::size_t n) {
    if (hasPartial_) {
        partialFilled_ += n;
    } else {
        end_ += n;
    }
}

FrameReader::Status FrameReader::next(Message& out) {
    if (hasPartial_) {
        if (partialFilled_ < partial_.length()) return Status::NeedMore;
        out = std::move(partial_);
        partial_.release();
        hasPartial_ = false;
        return Status::Frame;
    }
    const std::size_t available = end_ - begin_;
    if (available < kHeaderSize) return Status::NeedMore;
    Message frame;
    std::memcpy(frame.header(), buffer_.data() + begin_, kHeaderSize);
    if (!frame.check_header()) return Status::BadHeader;
    // length() includes the header, so the body size excludes it; only the bytes already buffered
    // are copied here.
    const std::size_t bodySize = frame.length() - kHeaderSize;
    const std::size_t have = std::min(bodySize, available - kHeaderSize);
    frame.data().append(buffer_.data() + begin_ + kHeaderSize, have);
    begin_ += kHeaderSize + have;
    if (have == bodySize) {
        out = std::move(frame);
        return Status::Frame;
    }
    // The rest of the body is read straight into this frame's string, bypassing buffer_.
    partial_ = std::move(frame);
    partialFilled_ = kHeaderSize + have;
    hasPartial_ = true;
    return Status::NeedMore;
}

void FrameReader::release() {
    partial_.release();
    partialFilled_ = 0;
    hasPartial_ = false;
    begin_ = end_ = 0;
}

}  // namespace MessageProtocol
}  // namespace RPC
}  // namespace Orvanta
