// The stream form of the MLD version (the enumeration and its texts are in
// api/multicast/MulticastEnumerations.h): "1" or "2", as
// MLDVersionToString writes it; any other value throws
// InvalidEnumException<MLDVersion> and writes nothing.
#pragma once

#include <ostream>

#include "api/multicast/MulticastEnumerations.h"

namespace API {

std::ostream& operator<<(std::ostream& os, MLDVersion version);

}  // namespace API
