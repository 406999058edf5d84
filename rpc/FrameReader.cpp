#include "rpc/FrameReader.h"

#include <algorithm>
#include <cstring>

namespace Orvanta {
namespace RPC {
namespace MessageProtocol {

FrameReader::FrameReader() : buffer_(kBufferSize) {}

boost::asio::mutable_buffer FrameReader::prepare() {
    if (hasPartial_) return boost::asio::buffer(partial_.body() + partialFilled_, partial_.body_size() - partialFilled_);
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
        if (partialFilled_ < partial_.body_size()) return Status::NeedMore;
        out = std::move(partial_);
        partial_ = Message();
        hasPartial_ = false;
        return Status::Frame;
    }
    const std::size_t available = end_ - begin_;
    if (available < kHeaderSize) return Status::NeedMore;
    Message frame;
    std::memcpy(frame.header(), buffer_.data() + begin_, kHeaderSize);
    if (!frame.decode_header()) return Status::BadHeader;
    const std::size_t bodySize = frame.body_size();
    const std::size_t have = std::min(bodySize, available - kHeaderSize);
    if (have > 0) std::memcpy(frame.body(), buffer_.data() + begin_ + kHeaderSize, have);
    begin_ += kHeaderSize + have;
    if (have == bodySize) {
        out = std::move(frame);
        return Status::Frame;
    }
    partial_ = std::move(frame);
    partialFilled_ = have;
    hasPartial_ = true;
    return Status::NeedMore;
}

}  // namespace MessageProtocol
}  // namespace RPC
}  // namespace Orvanta
