/*
 * Converts the nanosecond count to larger units as doubles and prints it in the largest unit the
 * span reaches. Comparison and equality use the raw count.
 */
#include "api/units/Duration.h"

#include "api/units/FixedPoint.h"

namespace API {

double Duration::MicrosecondsGet() const { return static_cast<double>(nanoseconds_) / 1e3; }
double Duration::MillisecondsGet() const { return static_cast<double>(nanoseconds_) / 1e6; }
double Duration::SecondsGet() const { return static_cast<double>(nanoseconds_) / 1e9; }

std::string Duration::toString() const {
    // The checks run from seconds down, so 1500000 ns fail the first and print "1.50ms". Anything
    // below 1000, zero and negative included, prints in ns with two decimals, as in "5.00ns".
    if (nanoseconds_ >= 1000000000) return Detail::FixedWithUnit(SecondsGet(), "s");
    if (nanoseconds_ >= 1000000) return Detail::FixedWithUnit(MillisecondsGet(), "ms");
    if (nanoseconds_ >= 1000) return Detail::FixedWithUnit(MicrosecondsGet(), "us");
    return Detail::FixedWithUnit(static_cast<double>(nanoseconds_), "ns");
}

bool operator<(const Duration& a, const Duration& b) { return a.NanosecondsGet() < b.NanosecondsGet(); }
bool operator==(const Duration& a, const Duration& b) { return a.NanosecondsGet() == b.NanosecondsGet(); }
std::ostream& operator<<(std::ostream& os, const Duration& duration) { return os << duration.toString(); }

}  // namespace API
