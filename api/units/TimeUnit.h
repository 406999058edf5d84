// Units of time with their texts and nanosecond factors.
#pragma once

#include <cstdint>
#include <string>

namespace API {

enum class TimeUnit : int32_t {
    Seconds = 0,
    Milliseconds = 1,
    Microseconds = 2,
    Nanoseconds = 3,
};

// "s", "ms", "us" or "ns"; any other value throws
// API::InvalidEnumException<API::TimeUnit>.
std::string ConvertTimeUnitToString(TimeUnit unit);

// The unit whose text equals `text` exactly (case-sensitive); any other text
// throws API::PrivateExceptions::ParseEnumException.
TimeUnit ParseTimeUnitFromString(const std::string& text);

// Nanoseconds in one unit; any other value throws
// API::InvalidEnumException<API::TimeUnit>.
int64_t ToNanoseconds(TimeUnit unit);

}  // namespace API
