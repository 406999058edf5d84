#include "api/server/Kestrix.h"

#include <chrono>
#include <stdexcept>
#include <string>

#include "api/core/Exception.h"
#include "api/results/RefreshableResult.h"
#include "api/server/CommunicationCompatibility.h"
#include "api/server/KestrixImpl.h"
#include "api/server/KestrixServer.h"
#include "api/server/Rallex.h"
#include "api/core/Helpers.h"
#include "rpc/Client.h"
#include "rpc/Connection.h"
#include "rpc/WaitScope.h"

namespace API {

namespace {

// A connection that could not be used although the connect succeeded (the
// server closed it during the set-up, or the host did not resolve): an
// older server generation takes connections on port 9001 and is told apart
// by that.
[[noreturn]] void ThrowNotConnected(const std::string& host, const std::string& message) {
    if (CommunicationCompatibility::CheckServer1x(host)) throw KestrixServerIncompatible(host);
    throw KestrixServerUnreachable(message);
}

using Transport = Orvanta::RPC::MessageProtocol::MessageClient;

// "host:port" of a connection that failed under a request of the set-up
// (the server closed it after accepting), as the client's own errors say it.
std::string TransportAddress(const Transport::ConnectionError& e) { return e.host() + ":" + std::to_string(e.port()); }

// The whole set-up of a connection, from the connect until the new object is
// listed, shares the time-out (10 s when below one second): every wait on
// the server in it ends at this deadline with Client::ConnectionTimeout.
Orvanta::RPC::WaitDeadlineScope::Clock::time_point SetUpDeadline(long long timeoutNs) {
    const int seconds = TimeoutSeconds(timeoutNs);
    return Orvanta::RPC::WaitDeadlineScope::Clock::now() + std::chrono::seconds(seconds > 0 ? seconds : 10);
}

}  // namespace

// ---- The singleton ------------------------------------------------------------

namespace Detail {

std::shared_ptr<ChildObject<Kestrix>>& GetKXPtr() {
    // A throwing initialiser leaves the static uninitialised; the next call
    // tries again.
    static std::shared_ptr<ChildObject<Kestrix>> holder = [] {
        struct Root : Kestrix {};
        auto handle = std::make_shared<ChildObject<Kestrix>>(new Root());
        handle->Get()->Initialize();
        return handle;
    }();
    return holder;
}

}  // namespace Detail

Kestrix* Kestrix::InstanceGet() {
    // Never freed, so that a call from another static destructor at exit
    // still finds out whether the root is gone.
    static const std::weak_ptr<ChildObject<Kestrix>>* const watcher =
        new std::weak_ptr<ChildObject<Kestrix>>(Detail::GetKXPtr());
    const std::shared_ptr<ChildObject<Kestrix>> handle = watcher->lock();
    if (!handle) throw std::runtime_error("KX Instance already destroyed.");
    return handle->Get();
}

void Kestrix::DestroyInstance() { Detail::GetKXPtr().reset(); }

Kestrix::Kestrix() : AbstractObject(nullptr, "Kestrix"), impl_(new Impl) {}

Kestrix::~Kestrix() { delete impl_; }

bool Kestrix::Initialize() { return AbstractObject::Initialize(); }

bool Kestrix::Finalize() {
    if (impl_) {
        impl_->servers.Clear();
        impl_->rallexes.Clear();
        Impl* impl = impl_;
        impl_ = nullptr;
        delete impl;  // releases the schedule groups
    }
    return AbstractObject::Finalize();
}

std::string Kestrix::APIVersionGet() const { return VERSION; }

// ---- Connections --------------------------------------------------------------

KestrixServer* Kestrix::ServerAdd(const std::string& host, int port, long long timeout) {
    using Orvanta::RPC::Client;
    const Orvanta::RPC::WaitDeadlineScope deadline(SetUpDeadline(timeout));
    try {
        ChildObject<KestrixServer> handle(new KestrixServer(*this, host, port, timeout));
        handle->Initialize();
        impl_->servers.Append(handle);
        return handle.Get();
    } catch (const Client::ConnectionTimeout& e) {
        throw KestrixServerUnreachable(e.getMessage());
    } catch (const Client::ConnectionError& e) {
        ThrowNotConnected(host, e.getMessage());
    } catch (const Transport::ConnectionTimeout& e) {
        throw KestrixServerUnreachable(TransportAddress(e));
    } catch (const Transport::ConnectionError& e) {
        ThrowNotConnected(host, TransportAddress(e));
    }
}

std::vector<KestrixServer*> Kestrix::ServerGet() { return impl_->servers.Objects(); }

int Kestrix::ServerCount() const { return static_cast<int>(impl_->servers.size()); }

void Kestrix::ServerRemove(KestrixServer& server) { impl_->servers.Remove(&server); }

void Kestrix::ServerRemoveAll() { impl_->servers.Clear(); }

Rallex* Kestrix::RallexAdd(const std::string& host, int port, long long timeout) {
    using Orvanta::RPC::Client;
    const Orvanta::RPC::WaitDeadlineScope deadline(SetUpDeadline(timeout));
    try {
        ChildObject<Rallex> handle(new Rallex(*this, host, port, timeout));
        handle->Initialize();
        impl_->rallexes.Append(handle);
        return handle.Get();
    } catch (const Client::ConnectionError& e) {
        throw RallexUnreachable(e.getMessage());
    } catch (const Transport::ConnectionError& e) {
        throw RallexUnreachable(TransportAddress(e));
    }
}

std::vector<Rallex*> Kestrix::RallexGet() { return impl_->rallexes.Objects(); }

void Kestrix::RallexRemove(Rallex& rallex) { impl_->rallexes.Remove(&rallex); }

void Kestrix::RallexRemoveAll() { impl_->rallexes.Clear(); }

std::vector<ScheduleGroup*> Kestrix::ScheduleGroupGet() { return impl_->scheduleGroups.Objects(); }

// ---- Bulk operations ----------------------------------------------------------
// Those on ports are defined in api/port/, on schedules (and the creation of a
// schedule group) in api/schedule/, on wireless endpoints in api/rendezvous/.

void Kestrix::PortsStartAll() {
    for (KestrixServer* server : ServerGet()) server->PortsStartAll();
}

void Kestrix::PortsStopAll() {
    for (KestrixServer* server : ServerGet()) server->PortsStopAll();
}

void Kestrix::ResultsRefresh(const std::vector<AbstractRefreshableResult*>& results) {
    Detail::ResultsRefresh(results);
}

}  // namespace API
