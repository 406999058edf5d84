// The capability defaults of a traffic port: what a server is assumed to
// support when it does not report a capability itself.
#pragma once

#include <string>

#include "api/server/LinkStatus.h"
#include "communication/Capabilities.h"

namespace API {
namespace Detail {

// The series texts of the servers whose VLAN stacking depth follows the
// physical interface type; all three select the same defaults.
extern const char* const kKnownServerSeries[3];

bool IsKnownServerSeries(const std::string& series);

struct ServerVersion {
    long long major = 2;
    long long minor = 0;
    // At least major.minor; the patch number plays no part.
    bool AtLeast(long long wantedMajor, long long wantedMinor) const {
        return major > wantedMajor || (major == wantedMajor && minor >= wantedMinor);
    }
};

// "major.minor.patch". A text without two dots gives 2.0 and a WARNING log
// line; a component that is not a decimal number throws
// std::invalid_argument (or std::out_of_range when it does not fit).
ServerVersion ParseServerVersion(const std::string& text);

// Appends the defaults, in their fixed order, for every type not already in
// `records`; stored records are never changed.
void AddDefaultCapabilities(Orvanta::Communication::CapabilityList& records, const ServerVersion& version,
                            const std::string& series, PhysicalInterfaceType interfaceType);

}  // namespace Detail
}  // namespace API
