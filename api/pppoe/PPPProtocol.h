// The PPP protocol of a PPPoE client: a child of the client in the object
// tree, made by the client's Initialize and released by its Finalize.
//
// It stands for the PPP session that the server runs inside the client's
// PPPoE session, so it has no server-side object of its own and sends
// nothing. One thread at a time, like its client.
#pragma once

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"

namespace API {

class KestrixPort;
class PPPoEClient;

class PPPProtocol : public AbstractObject, public proxy::Proxiable<PPPProtocol> {
public:
    // Sends nothing.
    explicit PPPProtocol(PPPoEClient& client);
    ~PPPProtocol() override;

    bool Initialize() override;
    bool Finalize() override;

    PPPoEClient& ClientGet() const { return client_; }
    // The client's port (through its layer-2.5 configuration).
    KestrixPort& PortGet() const;

private:
    PPPoEClient& client_;
};

}  // namespace API
