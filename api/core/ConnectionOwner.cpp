/*
 * Holds the defaulted destructor of the abstract connection-owner interface.
 */
#include "api/core/ConnectionOwner.h"

namespace API {

ConnectionOwner::~ConnectionOwner() = default;

}  // namespace API
