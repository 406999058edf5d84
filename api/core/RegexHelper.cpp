/*
 * Wraps one pattern compiled by regcomp: the constructor compiles it or throws, matches() and
 * getMatches() run regexec on it, and the destructor frees it with regfree.
 */
#include "api/core/RegexHelper.h"

#include <stdexcept>

RegexHelper::RegexHelper(const std::string& pattern, int flags) : regex_(new regex_t()) {
    if (::regcomp(regex_.get(), pattern.c_str(), flags) != 0) {
        // Deletes the struct before throwing, so regfree is only ever called on a pattern that
        // compiled.
        regex_.reset();
        throw std::runtime_error("Failed to compile the regular expression.");
    }
}

RegexHelper::~RegexHelper() {
    if (regex_) ::regfree(regex_.get());
}

bool RegexHelper::matches(const std::string& text) const {
    return ::regexec(regex_.get(), text.c_str(), 0, nullptr, 0) != REG_NOMATCH;
}

std::vector<std::string> RegexHelper::getMatches(const std::string& text, unsigned int maxCount) const {
    std::vector<regmatch_t> positions(maxCount, regmatch_t{});
    std::vector<std::string> result;
    if (::regexec(regex_.get(), text.c_str(), positions.size(), positions.data(), 0) == REG_NOMATCH) return result;
    for (const regmatch_t& m : positions) {
        // Unused slots and groups outside the match hold -1; with maxCount 0 the result is always
        // empty.
        if (m.rm_so < 0 || m.rm_eo < 0) break;
        result.emplace_back(text, static_cast<std::size_t>(m.rm_so), static_cast<std::size_t>(m.rm_eo - m.rm_so));
    }
    return result;
}
