// One compiled POSIX regular expression.
//
// Built once and then only read: matches() and getMatches() may run on
// several threads at once. Not copyable.
#pragma once

#include <regex.h>

#include <memory>
#include <string>
#include <vector>

class RegexHelper {
public:
    // Compiles `pattern` with regcomp and `flags` (REG_EXTENDED, REG_ICASE, ...).
    // Throws std::runtime_error "Failed to compile the regular expression."
    RegexHelper(const std::string& pattern, int flags);
    ~RegexHelper();

    RegexHelper(const RegexHelper&) = delete;
    RegexHelper& operator=(const RegexHelper&) = delete;

    // Whether any part of `text` matches; anchors belong in the pattern.
    bool matches(const std::string& text) const;

    // The whole match followed by the captured groups, at most `maxCount`
    // entries, ending before the first group that took no part in the match.
    // Empty when the text does not match.
    std::vector<std::string> getMatches(const std::string& text, unsigned int maxCount) const;

private:
    std::unique_ptr<regex_t> regex_;
};
