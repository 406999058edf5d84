/*
 * Writes the version's text, as MLDVersionToString gives it, to the stream.
 */
#include "api/mld/MLDVersion.h"

#include <string>

namespace API {

std::ostream& operator<<(std::ostream& os, MLDVersion version) { return os << MLDVersionToString(version); }

}  // namespace API
