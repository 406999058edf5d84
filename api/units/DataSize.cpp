/*
 * Converts a byte count to binary multiples and prints it in the largest one it reaches.
 * Comparison and equality go by the raw byte count alone.
 */
#include "api/units/DataSize.h"

#include "api/units/FixedPoint.h"

namespace API {

namespace {

constexpr int64_t kKibi = 1024;
constexpr int64_t kMebi = 1024 * kKibi;
constexpr int64_t kGibi = 1024 * kMebi;

}  // namespace

double DataSize::KibiBytesGet() const { return static_cast<double>(bytes_) * (1.0 / kKibi); }
double DataSize::MebiBytesGet() const { return static_cast<double>(bytes_) * (1.0 / kMebi); }
double DataSize::GibiBytesGet() const { return static_cast<double>(bytes_) * (1.0 / kGibi); }

std::string DataSize::toString() const {
    // The thresholds are tested from largest down, so 1536 bytes fail the GiB and MiB tests and
    // print "1.50 KiB". Negative counts fall through to the integer form.
    if (bytes_ >= kGibi) return Detail::FixedWithUnit(GibiBytesGet(), " GiB");
    if (bytes_ >= kMebi) return Detail::FixedWithUnit(MebiBytesGet(), " MiB");
    if (bytes_ >= kKibi) return Detail::FixedWithUnit(KibiBytesGet(), " KiB");
    return std::to_string(bytes_) + " B";
}

bool operator<(const DataSize& a, const DataSize& b) { return a.BytesGet() < b.BytesGet(); }
bool operator==(const DataSize& a, const DataSize& b) { return a.BytesGet() == b.BytesGet(); }
std::ostream& operator<<(std::ostream& os, const DataSize& size) { return os << size.toString(); }

}  // namespace API
