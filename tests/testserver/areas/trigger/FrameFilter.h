// Filters of received frames, a small subset of BPF shared by the
// receivers that read frame bytes (triggers, captures, packet dumps): the
// empty text matches every frame; otherwise one or more clauses joined by
// "and", each "len OP N" (the frame's size) or "ether[K] OP N" (the byte at
// offset K; false past the end), with OP one of == = != < <= > >= and N, K
// decimal or 0x hex. Any other text is refused with BadFilter (message:
// the text).
#pragma once

#include <string>
#include <vector>

namespace kestrix {
namespace testserver {

struct FilterClause {
    long long offset;  // -1: the frame's size; else the byte at this offset
    std::string op;
    long long value;
};

// The clauses of `text`; BadFilter for a text outside the subset.
std::vector<FilterClause> ParseFilter(const std::string& text);

bool FilterMatches(const std::vector<FilterClause>& clauses, const std::vector<unsigned char>& bytes);

}  // namespace testserver
}  // namespace kestrix
