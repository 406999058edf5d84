// The frame tags by tag type, and the receive-side tag of the receivers
// that read one of them (the sequence-number checker, the latency
// receivers).
//
// The server chooses a transmit tag's format and metrics and its
// automatic position (bytes from the end of the frame back to the tag's
// first byte):
//
//   time stamp (0)       format 2 ("TimeStamp-10Nanoseconds"), length 10, alignment 2, position 10
//   sequence number (1)  format 1 ("SequenceNumber-0_CRC"),    length 6,  alignment 2, position 16
//
// so the sequence number stands just before the time stamp. A receiver
// keeps the settings of the one tag type it reads, those above by default.
// Its format takes that type only and a code the type has (time stamp 0
// to 2, sequence number 0 and 1), else InvalidConfig; a position (read as
// unsigned) below the length answers InvalidConfig with the position.
// Each kind says which lengths and alignments it takes and how it reads
// the LIST[INT32, INT32] of a format or metrics (TagRules).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/TestServer.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

// The tag types, as the wire names them and Frame::tags holds them.
enum : int { kTimeStampTag = 0, kSequenceTag = 1 };

// A tag's format code, metrics and position.
struct TagSettings {
    int format;
    int length;
    int alignment;
    std::uint32_t position;
};

// What the server chooses for a tag type, and its last format code.
struct TagTypeInfo {
    TagSettings chosen;
    int lastFormat;
};

// `type` is kTimeStampTag or kSequenceTag.
const TagTypeInfo& TagTypeOf(int type);

// How a format or metrics argument is read: as arguments (a shape other
// than LIST[INT32[1], INT32[1]] answers TechnicalError naming the
// command), or by elements (a LIST of another size answers InvalidConfig
// with its size; each value is the first element of an INT32 node).
enum class TagPairReading { Arguments, Elements };

struct TagRules {
    int type;               // the tag type read
    long long maxLength;    // lengths 1 to this
    long long minAlignment; // alignments from this on
    TagPairReading reading;
};

class ReceiveTag {
public:
    explicit ReceiveTag(const TagRules& rules);

    // The commands on a tag whose receiver's id the request has read:
    // [id, LIST[type, code]], [id, LIST[length, alignment]], [id, INT32]
    // and [id] -> empty; [id] -> LIST[INT32 type, INT32 code],
    // LIST[INT32 length, INT32 alignment], INT32 position.
    Orvanta::RPC::RecursiveAttribute setFormat(Request& request);
    Orvanta::RPC::RecursiveAttribute setMetrics(Request& request);
    Orvanta::RPC::RecursiveAttribute setPosition(Request& request);
    Orvanta::RPC::RecursiveAttribute defaultFormat(Request& request);
    Orvanta::RPC::RecursiveAttribute defaultMetrics(Request& request);
    Orvanta::RPC::RecursiveAttribute defaultPosition(Request& request);
    Orvanta::RPC::RecursiveAttribute format(Request& request);
    Orvanta::RPC::RecursiveAttribute metrics(Request& request);
    Orvanta::RPC::RecursiveAttribute position(Request& request);

private:
    const TagRules* rules_;
    TagSettings settings_;
};

// The tag commands of a kind whose T keeps its ReceiveTag where
// std::invoke(Tag, t) finds it.
template <class T, auto Tag>
struct TagCommands {
    using Reply = Orvanta::RPC::RecursiveAttribute;

    static Reply setFormat(Request& request) { return on<&ReceiveTag::setFormat, 2>(request); }
    static Reply setMetrics(Request& request) { return on<&ReceiveTag::setMetrics, 2>(request); }
    static Reply setPosition(Request& request) { return on<&ReceiveTag::setPosition, 2>(request); }
    static Reply defaultFormat(Request& request) { return on<&ReceiveTag::defaultFormat, 1>(request); }
    static Reply defaultMetrics(Request& request) { return on<&ReceiveTag::defaultMetrics, 1>(request); }
    static Reply defaultPosition(Request& request) { return on<&ReceiveTag::defaultPosition, 1>(request); }
    static Reply getFormat(Request& request) { return on<&ReceiveTag::format, 1>(request); }
    static Reply getMetrics(Request& request) { return on<&ReceiveTag::metrics, 1>(request); }
    static Reply getPosition(Request& request) { return on<&ReceiveTag::position, 1>(request); }

private:
    // [id of a T, `Count` - 1 more] -> what `Command` answers on its tag.
    template <Reply (ReceiveTag::*Command)(Request&), std::size_t Count>
    static Reply on(Request& request) {
        return (std::invoke(Tag, *Target<T>(request, Count)).*Command)(request);
    }
};

// Whether a filter's parentheses balance.
bool FilterBalanced(const std::string& text);

}  // namespace testserver
}  // namespace kestrix
