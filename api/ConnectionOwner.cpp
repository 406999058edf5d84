/*
 * Provides the single out-of-line, defaulted definition of ConnectionOwner's destructor.
 */
#include "api/ConnectionOwner.h"

namespace API {

ConnectionOwner::~ConnectionOwner() = default;

}  // namespace API
