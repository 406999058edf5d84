/*
 * Supplies the bodies of the pure-virtual hooks: Rx clears the filter through the most derived
 * FilterSet before the base initialises, and Trigger only forwards to Rx.
 */
#include "api/rx/Rx.h"

namespace API {

Rx::Rx(AbstractObject& parent, const std::string& name) : AbstractObject(parent, name) {}

Rx::~Rx() = default;

bool Rx::Initialize() {
    FilterSet(std::string());
    return AbstractObject::Initialize();
}

bool Rx::Finalize() { return AbstractObject::Finalize(); }

Trigger::Trigger(AbstractObject& parent, const std::string& name) : Rx(parent, name) {}

Trigger::~Trigger() = default;

bool Trigger::Initialize() { return Rx::Initialize(); }

bool Trigger::Finalize() { return Rx::Finalize(); }

}  // namespace API
