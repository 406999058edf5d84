// Example requests of the rendezvous daemon and endpoint commands
// (core/Examples.h), on the first default agent, locked and prepared by the
// setup.
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

// The examples are filled into the server's ExampleBook: a setup, followed by groups of example
// calls.
KESTRIX_TESTSERVER_EXAMPLES(rendezvous) {
    ExampleBook& book = server.examples();
    const auto caller = wire::Text("tester@example-host");
    // The examples use the device id of the first default endpoint, so they rely on the default
    // scenario.
    const auto device = wire::Text(Scenario::DefaultEndpoints().front().deviceId);
    // This refers to the handle that the setup's Create keeps under the name "endpoint".
    const ExampleArgument endpoint = Kept("endpoint");
    // The steps run in order. Create keeps its handle, then Lock and Prepare leave it locked by
    // the caller and prepared, as the start examples need.
    book.addSetup({{"MobileDevice.Create", {caller, device}, "endpoint"},
                   {"MobileDevice.Lock", {endpoint, wire::Int32(1)}},
                   {"MobileDevice.Prepare", {endpoint}}});
    // These daemon commands take no arguments, so each one is an example with an empty list.
    for (const char* command :
         {"RLDaemon.GetCurrentTimestamp", "RLDaemon.GetRegisteredDeviceIdentifiers", "RLDaemon.GetDeviceListSize",
          "RLDaemon.GetUsers", "RLDaemon.GetType", "RLDaemon.GetSeries", "RLDaemon.GetVersion",
          "RLDaemon.GetMachineId", "RLDaemon.GetServiceID", "RLDaemon.GetManagementIPAddresses"}) {
        book.add({{command, {}}});
    }
    // The endpoint's id as a list of one.
    book.add({{"RLDaemon.GetDevices", {caller}},
              {"RLDaemon.StartMobileDevices", {endpoint}},
              {"MobileDevice.Create", {caller, device}},
              {"MobileDevice.Destroy", {Kept("MobileDevice.Create")}}});
    // These endpoint commands are each run on the kept endpoint handle.
    book.add(ExamplesOn("endpoint", {"MobileDevice.Stop", "MobileDevice.Prepare", "MobileDevice.Start",
                                     "MobileDevice.StateGet", "MobileDevice.GetResult", "MobileDevice.ClearResult",
                                     "MobileDevice.DeviceIdGet", "MobileDevice.CapabilitiesGet",
                                     "MobileDevice.AppVersionGet", "MobileDevice.DeviceTypeGet",
                                     "MobileDevice.DeviceOsTypeGet", "MobileDevice.DeviceBatteryLevelGet",
                                     "MobileDevice.DeviceOsVersionGet", "MobileDevice.DeviceGivenNameGet"}));
    // The value is two seconds in the settings' nanosecond units, and it is used for the interval,
    // the duration and the scenario interval.
    const auto second = wire::Int64(2000000000);
    // The caller already holds the lock, so Lock changes nothing and TryLock [1, 1] answers 1. A
    // log level of 100 is the lowest code allowed.
    book.add({{"MobileDevice.SetHeartbeatInterval", {endpoint, second}},
              {"MobileDevice.SetHeartbeatMaxFailCount", {endpoint, wire::Int64(5)}},
              {"MobileDevice.ScenarioDurationSet", {endpoint, second}},
              {"MobileDevice.SetScenarioHeartbeatInterval", {endpoint, second}},
              {"MobileDevice.Lock", {endpoint, wire::Int32(1)}},
              {"MobileDevice.TryLock", {endpoint, wire::Int32(1), wire::Int32(1)}},
              {"MobileDevice.LogLevelSet", {endpoint, wire::Int32(100)}}});
    // These read back the settings and lock state on the endpoint, and finish by clearing its log.
    book.add(ExamplesOn("endpoint",
                        {"MobileDevice.GetHeartbeatInterval", "MobileDevice.GetHeartbeatMaxFailCount",
                         "MobileDevice.GetHeartbeatCount", "MobileDevice.GetHeartbeatLastTimestamp",
                         "MobileDevice.ScenarioDurationGet", "MobileDevice.GetScenarioHeartbeatInterval",
                         "MobileDevice.LockGet", "MobileDevice.LockIsOwner", "MobileDevice.LockOwnerGet",
                         "MobileDevice.LogLevelGet", "MobileDevice.LogGet", "MobileDevice.LogClear"}));
}

}  // namespace testserver
}  // namespace kestrix
