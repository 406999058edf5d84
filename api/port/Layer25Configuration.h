// Base of a port's layer-2.5 objects (VLAN tags, PPPoE clients). The port
// owns them through its layer-2.5 lists. Sends nothing by itself.
#pragma once

#include <string>

#include "api/core/AbstractObject.h"

namespace API {

class KestrixPort;

class Layer25Configuration : public AbstractObject {
public:
    Layer25Configuration(KestrixPort& port, const std::string& name);
    ~Layer25Configuration() override;

    bool Initialize() override;
    bool Finalize() override;

    KestrixPort& PortGet();
    const KestrixPort& PortGet() const;

private:
    KestrixPort& port_;
};

}  // namespace API
