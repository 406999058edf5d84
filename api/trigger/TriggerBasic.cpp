/*
 * A basic trigger on a port: RemoteObject creates the server object under the port and destroys it
 * with the Destroy command. The filter is held locally, and the snapshot and history children are
 * made on first request and kept in TriggerBasicImpl. The port's add, list and remove for basic
 * triggers are also defined here.
 */
#include "api/trigger/TriggerBasic.h"

#include <tuple>

#include "api/core/ChildObject.h"
#include "api/port/KestrixPort.h"
#include "api/port/KestrixPortImpl.h"
#include "api/trigger/TriggerBasicResultHistory.h"
#include "api/trigger/TriggerBasicResultSnapshot.h"
#include "communication/TriggerCommands.h"

namespace API {

namespace TriggerCommands = Orvanta::Communication::Trigger;

class TriggerBasicImpl {
public:
    // Released in this order by the destructor: the filter, the history,
    // the snapshot (which Finalize empties first).
    ChildObject<TriggerBasicResultSnapshot> snapshot;
    ChildObject<TriggerBasicResultHistory> history;
    // Starts empty and changes only after the server accepts SetFilter; FilterGet reads it without
    // sending a command.
    std::string filter;
};

TriggerBasic::TriggerBasic(KestrixPort& port)
    : RemoteObject(port, "TriggerBasic", CreateUnder<TriggerCommands::CreateBasic>(port),
                   &SendDestroy<TriggerCommands::Destroy>) {
    ImplReset(new TriggerBasicImpl);
}

TriggerBasic::~TriggerBasic() = default;

bool TriggerBasic::Initialize() {
    RegisterAttribute("Filter", [this] { return FilterGet(); });
    return RemoteObject::Initialize();
}

bool TriggerBasic::Finalize() {
    if (TriggerBasicImpl* state = ImplGetIfSet()) state->snapshot.reset();
    return RemoteObject::Finalize();
}

void TriggerBasic::FilterSet(const std::string& filter) {
    TriggerBasicImpl& state = impl();
    // Sent before anything local changes: if it throws, the held filter and the results stay as
    // they were.
    getClient().do_send<TriggerCommands::SetFilter>(std::make_tuple(getRemoteId(), filter));
    state.filter = filter;
    // Drops the counts made under the old filter.
    ResultClear();
}

std::string TriggerBasic::FilterGet() const { return impl().filter; }

void TriggerBasic::ResultClear() {
    TriggerBasicImpl& state = impl();
    // Local results are emptied before the server's counters, so a failing ClearCounters still
    // leaves them empty.
    if (state.history) state.history->Clear();
    if (state.snapshot) state.snapshot->Clear();
    getClient().do_send<TriggerCommands::ClearCounters>(std::make_tuple(getRemoteId()));
}

TriggerBasicResultSnapshot* TriggerBasic::ResultGet() {
    TriggerBasicImpl& state = impl();
    if (!state.snapshot) SetChild(state.snapshot, new TriggerBasicResultSnapshot(*this));
    return state.snapshot.Get();
}

TriggerBasicResultHistory* TriggerBasic::ResultHistoryGet() {
    TriggerBasicImpl& state = impl();
    if (!state.history) SetChild(state.history, new TriggerBasicResultHistory(*this));
    return state.history.Get();
}

// The sampling settings live on the history, so asking for them makes the history if needed.
ResultSampling* TriggerBasic::ResultSamplingGet() { return ResultHistoryGet(); }

// Unlike ResultHistoryGet, this never makes the history.
TriggerBasicResultHistory* TriggerBasic::ResultHistoryHeld() const { return impl().history.GetIfSet(); }

TriggerBasic* KestrixPort::RxTriggerBasicAdd() { return impl().add(impl().basicTriggers); }
std::vector<TriggerBasic*> KestrixPort::RxTriggerBasicGet() { return impl().basicTriggers.Objects(); }
void KestrixPort::RxTriggerBasicRemove(TriggerBasic& trigger) { impl().basicTriggers.Remove(&trigger); }

}  // namespace API
