// One endpoint agent known to a rendezvous server.
//
// Holds its connection, its remote id and the prepare command in its
// waiting and non-waiting forms, which is what the root's bulk endpoint
// operations need. It has no creation through the directory
// ("MobileDevice.Create"), release commands, settings or traffic objects:
// the constructor takes an id the server already knows and sends nothing,
// and release sends nothing.
//
// One thread at a time.
#pragma once

#include <chrono>
#include <string>

#include "api/core/RemoteObject.h"

namespace API {

class Rallex;
struct WirelessEndpointImpl;

class WirelessEndpoint : public RemoteObject<WirelessEndpoint, Rallex, AbstractObject, WirelessEndpointImpl> {
public:
    // How long Prepare waits for the reply.
    static constexpr std::chrono::seconds kReplyTimeout{10};

    WirelessEndpoint(Rallex& connection, const Orvanta::RPC::RemoteId& id, const std::string& deviceIdentifier);
    ~WirelessEndpoint() override;

    Rallex* RallexGet() { return &OwnerGet(); }
    const std::string& DeviceIdentifierGet() const { return deviceIdentifier_; }

    // Sends "MobileDevice.Prepare" unless a reply is pending, then waits for
    // the pending reply at most kReplyTimeout: ResponseTimeout
    // "WirelessEndpoint::Prepare" when it has not come (it stays pending for
    // the next call). Remote errors are mapped by the connection's table.
    void Prepare();
    // Sends "MobileDevice.Prepare" without waiting; nothing while a reply is
    // pending. Fails at once when the connection is gone.
    void PrepareAsync();

private:
    std::string deviceIdentifier_;
};

}  // namespace API
