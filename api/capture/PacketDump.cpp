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

}  // namespace API
