#include "api/server/Capability.h"

#include <stdexcept>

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
    impl_.reset(new Impl{record.getType(), Orvanta::Communication::CapabilityToName(record.getType()),
                         record.getDescription(), record.getVersionAdded(), ChildObject<CapabilityValue>()});
    ChildObject<CapabilityValue> value(new CapabilityValue(this, record.getValue()));
    value->Initialize();
    impl_->value = std::move(value);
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
    impl_.reset();
}

bool Capability::Initialize() {
    RegisterAttribute("Name", &Capability::NameGet);
    RegisterAttribute("Description", &Capability::CapabilityDescriptionGet);
    RegisterAttribute("Version Added", &Capability::VersionAddedGet);
    return AbstractObject::Initialize();
}

bool Capability::Finalize() {
    std::unique_ptr<Impl> impl = std::move(impl_);
    impl.reset();
    return AbstractObject::Finalize();
}

Capability::Impl& Capability::impl() const {
    if (!impl_) throw std::logic_error("Capability: used after Finalize.");
    return *impl_;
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
