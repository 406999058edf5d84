// A client of a rendezvous server and the endpoint it uses, as the
// server's last "RLDaemon.GetUsers" reported them. A plain local object:
// owned by its connection's user list (Rallex::UsersGet), listed as a tree
// child of the connection; sends nothing.
#pragma once

#include <string>

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"

namespace API {

class Rallex;

class UserMobile : public AbstractObject, public proxy::Proxiable<UserMobile> {
public:
    UserMobile(Rallex* connection, const std::string& uuid, const std::string& name);
    ~UserMobile() override;

    // Registers "Name" (the device identifier is no attribute).
    bool Initialize() override;
    bool Finalize() override;

    // The client's name as the server knows it.
    const std::string& NameGet() const { return name_; }
    // The device identifier of the endpoint the client uses.
    const std::string& UUIDGet() const { return uuid_; }

private:
    std::string name_;
    std::string uuid_;
};

}  // namespace API
