// Cuts a byte stream into frames.
//
// The owner reads from its socket into prepare(), reports the count with
// commit(), then takes frames with next() until it answers NeedMore. Small
// frames are cut out of one buffer, so a burst of replies costs one read;
// the rest of a frame larger than the free buffer is read straight into the
// frame's own storage. That storage grows with the bytes received (doubling,
// by at least kBufferSize), never to more than the header announced, so a
// header announcing a large body reserves nothing until the body comes.
//
// Not synchronised; used by one connection's I/O thread.
#pragma once

#include <boost/asio/buffer.hpp>
#include <cstddef>
#include <vector>

#include "rpc/Message.h"

namespace Orvanta {
namespace RPC {
namespace MessageProtocol {

class FrameReader {
public:
    enum class Status {
        Frame,      // a whole frame was moved into the argument
        NeedMore,   // read more bytes first
        BadHeader,  // the next header was refused (logged by decode_header)
    };

    static constexpr std::size_t kBufferSize = 64 * 1024;

    FrameReader();

    // Where the next read should go: the missing part of a large frame, or
    // the buffer's free space. Never empty.
    boost::asio::mutable_buffer prepare();
    // `n` bytes were read into the last prepared space.
    void commit(std::size_t n);

    // Moves the next complete frame into `out`. After BadHeader the stream
    // is unusable.
    Status next(Message& out);

    // Frees a frame still arriving and every byte buffered; the reader then
    // holds only its empty read buffer. For a stream that has ended.
    void release();

private:
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // first unconsumed byte
    std::size_t end_ = 0;    // one past the last byte read
    Message partial_;        // a frame whose body is still arriving
    std::size_t partialFilled_ = 0;  // bytes of partial_ received, header included
    bool hasPartial_ = false;
};

}  // namespace MessageProtocol
}  // namespace RPC
}  // namespace Orvanta
