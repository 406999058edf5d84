// Helpers for enumeration texts kept as arrays of C strings indexed by
// value. Stateless; any thread.
#pragma once

#include <cstddef>
#include <string>

#include "api/core/Exception.h"
#include "api/core/Helpers.h"

namespace API {
namespace EnumText {

// The text of a value in [first, first + N), or null.
template <std::size_t N>
const char* At(const char* const (&texts)[N], long long value, long long first = 0) {
    long long k = value - first;
    return k >= 0 && k < static_cast<long long>(N) ? texts[k] : nullptr;
}

// The text of `value`; InvalidEnumException<E> when it has none.
template <class E, std::size_t N>
std::string Of(const char* const (&texts)[N], E value, long long first = 0) {
    if (const char* t = At(texts, static_cast<long long>(value), first)) return t;
    throw InvalidEnumException<E>(value);
}

// The first value of `order` whose text equals `text` ignoring case.
template <class E, std::size_t N, std::size_t M>
bool FindAnyCase(const char* const (&texts)[N], const std::string& text, const E (&order)[M], long long first,
                 E& out) {
    const std::string wanted = StringToLower(text);
    for (E value : order) {
        if (StringToLower(texts[static_cast<long long>(value) - first]) == wanted) {
            out = value;
            return true;
        }
    }
    return false;
}

}  // namespace EnumText
}  // namespace API
