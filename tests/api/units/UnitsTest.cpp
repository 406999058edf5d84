/*
 * Checks how API::DataSize, API::Duration and API::DataRate pick a unit and format themselves,
 * through both toString and operator<<. It also covers their numeric getters and comparisons.
 * Parameterized cases sit on either side of each unit threshold. DataRate is built from a DataSize
 * and a Duration, and its tests include zero and negative spans.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "api/units/DataRate.h"
#include "api/units/DataSize.h"
#include "api/units/Duration.h"

namespace {

// Captures what operator<< writes, so each text test also proves that the stream form equals
// toString.
template <class T>
std::string Streamed(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

struct SizeCase {
    int64_t bytes;
    const char* text;
};

// Names a failing case by its byte count in gtest output.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.bytes << " bytes"; }

class DataSizeText : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DataSizeText, AtUnitBoundaries) {
    const API::DataSize size(GetParam().bytes);
    EXPECT_EQ(size.toString(), GetParam().text);
    EXPECT_EQ(Streamed(size), GetParam().text);
}

// Units step by 1024 on the byte count: below 1024 the text is an integer with B, then two
// decimals in KiB, MiB and GiB, with GiB the last unit. The step uses the raw count, so 1048575
// bytes is 1023.999 KiB and prints as "1024.00 KiB" rather than moving to MiB. Negative counts
// stay in bytes.
INSTANTIATE_TEST_SUITE_P(
    UnitBoundaries, DataSizeText,
    ::testing::Values(SizeCase{0, "0 B"}, SizeCase{1023, "1023 B"}, SizeCase{1024, "1.00 KiB"},
                      SizeCase{1536, "1.50 KiB"}, SizeCase{1048575, "1024.00 KiB"}, SizeCase{1048576, "1.00 MiB"},
                      SizeCase{1073741823, "1024.00 MiB"}, SizeCase{1073741824, "1.00 GiB"},
                      SizeCase{1610612736, "1.50 GiB"}, SizeCase{1099511627776LL, "1024.00 GiB"},
                      SizeCase{-5, "-5 B"}, SizeCase{-2048, "-2048 B"},
                      SizeCase{std::numeric_limits<int64_t>::min(), "-9223372036854775808 B"},
                      SizeCase{std::numeric_limits<int64_t>::max(), "8589934592.00 GiB"}));

TEST(DataSize, Getters) {
    const API::DataSize size(1610612736);
    EXPECT_EQ(size.BytesGet(), 1610612736);
    // The getters divide the byte count by powers of 1024 as doubles: 1610612736/1024 = 1572864,
    // and dividing by 1024 again gives 1536.
    EXPECT_DOUBLE_EQ(size.KibiBytesGet(), 1572864.0);
    EXPECT_DOUBLE_EQ(size.MebiBytesGet(), 1536.0);
    EXPECT_DOUBLE_EQ(size.GibiBytesGet(), 1.5);
    EXPECT_DOUBLE_EQ(API::DataSize(-512).KibiBytesGet(), -0.5);
}

TEST(DataSize, Comparison) {
    EXPECT_TRUE(API::DataSize(-1) < API::DataSize(0));
    EXPECT_FALSE(API::DataSize(3) < API::DataSize(3));
    EXPECT_TRUE(API::DataSize(3) == API::DataSize(3));
    EXPECT_FALSE(API::DataSize(3) == API::DataSize(4));
}

struct DurationCase {
    int64_t nanoseconds;
    const char* text;
};

void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.nanoseconds << " ns"; }

class DurationText : public ::testing::TestWithParam<DurationCase> {};

TEST_P(DurationText, AtUnitBoundaries) {
    const API::Duration duration(GetParam().nanoseconds);
    EXPECT_EQ(duration.toString(), GetParam().text);
    EXPECT_EQ(Streamed(duration), GetParam().text);
}

// Duration steps by 1000 from ns to us, ms and s, with two decimals throughout. Seconds are the
// last unit, so two hours print as 7200.00s, and negative values stay in ns.
INSTANTIATE_TEST_SUITE_P(
    UnitBoundaries, DurationText,
    ::testing::Values(DurationCase{0, "0.00ns"}, DurationCase{999, "999.00ns"}, DurationCase{1000, "1.00us"},
                      DurationCase{999999, "1000.00us"}, DurationCase{1000000, "1.00ms"},
                      DurationCase{1500000, "1.50ms"}, DurationCase{999999999, "1000.00ms"},
                      DurationCase{1000000000, "1.00s"}, DurationCase{90000000000LL, "90.00s"},
                      DurationCase{7200000000000LL, "7200.00s"}, DurationCase{-5, "-5.00ns"},
                      DurationCase{-2000000, "-2000000.00ns"}));

TEST(Duration, Getters) {
    const API::Duration duration(1500000);
    EXPECT_EQ(duration.NanosecondsGet(), 1500000);
    EXPECT_DOUBLE_EQ(duration.MicrosecondsGet(), 1500.0);
    EXPECT_DOUBLE_EQ(duration.MillisecondsGet(), 1.5);
    EXPECT_DOUBLE_EQ(duration.SecondsGet(), 0.0015);
}

TEST(Duration, Comparison) {
    EXPECT_TRUE(API::Duration(-1) < API::Duration(1));
    EXPECT_FALSE(API::Duration(1) < API::Duration(-1));
    EXPECT_TRUE(API::Duration(7) == API::Duration(7));
}

struct RateCase {
    int64_t bytes;
    int64_t nanoseconds;
    const char* text;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.bytes << " bytes over " << c.nanoseconds << " ns"; }

class DataRateText : public ::testing::TestWithParam<RateCase> {};

TEST_P(DataRateText, ChoosesUnitByBytesPerSecond) {
    const API::DataRate rate(API::DataSize(GetParam().bytes), API::Duration(GetParam().nanoseconds));
    EXPECT_EQ(rate.toString(), GetParam().text);
    EXPECT_EQ(Streamed(rate), GetParam().text);
}

// The rate unit follows bytes per second in 1024 steps. 1000000000 bytes in one second is
// 1000000000/1048576 = 953.67 MiB/s, and 512 bytes in half a second is 1024 B/s, so 1.00 KiB/s. A
// zero or negative span prints "(unknown)".
INSTANTIATE_TEST_SUITE_P(
    RateUnits, DataRateText,
    ::testing::Values(RateCase{1000, 1000000000, "1000.00 B/s"}, RateCase{3, 2000000000, "1.50 B/s"},
                      RateCase{0, 1000000000, "0.00 B/s"}, RateCase{1023, 1000000000, "1023.00 B/s"},
                      RateCase{1024, 1000000000, "1.00 KiB/s"}, RateCase{1536, 1000000000, "1.50 KiB/s"},
                      RateCase{1048576, 1000000000, "1.00 MiB/s"}, RateCase{1000000000, 1000000000, "953.67 MiB/s"},
                      RateCase{1073741824, 1000000000, "1.00 GiB/s"}, RateCase{512, 500000000, "1.00 KiB/s"},
                      RateCase{-2048, 1000000000, "-2048.00 B/s"}, RateCase{100, 0, "(unknown)"},
                      RateCase{100, -1000000000, "(unknown)"}));

TEST(DataRate, GettersOverOneSecond) {
    const API::DataRate rate(API::DataSize(1000000000), API::Duration(1000000000));
    // The bit rate is eight times the byte rate. The Kbps, Mbps and Gbps getters divide bits by
    // powers of 1000, not 1024, so 8e9 bits give 8e6, 8e3 and 8.
    EXPECT_DOUBLE_EQ(rate.ByteRateGet(), 1e9);
    EXPECT_DOUBLE_EQ(rate.BitRateGet(), 8e9);
    EXPECT_DOUBLE_EQ(rate.KbpsGet(), 8e6);
    EXPECT_DOUBLE_EQ(rate.MbpsGet(), 8e3);
    EXPECT_DOUBLE_EQ(rate.GbpsGet(), 8.0);
    EXPECT_DOUBLE_EQ(rate.bitrate(), rate.BitRateGet());
    EXPECT_DOUBLE_EQ(rate.byterate(), rate.ByteRateGet());
}

TEST(DataRate, ZeroSpanCountsAsOneSecond) {
    // With a zero span the getters act as if one second passed, so 1500 bytes give 1500 B/s and
    // 12000 bits, while the text still calls the rate unknown.
    const API::DataRate rate(API::DataSize(1500), API::Duration(0));
    EXPECT_DOUBLE_EQ(rate.ByteRateGet(), 1500.0);
    EXPECT_DOUBLE_EQ(rate.BitRateGet(), 12000.0);
    EXPECT_DOUBLE_EQ(rate.KbpsGet(), 12.0);
    EXPECT_EQ(rate.toString(), "(unknown)");
}

TEST(DataRate, NegativeSpanGivesNegativeRates) {
    // 1000 bytes over -2 s give -500 B/s: the getters divide by the signed span, and only the text
    // refuses it.
    const API::DataRate rate(API::DataSize(1000), API::Duration(-2000000000));
    EXPECT_DOUBLE_EQ(rate.ByteRateGet(), -500.0);
    EXPECT_DOUBLE_EQ(rate.BitRateGet(), -4000.0);
    EXPECT_EQ(rate.toString(), "(unknown)");
}

}  // namespace
