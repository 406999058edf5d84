#include "api/Schedule.h"

#include <stdexcept>
#include <tuple>

#include "api/KestrixServer.h"
#include "communication/Command.h"

namespace Orvanta {
namespace Communication {
namespace Schedule {
ORVANTA_COMMAND(Start, void(RPC::RemoteId));
ORVANTA_COMMAND(Stop, void(RPC::RemoteId));
}  // namespace Schedule
}  // namespace Communication
}  // namespace Orvanta

namespace API {

namespace Commands = Orvanta::Communication::Schedule;

KestrixServer* SchedulableObject::ServerGet() {
    for (AbstractObject* ancestor = ParentGet(); ancestor; ancestor = ancestor->ParentGet()) {
        if (KestrixServer* server = dynamic_cast<KestrixServer*>(ancestor)) return server;
    }
    throw std::runtime_error("There is no server");
}

Schedule::Schedule(SchedulableObject& owner, const Orvanta::RPC::RemoteId&, const std::string& name)
    : AbstractObject(owner, name), owner_(&owner), server_(owner.ServerGet()) {}

Schedule::~Schedule() = default;

bool Schedule::Initialize() { return AbstractObject::Initialize(); }

bool Schedule::Finalize() { return AbstractObject::Finalize(); }

void Schedule::Start() { getClient().do_send<Commands::Start>(std::make_tuple(getRemoteId())); }

void Schedule::Stop() { getClient().do_send<Commands::Stop>(std::make_tuple(getRemoteId())); }

}  // namespace API
