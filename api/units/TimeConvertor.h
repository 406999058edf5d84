// Time texts and millisecond counts to nanoseconds and back.
//
// A time text is one or more decimal digits followed directly by nothing
// (nanoseconds) or by one unit: ns, us, ms, s, m (minute), h (hour), d (day)
// or y (365 days), in lower case. The value must fit a signed 64-bit count
// of nanoseconds (at most 9223372036854775807 ns, about 292 years).
//
// Immutable after construction; conversions may run on any thread.
#pragma once

#include <cstdint>
#include <string>

namespace API {

class TimeConvertor {
public:
    // Throws API::PrivateExceptions::InvalidArgumentException for a text
    // outside the grammar and API::PrivateExceptions::OutOfRange for a value
    // beyond the signed 64-bit range, both carrying the text, and
    // boost::bad_lexical_cast for digits beyond the unsigned 64-bit range.
    explicit TimeConvertor(const std::string& text);

    int64_t GetNanoseconds() const { return nanoseconds_; }

    // Whole milliseconds; API::PrivateExceptions::InvalidConfig (with the
    // nanosecond count) when the count is not a whole number of them.
    int64_t ToMillisecondsLong() const;
    // As ToMillisecondsLong; API::PrivateExceptions::OutOfRange (with the
    // millisecond count) above 4294967295.
    uint32_t ToMillisecondsInt() const;

    static int64_t MillisecondsIntToNanoseconds(int milliseconds);
    // API::PrivateExceptions::InvalidArgumentException (with the argument)
    // when the product does not fit 64 bits: outside +-9223372036854.
    static int64_t MillisecondsLongToNanoseconds(long long milliseconds);

private:
    int64_t nanoseconds_ = 0;
};

}  // namespace API
