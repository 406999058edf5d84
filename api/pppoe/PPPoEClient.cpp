/*
 * Gives the PPPoE client its status texts, a private state holding the PPP protocol child, and the
 * port methods that add, list and remove clients. The constructor creates the server-side client
 * under the port, and Initialize then attaches the PPP child before the base initialization runs.
 */
#include "api/pppoe/PPPoEClient.h"

#include "api/core/ChildObject.h"
#include "api/core/EnumText.h"
#include "api/port/KestrixPortImpl.h"
#include "api/pppoe/PPPProtocol.h"
#include "communication/ProtocolCommands.h"

namespace API {

namespace PPPoEClientCommands = Orvanta::Communication::PPPoE::Client;

namespace {
// Texts in enum value order, Initial (0) to Terminated (4); they must stay aligned with
// PPPoEStatus.
const char* const kPPPoEStatus[] = {"Initial", "Discovering", "Requesting", "SessionActive", "Terminated"};
}  // namespace

std::string ConvertPPPoEStatusToString(PPPoEStatus status) { return EnumText::Of(kPPPoEStatus, status); }

class PPPoEClientImpl {
public:
    ChildObject<PPPProtocol> ppp;
};

PPPoEClient::PPPoEClient(KestrixPort& port)
    : RemoteObject(port, "PPPoEClient", CreateUnder<PPPoEClientCommands::Create>(port)) {
    ImplReset(new PPPoEClientImpl);
}

PPPoEClient::~PPPoEClient() = default;

bool PPPoEClient::Initialize() {
    SetChild(impl().ppp, new PPPProtocol(*this));
    return RemoteObject::Initialize();
}

PPPoEClient* KestrixPort::Layer25PPPoEAdd() { return impl().addLayer25(impl().pppoeClients); }
std::vector<PPPoEClient*> KestrixPort::Layer25PPPoEGet() { return impl().pppoeClients.Objects(); }
void KestrixPort::Layer25PPPoERemove(PPPoEClient& client) { impl().pppoeClients.Remove(&client); }

}  // namespace API
