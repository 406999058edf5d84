/*
 * Builds a capability from a reported record of one of three value types. Each constructor hands
 * the record to the shared Build template, which creates the private state and then the value
 * child. Each Update overload goes through UpdateFrom, which rewrites the texts and the value but
 * never the type or the name. Two helpers look a capability up by name in an owner's child list
 * and read it as a yes or no.
 */
#include "api/server/Capability.h"

#include "api/core/Exception.h"

namespace API {

struct Capability::Impl {
    Orvanta::Communication::CapabilityType type;
    std::string name;
    std::string description;
    std::string versionAdded;
    ChildObject<CapabilityValue> value;
};

// The state must exist before SetChild, which stores the child into impl_->value. The record's
// value type picks the CapabilityValue constructor: a bool record gives a BOOLEAN value, long long
// an INTEGER one and std::string a STRING one.
template <class T>
void Capability::Build(const Orvanta::Communication::Capability<T>& record) {
    impl_.Reset(new Impl{record.getType(), Orvanta::Communication::CapabilityToName(record.getType()),
                         record.getDescription(), record.getVersionAdded(), ChildObject<CapabilityValue>()});
    SetChild(impl_->value, new CapabilityValue(this, record.getValue()));
}

Capability::Capability(AbstractObject* parent, const Orvanta::Communication::Capability<bool>& record)
    : AbstractObject(parent, "Capability") {
    Build(record);
}

Capability::Capability(AbstractObject* parent, const Orvanta::Communication::Capability<long long>& record)
    : AbstractObject(parent, "Capability") {
    Build(record);
}

Capability::Capability(AbstractObject* parent, const Orvanta::Communication::Capability<std::string>& record)
    : AbstractObject(parent, "Capability") {
    Build(record);
}

Capability::~Capability() {
    // The value goes before this object leaves its parent's list.
    impl_.Release();
}

bool Capability::Initialize() {
    RegisterAttribute("Name", &Capability::NameGet);
    RegisterAttribute("Description", &Capability::CapabilityDescriptionGet);
    RegisterAttribute("Version Added", &Capability::VersionAddedGet);
    return AbstractObject::Initialize();
}

// Release comes before the base class finalises, so the value child and the state are already
// gone; every getter afterwards fails through impl().
bool Capability::Finalize() {
    impl_.Release();
    return AbstractObject::Finalize();
}

std::string Capability::NameGet() const { return impl().name; }

std::string Capability::CapabilityDescriptionGet() const { return impl().description; }

std::string Capability::VersionAddedGet() const { return impl().versionAdded; }

Orvanta::Communication::CapabilityType Capability::TypeGet() const { return impl().type; }

CapabilityValue* Capability::ValueGet() const { return impl().value.Get(); }

template <class T>
void Capability::UpdateFrom(const Orvanta::Communication::Capability<T>& record) {
    Impl& state = impl();
    state.description = record.getDescription();
    state.versionAdded = record.getVersionAdded();
    state.value->Update(record.getValue());
}

void Capability::Update(const Orvanta::Communication::Capability<bool>& record) { UpdateFrom(record); }

void Capability::Update(const Orvanta::Communication::Capability<long long>& record) { UpdateFrom(record); }

void Capability::Update(const Orvanta::Communication::Capability<std::string>& record) { UpdateFrom(record); }

namespace Detail {

Capability* CapabilityNamed(const ChildObjects<Capability>& capabilities, const std::string& name) {
    // A linear scan in list order; with duplicate names the first one wins.
    for (const ChildObject<Capability>& handle : capabilities) {
        if (handle->NameGet() == name) return handle.Get();
    }
    throw PrivateExceptions::UnsupportedConfig("Capability " + name + " is not available!");
}

bool CapabilityTrue(const ChildObjects<Capability>& capabilities, const std::string& name) {
    Capability* capability = nullptr;
    try {
        capability = CapabilityNamed(capabilities, name);
    } catch (const PrivateExceptions::UnsupportedConfig&) {
        return false;
    }
    const CapabilityValue* value = capability->ValueGet();
    switch (value->TypeGet()) {
        case CapabilityValue::BOOLEAN: return value->BooleanGet();
        // For example 3 is true, while 0 and -1 are false.
        case CapabilityValue::INTEGER: return value->IntegerGet() > 0;
        case CapabilityValue::STRING: return !value->StringGet().empty();
    }
    // Reached only for a type outside the enum.
    return false;
}

}  // namespace Detail

}  // namespace API
