// A group of schedulable objects prepared, started and stopped together.
//
// Least form: the group as the root creates, lists and releases it, with
// no members and the status Configuration. Membership and the group
// commands come with the schedules' own subsystem.
#pragma once

#include <cstdint>

#include "api/AbstractObject.h"
#include "api/Proxy.h"

namespace API {

class Kestrix;

enum class ScheduleGroupStatus : int32_t { Configuration = 0, Prepared = 1, Started = 2, Stopped = 3, Error = 4 };

class ScheduleGroup : public AbstractObject, public proxy::Proxiable<ScheduleGroup> {
public:
    explicit ScheduleGroup(Kestrix& root);
    ~ScheduleGroup() override;

    bool Initialize() override;
    bool Finalize() override;

    ScheduleGroupStatus StatusGet() const { return status_; }

private:
    ScheduleGroupStatus status_ = ScheduleGroupStatus::Configuration;
};

}  // namespace API
