// What the basic trigger results need of the trigger they count for (a
// port's or an endpoint's): its history, made on demand or as held.
#pragma once

#include "api/results/ResultOwner.h"

namespace API {

class TriggerBasicResultHistory;

class TriggerBasicResultOwner : public ResultOwner {
public:
    // Made on first use (which fetches once).
    virtual TriggerBasicResultHistory* ResultHistoryGet() = 0;
    // The history when made, else null; sends nothing.
    virtual TriggerBasicResultHistory* ResultHistoryHeld() const = 0;
};

}  // namespace API
