// A packet dump of all traffic on a logical interface.
//
// Supports creation ("PacketDump.Create", refused with UnsupportedFeature
// "PacketDump" when the server does not list it) and release
// ("PacketDump.Destroy", not awaited) only; it has no download, file or
// settings.
//
// Created by KestrixInterface::PacketDumpCreate, which owns it.
#pragma once

#include "api/AbstractObject.h"
#include "api/Proxy.h"
#include "rpc/ClientObject.h"

namespace API {

class KestrixInterface;

class PacketDump : public AbstractObject,
                   public Orvanta::RPC::ClientObject<PacketDump>,
                   public proxy::Proxiable<PacketDump> {
public:
    explicit PacketDump(KestrixInterface& interface);
    ~PacketDump() override;

    bool Initialize() override;
    bool Finalize() override;

    KestrixInterface* GetKestrixInterface() { return interface_; }

private:
    KestrixInterface* interface_;
};

}  // namespace API
