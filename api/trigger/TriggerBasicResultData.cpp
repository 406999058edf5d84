/*
 * Holds one counter map of a basic trigger with its result type, and completes a missing
 * IntervalDuration from the trigger's history while it is constructed. Both constructors fill the
 * map first and then take the object off the parent's child list; the snapshot's Install lists it
 * again. The counter getters of the base class read the map through CountersRef, and update later
 * swaps in a new map without filling anything. The history is the parent itself, or is reached
 * through the owner of a parent snapshot.
 */
#include "api/trigger/TriggerBasicResultData.h"

#include <utility>

#include "api/core/Exception.h"
#include "api/trigger/TriggerBasicResultOwner.h"
#include "api/trigger/TriggerBasicResultHistory.h"
#include "api/trigger/TriggerBasicResultSnapshot.h"

namespace API {

namespace TriggerDataWire = Orvanta::Communication::Trigger;

// The snapshot's constructor: `askServer` false is used for a local clear, so that building the
// sample sends nothing.
TriggerBasicResultData::TriggerBasicResultData(TriggerBasicResultSnapshot& snapshot, CounterMap counters,
                                               ResultDataType type, bool askServer)
    : AbstractObject(snapshot, "TriggerBasicResult"), state_(new State{type, std::move(counters)}) {
    FillIntervalDuration(askServer);
    snapshot.UnregisterChild(this);
}

// A history sample always asks the history for its interval when the map lacks one.
TriggerBasicResultData::TriggerBasicResultData(TriggerBasicResultHistory& history, CounterMap counters,
                                               ResultDataType type)
    : AbstractObject(history, "TriggerBasicResult"), state_(new State{type, std::move(counters)}) {
    FillIntervalDuration(true);
    history.UnregisterChild(this);
}

TriggerBasicResultData::~TriggerBasicResultData() = default;

void TriggerBasicResultData::FillIntervalDuration(bool askServer) {
    CounterMap& counters = state_->counters;
    // A map that already carries IntervalDuration is kept exactly as received.
    if (counters.contains(TriggerDataWire::CounterId::IntervalDuration)) return;
    if (!askServer) {
        // Without the server, only an interval already cached in an existing history is copied.
        // Any missing link (a parent that is not a snapshot, an owner that is not a trigger, no
        // history yet, or no cached interval) leaves the counter missing, and IntervalDurationGet
        // then throws.
        const auto* snapshot = dynamic_cast<const TriggerBasicResultSnapshot*>(ParentGet());
        const auto* trigger = snapshot ? dynamic_cast<const TriggerBasicResultOwner*>(&snapshot->OwnerGet()) : nullptr;
        const TriggerBasicResultHistory* history = trigger ? trigger->ResultHistoryHeld() : nullptr;
        if (history && history->SamplingIntervalDurationHeld()) {
            counters[TriggerDataWire::CounterId::IntervalDuration] = *history->SamplingIntervalDurationHeld();
        }
        return;
    }
    // The history first (it may be created here), then the slot, then the
    // value: a full map fails after the history was found.
    TriggerBasicResultHistory* history = ResultHistoryGet();
    long long& slot = counters[TriggerDataWire::CounterId::IntervalDuration];
    // When the interval is not yet cached, this can send "Trigger.GetIntervalDuration".
    slot = history->SamplingIntervalDurationGet();
}

bool TriggerBasicResultData::Initialize() {
    // The lambda captures `this`, so the attribute reads the current type each time it is shown.
    RegisterAttribute("Snapshot.Type", [this] { return TypeGet(); });
    KESTRIX_COUNTER_RESULT_ROWS(KESTRIX_COUNTER_ATTRIBUTE, KESTRIX_COUNTER_ATTRIBUTE)
    return AbstractObject::Initialize();
}

bool TriggerBasicResultData::Finalize() {
    // The state goes before the base finalisation. Later reads of the type or the counters find no
    // state.
    state_.Release();
    return AbstractObject::Finalize();
}

// Does nothing: the snapshot or the history replaces or updates this object, and it never fetches
// by itself.
void TriggerBasicResultData::RefreshImpl() {}

ResultDataType TriggerBasicResultData::TypeGet() const { return state_->type; }

// Callers must handle the exception thrown at the end. The cast removes const because a snapshot
// parent may have to create the history.
TriggerBasicResultHistory* TriggerBasicResultData::ResultHistoryGet() const {
    const AbstractObject* parent = ParentGet();
    if (auto* history = dynamic_cast<const TriggerBasicResultHistory*>(parent)) {
        return const_cast<TriggerBasicResultHistory*>(history);
    }
    if (auto* snapshot = dynamic_cast<const TriggerBasicResultSnapshot*>(parent)) {
        // The owner's ResultHistoryGet creates the history on first use, which fetches it once
        // from the server.
        if (auto* trigger = dynamic_cast<TriggerBasicResultOwner*>(&snapshot->OwnerGet())) {
            return trigger->ResultHistoryGet();
        }
    }
    throw PrivateExceptions::NullPointerException("TriggerBasicResultHistory");
}

std::int64_t TriggerBasicResultData::IntervalDurationGet() const {
    return Counter(TriggerDataWire::CounterId::IntervalDuration);
}

// A map that lacks IntervalDuration stays without it after this call.
void TriggerBasicResultData::update(const CounterMap& counters) { state_->counters = counters; }

// The counter base class reads every counter through this reference.
const TriggerBasicResultData::CounterMap& TriggerBasicResultData::CountersRef() const { return state_->counters; }

}  // namespace API
