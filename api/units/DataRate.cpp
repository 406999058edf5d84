/*
 * Computes each rate from the stored size and span every time it is asked for, so nothing is
 * cached. The byte and bit rates fall back to the plain count over a zero span. The decimal
 * multiples all divide the bit rate.
 */
#include "api/units/DataRate.h"

#include "api/units/FixedPoint.h"

namespace API {

double DataRate::ByteRateGet() const {
    const double seconds = duration_.SecondsGet();
    const double bytes = static_cast<double>(size_.BytesGet());
    // For example, 1000 bytes over a 2 s span give 500, while over a zero span the result is 1000
    // rather than a division by zero.
    return seconds == 0 ? bytes : bytes / seconds;
}

double DataRate::BitRateGet() const {
    const double seconds = duration_.SecondsGet();
    const double bits = 8 * static_cast<double>(size_.BytesGet());
    return seconds == 0 ? bits : bits / seconds;
}

double DataRate::KbpsGet() const { return BitRateGet() / 1e3; }
double DataRate::MbpsGet() const { return BitRateGet() / 1e6; }
double DataRate::GbpsGet() const { return BitRateGet() / 1e9; }

std::string DataRate::toString() const {
    const double seconds = duration_.SecondsGet();
    // The span is checked here rather than through ByteRateGet, so a zero or negative span prints
    // "(unknown)" instead of a count. Example: 1536 bytes over 1 s print "1.50 KiB/s".
    if (seconds <= 0) return "(unknown)";
    const double rate = static_cast<double>(size_.BytesGet()) / seconds;
    if (rate >= 1073741824.0) return Detail::FixedWithUnit(rate * (1.0 / 1073741824.0), " GiB/s");
    if (rate >= 1048576.0) return Detail::FixedWithUnit(rate * (1.0 / 1048576.0), " MiB/s");
    if (rate >= 1024.0) return Detail::FixedWithUnit(rate * (1.0 / 1024.0), " KiB/s");
    return Detail::FixedWithUnit(rate, " B/s");
}

std::ostream& operator<<(std::ostream& os, const DataRate& rate) { return os << rate.toString(); }

}  // namespace API
