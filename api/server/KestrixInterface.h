// One logical (traffic) interface of a traffic server, on which ports,
// packet dumps and interface monitors are created.
//
// The interface exists on the server already: building or releasing this
// object sends nothing. It owns its children in three lists (ports, packet
// dumps, monitors, each in creation order) and releases them in that order.
// Name: the physical interface's name, plus "-<index>" for the interfaces of
// a trunk (index 1, 2, ...). One thread at a time; no locks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/core/RemoteObject.h"

namespace API {

class InterfaceMonitor;
class KestrixPort;
class PacketDump;
class PhysicalInterface;
struct KestrixInterfaceImpl;

class KestrixInterface
    : public RemoteObject<KestrixInterface, PhysicalInterface, AbstractObject, KestrixInterfaceImpl> {
public:
    KestrixInterface(PhysicalInterface& physical, const Orvanta::RPC::RemoteId& id, int index);
    ~KestrixInterface() override;

    bool Initialize() override;
    // Releases ports, then packet dumps, then monitors.
    bool Finalize() override;

    const std::string& NameGet() const;
    PhysicalInterface* GetPhysicalInterface();
    int PortIdGet() const;

    uint32_t PortCountGet() const;
    std::vector<KestrixPort*> PortGet();
    // Creates the child on the server, initialises it and keeps it; on
    // failure nothing remains (a child that failed to initialise has been
    // released, sending its destroy command).
    KestrixPort* PortCreate();
    // Releases the child when this interface holds it; otherwise nothing.
    void PortDestroy(KestrixPort& port);
    PacketDump* PacketDumpCreate();
    // As PortDestroy; a write error of the dump not reported yet raises
    // PrivateExceptions::SystemError "Could not write <file>" once the
    // dump is released.
    void PacketDumpDestroy(PacketDump& dump);
    InterfaceMonitor* InterfaceMonitorCreate();
    void InterfaceMonitorDestroy(InterfaceMonitor& monitor);

    // "Interface.GetSwitchId" when the server lists it, else 1.
    long long SwitchIdGet() const;
    // "Interface.GetSpeed" (bits per second) when listed, else 10^9.
    long long SpeedGet() const;
};

}  // namespace API
