/*
 * Defines the user object that pairs a client name with the device identifier of its endpoint.
 * Also defines the connection method that rebuilds the connection's user list from the server's
 * GetUsers reply. The reply maps each device identifier to the names using it, and one object is
 * made for each identifier and name pair.
 */
#include "api/rendezvous/UserMobile.h"

#include <exception>
#include <map>
#include <tuple>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/server/Rallex.h"
#include "rpc/Command.h"
#include "rpc/Logger.h"

namespace Orvanta {
namespace Communication {
namespace RLDaemon {
ORVANTA_COMMAND(GetUsers, std::map<std::string, std::vector<std::string>>());
}  // namespace RLDaemon
}  // namespace Communication
}  // namespace Orvanta

namespace API {

UserMobile::UserMobile(Rallex* connection, const std::string& uuid, const std::string& name)
    : AbstractObject(connection, "UserMobile"), name_(name), uuid_(uuid) {}

UserMobile::~UserMobile() = default;

bool UserMobile::Initialize() {
    RegisterAttribute("Name", &UserMobile::NameGet);
    return AbstractObject::Initialize();
}

bool UserMobile::Finalize() { return AbstractObject::Finalize(); }

// Declared in api/server/Rallex.h.
std::vector<UserMobile*> Rallex::UsersGet() {
    // The previous users stay until the reply is in: a failed call keeps them.
    const std::map<std::string, std::vector<std::string>> reply =
        getClient().do_send<Orvanta::Communication::RLDaemon::GetUsers>(std::tuple<>());
    ChildObjects<UserMobile>& users = UserHandles();
    users.Clear();
    for (const auto& entry : reply) {
        // A failure while adding one identifier's users is logged and skipped. Later identifiers
        // are still listed, and users of that identifier added before the failure stay in the
        // list.
        try {
            for (const std::string& name : entry.second) users.Add(new UserMobile(this, entry.first, name));
        } catch (const std::exception& e) {
            ORVANTA_LOG(ERROR) << "Failed to get users for " << entry.first << ". Reason: " << e.what();
        }
    }
    return users.Objects();
}

}  // namespace API
