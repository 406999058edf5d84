/*
 * Implements the rendezvous-server connection. Impl's members are built in declaration order:
 * host, error table, then client. The client therefore connects while Impl is built, before the
 * constructor body makes the service information. Initialize registers the timestamp, then fills
 * and installs the error table. Finalize and the destructor release the endpoint directory before
 * Impl, while the client still exists.
 */
#include "api/server/Rallex.h"

#include <tuple>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "api/results/RefreshableResult.h"
#include "api/server/ErrorTable.h"
#include "api/server/Kestrix.h"
#include "api/server/RallexServiceInfo.h"
#include "rpc/Command.h"
#include "rpc/Logger.h"

namespace Orvanta {
namespace Communication {
namespace RLDaemon {
// Declares the clock command with no arguments and a long long reply.
ORVANTA_COMMAND(GetCurrentTimestamp, long long());
}  // namespace RLDaemon
}  // namespace Communication
}  // namespace Orvanta

namespace API {

namespace RLDaemonCommands = Orvanta::Communication::RLDaemon;

struct Rallex::Impl {
    // The error table is built before the client, and RallexPort throws before any connection
    // attempt.
    Impl(const std::string& host, int port, long long timeout)
        : host(host),
          errors(std::make_shared<ErrorTable<RallexUnreachable>>(host)),
          client(host, RallexPort(host, port), TimeoutSeconds(timeout)) {}

    // ConnectionPort, but port 0 is refused as well.
    static unsigned short RallexPort(const std::string& host, int port) {
        // Port 0 is refused here, before ConnectionPort sees it.
        if (port == 0) throw PrivateExceptions::InvalidPortNumber(port);
        return ConnectionPort(host, port);
    }

    void Initialize() {
        // The table is filled before it is installed, so the client never maps errors through a
        // partial table.
        errors->Fill();
        ErrorTable<RallexUnreachable>::Install(errors, client);
    }

    std::string host;
    std::shared_ptr<ErrorTable<RallexUnreachable>> errors;
    Orvanta::RPC::Client client;
    ChildObjects<UserMobile> users;
    ChildObject<RallexServiceInfo> serviceInfo;
};

Rallex::Rallex(Kestrix& root, const std::string& host, int port, long long timeout)
    : AbstractObject(root, "Rallex"), impl_(std::make_unique<Impl>(host, port, timeout)) {
    // Held locally until Initialize returns. If Initialize throws, the holder releases the service
    // information and the constructor fails.
    ChildObject<RallexServiceInfo> serviceInfo(new RallexServiceInfo(*this, host, port));
    serviceInfo->Initialize();
    impl_->serviceInfo = std::move(serviceInfo);
    ORVANTA_LOG(TRACE) << "Created Rallex " << static_cast<const void*>(this);
}

Rallex::~Rallex() {
    // Endpoints go before Impl, so their release still finds the client.
    devices_.reset();
    ORVANTA_LOG(TRACE) << "Destroyed Rallex " << static_cast<const void*>(this);
    impl_.reset();
}

bool Rallex::Initialize() {
    if (!AbstractObject::Initialize()) return false;
    RegisterAttribute("Timestamp", &Rallex::TimestampGet);
    impl_->Initialize();
    return true;
}

bool Rallex::Finalize() {
    devices_.reset();
    // A null impl_ makes a repeated Finalize release nothing twice.
    if (impl_) {
        // From here on, remote errors are no longer mapped through the error table.
        impl_->client.setDefaultExceptionMapper();
        impl_->users.Clear();
        impl_->serviceInfo.reset();
        impl_.reset();
    }
    return AbstractObject::Finalize();
}

Orvanta::RPC::Client& Rallex::getClient() { return impl_->client; }

const Orvanta::RPC::Client& Rallex::getClient() const { return impl_->client; }

const std::string& Rallex::HostGet() const { return impl_->host; }

RallexServiceInfo* Rallex::ServiceInfoGet() { return impl_->serviceInfo.Get(); }

ChildObjects<UserMobile>& Rallex::UserHandles() { return impl_->users; }

// DevicesStart is defined in api/rendezvous/.
long long Rallex::TimestampGet() const {
    return impl_->client.do_send<RLDaemonCommands::GetCurrentTimestamp>(std::tuple<>());
}

void Rallex::ResultsRefreshAll() {
    // The reference dynamic_cast throws std::bad_cast when the parent is not a Kestrix.
    Kestrix& root = dynamic_cast<Kestrix&>(*ParentGet());
    root.ResultsRefresh(GetChildrenByType<AbstractRefreshableResult>());
}

}  // namespace API
