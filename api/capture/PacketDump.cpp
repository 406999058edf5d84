#include "api/capture/PacketDump.h"

#include <tuple>

#include "api/core/Exception.h"
#include "api/server/KestrixInterface.h"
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

namespace Commands = Orvanta::Communication::PacketDump;

namespace {
Orvanta::RPC::RemoteId CreateDump(KestrixInterface& interface) {
    const Orvanta::RPC::Client& client = interface.getClient();
    if (!client.hasCommandImpl(Orvanta::Communication::GetTypeName(Orvanta::RPC::Identity<Commands::Create>()))) {
        throw UnsupportedFeature("PacketDump");
    }
    return client.do_send<Commands::Create>(std::make_tuple(interface.getRemoteId()));
}
}  // namespace

PacketDump::PacketDump(KestrixInterface& interface)
    : AbstractObject(interface, "PacketDump"),
      Orvanta::RPC::ClientObject<PacketDump>(interface.getClient(), CreateDump(interface)),
      interface_(&interface) {}

PacketDump::~PacketDump() = default;

bool PacketDump::Initialize() { return AbstractObject::Initialize(); }

bool PacketDump::Finalize() {
    getClient().send_no_return<Commands::Destroy>(getRemoteId());
    return AbstractObject::Finalize();
}

}  // namespace API
