// A user holding something on a logical interface of a traffic server, as
// the server's last "Server.GetUsers" reported it. A plain local object:
// owned by the server's user list (KestrixServer::UsersGet), listed as a
// tree child of its interface; sends nothing.
#pragma once

#include <string>

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"

namespace API {

class KestrixInterface;

class User : public AbstractObject, public proxy::Proxiable<User> {
public:
    User(KestrixInterface* interface, const std::string& name);
    ~User() override;

    // Registers "Name".
    bool Initialize() override;
    bool Finalize() override;

    const std::string& NameGet() const { return name_; }
    KestrixInterface* InterfaceGet() const { return interface_; }

private:
    std::string name_;
    KestrixInterface* interface_;
};

}  // namespace API
