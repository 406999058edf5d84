/*
 * Maps each time unit to its text and to its nanosecond factor. Parsing reuses the text mapping,
 * so a new unit needs both switches and the parse list changed together.
 */
#include "api/units/TimeUnit.h"

#include "api/core/Exception.h"

namespace API {

std::string ConvertTimeUnitToString(TimeUnit unit) {
    switch (unit) {
        case TimeUnit::Seconds: return "s";
        case TimeUnit::Milliseconds: return "ms";
        case TimeUnit::Microseconds: return "us";
        case TimeUnit::Nanoseconds: return "ns";
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer,
    // because every named case returns.
    throw InvalidEnumException<TimeUnit>(unit);
}

TimeUnit ParseTimeUnitFromString(const std::string& text) {
    // The units are tried in declaration order with an exact comparison, so "MS" or " s" matches
    // nothing and throws.
    for (TimeUnit unit : {TimeUnit::Seconds, TimeUnit::Milliseconds, TimeUnit::Microseconds, TimeUnit::Nanoseconds}) {
        if (text == ConvertTimeUnitToString(unit)) return unit;
    }
    throw PrivateExceptions::ParseEnumException("Failed to parse TimeUnit: " + text +
                                                ". Valid units are: s, ms, us and ns.");
}

int64_t ToNanoseconds(TimeUnit unit) {
    switch (unit) {
        case TimeUnit::Seconds: return 1000000000;
        case TimeUnit::Milliseconds: return 1000000;
        case TimeUnit::Microseconds: return 1000;
        case TimeUnit::Nanoseconds: return 1;
    }
    throw InvalidEnumException<TimeUnit>(unit);
}

}  // namespace API
