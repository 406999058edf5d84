// Base of a port's layer-2 object. The port owns it through its layer-2
// slot; the object never outlives the port. Sends nothing by itself.
#pragma once

#include <string>

#include "api/core/AbstractObject.h"

namespace API {

class KestrixPort;

class Layer2Configuration : public AbstractObject {
public:
    // `name` is the derived class's type name shown in descriptions.
    Layer2Configuration(KestrixPort* port, const std::string& name);
    ~Layer2Configuration() override;

    bool Initialize() override;
    bool Finalize() override;

    // Sets the port's layer-2 address; waits on the network in derived classes.
    virtual void AddressSet(const std::string& address) = 0;
    virtual std::string AddressGet() const = 0;

    KestrixPort* PortGet();

private:
    KestrixPort* port_;
};

}  // namespace API
