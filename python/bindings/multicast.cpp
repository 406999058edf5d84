// api/multicast: the conversions of the multicast enumerations.
#include "api/multicast/MulticastEnumerations.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;

// Each row exposes one API conversion function as a module-level callable with no docstring,
// marked kLocal like the rows that send nothing. The rows pair ToString with Parse for the IGMP
// version, the multicast filter and the MLD version.
KX_ROW(IGMPVersionToString, kLocal, nullptr, &API::IGMPVersionToString)
KX_ROW(ParseIGMPVersion, kLocal, nullptr, &API::ParseIGMPVersion)
KX_ROW(MulticastFilterToString, kLocal, nullptr, &API::MulticastFilterToString)
KX_ROW(ParseMulticastFilter, kLocal, nullptr, &API::ParseMulticastFilter)
KX_ROW(MLDVersionToString, kLocal, nullptr, &API::MLDVersionToString)
KX_ROW(ParseMLDVersion, kLocal, nullptr, &API::ParseMLDVersion)
