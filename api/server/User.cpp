/*
 * Holds a user's name and the interface it belongs to, which is also its tree parent; Initialize
 * registers "Name" before the base initialisation.
 */
#include "api/server/User.h"

#include "api/server/KestrixInterface.h"

namespace API {

User::User(KestrixInterface* interface, const std::string& name)
    : AbstractObject(interface, "User"), name_(name), interface_(interface) {}

User::~User() = default;

bool User::Initialize() {
    RegisterAttribute("Name", &User::NameGet);
    return AbstractObject::Initialize();
}

bool User::Finalize() { return AbstractObject::Finalize(); }

}  // namespace API
