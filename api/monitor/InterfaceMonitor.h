// Counter sampling on a logical interface.
//
// Supports creation only ("InterfaceMonitor.Create", refused with
// UnsupportedFeature "InterfaceMonitor" when the server does not list it).
// The protocol has no destroy command: release only drops local state.
// It has no filters, sampling or results.
//
// Created by KestrixInterface::InterfaceMonitorCreate, which owns it.
#pragma once

#include "api/core/RemoteObject.h"

namespace API {

class KestrixInterface;

class InterfaceMonitor : public RemoteObject<InterfaceMonitor, KestrixInterface> {
public:
    explicit InterfaceMonitor(KestrixInterface& interface);
    ~InterfaceMonitor() override;

    KestrixInterface* GetKestrixInterface() { return &OwnerGet(); }
};

}  // namespace API
