/*
 * Turns compiler type names into readable text through the C++ ABI demangler, and replaces
 * substrings in place.
 */
#include "rpc/Demangle.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Orvanta {
namespace RPC {

std::string Demangle(const char* name) {
    if (name == nullptr) return std::string();
    int status = 0;
    // The demangler returns a malloc'd buffer, so std::free releases it; on a nonzero status the
    // raw name is returned unchanged.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    if (status == 0 && readable) return std::string(readable.get());
    return std::string(name);
}

void Replace(std::string& text, const std::string& pattern, const std::string& replacement) {
    if (pattern.empty()) return;
    std::string::size_type pos = 0;
    while ((pos = text.find(pattern, pos)) != std::string::npos) {
        text.replace(pos, pattern.size(), replacement);
        // Skipping the inserted text keeps the loop finite: replacing "a" with "aa" in "a" gives
        // "aa" once.
        pos += replacement.size();
    }
}

}  // namespace RPC
}  // namespace Orvanta
