// api/units: data rates, and the free functions of time units.
#include "api/units/DataRate.h"
#include "api/units/TimeUnit.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;

KX_CLASS(DataRate, API::DataRate)
KX_CONSTRUCTOR(DataRate, kLocal, nullptr, &Construct<API::DataRate, API::DataSize, API::Duration>)
KX_DESTRUCTOR(DataRate, API::DataRate, kLocal)
KX_METHOD(DataRate, ByteRateGet, kLocal, nullptr)
KX_METHOD(DataRate, BitRateGet, kLocal, nullptr)
KX_METHOD(DataRate, KbpsGet, kLocal, nullptr)
KX_METHOD(DataRate, MbpsGet, kLocal, nullptr)
KX_METHOD(DataRate, GbpsGet, kLocal, nullptr)
KX_METHOD(DataRate, bitrate, kLocal, nullptr)
KX_METHOD(DataRate, byterate, kLocal, nullptr)
KX_METHOD(DataRate, toString, kLocal, nullptr)

KX_ROW(ConvertTimeUnitToString, kLocal, nullptr, &API::ConvertTimeUnitToString)
KX_ROW(ParseTimeUnitFromString, kLocal, nullptr, &API::ParseTimeUnitFromString)
KX_ROW(ToNanoseconds, kLocal, nullptr, &API::ToNanoseconds)
