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

#include <cstdint>
#include <functional>
#include <string>

#include "core/TestServer.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

constexpr int kTimeStampTag = 0;
constexpr int kSequenceTag = 1;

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

    const TagRules& rules() const { return *rules_; }
    const TagSettings& settings() const { return settings_; }

    // [id, LIST[type, code]], [id, LIST[length, alignment]], [id, INT32]
    // of a request whose id has been read.
    void setFormat(Request& request);
    void setMetrics(Request& request);
    void setPosition(Request& request);
    void defaultFormat() { settings_.format = TagTypeOf(rules_->type).chosen.format; }
    void defaultMetrics();
    void defaultPosition() { settings_.position = TagTypeOf(rules_->type).chosen.position; }

private:
    const TagRules* rules_;
    TagSettings settings_;
};

// The tag commands of a kind whose T keeps its ReceiveTag where
// std::invoke(Tag, t) finds it. The setters answer empty.
template <class T, auto Tag>
Orvanta::RPC::RecursiveAttribute TagFormatSet(Request& request) {
    std::invoke(Tag, *Target<T>(request, 2)).setFormat(request);
    return wire::List();
}

template <class T, auto Tag>
Orvanta::RPC::RecursiveAttribute TagMetricsSet(Request& request) {
    std::invoke(Tag, *Target<T>(request, 2)).setMetrics(request);
    return wire::List();
}

template <class T, auto Tag>
Orvanta::RPC::RecursiveAttribute TagPositionSet(Request& request) {
    std::invoke(Tag, *Target<T>(request, 2)).setPosition(request);
    return wire::List();
}

template <class T, auto Tag>
Orvanta::RPC::RecursiveAttribute TagFormatDefault(Request& request) {
    std::invoke(Tag, *Target<T>(request, 1)).defaultFormat();
    return wire::List();
}

template <class T, auto Tag>
Orvanta::RPC::RecursiveAttribute TagMetricsDefault(Request& request) {
    std::invoke(Tag, *Target<T>(request, 1)).defaultMetrics();
    return wire::List();
}

template <class T, auto Tag>
Orvanta::RPC::RecursiveAttribute TagPositionDefault(Request& request) {
    std::invoke(Tag, *Target<T>(request, 1)).defaultPosition();
    return wire::List();
}

// [id] -> LIST[INT32 type, INT32 code].
template <class T, auto Tag>
Orvanta::RPC::RecursiveAttribute TagFormatGet(Request& request) {
    const ReceiveTag& tag = std::invoke(Tag, *Target<T>(request, 1));
    return wire::List({wire::Int32(tag.rules().type), wire::Int32(tag.settings().format)});
}

// [id] -> LIST[INT32 length, INT32 alignment].
template <class T, auto Tag>
Orvanta::RPC::RecursiveAttribute TagMetricsGet(Request& request) {
    const ReceiveTag& tag = std::invoke(Tag, *Target<T>(request, 1));
    return wire::List({wire::Int32(tag.settings().length), wire::Int32(tag.settings().alignment)});
}

// [id] -> INT32.
template <class T, auto Tag>
Orvanta::RPC::RecursiveAttribute TagPositionGet(Request& request) {
    const ReceiveTag& tag = std::invoke(Tag, *Target<T>(request, 1));
    return wire::Int32(static_cast<int>(tag.settings().position));
}

// Whether a filter's parentheses balance.
bool FilterBalanced(const std::string& text);

}  // namespace testserver
}  // namespace kestrix
