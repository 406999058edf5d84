// Base of a port's layer-3 object (IPv4 or IPv6). The port owns it through
// its layer-3 slot. Sends nothing by itself.
#pragma once

#include <string>

#include "api/core/AbstractObject.h"

namespace API {

class KestrixPort;

class Layer3Configuration : public AbstractObject {
public:
    Layer3Configuration(KestrixPort& port, const std::string& name);
    ~Layer3Configuration() override;

    bool Initialize() override;
    bool Finalize() override;

    KestrixPort& PortGet();
    const KestrixPort& PortGet() const;

    // True for a valid dotted IPv4 address or a valid IPv6 address.
    static bool IsValidLayer3Address(const std::string& address);

private:
    KestrixPort& port_;
};

}  // namespace API
