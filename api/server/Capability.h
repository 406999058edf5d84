// One named capability of a traffic port or a wireless endpoint, built from
// a capability record that the server or device reported, with its typed
// value as a child object. The owner (port or endpoint) creates it, adds it
// to its child list (which initialises it) and may later update it in place
// from newer records. One thread at a time; sends nothing.
#pragma once

#include <string>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/server/CapabilityValue.h"
#include "communication/Capabilities.h"

namespace API {

class Capability : public AbstractObject, public proxy::Proxiable<Capability> {
public:
    // Builds the capability and its initialised value child; the
    // capability's own Initialize is left to the creator.
    Capability(AbstractObject* parent, const Orvanta::Communication::Capability<bool>& record);
    Capability(AbstractObject* parent, const Orvanta::Communication::Capability<long long>& record);
    Capability(AbstractObject* parent, const Orvanta::Communication::Capability<std::string>& record);
    ~Capability() override;

    // Registers "Name", "Description" and "Version Added".
    bool Initialize() override;
    // Releases the value child and the private state.
    bool Finalize() override;

    // The wire name of the capability type, such as "Tx.Latency".
    std::string NameGet() const;
    std::string CapabilityDescriptionGet() const;
    // The software version since which the capability exists.
    std::string VersionAddedGet() const;
    // The capability type of the record (not the value's type).
    Orvanta::Communication::CapabilityType TypeGet() const;
    // The value child, owned by the capability.
    CapabilityValue* ValueGet() const;

    // Takes description, version added and value from a newer record; the
    // type, name and value type stay.
    void Update(const Orvanta::Communication::Capability<bool>& record);
    void Update(const Orvanta::Communication::Capability<long long>& record);
    void Update(const Orvanta::Communication::Capability<std::string>& record);

private:
    struct Impl;

    template <class T>
    void Build(const Orvanta::Communication::Capability<T>& record);
    template <class T>
    void UpdateFrom(const Orvanta::Communication::Capability<T>& record);
    // The private state; std::logic_error once finalised.
    Impl& impl() const { return impl_.Get(); }

    PrivateImpl<Capability, Impl> impl_;
};

namespace Detail {
// The capability of that name in `capabilities`; UnsupportedConfig
// "Capability <name> is not available!" when there is none.
Capability* CapabilityNamed(const ChildObjects<Capability>& capabilities, const std::string& name);
// Whether `capabilities` holds that name with a true value, a positive
// integer or a non-empty text.
bool CapabilityTrue(const ChildObjects<Capability>& capabilities, const std::string& name);
}  // namespace Detail

}  // namespace API
