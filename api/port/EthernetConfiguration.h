// The port's Ethernet II layer-2 object: the MAC address, set on the
// server, and an encoding setting that stays on the client.
//
// Created by KestrixPort::Layer2EthIISet, owned by the port's layer-2 slot.
// MacSet/AddressSet wait on the network; every other operation is local.
#pragma once

#include <string>

#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/port/Layer2Configuration.h"

namespace API {

enum class EthernetEncoding : int { SNAP = 0, DIX = 1 };

// "SNAP" or "DIX"; InvalidEnumException<EthernetEncoding> for other values.
std::string ConvertEthernetEncodingToString(EthernetEncoding encoding);
// Case-insensitive; ParseEnumException "EthernetEncoding: <text>" otherwise.
EthernetEncoding ParseEthernetEncoding(std::string text);

class EthernetConfiguration : public Layer2Configuration, public proxy::Proxiable<EthernetConfiguration> {
public:
    // Sends nothing; the address starts empty, the encoding DIX.
    explicit EthernetConfiguration(KestrixPort* port);
    ~EthernetConfiguration() override;

    // Registers "MAC".
    bool Initialize() override;
    bool Finalize() override;

    // Sends "Port.SetMAC" with the text unchanged and waits; the address is
    // kept only once the server accepted it.
    void AddressSet(const std::string& address) override;
    void MacSet(const std::string& address);
    // The last address the server accepted through this object, or "".
    std::string AddressGet() const override;
    std::string MacGet() const;

    // Local only; any value of the type is kept as given.
    void TypeSet(EthernetEncoding encoding);
    EthernetEncoding TypeGet() const;

    // Six groups of 1-2 hex digits, three groups of 4, or 12 digits;
    // separators ':', '.' or '-'.
    static bool IsValidMacAddress(const std::string& address);

private:
    struct Impl;
    PrivateImpl<EthernetConfiguration, Impl> impl_;
};

}  // namespace API
