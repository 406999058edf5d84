/*
 * Implements the interface monitor. The constructor creates the server-side monitor under its
 * interface after checking that the server lists the create command. InterfaceMonitorImpl keeps
 * the filters, the enabled flags, the sampling helper, and the snapshot and history, made on first
 * use. Each control setter sends through Detail::SendListed and then stores the value, so the
 * filter and enabled getters answer from the impl without a round trip. Start and ResultClear
 * require their command before emptying any result object, so an unsupported command leaves the
 * results untouched. The file ends with the interface and server entry points for creating and
 * destroying monitors.
 */
#include "api/monitor/InterfaceMonitor.h"

#include <tuple>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/monitor/InterfaceMonitorResultHistory.h"
#include "api/monitor/InterfaceMonitorResultSnapshot.h"
#include "api/monitor/MonitorSampling.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixInterfaceImpl.h"
#include "api/server/KestrixServer.h"
#include "communication/InterfaceMonitorTypes.h"

namespace API {

namespace MonitorCommands = Orvanta::Communication::InterfaceMonitor;

namespace {
Orvanta::RPC::RemoteId CreateMonitor(KestrixInterface& interface) {
    const Orvanta::RPC::Client& client = interface.getClient();
    // Checked before sending: a server that does not list the command yields UnsupportedFeature
    // and no message.
    if (!client.hasCommand<MonitorCommands::Create>()) throw UnsupportedFeature("InterfaceMonitor");
    return client.do_send<MonitorCommands::Create>(std::make_tuple(interface.getRemoteId()));
}
}  // namespace

class InterfaceMonitorImpl {
public:
    // Released in reverse: the filters, the history, then the snapshot.
    ChildObject<InterfaceMonitorResultSnapshot> snapshot;
    ChildObject<InterfaceMonitorResultHistory> history;
    // Empty until a filter setter runs; the getters return this held text, not the server's value.
    std::string rxFilter;
    std::string txFilter;
    // Both directions read as enabled until an enabled setter runs.
    bool rxEnabled = true;
    bool txEnabled = true;
    // Holds the sampling interval and buffer length; each call below passes the monitor in.
    Detail::MonitorSampling sampling;
};

InterfaceMonitor::InterfaceMonitor(KestrixInterface& interface)
    : RemoteObject(interface, "InterfaceMonitor", [&interface] { return CreateMonitor(interface); }) {
    ImplReset(new InterfaceMonitorImpl);
}

InterfaceMonitor::~InterfaceMonitor() = default;

bool InterfaceMonitor::Initialize() {
    // The lambdas call the getters at read time, so the attributes follow the held values.
    RegisterAttribute("Rx.Filter", [this] { return RxFilterGet(); });
    RegisterAttribute("Tx.Filter", [this] { return TxFilterGet(); });
    RegisterAttribute("Rx.Enabled", [this] { return RxEnabledGet(); });
    RegisterAttribute("Tx.Enabled", [this] { return TxEnabledGet(); });
    RegisterAttribute("Sampling.Interval", [this] { return SamplingIntervalDurationGet(); });
    RegisterAttribute("Sampling.BufferLength", [this] { return SamplingBufferLengthGet(); });
    return RemoteObject::Initialize();
}

void InterfaceMonitor::Start() {
    InterfaceMonitorImpl& state = impl();
    // Required before clearing: a server without Start throws here and the results keep their
    // samples.
    getClient().requireCommand<MonitorCommands::Start>();
    // Emptied only when already made; neither result object is created here.
    if (state.snapshot) state.snapshot->Clear();
    if (state.history) state.history->Clear();
    Detail::SendListed<MonitorCommands::Start>(*this);
}

void InterfaceMonitor::Stop() { Detail::SendListed<MonitorCommands::Stop>(*this); }

void InterfaceMonitor::ResultClear() {
    InterfaceMonitorImpl& state = impl();
    getClient().requireCommand<MonitorCommands::ClearCounters>();
    // Same guard as Start, but the history is emptied before the snapshot.
    if (state.history) state.history->Clear();
    if (state.snapshot) state.snapshot->Clear();
    Detail::SendListed<MonitorCommands::ClearCounters>(*this);
}

void InterfaceMonitor::FilterSet(const std::string& filter) {
    InterfaceMonitorImpl& state = impl();
    Detail::SendListed<MonitorCommands::SetFilter>(*this, filter);
    // One command, both held filters change, e.g. FilterSet("tcp") makes RxFilterGet and
    // TxFilterGet both return "tcp".
    state.rxFilter = filter;
    state.txFilter = filter;
}

void InterfaceMonitor::RxFilterSet(const std::string& filter) {
    InterfaceMonitorImpl& state = impl();
    Detail::SendListed<MonitorCommands::SetRxFilter>(*this, filter);
    // Only the receive filter changes; the transmit filter keeps its held value.
    state.rxFilter = filter;
}

void InterfaceMonitor::TxFilterSet(const std::string& filter) {
    InterfaceMonitorImpl& state = impl();
    Detail::SendListed<MonitorCommands::SetTxFilter>(*this, filter);
    state.txFilter = filter;
}

std::string InterfaceMonitor::RxFilterGet() const { return impl().rxFilter; }
std::string InterfaceMonitor::TxFilterGet() const { return impl().txFilter; }

void InterfaceMonitor::RxEnabledSet(bool enabled) {
    InterfaceMonitorImpl& state = impl();
    Detail::SendListed<MonitorCommands::SetRxEnabled>(*this, enabled);
    state.rxEnabled = enabled;
}

void InterfaceMonitor::TxEnabledSet(bool enabled) {
    InterfaceMonitorImpl& state = impl();
    Detail::SendListed<MonitorCommands::SetTxEnabled>(*this, enabled);
    state.txEnabled = enabled;
}

bool InterfaceMonitor::RxEnabledGet() const { return impl().rxEnabled; }
bool InterfaceMonitor::TxEnabledGet() const { return impl().txEnabled; }

void InterfaceMonitor::SamplingIntervalDurationSet(std::int64_t duration) {
    // The sampling helper holds the value.
    impl().sampling.IntervalDurationSet(*this, duration);
}
std::int64_t InterfaceMonitor::SamplingIntervalDurationGet() const {
    return impl().sampling.IntervalDurationGet(*this);
}
void InterfaceMonitor::SamplingBufferLengthSet(std::int64_t length) { impl().sampling.BufferLengthSet(*this, length); }
std::int64_t InterfaceMonitor::SamplingBufferLengthGet() const { return impl().sampling.BufferLengthGet(*this); }

InterfaceMonitorResultSnapshot* InterfaceMonitor::ResultGet() {
    InterfaceMonitorImpl& state = impl();
    // Made once; later calls return the same object.
    if (!state.snapshot) SetChild(state.snapshot, new InterfaceMonitorResultSnapshot(*this));
    return state.snapshot.Get();
}

InterfaceMonitorResultHistory* InterfaceMonitor::ResultHistoryGet() {
    InterfaceMonitorImpl& state = impl();
    if (!state.history) SetChild(state.history, new InterfaceMonitorResultHistory(*this));
    return state.history.Get();
}

// ---- The monitors of an interface and a server ------------------------------

InterfaceMonitor* KestrixInterface::InterfaceMonitorCreate() { return impl().monitors.Add(new InterfaceMonitor(*this)); }

// Delegates to the interface, which creates a new monitor on each call and owns it.
InterfaceMonitor* KestrixServer::InterfaceMonitorCreate(KestrixInterface& interface) {
    return interface.InterfaceMonitorCreate();
}

InterfaceMonitor* KestrixServer::InterfaceMonitorCreate(const std::string& interfaceName) {
    // Looks the interface up by name, then creates the monitor there.
    return InterfaceGetByName(interfaceName)->InterfaceMonitorCreate();
}

void KestrixServer::InterfaceMonitorDestroy(InterfaceMonitor& monitor) {
    // Destruction goes through the monitor's own owning interface, whichever server call made it.
    monitor.GetKestrixInterface()->InterfaceMonitorDestroy(monitor);
}

}  // namespace API
