// The connection to one traffic server.
//
// Owns the connection's RPC client, its error table, the inventory of
// physical interfaces (with their logical interfaces and everything created
// on them), the users last listed and the service information. Created and
// released by the root (Kestrix::ServerAdd, ServerRemove); scripts borrow it.
//
// Life cycle: the constructor connects and fetches the command list;
// Initialize reads the inventory and, last, installs the error table, so
// remote errors become API exceptions only from then on; Finalize puts the
// default mapper back, releases users, physical interfaces and service
// information in that order, then closes the connection (waiting at most
// 4 s for the client's I/O thread).
//
// Threads: the object model's one-call-at-a-time rule; no locks. Every
// operation that talks to the server blocks the caller until the reply.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/ConnectionOwner.h"
#include "api/core/Proxy.h"
#include "api/server/LinkStatus.h"
#include "rpc/Client.h"
#include "rpc/Exception.h"

namespace API {

class Kestrix;
class KestrixInterface;
class KestrixPort;
class KestrixServerServiceInfo;
class InterfaceMonitor;
class PacketDump;
class PhysicalInterface;
class Schedule;
class User;

class KestrixServer : public AbstractObject, public ConnectionOwner, public proxy::Proxiable<KestrixServer> {
public:
    // Connects to host:port, waiting at most timeout / 10^9 whole seconds
    // (10 s when that is below 1), and creates the service information. The
    // port is taken modulo 2^16 for the connection and kept unchanged for
    // the service information. Throws Client::ConnectionTimeout or
    // Client::ConnectionError (nothing remains); called only by the root.
    KestrixServer(Kestrix& root, const std::string& host, int port, long long timeout);
    ~KestrixServer() override;

    // Reads the inventory ("Server.GetInterfaces", errors untranslated),
    // registers "Timestamp", then installs the error table.
    bool Initialize() override;
    // Default mapper back, then users, physical interfaces, service
    // information, connection. Throws nothing of its own.
    bool Finalize() override;

    Orvanta::RPC::Client& getClient();
    const Orvanta::RPC::Client& getClient() const override;
    Kind ConnectionKindGet() const override { return Kind::TrafficServer; }

    // The host exactly as given to the constructor.
    const std::string& HostGet() const;
    KestrixServerServiceInfo* ServiceInfoGet();

    // Throws the client exception the error table makes of `error`.
    void HandleError(Orvanta::RPC::Exception& error);

    // --- Inventory ---
    // Sends "Server.GetInterfaces": creates physical interfaces not seen
    // before (by MAC address text) and refreshes the stored descriptors of
    // known ones. Nothing is ever removed or renamed.
    void Update();
    std::vector<PhysicalInterface*> PhysicalInterfacesGet();
    std::vector<PhysicalInterface*> PhysicalInterfacesGetByType(PhysicalInterfaceType type);
    // Logical interface names, in inventory order.
    std::vector<std::string> InterfaceNamesGet();
    // PrivateExceptions::UnknownKestrixInterface when no logical interface
    // has that name, TechnicalError when several do.
    KestrixInterface* InterfaceGetByName(const std::string& name);

    // --- Server-wide operations ---
    // One "Server.StartPorts" with the ports' ids in the given order (also
    // for an empty list). Ports of another connection are refused with a
    // ConfigError before anything is sent; a null entry with
    // PrivateExceptions::NullPointerException.
    void PortsStart(const std::vector<KestrixPort*>& ports);
    void PortsStop(const std::vector<KestrixPort*>& ports);
    // Every port below this server, in inventory order.
    void PortsStartAll();
    void PortsStopAll();
    // Schedule::Start (Stop) of each schedule in order; the first failure
    // ends the loop.
    void SchedulesStart(const std::vector<Schedule*>& schedules);
    void SchedulesStop(const std::vector<Schedule*>& schedules);
    // "Server.GetCurrentTimestamp": nanoseconds since the epoch, server clock.
    long long TimestampGet() const;
    // The root's batched refresh of every result below this server.
    void ResultsRefreshAll();
    // Ports created through this connection, in inventory order.
    std::vector<KestrixPort*> PortGet();

    KestrixPort* PortCreate(KestrixInterface& interface);
    KestrixPort* PortCreate(const std::string& interfaceName);
    // On a trunk the index selects "<name>-<index>"; otherwise it is ignored.
    KestrixPort* PortCreate(PhysicalInterface& physical, int index);
    // Removes the port from its own interface, whichever connection that is.
    void PortDestroy(KestrixPort& port);
    PacketDump* PacketDumpCreate(KestrixInterface& interface);
    PacketDump* PacketDumpCreate(const std::string& interfaceName);
    void PacketDumpDestroy(PacketDump& dump);
    InterfaceMonitor* InterfaceMonitorCreate(KestrixInterface& interface);
    InterfaceMonitor* InterfaceMonitorCreate(const std::string& interfaceName);
    void InterfaceMonitorDestroy(InterfaceMonitor& monitor);

    // --- Users ---
    // Releases the previous users, then sends "Server.GetUsers" and makes
    // one User per (logical interface, name), interfaces ordered by remote
    // id. Users on interfaces this connection does not know are dropped.
    // The pointers stay valid until the next call or the server's release.
    std::vector<User*> UsersGet();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

namespace detail {

enum InterfaceTypeEnum : int32_t { InterfaceTypeTrunk = 0, InterfaceTypeNonTrunk = 1, InterfaceTypeUSB = 2 };

// Exact comparison with "trunk", "nontrunk", "usb"; false for any other text.
bool ConvertToInterfaceTypeEnum(const std::string& type, InterfaceTypeEnum& out);
// "trunk", "nontrunk", "usb", or "unknown" for any other text.
std::string interfaceTypeToString(const std::string& type);

}  // namespace detail

}  // namespace API
