// A PPPoE client stacked on a port's layer 2 (a layer-2.5 configuration).
//
// Made by KestrixPort::Layer25PPPoEAdd, which owns it; the constructor
// waits until the server has created the client. Initialize makes its PPP
// protocol child; Finalize releases it. The server-side client goes with
// its port: Finalize sends nothing. One thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "api/core/RemoteObject.h"
#include "api/port/Layer25Configuration.h"

namespace API {

enum class PPPoEStatus : int32_t { Initial = 0, Discovering = 1, Requesting = 2, SessionActive = 3, Terminated = 4 };
// "Initial" ... "Terminated"; any other value throws API::InvalidEnumException<PPPoEStatus>.
std::string ConvertPPPoEStatusToString(PPPoEStatus status);

class PPPoEClientImpl;

class PPPoEClient : public RemoteObject<PPPoEClient, KestrixPort, Layer25Configuration, PPPoEClientImpl> {
public:
    // Sends "PPPoE.Client.Create" with the port's id.
    explicit PPPoEClient(KestrixPort& port);
    ~PPPoEClient() override;

    // Makes the PPP protocol child (API::PPPProtocol), which Finalize
    // releases with the rest of the private state.
    bool Initialize() override;
};

}  // namespace API
