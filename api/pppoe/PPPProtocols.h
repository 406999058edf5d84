// The protocols a PPP link negotiates: authentication (PAP, CHAP) and
// network control (IPCP for IPv4, IPv6CP). Only their classes are built: a
// script can hold them in lists and delete them, nothing more; no command
// reaches the server.
#pragma once

namespace API {

class PPPAuthProtocol {
public:
    virtual ~PPPAuthProtocol() = default;

protected:
    PPPAuthProtocol() = default;
    PPPAuthProtocol(const PPPAuthProtocol&) = default;
    PPPAuthProtocol& operator=(const PPPAuthProtocol&) = default;
};

class PAPProtocol : public PPPAuthProtocol {};
class CHAPProtocol : public PPPAuthProtocol {};

class PPPNetworkControlProtocol {
public:
    virtual ~PPPNetworkControlProtocol() = default;

protected:
    PPPNetworkControlProtocol() = default;
    PPPNetworkControlProtocol(const PPPNetworkControlProtocol&) = default;
    PPPNetworkControlProtocol& operator=(const PPPNetworkControlProtocol&) = default;
};

class IPv4CPProtocol : public PPPNetworkControlProtocol {};
class IPv6CPProtocol : public PPPNetworkControlProtocol {};

}  // namespace API
