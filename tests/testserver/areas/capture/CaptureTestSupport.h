// Shared by the capture area's tests: a port client with raw requests
// whose replies are read as trees, streams of known frames, and readers of
// the capture replies.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "areas/port/PortClientFixture.h"
#include "areas/stream/StreamObjects.h"
#include "communication/StreamCommands.h"
#include "core/Errors.h"
#include "core/Wire.h"
#include "core/WireCallSupport.h"

namespace kestrix {
namespace testserver {

// One frame of a capture reply.
struct GotFrame {
    long long at;
    std::string bytes;
    bool operator==(const GotFrame& other) const { return at == other.at && bytes == other.bytes; }
};

// A CaptureResult tree: its time and its frames.
inline std::pair<long long, std::vector<GotFrame>> ToCaptureResult(const RecursiveAttribute& reply) {
    const auto& parts = reply.checkedElements<RecursiveAttribute>();
    EXPECT_EQ(parts.size(), 2u);
    std::vector<GotFrame> frames;
    for (const auto& frame : parts.at(1).checkedElements<RecursiveAttribute>()) {
        const auto& fields = frame.checkedElements<RecursiveAttribute>();
        EXPECT_EQ(fields.size(), 2u);
        frames.push_back(GotFrame{RPC::Extract<long long>(fields.at(0)), RPC::Extract<std::string>(fields.at(1))});
    }
    return {RPC::Extract<long long>(parts.at(0)), std::move(frames)};
}

class CaptureFixture : public PortClientFixture {
protected:
    // The payload of a request that must succeed.
    RecursiveAttribute ok(const std::string& command, std::vector<RecursiveAttribute> args) {
        const Answer answer = Call(client(), command, L(std::move(args)));
        EXPECT_EQ(answer.code, 100) << command << ": " << TreeToJson(answer.payload).dump();
        return answer.payload;
    }
    // The error type names and message of a request that must fail.
    std::pair<std::vector<std::string>, std::string> refusal(const std::string& command,
                                                             std::vector<RecursiveAttribute> args) {
        const Answer answer = Call(client(), command, L(std::move(args)));
        if (answer.code != 101) return {{"code " + std::to_string(answer.code)}, ""};
        return {answer.errorNames(), answer.errorMessage()};
    }

    // Requests that must fail with an error of that short name and message.
    struct Refused {
        std::string command;
        std::vector<RecursiveAttribute> args;
        std::string error;
        std::string message;
    };
    void expectRefusals(const std::vector<Refused>& rows) {
        for (const Refused& row : rows) {
            EXPECT_EQ(refusal(row.command, row.args), std::make_pair(ErrorTypeNames(row.error), row.message))
                << row.command;
        }
    }

    // A stream on `port` sending `count` frames `gap` ns apart, its
    // frames' contents in turn; not started.
    RemoteId stream(const RemoteId& port, const std::vector<std::string>& contents, long long count, long long gap) {
        namespace C = Orvanta::Communication;
        const RemoteId made = client().do_send<C::Stream::Create>(std::make_tuple(port));
        client().do_send<C::Stream::SetNumberOfFrames>(std::make_tuple(made, static_cast<int64_t>(count)));
        client().do_send<C::Stream::SetInterFrameGap>(std::make_tuple(made, static_cast<int64_t>(gap)));
        for (const std::string& content : contents) {
            const RemoteId frame = client().do_send<C::Frame::Create>(std::make_tuple(made));
            client().do_send<C::Frame::SetBytes>(
                std::make_tuple(frame, std::vector<unsigned char>(content.begin(), content.end())));
        }
        return made;
    }
    // When the stream's frame 0 leaves (it is started).
    long long firstFrameTime(const RemoteId& stream) {
        return server().onLoop([&] { return state().objects.get<Stream>(stream)->frameTime(0); });
    }

    ReplyCounters status(const RemoteId& capture) { return ToCounters(ok("Capture.GetStatus", {wire::Id(capture)})); }
    // Polls the status (bounded) until it holds `count` frames.
    ReplyCounters awaitFrames(const RemoteId& capture, long long count) {
        ReplyCounters got = status(capture);
        for (int poll = 0; poll < 2000 && got[100] < count; ++poll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            got = status(capture);
        }
        EXPECT_EQ(got[100], count);
        return got;
    }
    std::vector<GotFrame> frames(const RemoteId& capture, long long first, long long count) {
        return ToCaptureResult(ok("Capture.GetFrames", {wire::Id(capture), wire::Int64(first), wire::Int64(count)}))
            .second;
    }
};

// `count` frames `gap` ns apart from `t0` on, their contents in turn.
inline std::vector<GotFrame> Expected(const std::vector<std::string>& contents, long long t0, long long count,
                                      long long gap, long long from = 0) {
    std::vector<GotFrame> frames;
    for (long long k = from; k < from + count; ++k) {
        frames.push_back(GotFrame{t0 + k * gap, contents[static_cast<std::size_t>(k) % contents.size()]});
    }
    return frames;
}

// A frame of `size` bytes whose first byte is `tag`.
inline std::string Content(std::size_t size, char tag) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    bytes[0] = tag;
    return bytes;
}

}  // namespace testserver
}  // namespace kestrix

namespace kestrix {
namespace testserver {
inline void PrintTo(const GotFrame& frame, std::ostream* os) {
    *os << "{" << frame.at << ", " << frame.bytes.size() << " bytes}";
}
}  // namespace testserver
}  // namespace kestrix
