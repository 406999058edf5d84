// The core classes and value types: the object base, data rates, results,
// capabilities, service information, and the free functions of time units
// and type names.
#include <ostream>

#include "api/core/AbstractObject.h"
#include "api/core/Helpers.h"
#include "api/results/RefreshableResult.h"
#include "api/server/Capability.h"
#include "api/server/CapabilityValue.h"
#include "api/server/ServiceInfo.h"
#include "api/units/DataRate.h"
#include "api/units/TimeUnit.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;

// Registers the core classes and their members as binding rows. KX_CLASS names each class and,
// where given, its base, so AbstractRefreshableResult, Capability, CapabilityValue and ServiceInfo
// are declared on AbstractObject, while DataRate stands alone with a constructor from a data size
// and a duration. AbstractRefreshableResult and Capability get a disowning destructor and DataRate
// a plain one. Rows of AbstractObject and ServiceInfo carry kWait, all others kLocal, and
// DescriptionGet is bound through Defaults together with API::PlainText. The free rows wrap
// Demangle in a lambda that hands over the string's characters, stream capability value types
// through an operator, and expose the time unit conversions.
KX_CLASS(AbstractObject, API::AbstractObject)
KX_ROW(AbstractObject_Refresh, kWait, nullptr, &API::AbstractObject::Refresh)
KX_ROW(AbstractObject_DescriptionGet, kWait, nullptr, Defaults(&API::AbstractObject::DescriptionGet, API::PlainText))

KX_CLASS(DataRate, API::DataRate)
KX_CONSTRUCTOR(DataRate, kLocal, nullptr, &Construct<API::DataRate, API::DataSize, API::Duration>)
KX_DESTRUCTOR(DataRate, API::DataRate, kLocal)
KX_ROW(DataRate_ByteRateGet, kLocal, nullptr, &API::DataRate::ByteRateGet)
KX_ROW(DataRate_BitRateGet, kLocal, nullptr, &API::DataRate::BitRateGet)
KX_ROW(DataRate_KbpsGet, kLocal, nullptr, &API::DataRate::KbpsGet)
KX_ROW(DataRate_MbpsGet, kLocal, nullptr, &API::DataRate::MbpsGet)
KX_ROW(DataRate_GbpsGet, kLocal, nullptr, &API::DataRate::GbpsGet)
KX_ROW(DataRate_bitrate, kLocal, nullptr, &API::DataRate::bitrate)
KX_ROW(DataRate_byterate, kLocal, nullptr, &API::DataRate::byterate)
KX_ROW(DataRate_toString, kLocal, nullptr, &API::DataRate::toString)

KX_CLASS(AbstractRefreshableResult, API::AbstractRefreshableResult, API::AbstractObject)
KX_DISOWNING_DESTRUCTOR(AbstractRefreshableResult, API::AbstractRefreshableResult, kLocal)

KX_CLASS(Capability, API::Capability, API::AbstractObject)
KX_DISOWNING_DESTRUCTOR(Capability, API::Capability, kLocal)
KX_ROW(Capability_NameGet, kLocal, nullptr, &API::Capability::NameGet)
KX_ROW(Capability_CapabilityDescriptionGet, kLocal, nullptr, &API::Capability::CapabilityDescriptionGet)
KX_ROW(Capability_VersionAddedGet, kLocal, nullptr, &API::Capability::VersionAddedGet)
KX_ROW(Capability_ValueGet, kLocal, nullptr, &API::Capability::ValueGet)

KX_CLASS(CapabilityValue, API::CapabilityValue, API::AbstractObject)
KX_ROW(CapabilityValue_TypeGet, kLocal, nullptr, &API::CapabilityValue::TypeGet)
KX_ROW(CapabilityValue_BooleanGet, kLocal, nullptr, &API::CapabilityValue::BooleanGet)
KX_ROW(CapabilityValue_IntegerGet, kLocal, nullptr, &API::CapabilityValue::IntegerGet)
KX_ROW(CapabilityValue_StringGet, kLocal, nullptr, &API::CapabilityValue::StringGet)

KX_CLASS(ServiceInfo, API::ServiceInfo, API::AbstractObject)
KX_ROW(ServiceInfo_TypeGet, kWait, nullptr, &API::ServiceInfo::TypeGet)
KX_ROW(ServiceInfo_SeriesGet, kWait, nullptr, &API::ServiceInfo::SeriesGet)
KX_ROW(ServiceInfo_VersionGet, kWait, nullptr, &API::ServiceInfo::VersionGet)
KX_ROW(ServiceInfo_MachineIDGet, kWait, nullptr, &API::ServiceInfo::MachineIDGet)
KX_ROW(ServiceInfo_ServiceIDGet, kWait, nullptr, &API::ServiceInfo::ServiceIDGet)

// None is refused as a null reference instead of reaching the demangler.
KX_ROW(Demangle, kLocal, nullptr, [](const std::string& name) { return API::Demangle(name.c_str()); })
KX_ROW(__lshift__, kLocal | kOperator, nullptr,
       [](std::ostream& os, API::CapabilityValue::Type type) -> std::ostream& { return os << type; })

KX_ROW(ConvertTimeUnitToString, kLocal, nullptr, &API::ConvertTimeUnitToString)
KX_ROW(ParseTimeUnitFromString, kLocal, nullptr, &API::ParseTimeUnitFromString)
KX_ROW(ToNanoseconds, kLocal, nullptr, &API::ToNanoseconds)
