// Small text helpers of the RPC library.
#pragma once

#include <string>

namespace Orvanta {
namespace RPC {

// The readable form of a compiler type name; the name itself when it is not
// a mangled name.
std::string Demangle(const char* name);

// Replaces every occurrence of `pattern` in `text`, left to right, without
// searching the inserted text again. An empty pattern changes nothing.
void Replace(std::string& text, const std::string& pattern, const std::string& replacement);

}  // namespace RPC
}  // namespace Orvanta
