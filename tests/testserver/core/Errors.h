// Server errors as the simulated server raises them: the error classes of
// communication/Exceptions.h carry the type-name lists a real server sends.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "communication/Exceptions.h"

namespace kestrix {
namespace testserver {

// Throws the server error E (a class of Orvanta::Communication) with a message.
template <class E>
[[noreturn]] void Raise(std::string message) {
    E error;
    error.setMessage(std::move(message));
    throw error;
}

// Raises InvalidConfig with the value as its message, as a real server
// refuses a number out of range.
[[noreturn]] void OutOfRange(long long value);
// OutOfRange(value) unless low <= value <= high.
void CheckRange(long long value, long long low, long long high);

// A refusal's message as the server sends it (every 101 reply of a
// handler, and UnknownCommand): one of more than kRefusalQuoteBytes bytes
// keeps its first ones, cut back to the start of a UTF-8 sequence, and
// ends "... (N bytes)", N its whole length. So a refusal that quotes a
// huge argument stays far below what a frame may carry.
constexpr std::size_t kRefusalQuoteBytes = 256;
std::string RefusalMessage(const std::string& message);

// The type-name list of the server error with this short name
// ("BadIPv4Address" gives "DomainError", "ConfigError", "BadIPAddress",
// "BadIPv4Address"); empty for a name outside the error table.
std::vector<std::string> ErrorTypeNames(const std::string& shortName);

}  // namespace testserver
}  // namespace kestrix
