#include "areas/trigger/FrameFilter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "communication/Exceptions.h"
#include "core/Errors.h"

namespace kestrix {
namespace testserver {

namespace {

bool ParseFilterNumber(const std::string& text, long long& value) {
    if (text.empty()) return false;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > 15) return false;
    for (char c : digits) {
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c)))) {
            return false;
        }
    }
    value = std::strtoll(digits.c_str(), nullptr, hex ? 16 : 10);
    return true;
}

bool ParseFilterClause(const std::string& field, const std::string& op, const std::string& number,
                       FilterClause& clause) {
    static const char* const kOps[] = {"==", "=", "!=", "<", "<=", ">", ">="};
    if (std::find(std::begin(kOps), std::end(kOps), op) == std::end(kOps)) return false;
    clause.op = op;
    if (!ParseFilterNumber(number, clause.value)) return false;
    if (field == "len") {
        clause.offset = -1;
        return true;
    }
    const std::string head = "ether[";
    if (field.size() <= head.size() + 1 || field.compare(0, head.size(), head) != 0 || field.back() != ']') {
        return false;
    }
    return ParseFilterNumber(field.substr(head.size(), field.size() - head.size() - 1), clause.offset);
}

bool FilterCompare(long long a, const std::string& op, long long b) {
    if (op == "==" || op == "=") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    return a >= b;
}

}  // namespace

std::vector<FilterClause> ParseFilter(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    std::vector<FilterClause> clauses;
    for (std::size_t i = 0; i < words.size(); i += 4) {
        FilterClause clause;
        const bool last = i + 3 == words.size();
        const bool joined = i + 3 < words.size() && words[i + 3] == "and" && i + 4 < words.size();
        if (i + 3 > words.size() || !(last || joined) ||
            !ParseFilterClause(words[i], words[i + 1], words[i + 2], clause)) {
            Raise<Orvanta::Communication::BadFilter>(text);
        }
        clauses.push_back(clause);
    }
    return clauses;
}

bool FilterMatches(const std::vector<FilterClause>& clauses, const std::vector<unsigned char>& bytes) {
    for (const FilterClause& clause : clauses) {
        long long actual = static_cast<long long>(bytes.size());
        if (clause.offset >= 0) {
            if (clause.offset >= static_cast<long long>(bytes.size())) return false;
            actual = bytes[static_cast<std::size_t>(clause.offset)];
        }
        if (!FilterCompare(actual, clause.op, clause.value)) return false;
    }
    return true;
}

}  // namespace testserver
}  // namespace kestrix
