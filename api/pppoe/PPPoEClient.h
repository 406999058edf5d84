// A PPPoE client stacked on a port's layer 2 (a layer-2.5 configuration).
//
// Made by KestrixPort::Layer25PPPoEAdd, which owns it; the constructor
// waits until the server has created the client. The server-side client
// goes with its port: Finalize sends nothing. One thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "api/core/RemoteObject.h"
#include "api/port/Layer25Configuration.h"

namespace API {

enum class PPPoEStatus : int32_t { Initial = 0, Discovering = 1, Requesting = 2, SessionActive = 3, Terminated = 4 };
// "Initial" ... "Terminated"; any other value throws API::InvalidEnumException<PPPoEStatus>.
std::string ConvertPPPoEStatusToString(PPPoEStatus status);

class PPPoEClient : public RemoteObject<PPPoEClient, KestrixPort, Layer25Configuration> {
public:
    // Sends "PPPoE.Client.Create" with the port's id.
    explicit PPPoEClient(KestrixPort& port);
    ~PPPoEClient() override;
};

}  // namespace API
