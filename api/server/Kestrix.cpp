#include "api/server/Kestrix.h"

#include <time.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>

#include "api/core/Exception.h"
#include "api/port/KestrixPort.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "api/results/RefreshableResult.h"
#include "api/schedule/Schedule.h"
#include "api/schedule/ScheduleGroup.h"
#include "api/server/CommunicationCompatibility.h"
#include "api/server/KestrixServer.h"
#include "api/server/Rallex.h"
#include "api/core/Helpers.h"
#include "rpc/Client.h"
#include "rpc/Connection.h"
#include "rpc/WaitScope.h"

namespace API {

struct Kestrix::Impl {
    // Declaration order fixes the destructor's release order (reverse):
    // rendezvous servers, schedule groups, servers.
    ChildObjects<KestrixServer> servers;
    ChildObjects<ScheduleGroup> scheduleGroups;
    ChildObjects<Rallex> rallexes;
};

namespace {

long long LocalNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// a + b - c without overflow: saturates at the 64-bit limits.
long long ShiftClamped(long long a, long long b, long long c) {
    const __int128 value = static_cast<__int128>(a) + b - c;
    if (value > std::numeric_limits<long long>::max()) return std::numeric_limits<long long>::max();
    if (value < std::numeric_limits<long long>::min()) return std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}

template <class T>
void RequireAll(const std::vector<T*>& items, const char* what) {
    for (T* item : items) {
        if (!item) throw PrivateExceptions::NullPointerException(what);
    }
}

// Items grouped by their server, in ascending server address; the given
// order is kept within a server.
template <class T, class ServerOf>
std::map<KestrixServer*, std::vector<T*>> GroupByServer(const std::vector<T*>& items, ServerOf serverOf) {
    std::map<KestrixServer*, std::vector<T*>> groups;
    for (T* item : items) groups[serverOf(*item)].push_back(item);
    return groups;
}

// A connection that could not be used although the connect succeeded (or
// the host did not resolve): an older server generation takes connections
// on port 9001 and is told apart by that.
[[noreturn]] void ThrowNotConnected(const std::string& host, const std::string& message) {
    if (CommunicationCompatibility::CheckServer1x(host)) throw KestrixServerIncompatible(host);
    throw KestrixServerUnreachable(message);
}

// The whole set-up of a connection, from the connect until the new object is
// listed, shares the time-out (10 s when below one second): every wait on
// the server in it ends at this deadline with Client::ConnectionTimeout.
Orvanta::RPC::WaitDeadlineScope::Clock::time_point SetUpDeadline(long long timeoutNs) {
    const int seconds = TimeoutSeconds(timeoutNs);
    return Orvanta::RPC::WaitDeadlineScope::Clock::now() + std::chrono::seconds(seconds > 0 ? seconds : 10);
}

KestrixServer* ServerOfSchedule(Schedule& schedule) {
    KestrixServer* server = schedule.ServerGet();
    if (!server) throw std::runtime_error("There is no server");
    return server;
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
    }
}

std::vector<Rallex*> Kestrix::RallexGet() { return impl_->rallexes.Objects(); }

void Kestrix::RallexRemove(Rallex& rallex) { impl_->rallexes.Remove(&rallex); }

void Kestrix::RallexRemoveAll() { impl_->rallexes.Clear(); }

ScheduleGroup* Kestrix::ScheduleGroupCreate() { return impl_->scheduleGroups.Add(new ScheduleGroup(*this)); }

std::vector<ScheduleGroup*> Kestrix::ScheduleGroupGet() { return impl_->scheduleGroups.Objects(); }

// ---- Bulk operations ----------------------------------------------------------

void Kestrix::PortsStart(const std::vector<KestrixPort*>& ports) {
    RequireAll(ports, "KestrixPort");
    for (auto& group : GroupByServer(ports, [](KestrixPort& port) { return port.ServerGet(); })) {
        group.first->PortsStart(group.second);
    }
}

void Kestrix::PortsStop(const std::vector<KestrixPort*>& ports) {
    RequireAll(ports, "KestrixPort");
    for (auto& group : GroupByServer(ports, [](KestrixPort& port) { return port.ServerGet(); })) {
        group.first->PortsStop(group.second);
    }
}

void Kestrix::PortsStartAll() {
    for (KestrixServer* server : ServerGet()) server->PortsStartAll();
}

void Kestrix::PortsStopAll() {
    for (KestrixServer* server : ServerGet()) server->PortsStopAll();
}

void Kestrix::SchedulesStart(const std::vector<Schedule*>& schedules) {
    RequireAll(schedules, "Schedule");
    for (auto& group : GroupByServer(schedules, ServerOfSchedule)) group.first->SchedulesStart(group.second);
}

void Kestrix::SchedulesStop(const std::vector<Schedule*>& schedules) {
    RequireAll(schedules, "Schedule");
    for (auto& group : GroupByServer(schedules, ServerOfSchedule)) group.first->SchedulesStop(group.second);
}

void Kestrix::WirelessEndpointsPrepare(const std::vector<WirelessEndpoint*>& endpoints) {
    RequireAll(endpoints, "WirelessEndpoint");
    for (WirelessEndpoint* endpoint : endpoints) endpoint->Prepare();
}

void Kestrix::WirelessEndpointsPrepareAsync(const std::vector<WirelessEndpoint*>& endpoints) {
    RequireAll(endpoints, "WirelessEndpoint");
    for (WirelessEndpoint* endpoint : endpoints) endpoint->PrepareAsync();
}

long long Kestrix::WirelessEndpointsStart(const std::vector<WirelessEndpoint*>& endpoints) {
    RequireAll(endpoints, "WirelessEndpoint");
    std::map<Rallex*, std::vector<WirelessEndpoint*>> groups;
    for (WirelessEndpoint* endpoint : endpoints) groups[endpoint->RallexGet()].push_back(endpoint);
    if (groups.size() > 1) {
        throw PrivateExceptions::NotImplemented("Unable to start Wireless Endpoints across multiple Rallexs");
    }
    if (groups.empty()) return LocalNowNs();
    Rallex* rallex = groups.begin()->first;
    const long long start = rallex->DevicesStart(groups.begin()->second);
    const long long serverNow = rallex->TimestampGet();
    return ShiftClamped(LocalNowNs(), start, serverNow);
}

void Kestrix::WirelessEndpointsStartAndWait(const std::vector<WirelessEndpoint*>& endpoints) {
    const long long until = WirelessEndpointsStart(endpoints);
    const long long now = LocalNowNs();
    if (until <= now) return;
    const long long wait = until - now;
    timespec remaining{static_cast<time_t>(wait / 1000000000LL), static_cast<long>(wait % 1000000000LL)};
    timespec request = remaining;
    while (nanosleep(&request, &remaining) == -1 && errno == EINTR) request = remaining;
}

void Kestrix::ResultsRefresh(const std::vector<AbstractRefreshableResult*>& results) {
    Detail::ResultsRefresh(results);
}

}  // namespace API
