#include "api/server/Capability.h"

namespace API {

struct Capability::Impl {
    Orvanta::Communication::CapabilityType type;
    std::string name;
    std::string description;
    std::string versionAdded;
    ChildObject<CapabilityValue> value;
};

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

}  // namespace API
