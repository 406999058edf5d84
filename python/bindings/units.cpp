// api/units: data rates, and the free functions of time units.
#include "api/units/DataRate.h"
#include "api/units/TimeUnit.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;

// The constructor builds a rate from an amount as a DataSize and a time as a Duration through
// Construct, and every row is kLocal. All rate getters share KX_RATE_DOC, which is undefined right
// after them so the name stays local. Worked number: a rate whose ByteRateGet gives 1536.0 has
// BitRateGet 12288.0 and KbpsGet 12.288, and toString gives "1.50 KiB/s" since 1536 / 1024 = 1.5.
KX_CLASS(DataRate, API::DataRate)
KX_CONSTRUCTOR(DataRate, kLocal, nullptr, &Construct<API::DataRate, API::DataSize, API::Duration>)
KX_DESTRUCTOR(DataRate, API::DataRate, kLocal)
// A rate getter's docstring: its sentence and example; over a duration of
// 0 the amount counts as moved in one second.
#define KX_RATE_DOC(Text, Code) \
    KX_DOC(Text " Over a duration of 0 the amount counts as moved in one second." KX_EXAMPLE(Code), "float")
KX_METHOD(DataRate, ByteRateGet, kLocal,
          KX_RATE_DOC("Returns the rate in bytes per second.", "value = rate.ByteRateGet()"))
KX_METHOD(DataRate, BitRateGet, kLocal,
          KX_RATE_DOC("Returns the rate in bits per second (eight bits a byte).", "value = rate.BitRateGet()"))
KX_METHOD(DataRate, KbpsGet, kLocal,
          KX_RATE_DOC("Returns the rate in kilobits per second, 1000 bits a kilobit.", "value = rate.KbpsGet()"))
KX_METHOD(DataRate, MbpsGet, kLocal,
          KX_RATE_DOC("Returns the rate in megabits per second, 1000000 bits a megabit.", "value = rate.MbpsGet()"))
KX_METHOD(DataRate, GbpsGet, kLocal,
          KX_RATE_DOC("Returns the rate in gigabits per second, 1000000000 bits a gigabit.",
                      "value = rate.GbpsGet()"))
KX_METHOD(DataRate, bitrate, kLocal,
          KX_RATE_DOC("Returns the rate in bits per second: the older name of BitRateGet.", "value = rate.bitrate()"))
KX_METHOD(DataRate, byterate, kLocal,
          KX_RATE_DOC("Returns the rate in bytes per second: the older name of ByteRateGet.",
                      "value = rate.byterate()"))
#undef KX_RATE_DOC
KX_METHOD(DataRate, toString, kLocal,
          KX_DOC("Returns the rate as text in bytes per second with two decimals and a unit of B/s, KiB/s, MiB/s "
                 "or GiB/s (multiples of 1024), for example \"1.50 KiB/s\"; \"(unknown)\" over a duration of 0 "
                 "or less." KX_EXAMPLE("text = rate.toString()"),
                 "str"))

KX_ROW(ConvertTimeUnitToString, kLocal, nullptr, &API::ConvertTimeUnitToString)
KX_ROW(ParseTimeUnitFromString, kLocal, nullptr, &API::ParseTimeUnitFromString)
KX_ROW(ToNanoseconds, kLocal, nullptr, &API::ToNanoseconds)
