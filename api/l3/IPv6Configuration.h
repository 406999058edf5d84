// The port's IPv6 layer-3 object.
//
// It takes its place in the port's layer-3 slot and in the object tree and
// sends nothing; it holds no addressing, DHCP or protocol objects.
#pragma once

#include "api/core/Proxy.h"
#include "api/port/Layer3Configuration.h"

namespace API {

class IPv6Configuration : public Layer3Configuration, public proxy::Proxiable<IPv6Configuration> {
public:
    explicit IPv6Configuration(KestrixPort& port);
    ~IPv6Configuration() override;

    bool Initialize() override;
    bool Finalize() override;
};

}  // namespace API
