/*
 * Creates a schedule group under the root, adding nothing beyond the base object's setup and
 * teardown.
 */
#include "api/ScheduleGroup.h"

#include "api/Kestrix.h"

namespace API {

ScheduleGroup::ScheduleGroup(Kestrix& root) : AbstractObject(root, "ScheduleGroup") {}

ScheduleGroup::~ScheduleGroup() = default;

bool ScheduleGroup::Initialize() { return AbstractObject::Initialize(); }

bool ScheduleGroup::Finalize() { return AbstractObject::Finalize(); }

}  // namespace API
