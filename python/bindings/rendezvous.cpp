// api/rendezvous: the rendezvous connection's endpoint directory, wireless
// endpoints (their scenario commands, settings, locks, logs and
// capabilities), their list type and the conversions of the endpoint
// enumerations.
#include <vector>

#include "api/rendezvous/EndpointEnumerations.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "api/server/Capability.h"
#include "api/server/Rallex.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;

// WirelessEndpoint is bound under AbstractObject. RallexGet and DeviceIdentifierGet are its only
// kLocal rows; every other method below is kWait. Its commands come in pairs: the Async row sends
// the command unless one is pending, and the plain row does the same and then waits. So
// PrepareAsync followed by Prepare sends one command and collects its reply, and after a
// ResponseTimeout the next Prepare waits for that same reply instead of sending again. Among the
// KX_TYPED setters, the heartbeat ones take Int64, the two scenario ones take StdInt64, and only
// ScenarioDurationSet is marked const.
KX_CLASS(WirelessEndpoint, API::WirelessEndpoint, API::AbstractObject)

namespace {
using WirelessEndpointVector = std::vector<API::WirelessEndpoint*>;
}  // namespace

// WirelessEndpointList is the type the Devices* rows take through KX_RALLEX_ENDPOINTS_PARAM and
// the type DeviceListGet returns, ordered by device identifier. It gets the append, empty, size,
// clear, push-back and erase rows but not KX_VECTOR_STANDARD. A Devices* row refuses the whole
// list: one endpoint of another connection raises ConfigError, and nothing is sent for any entry.
// DeviceDestroy instead accepts an endpoint of any connection and releases it on its owner. The
// entry then stays in any list holding it, but the object is invalid. Example:
// DevicesPrepare(endpoints), then DevicesStart(endpoints), returns one common start in server
// nanoseconds.
KX_VECTOR(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_APPEND(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_EMPTY(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_SIZE(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_CLEAR(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_PUSH_BACK(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_ERASE(WirelessEndpointList, WirelessEndpointVector)

KX_ROW(ConvertToString, kLocal, nullptr, &API::ConvertToString)
KX_ROW(ConvertLogLevelFromString, kLocal, nullptr, &API::ConvertLogLevelFromString)
KX_ROW(NetworkInterfaceTypeToString, kLocal, nullptr, &API::NetworkInterfaceTypeToString)

// ---- The endpoint directory of a rendezvous connection ----

// The list the Devices* rows take, refused whole for an endpoint of another
// connection.
#define KX_RALLEX_ENDPOINTS_PARAM KX_PARAM("endpoints", "endpoints of this rendezvous connection", "WirelessEndpointList")
#define KX_RALLEX_FOREIGN_ENDPOINT ":raises ConfigError: for an endpoint of another connection (nothing is sent)\n"

KX_METHOD(
    Rallex, DeviceGet, kWait,
    KX_DOC_PARAMS("Returns the Wireless Endpoint with this device identifier, creating it on the server when this "
                  "connection has none yet. The connection owns it." KX_EXAMPLE("endpoint = rallex.DeviceGet(device_id)"),
                  KX_PARAM("deviceIdentifier", "the device identifier, compared byte for byte", "str"),
                  "WirelessEndpoint")
    ":raises ConfigError: when the server knows no device of that identifier\n")
KX_METHOD(Rallex, DeviceListGet, kWait,
          KX_DOC("Adds a Wireless Endpoint for every endpoint the server lists that this connection lacks, then "
                 "returns all of this connection's endpoints, ordered by device identifier." KX_EXAMPLE(
                     "endpoints = rallex.DeviceListGet()"),
                 "WirelessEndpointList"))
KX_METHOD(Rallex, DeviceIdentifiersGet, kWait,
          KX_DOC("Returns the device identifiers registered on the server." KX_EXAMPLE(
                     "identifiers = rallex.DeviceIdentifiersGet()"),
                 "StringList"))
KX_METHOD(Rallex, DeviceListLengthGet, kWait,
          KX_DOC("Returns the number of devices the server lists." KX_EXAMPLE("count = rallex.DeviceListLengthGet()"),
                 "int"))
KX_TYPED(
    Rallex, DeviceDestroy, kWait,
    KX_DOC_PARAMS("Releases this Wireless Endpoint on the connection that owns it; the endpoint object is invalid "
                  "afterwards." KX_EXAMPLE("rallex.DeviceDestroy(endpoint)"),
                  KX_PARAM("endpoint",
                           "an endpoint of this or another rendezvous connection; one released already is ignored",
                           "WirelessEndpoint"),
                  "None"),
    void(Removed<API::WirelessEndpoint>))
KX_METHOD(
    Rallex, DevicesPrepareAsync, kWait,
    KX_DOC_PARAMS("Asks each Wireless Endpoint of the list, in order, to prepare its scenario, without waiting."
                  KX_EXAMPLE("rallex.DevicesPrepareAsync(endpoints)"),
                  KX_RALLEX_ENDPOINTS_PARAM, "None") KX_RALLEX_FOREIGN_ENDPOINT)
KX_METHOD(Rallex, DevicesPrepare, kWait,
          KX_DOC_PARAMS("Prepares the scenario of each Wireless Endpoint of the list, in order, waiting for each."
                        KX_EXAMPLE("rallex.DevicesPrepare(endpoints)"),
                        KX_RALLEX_ENDPOINTS_PARAM, "None") KX_RALLEX_FOREIGN_ENDPOINT)
KX_METHOD(Rallex, DevicesStart, kWait,
          KX_DOC_PARAMS("Starts the Wireless Endpoints of the list at one common time, which it returns in nanoseconds "
                        "since the epoch in the server's clock." KX_EXAMPLE("start = rallex.DevicesStart(endpoints)"),
                        KX_RALLEX_ENDPOINTS_PARAM, "int") KX_RALLEX_FOREIGN_ENDPOINT)
KX_METHOD(Rallex, DevicesStartAll, kWait,
          KX_DOC("Starts every Wireless Endpoint of this connection at one common time, which it returns in "
                 "nanoseconds since the epoch in the server's clock." KX_EXAMPLE("start = rallex.DevicesStartAll()"),
                 "int"))

// ---- Wireless endpoints ----

KX_METHOD(
    WirelessEndpoint, RallexGet, kLocal,
    KX_DOC("Returns the rendezvous connection of this Wireless Endpoint." KX_EXAMPLE("rallex = endpoint.RallexGet()"),
           "Rallex"))
KX_METHOD(WirelessEndpoint, DeviceIdentifierGet, kLocal,
          KX_DOC("Returns the device identifier of this Wireless Endpoint." KX_EXAMPLE(
                     "device_id = endpoint.DeviceIdentifierGet()"),
                 "str"))

// Scenario
KX_METHOD(
    WirelessEndpoint, Prepare, kWait,
    KX_DOC("Prepares the scenario, sending the command unless one is pending, and waits for the reply. When it "
           "does not come in time, ResponseTimeout is raised and the next call waits for the same reply." KX_EXAMPLE(
               "endpoint.Prepare()"),
           "None"))
KX_METHOD(
    WirelessEndpoint, PrepareAsync, kWait,
    KX_DOC("Sends the prepare command unless one is pending, without waiting; Prepare collects the reply." KX_EXAMPLE(
               "endpoint.PrepareAsync()"),
           "None"))
KX_METHOD(WirelessEndpoint, Start, kWait,
          KX_DOC("Starts the scenario, sending the command unless one is pending, and waits for the reply: the start "
                 "time in nanoseconds since the epoch in the server's clock." KX_EXAMPLE("start = endpoint.Start()"),
                 "int"))
KX_METHOD(WirelessEndpoint, StartAsync, kWait,
          KX_DOC("Sends the start command unless one is pending, without waiting; Start collects the reply." KX_EXAMPLE(
                     "endpoint.StartAsync()"),
                 "None"))
KX_METHOD(WirelessEndpoint, Stop, kWait,
          KX_DOC("Stops the scenario, sending the command unless one is pending, and waits for the reply." KX_EXAMPLE(
                     "endpoint.Stop()"),
                 "None"))
KX_METHOD(WirelessEndpoint, StopAsync, kWait,
          KX_DOC("Sends the stop command unless one is pending, without waiting; Stop collects the reply." KX_EXAMPLE(
                     "endpoint.StopAsync()"),
                 "None"))
KX_METHOD(WirelessEndpoint, ResultGet, kWait,
          KX_DOC("Has the server collect the results, sending the command unless one is pending, and waits for the "
                 "reply." KX_EXAMPLE("endpoint.ResultGet()"),
                 "None"))
KX_METHOD(
    WirelessEndpoint, ResultAsyncGet, kWait,
    KX_DOC(
        "Sends the result collection unless one is pending, without waiting; ResultGet collects the reply." KX_EXAMPLE(
            "endpoint.ResultAsyncGet()"),
        "None"))
KX_METHOD(WirelessEndpoint, ResultClear, kWait,
          KX_DOC("Clears the results kept for this Wireless Endpoint." KX_EXAMPLE("endpoint.ResultClear()"), "None"))
KX_METHOD(WirelessEndpoint, StatusGet, kWait,
          KX_DOC("Returns the state of the endpoint: one of the DeviceStatus_ values." KX_EXAMPLE(
                     "status = endpoint.StatusGet()"),
                 "int"))

// Settings
KX_TYPED(WirelessEndpoint, HeartbeatIntervalSet, kWait,
         KX_DOC_PARAMS("Sets the heartbeat interval in nanoseconds." KX_EXAMPLE("endpoint.HeartbeatIntervalSet(2000000000)"),
                       KX_PARAM("interval", "nanoseconds between two heartbeats of the endpoint", "int"), "None"),
         void(Int64))
KX_METHOD(
    WirelessEndpoint, HeartbeatIntervalGet, kWait,
    KX_DOC("Returns the heartbeat interval in nanoseconds." KX_EXAMPLE("interval = endpoint.HeartbeatIntervalGet()"),
           "int"))
KX_TYPED(WirelessEndpoint, HeartbeatMaxFailcountSet, kWait,
         KX_DOC_PARAMS("Sets how many heartbeats may fail in a row." KX_EXAMPLE("endpoint.HeartbeatMaxFailcountSet(5)"),
                       KX_PARAM("count", "the number of heartbeats in a row that may fail", "int"), "None"),
         void(Int64))
KX_METHOD(
    WirelessEndpoint, HeartbeatMaxFailcountGet, kWait,
    KX_DOC("Returns how many heartbeats may fail in a row." KX_EXAMPLE("count = endpoint.HeartbeatMaxFailcountGet()"),
           "int"))
KX_METHOD(
    WirelessEndpoint, HeartbeatCountGet, kWait,
    KX_DOC("Returns how many heartbeats the endpoint has sent." KX_EXAMPLE("count = endpoint.HeartbeatCountGet()"),
           "int"))
KX_METHOD(WirelessEndpoint, HeartbeatTimestampLastGet, kWait,
          KX_DOC("Returns the time of the last heartbeat in nanoseconds since the epoch." KX_EXAMPLE(
                     "last = endpoint.HeartbeatTimestampLastGet()"),
                 "int"))
KX_TYPED(WirelessEndpoint, ScenarioDurationSet, kWait,
         KX_DOC_PARAMS("Sets the scenario duration in nanoseconds; 0 runs until stopped." KX_EXAMPLE(
                           "endpoint.ScenarioDurationSet(60000000000)"),
                       KX_PARAM("duration", "nanoseconds; 0 runs the scenario until it is stopped", "int"), "None"),
         void(StdInt64) const)
KX_METHOD(
    WirelessEndpoint, ScenarioDurationGet, kWait,
    KX_DOC("Returns the scenario duration in nanoseconds." KX_EXAMPLE("duration = endpoint.ScenarioDurationGet()"),
           "int"))
KX_TYPED(WirelessEndpoint, ScenarioHeartbeatIntervalSet, kWait,
         KX_DOC_PARAMS("Sets the heartbeat interval during a scenario in nanoseconds; 0 sends none." KX_EXAMPLE(
                           "endpoint.ScenarioHeartbeatIntervalSet(5000000000)"),
                       KX_PARAM("interval", "nanoseconds between two heartbeats while a scenario runs; 0 sends none",
                                "int"),
                       "None")
             ":raises UnsupportedFeature: when the server does not offer the setting (nothing is sent)\n",
         void(StdInt64))
KX_METHOD(WirelessEndpoint, ScenarioHeartbeatIntervalGet, kWait,
          KX_DOC("Returns the heartbeat interval during a scenario in nanoseconds; 0 when the server does not know "
                 "it." KX_EXAMPLE("interval = endpoint.ScenarioHeartbeatIntervalGet()"),
                 "int"))
KX_METHOD(WirelessEndpoint, Lock, kWait,
          KX_DOC_PARAMS("Locks (True) or unlocks (False) the endpoint for this user." KX_EXAMPLE("endpoint.Lock(True)"),
                        KX_PARAM("lock", "True to lock, False to unlock", "bool"), "None"))
KX_METHOD(WirelessEndpoint, LockGet, kWait,
          KX_DOC("Returns whether the endpoint is locked." KX_EXAMPLE("locked = endpoint.LockGet()"), "bool"))
KX_METHOD(WirelessEndpoint, LockIsOwner, kWait,
          KX_DOC("Returns whether this user holds the endpoint's lock." KX_EXAMPLE("mine = endpoint.LockIsOwner()"),
                 "bool"))
KX_METHOD(WirelessEndpoint, LockTry, kWait,
          KX_DOC_PARAMS("Sets the lock to the first argument when its state is the second; returns whether it did."
                        KX_EXAMPLE("locked = endpoint.LockTry(True, False)"),
                        KX_PARAM("lock", "the state to set: True locked, False unlocked", "bool")
                            KX_PARAM("expected", "the state the lock must be in for the change: True locked, False "
                                                 "unlocked",
                                     "bool"),
                        "bool"))
KX_METHOD(WirelessEndpoint, LockOwnerGet, kWait,
          KX_DOC("Returns who holds the endpoint's lock; empty when nobody does." KX_EXAMPLE(
                     "owner = endpoint.LockOwnerGet()"),
                 "str"))
KX_METHOD(WirelessEndpoint, LogLevelSet, kWait,
          KX_DOC_PARAMS("Sets the endpoint's log level, one of the LogLevel_ values." KX_EXAMPLE(
                            "endpoint.LogLevelSet(kestrix.LogLevel_Debug)"),
                        KX_PARAM("level", "LogLevel_Debug (0), LogLevel_Info (1), LogLevel_Warning (2), LogLevel_Error "
                                          "(3) or LogLevel_Critical (4)",
                                 "int"),
                        "None")
              ":raises ConfigError: for any other value (nothing is sent)\n")
KX_METHOD(WirelessEndpoint, LogLevelGet, kWait,
          KX_DOC("Returns the endpoint's log level, one of the LogLevel_ values." KX_EXAMPLE(
                     "level = endpoint.LogLevelGet()"),
                 "int"))
KX_METHOD(WirelessEndpoint, LogGet, kWait,
          KX_DOC("Returns the endpoint's log." KX_EXAMPLE("log = endpoint.LogGet()"), "str"))
KX_METHOD(WirelessEndpoint, LogClear, kWait,
          KX_DOC("Clears the endpoint's log." KX_EXAMPLE("endpoint.LogClear()"), "None"))
KX_METHOD(WirelessEndpoint, AppVersionGet, kWait,
          KX_DOC("Returns the version of the endpoint's application." KX_EXAMPLE("version = endpoint.AppVersionGet()"),
                 "str"))

// Capabilities
KX_METHOD(WirelessEndpoint, CapabilityListGet, kWait,
          KX_DOC("Returns the capabilities of this Wireless Endpoint." KX_EXAMPLE(
                     "capabilities = endpoint.CapabilityListGet()"),
                 "CapabilityList"))
KX_METHOD(WirelessEndpoint, CapabilityGetByName, kWait,
          KX_DOC_PARAMS("Returns the capability of this exact name." KX_EXAMPLE(
                            "capability = endpoint.CapabilityGetByName(\"IPv4\")"),
                        KX_PARAM("name", "the capability's name, compared exactly (case counts), for example \"IPv4\"",
                                 "str"),
                        "Capability")
              ":raises ConfigError: when the endpoint has no capability of that name (\"Capability <name> is not "
              "available!\")\n")
KX_METHOD(WirelessEndpoint, CapabilityIsSupported, kWait,
          KX_DOC_PARAMS("Returns whether the capability of this name is present and supported." KX_EXAMPLE(
                            "supported = endpoint.CapabilityIsSupported(\"IPv4\")"),
                        KX_PARAM("name", "the capability's name, compared exactly (case counts); an unknown name "
                                         "gives False",
                                 "str"),
                        "bool"))
