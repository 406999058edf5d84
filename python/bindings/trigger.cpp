// api/trigger: basic triggers and frame-size distribution triggers, their
// list types, snapshots, history and samples. Every object handed out is
// borrowed: the port owns its triggers, a trigger its snapshot and
// history, a snapshot or history its samples. A handle whose object was
// released (samples after Clear, ResultClear, an accepted filter or a new
// sampling interval; results of a removed trigger) raises ReferenceError.
#include <vector>

#include "api/trigger/TriggerBasic.h"
#include "api/trigger/TriggerBasicResultData.h"
#include "api/trigger/TriggerBasicResultHistory.h"
#include "api/trigger/TriggerBasicResultSnapshot.h"
#include "api/trigger/TriggerSizeDistribution.h"
#include "api/trigger/TriggerSizeDistributionResultSnapshot.h"
#include "python/runtime/ResultRows.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::TriggerBasic;
using API::TriggerBasicResultData;
using API::TriggerBasicResultHistory;
using API::TriggerBasicResultSnapshot;
using API::TriggerSizeDistribution;
using API::TriggerSizeDistributionResultSnapshot;

// Both trigger classes are listed with Trigger and Rx ahead of AbstractObject and both get
// FilterSet, FilterGet, ResultClear and ResultGet rows below, but only TriggerBasic has
// ResultHistoryGet. Their ResultClear docstrings give opposite orders: the basic trigger resets
// its local snapshot and history before the server, the size-distribution trigger the server
// before its local snapshot. Both FilterSet docstrings come from KX_RX_FILTER_DOC, whose More text
// lands after its first sentence; only the basic trigger's adds that an accepted filter resets
// counters and drops held samples.
KX_CLASS(TriggerBasic, TriggerBasic, API::Trigger, API::Rx, API::AbstractObject)
KX_CLASS(TriggerSizeDistribution, TriggerSizeDistribution, API::Trigger, API::Rx, API::AbstractObject)
KX_CLASS(TriggerBasicResultSnapshot, TriggerBasicResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(TriggerBasicResultData, TriggerBasicResultData, API::AbstractObject)
KX_CLASS(TriggerBasicResultHistory, TriggerBasicResultHistory, API::AbstractRefreshableResult)
KX_CLASS(TriggerSizeDistributionResultSnapshot, TriggerSizeDistributionResultSnapshot,
         API::AbstractRefreshableResult)

namespace {
using TriggerBasicVector = std::vector<TriggerBasic*>;
using TriggerSizeDistributionVector = std::vector<TriggerSizeDistribution*>;
}  // namespace

// Each list wraps a std::vector of raw pointers, which deletes nothing, so triggers and samples
// read from a list remain owned by the port, trigger or history. No sample list is declared for
// the size-distribution trigger, whose only result row is its snapshot. A basic sample's TypeGet
// is bound below by a lambda that casts the enumeration to int, so Python receives a plain integer
// to compare.
KX_VECTOR(TriggerBasicList, TriggerBasicVector)
KX_VECTOR_EMPTY(TriggerBasicList, TriggerBasicVector)
KX_VECTOR_SIZE(TriggerBasicList, TriggerBasicVector)
KX_VECTOR(TriggerSizeDistributionList, TriggerSizeDistributionVector)
KX_VECTOR_EMPTY(TriggerSizeDistributionList, TriggerSizeDistributionVector)
KX_VECTOR(TriggerBasicResultDataList, std::vector<TriggerBasicResultData*>)
KX_VECTOR_EMPTY(TriggerBasicResultDataList, std::vector<TriggerBasicResultData*>)
KX_VECTOR_SIZE(TriggerBasicResultDataList, std::vector<TriggerBasicResultData*>)

#define KX_RX_FILTER_DOC(More)                                                                          \
    "\n\nSets the receiver's BPF filter: only the frames that match it are counted." More              \
    KX_EXAMPLE("trigger.FilterSet(\"udp and dst port 9000\")")                                          \
    "\n\n:param filter: a BPF filter text; the empty text matches every frame\n"                        \
    ":type filter: str\n:raises ConfigError: when the server refuses the filter\n"

// Triggers
KX_METHOD(TriggerBasic, FilterSet, kWait,
          KX_RX_FILTER_DOC("\n\nAn accepted filter resets the counters and drops the samples held."))
KX_METHOD(TriggerBasic, FilterGet, kLocal,
          KX_DOC("Returns the trigger's current filter." KX_EXAMPLE("text = trigger.FilterGet()"), "str"))
KX_METHOD(TriggerBasic, ResultClear, kWait,
          "\n\nResets the counters to zero: the snapshot and history held locally first, then the server's."
          KX_EXAMPLE("trigger.ResultClear()") "\n")
KX_METHOD(TriggerBasic, ResultGet, kWait,
          KX_DOC("Returns the current cumulative counters, made and fetched on first use."
                 KX_EXAMPLE("snapshot = trigger.ResultGet()"),
                 "TriggerBasicResultSnapshot"))
KX_METHOD(TriggerBasic, ResultHistoryGet, kWait,
          KX_DOC("Returns the cumulative and interval counters over time, made and fetched on first use."
                 KX_EXAMPLE("history = trigger.ResultHistoryGet()"),
                 "TriggerBasicResultHistory"))
KX_METHOD(TriggerSizeDistribution, FilterSet, kWait, KX_RX_FILTER_DOC(""))
KX_METHOD(TriggerSizeDistribution, FilterGet, kLocal,
          KX_DOC("Returns the receiver's current filter." KX_EXAMPLE("text = trigger.FilterGet()"), "str"))
KX_METHOD(TriggerSizeDistribution, ResultClear, kWait,
          "\n\nResets the receiver's counters on the server, then the snapshot held locally."
          KX_EXAMPLE("trigger.ResultClear()") "\n")
KX_METHOD(TriggerSizeDistribution, ResultGet, kWait,
          KX_DOC("Returns the cumulative counters per frame size, made and fetched on first use."
                 KX_EXAMPLE("snapshot = trigger.ResultGet()"),
                 "TriggerSizeDistributionResultSnapshot"))

// Basic trigger results
KX_RESULT_SNAPSHOT_ROWS(TriggerBasicResultSnapshot, "received", KX_EXAMPLE)
KX_RESULT_INTERVAL_ROW(TriggerBasicResultSnapshot, KX_EXAMPLE)
KX_RESULT_SAMPLE_ROWS(TriggerBasicResultData, "received", KX_EXAMPLE)
KX_RESULT_INTERVAL_ROW(TriggerBasicResultData, KX_EXAMPLE)
KX_ROW(TriggerBasicResultData_TypeGet, kLocal, nullptr,
       [](This<const TriggerBasicResultData> h) { return static_cast<int>(h.p->TypeGet()); })
KX_RESULT_HISTORY_ROWS(TriggerBasicResultHistory, TriggerBasicResultData, KX_EXAMPLE, StdSizeT)

// Size distribution snapshot
KX_RESULT_SIZE_SNAPSHOT_ROWS(TriggerSizeDistributionResultSnapshot, "received", KX_EXAMPLE)
