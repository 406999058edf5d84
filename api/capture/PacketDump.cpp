#include "api/capture/PacketDump.h"

#include <tuple>

#include "api/core/Exception.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixInterfaceImpl.h"
#include "api/server/KestrixServer.h"
#include "rpc/Command.h"

namespace Orvanta {
namespace Communication {
namespace PacketDump {
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
}  // namespace PacketDump
}  // namespace Communication
}  // namespace Orvanta

namespace API {

namespace PacketDumpCommands = Orvanta::Communication::PacketDump;

namespace {
Orvanta::RPC::RemoteId CreateDump(KestrixInterface& interface) {
    const Orvanta::RPC::Client& client = interface.getClient();
    if (!client.hasCommandImpl(Orvanta::Communication::GetTypeName(Orvanta::RPC::Identity<PacketDumpCommands::Create>()))) {
        throw UnsupportedFeature("PacketDump");
    }
    return client.do_send<PacketDumpCommands::Create>(std::make_tuple(interface.getRemoteId()));
}
}  // namespace

PacketDump::PacketDump(KestrixInterface& interface)
    : RemoteObject(interface, "PacketDump", [&interface] { return CreateDump(interface); },
                   &SendDestroy<PacketDumpCommands::Destroy>) {}

PacketDump::~PacketDump() = default;

// ---- The packet dumps of an interface and a server -------------------------

PacketDump* KestrixInterface::PacketDumpCreate() { return impl().packetDumps.Add(new PacketDump(*this)); }

PacketDump* KestrixServer::PacketDumpCreate(KestrixInterface& interface) { return interface.PacketDumpCreate(); }

PacketDump* KestrixServer::PacketDumpCreate(const std::string& interfaceName) {
    return InterfaceGetByName(interfaceName)->PacketDumpCreate();
}

void KestrixServer::PacketDumpDestroy(PacketDump& dump) { dump.GetKestrixInterface()->PacketDumpDestroy(dump); }

}  // namespace API
