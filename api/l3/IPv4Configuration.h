// The port's IPv4 layer-3 object.
//
// It takes its place in the port's layer-3 slot and in the object tree and
// sends nothing; it holds no addressing, DHCP or protocol objects.
#pragma once

#include "api/core/Proxy.h"
#include "api/port/Layer3Configuration.h"

namespace API {

class IPv4Configuration : public Layer3Configuration, public proxy::Proxiable<IPv4Configuration> {
public:
    explicit IPv4Configuration(KestrixPort& port);
    ~IPv4Configuration() override;

    bool Initialize() override;
    bool Finalize() override;
};

}  // namespace API
