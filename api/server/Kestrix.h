// The root of the client object tree: one per process, reached through
// InstanceGet. It owns every traffic-server connection, rendezvous-server
// connection and schedule group, opens and closes connections, starts and
// stops ports, schedules and endpoints in bulk (grouped by connection, one
// call per connection in ascending object address order) and refreshes
// results in batches.
//
// DestroyInstance releases all servers, then all rendezvous servers, then
// all schedule groups; afterwards InstanceGet throws
// std::runtime_error "KX Instance already destroyed." for the rest of the
// process.
//
// Threads: InstanceGet's first-use creation is safe against concurrent
// first calls; everything else follows the object model's one-call-at-a-
// time rule and blocks the caller while talking to servers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/core/Proxy.h"

namespace API {

class AbstractRefreshableResult;
class KestrixPort;
class KestrixServer;
class Rallex;
class Schedule;
class ScheduleGroup;
class WirelessEndpoint;

class Kestrix : public AbstractObject, public proxy::Proxiable<Kestrix> {
public:
    static constexpr const char* VERSION = "2.24.0";
    static constexpr int kDefaultServerPort = 9002;
    static constexpr int kDefaultRallexPort = 9101;
    static constexpr long long kDefaultTimeout = 10000000000LL;

    static Kestrix* InstanceGet();
    static void DestroyInstance();

    // Deletes the private state when Finalize never ran.
    ~Kestrix() override;

    bool Initialize() override;
    // Servers, then rendezvous servers, then schedule groups.
    bool Finalize() override;

    std::string APIVersionGet() const;

    // Connects and adds a traffic server. A connect failure (refused,
    // unreachable, timed out) raises KestrixServerUnreachable "host:port"
    // without probing, as does a set-up that outlasts the time-out. The
    // client's other connection errors (an unresolvable host, a set-up
    // request on a connection already ended, a connection that fails while
    // a set-up request waits for its reply) probe port 9001 of the host:
    // KestrixServerIncompatible "host" when it accepts TCP, else
    // KestrixServerUnreachable "host:port". Other errors propagate
    // unchanged. On failure the list is unchanged and nothing of the
    // connection remains.
    KestrixServer* ServerAdd(const std::string& host, int port = kDefaultServerPort,
                             long long timeout = kDefaultTimeout);
    std::vector<KestrixServer*> ServerGet();
    int ServerCount() const;
    // Releases the server; a server not in the list is ignored.
    void ServerRemove(KestrixServer& server);
    void ServerRemoveAll();

    // As ServerAdd; each connection error of the set-up raises
    // RallexUnreachable "host:port" without a probe, other errors propagate
    // unchanged.
    Rallex* RallexAdd(const std::string& host, int port = kDefaultRallexPort, long long timeout = kDefaultTimeout);
    std::vector<Rallex*> RallexGet();
    void RallexRemove(Rallex& rallex);
    void RallexRemoveAll();

    ScheduleGroup* ScheduleGroupCreate();
    std::vector<ScheduleGroup*> ScheduleGroupGet();

    // Grouped by server; the first failing server call ends the operation.
    // A null entry raises PrivateExceptions::NullPointerException before
    // anything is sent.
    void PortsStart(const std::vector<KestrixPort*>& ports);
    void PortsStop(const std::vector<KestrixPort*>& ports);
    void PortsStartAll();
    void PortsStopAll();
    void SchedulesStart(const std::vector<Schedule*>& schedules);
    void SchedulesStop(const std::vector<Schedule*>& schedules);

    void WirelessEndpointsPrepare(const std::vector<WirelessEndpoint*>& endpoints);
    void WirelessEndpointsPrepareAsync(const std::vector<WirelessEndpoint*>& endpoints);
    // Starts the endpoints of one rendezvous server at their common time
    // and returns that time on the local clock (nanoseconds since the
    // epoch); PrivateExceptions::NotImplemented for endpoints of several
    // rendezvous servers, before anything is sent.
    long long WirelessEndpointsStart(const std::vector<WirelessEndpoint*>& endpoints);
    // WirelessEndpointsStart, then sleeps until the returned time.
    void WirelessEndpointsStartAndWait(const std::vector<WirelessEndpoint*>& endpoints);

    void ResultsRefresh(const std::vector<AbstractRefreshableResult*>& results);

protected:
    // A root outside the process-wide one (tests); scripts use InstanceGet.
    Kestrix();

private:
    struct Impl;
    Impl* impl_;
};

namespace Detail {
// The process-wide holder, creating the root on first use.
std::shared_ptr<ChildObject<Kestrix>>& GetKXPtr();
}  // namespace Detail

}  // namespace API
