// A PPPoE client stacked on a port's layer 2 (a layer-2.5 configuration).
//
// Made by KestrixPort::Layer25PPPoEAdd, which owns it; the constructor
// waits until the server has created the client. The server-side client
// goes with its port: Finalize sends nothing. One thread at a time.
#pragma once

#include "api/Layer25Configuration.h"
#include "api/Proxy.h"
#include "rpc/ClientObject.h"

namespace API {

class PPPoEClient : public Layer25Configuration,
                    public Orvanta::RPC::ClientObject<PPPoEClient>,
                    public proxy::Proxiable<PPPoEClient> {
public:
    // Sends "PPPoE.Client.Create" with the port's id.
    explicit PPPoEClient(KestrixPort& port);
    ~PPPoEClient() override;

    bool Initialize() override;
    bool Finalize() override;
};

}  // namespace API
