/*
 * Keeps the receive-side tag settings of one tag type for one receiver. A ReceiveTag starts from
 * the table entry of its rules' type. Each setter reads its LIST[INT32, INT32] or INT32 argument,
 * checks it against that table or the kind's TagRules, then stores it. The default commands copy
 * single fields back from the table, and the getters answer the stored values. TagCommands in the
 * header routes each wire command to the ReceiveTag held by the target object. FilterBalanced is a
 * separate parenthesis check.
 */
#include "areas/stream/TaggedReceiver.h"

#include <limits>
#include <utility>
#include <vector>

#include "core/Arguments.h"
#include "core/Errors.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;

// Indexed by tag type (0 time stamp, 1 sequence number). Each entry is {format, length, alignment,
// position} as chosen, then the last valid format code; the sequence number, for example, chooses
// format 1, length 6, alignment 2, position 16, and takes codes 0 and 1.
const TagTypeInfo kTagTypes[] = {
    {{2, 10, 2, 10}, 2},  // time stamp
    {{1, 6, 2, 16}, 1},   // sequence number
};

// The LIST[INT32, INT32] argument at position 1.
std::pair<int, int> TagPairOf(Request& request, TagPairReading reading) {
    // Arguments reading checks the pair's shape as a whole, so a one-item LIST fails in
    // expectCount. Elements reading counts the items itself and reports the count, and each value
    // is the first element of its node.
    if (reading == TagPairReading::Arguments) {
        const Arguments pair(request.command, request.args.at(1));
        pair.expectCount(2);
        return {pair.int32(0), pair.int32(1)};
    }
    const auto& items = request.args.at(1).checkedElements<RecursiveAttribute>();
    if (items.size() != 2) OutOfRange(static_cast<long long>(items.size()));
    const int first = items[0].checkedElements<int>().at(0);
    const int second = items[1].checkedElements<int>().at(0);
    return {first, second};
}

}  // namespace

// There is no bounds check, so `type` must be 0 or 1.
const TagTypeInfo& TagTypeOf(int type) { return kTagTypes[type]; }

// Only a pointer to the rules is kept, so the TagRules must outlive this tag.
ReceiveTag::ReceiveTag(const TagRules& rules) : rules_(&rules), settings_(TagTypeOf(rules.type).chosen) {}

RecursiveAttribute ReceiveTag::setFormat(Request& request) {
    const std::pair<int, int> format = TagPairOf(request, rules_->reading);
    // The lower and upper bounds are both the receiver's own type, so only that type is accepted.
    // The type is only checked, never stored.
    CheckRange(format.first, rules_->type, rules_->type);
    CheckRange(format.second, 0, TagTypeOf(rules_->type).lastFormat);
    settings_.format = format.second;
    return wire::List();
}

RecursiveAttribute ReceiveTag::setMetrics(Request& request) {
    const std::pair<int, int> metrics = TagPairOf(request, rules_->reading);
    // Lengths run from 1 to the kind's maximum. Alignments have no upper limit beyond INT_MAX.
    CheckRange(metrics.first, 1, rules_->maxLength);
    CheckRange(metrics.second, rules_->minAlignment, std::numeric_limits<int>::max());
    settings_.length = metrics.first;
    settings_.alignment = metrics.second;
    return wire::List();
}

RecursiveAttribute ReceiveTag::setPosition(Request& request) {
    // The INT32 is cast to unsigned, so -1 becomes 4294967295, which is never below the length.
    // The check uses the current length, so after metrics length 8, position 7 is refused and 8 is
    // kept.
    const std::uint32_t position = static_cast<std::uint32_t>(request.args.int32(1));
    if (position < static_cast<std::uint32_t>(settings_.length)) OutOfRange(position);
    settings_.position = position;
    return wire::List();
}

// Each default command resets only its own fields from the table, leaving the others as they were
// set.
RecursiveAttribute ReceiveTag::defaultFormat(Request&) {
    settings_.format = TagTypeOf(rules_->type).chosen.format;
    return wire::List();
}

RecursiveAttribute ReceiveTag::defaultMetrics(Request&) {
    settings_.length = TagTypeOf(rules_->type).chosen.length;
    settings_.alignment = TagTypeOf(rules_->type).chosen.alignment;
    return wire::List();
}

RecursiveAttribute ReceiveTag::defaultPosition(Request&) {
    settings_.position = TagTypeOf(rules_->type).chosen.position;
    return wire::List();
}

RecursiveAttribute ReceiveTag::format(Request&) {
    // The type answered comes from the rules, since setFormat does not store it.
    return wire::List({wire::Int32(rules_->type), wire::Int32(settings_.format)});
}

RecursiveAttribute ReceiveTag::metrics(Request&) {
    return wire::List({wire::Int32(settings_.length), wire::Int32(settings_.alignment)});
}

// Casting back to int makes a stored 4294967295 read as -1.
RecursiveAttribute ReceiveTag::position(Request&) { return wire::Int32(static_cast<int>(settings_.position)); }

// A ')' before its matching '(' returns false at once: ")(" fails even though the counts match. An
// empty string balances.
bool FilterBalanced(const std::string& text) {
    int depth = 0;
    for (char c : text) {
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) return false;
    }
    return depth == 0;
}

}  // namespace testserver
}  // namespace kestrix
