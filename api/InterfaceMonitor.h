// Counter sampling on a logical interface.
//
// Supports creation only ("InterfaceMonitor.Create", refused with
// UnsupportedFeature "InterfaceMonitor" when the server does not list it).
// The protocol has no destroy command: release only drops local state.
// It has no filters, sampling or results.
//
// Created by KestrixInterface::InterfaceMonitorCreate, which owns it.
#pragma once

#include "api/AbstractObject.h"
#include "api/Proxy.h"
#include "rpc/ClientObject.h"

namespace API {

class KestrixInterface;

class InterfaceMonitor : public AbstractObject,
                         public Orvanta::RPC::ClientObject<InterfaceMonitor>,
                         public proxy::Proxiable<InterfaceMonitor> {
public:
    explicit InterfaceMonitor(KestrixInterface& interface);
    ~InterfaceMonitor() override;

    bool Initialize() override;
    bool Finalize() override;

    KestrixInterface* GetKestrixInterface() { return interface_; }

private:
    KestrixInterface* interface_;
};

}  // namespace API
