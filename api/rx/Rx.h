// Bases of the receivers a server evaluates on the frames a port receives.
//
// Rx fixes the filter convention: every receiver has a filter text that
// FilterSet sends to its remote object and caches only when the server
// accepted it, and that FilterGet reads from the cache. Initialize applies
// the empty filter once, through the most derived FilterSet, before the
// object model's own Initialize. Trigger gives the frame-counting triggers
// a common type. Neither sends a command of its own. One thread at a time;
// no locks.
#pragma once

#include <string>

#include "api/core/AbstractObject.h"

namespace API {

class Rx : public AbstractObject {
public:
    Rx(AbstractObject& parent, const std::string& name);
    ~Rx() override;

    // FilterSet(""), then AbstractObject::Initialize; an error of the
    // filter leaves before the latter runs.
    bool Initialize() override = 0;
    // AbstractObject::Finalize.
    bool Finalize() override = 0;

    virtual void FilterSet(const std::string& filter) = 0;
    virtual std::string FilterGet() const = 0;
};

class Trigger : public Rx {
public:
    Trigger(AbstractObject& parent, const std::string& name);
    ~Trigger() override;

    // Rx::Initialize and Rx::Finalize.
    bool Initialize() override = 0;
    bool Finalize() override = 0;
};

}  // namespace API
