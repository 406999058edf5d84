#include "api/pppoe/PPPoEClient.h"

#include <tuple>

#include "api/core/EnumText.h"
#include "api/port/KestrixPort.h"
#include "communication/ProtocolCommands.h"

namespace API {

namespace Commands = Orvanta::Communication::PPPoE::Client;

namespace {
const char* const kPPPoEStatus[] = {"Initial", "Discovering", "Requesting", "SessionActive", "Terminated"};
}  // namespace

std::string ConvertPPPoEStatusToString(PPPoEStatus status) { return EnumText::Of(kPPPoEStatus, status); }

PPPoEClient::PPPoEClient(KestrixPort& port)
    : Layer25Configuration(port, "PPPoEClient"),
      Orvanta::RPC::ClientObject<PPPoEClient>(
          port.getClient(), port.getClient().do_send<Commands::Create>(std::make_tuple(port.getRemoteId()))) {}

PPPoEClient::~PPPoEClient() = default;

bool PPPoEClient::Initialize() { return Layer25Configuration::Initialize(); }

bool PPPoEClient::Finalize() { return Layer25Configuration::Finalize(); }

}  // namespace API
