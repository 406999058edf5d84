// A packet dump of all traffic on a logical interface.
//
// Supports creation ("PacketDump.Create", refused with UnsupportedFeature
// "PacketDump" when the server does not list it) and release
// ("PacketDump.Destroy", not awaited) only; it has no download, file or
// settings.
//
// Created by KestrixInterface::PacketDumpCreate, which owns it.
#pragma once

#include "api/core/RemoteObject.h"

namespace API {

class KestrixInterface;

class PacketDump : public RemoteObject<PacketDump, KestrixInterface> {
public:
    explicit PacketDump(KestrixInterface& interface);
    ~PacketDump() override;

    KestrixInterface* GetKestrixInterface() { return &OwnerGet(); }
};

}  // namespace API
