// The result families of the library's areas, run through the shared
// suites of ResultFamilySuite.h.
#include "api/latency/LatencyBasic.h"
#include "api/latency/LatencyBasicResultData.h"
#include "api/latency/LatencyBasicResultHistory.h"
#include "api/latency/LatencyBasicResultSnapshot.h"
#include "api/latency/LatencyDistribution.h"
#include "api/latency/LatencyDistributionResultData.h"
#include "api/latency/LatencyDistributionResultHistory.h"
#include "api/latency/LatencyDistributionResultSnapshot.h"
#include "api/outofsequence/OutOfSequence.h"
#include "api/outofsequence/OutOfSequenceResultData.h"
#include "api/outofsequence/OutOfSequenceResultHistory.h"
#include "api/outofsequence/OutOfSequenceResultSnapshot.h"
#include "api/stream/Frame.h"
#include "api/stream/FrameResultData.h"
#include "api/stream/FrameResultHistory.h"
#include "api/stream/FrameResultSnapshot.h"
#include "api/stream/Stream.h"
#include "api/stream/StreamResultData.h"
#include "api/stream/StreamResultHistory.h"
#include "api/stream/StreamResultSnapshot.h"
#include "api/trigger/TriggerBasic.h"
#include "api/trigger/TriggerBasicResultData.h"
#include "api/trigger/TriggerBasicResultHistory.h"
#include "api/trigger/TriggerBasicResultSnapshot.h"
#include "api/trigger/TriggerSizeDistribution.h"
#include "api/trigger/TriggerSizeDistributionResultSnapshot.h"
#include "tests/api/results/ResultFamilySuite.h"

namespace resultfamily {
namespace {

// ---- the families ----------------------------------------------------------------
//
// A family's traits: its owner and result classes, how to add an owner on
// a port, its command names and the id of its IntervalDuration counter
// (0 for a family without one). Histories also give the WARNING line of a
// sample without a time stamp and whether a sampling setting of -1 counts
// as not asked yet.

struct StreamFamily {
    using Owner = API::Stream;
    using Snapshot = API::StreamResultSnapshot;
    using History = API::StreamResultHistory;
    using Sample = API::StreamResultData;
    // HistoryCommand prepends this to the history command names, so "GetHistoryCounters" becomes
    // "Stream.GetHistoryCounters"; the scripted replies and journal lookups use those full names.
    static constexpr const char* kPrefix = "Stream.";
    // The snapshot's refresh command: ResultGet sends it, the tests script its replies under it,
    // and the batched test expects one "<command>/Batch" request on a server that lists it.
    static constexpr const char* kCounters = "Stream.GetCounters";
    // Sample<Family> sends this id third, after 120 (read back as the time stamp) and 100 (the
    // packet count), with the value 1000; the snapshot test adds it with value 7 only when it is
    // nonzero.
    static constexpr int kIntervalId = 170;
    // When true, a record lacking this counter makes the snapshot fetch GetHistoryCounters and
    // then GetIntervalDuration, and answer the history's interval; when false, IntervalDurationGet
    // raises the unavailable error.
    static constexpr bool kSnapshotIntervalFromHistory = true;
    // Compared word for word with the single captured WARNING line after a reply that holds one
    // sample without counter 120.
    static constexpr const char* kSkipped =
        "StreamResultHistory History: Skipping received snapshot without a time stamp (The counter Timestamp is "
        "unavailable)";
    // When true, three reads of a setting answered -1 send three pairs of get commands; when
    // false, only one pair.
    static constexpr bool kNegativeSettingAskedAgain = true;
    // ResultFamilyTest::add calls this on port "trunk-1-1"; the owner's remote id is what the
    // batched and setter requests must carry.
    static Owner* Add(KestrixPort& port) { return port.TxStreamAdd(); }
};

// The owner is a frame, so each Add also creates a fresh TX stream to hold it.
struct FrameFamily {
    using Owner = API::Frame;
    using Snapshot = API::FrameResultSnapshot;
    using History = API::FrameResultHistory;
    using Sample = API::FrameResultData;
    static constexpr const char* kPrefix = "Frame.";
    static constexpr const char* kCounters = "Frame.GetCumulativeSnapshot";
    static constexpr int kIntervalId = 170;
    static constexpr bool kSnapshotIntervalFromHistory = true;
    static constexpr const char* kSkipped =
        "FrameResultHistory History: Skipping received snapshot without a time stamp (The counter Timestamp is "
        "unavailable)";
    static constexpr bool kNegativeSettingAskedAgain = true;
    // Each call adds its own stream, so two owners never share a parent stream.
    static Owner* Add(KestrixPort& port) { return port.TxStreamAdd()->FrameAdd(); }
};

// The warning text here ends without the "(The counter Timestamp is unavailable)" suffix that the
// other families carry.
struct TriggerBasicFamily {
    using Owner = API::TriggerBasic;
    using Snapshot = API::TriggerBasicResultSnapshot;
    using History = API::TriggerBasicResultHistory;
    using Sample = API::TriggerBasicResultData;
    static constexpr const char* kPrefix = "Trigger.";
    static constexpr const char* kCounters = "Trigger.GetCounters";
    static constexpr int kIntervalId = 170;
    static constexpr bool kSnapshotIntervalFromHistory = true;
    static constexpr const char* kSkipped =
        "TriggerBasicResultHistory History: Skipping received snapshot without a time stamp";
    static constexpr bool kNegativeSettingAskedAgain = false;
    static Owner* Add(KestrixPort& port) { return port.RxTriggerBasicAdd(); }
};

// Same traits as TriggerBasicFamily apart from the names, the interval counter id and the warning
// text.
struct OutOfSequenceFamily {
    using Owner = API::OutOfSequence;
    using Snapshot = API::OutOfSequenceResultSnapshot;
    using History = API::OutOfSequenceResultHistory;
    using Sample = API::OutOfSequenceResultData;
    static constexpr const char* kPrefix = "OutOfSequence.";
    static constexpr const char* kCounters = "OutOfSequence.GetCounters";
    static constexpr int kIntervalId = 190;
    static constexpr bool kSnapshotIntervalFromHistory = true;
    static constexpr const char* kSkipped =
        "OutOfSequenceResultHistory History: Skipping received snapshot without a time stamp (The counter "
        "Timestamp is unavailable)";
    static constexpr bool kNegativeSettingAskedAgain = false;
    static Owner* Add(KestrixPort& port) { return port.RxOutOfSequenceBasicAdd(); }
};

// Its snapshot has no history fallback, so the fallback test expects only the counters command and
// then the unavailable error.
struct LatencyBasicFamily {
    using Owner = API::LatencyBasic;
    using Snapshot = API::LatencyBasicResultSnapshot;
    using History = API::LatencyBasicResultHistory;
    using Sample = API::LatencyBasicResultData;
    static constexpr const char* kPrefix = "Latency.Basic.";
    static constexpr const char* kCounters = "Latency.Basic.GetCounters";
    static constexpr int kIntervalId = 220;
    static constexpr bool kSnapshotIntervalFromHistory = false;
    static constexpr const char* kSkipped =
        "LatencyBasicResultHistory History: Skipping received snapshot without a time stamp (The counter "
        "Timestamp is unavailable)";
    static constexpr bool kNegativeSettingAskedAgain = false;
    static Owner* Add(KestrixPort& port) { return port.RxLatencyBasicAdd(); }
};

// Every ResultGet makes a new snapshot: no snapshot cache to test.
struct LatencyDistributionFamily {
    using Owner = API::LatencyDistribution;
    using Snapshot = API::LatencyDistributionResultSnapshot;
    using History = API::LatencyDistributionResultHistory;
    using Sample = API::LatencyDistributionResultData;
    // It gives no kSnapshotIntervalFromHistory or kSkipped, so it can join only the suites that
    // never read them: RefreshedFamilyTest and HistoryFamilyTest.
    static constexpr const char* kPrefix = "Latency.Tracker.";
    static constexpr const char* kCounters = "Latency.Tracker.GetCounters";
    static constexpr int kIntervalId = 290;
    // Each family with a history must give this trait, since HistoryFamilyTest reads it for every
    // family in its list.
    static constexpr bool kNegativeSettingAskedAgain = false;
    static Owner* Add(KestrixPort& port) { return port.RxLatencyDistributionAdd(); }
};

// A snapshot without a history.
struct TriggerSizeDistributionFamily {
    using Owner = API::TriggerSizeDistribution;
    using Snapshot = API::TriggerSizeDistributionResultSnapshot;
    using History = void;
    // A void History makes the batched test leave out the history kind, and a zero id makes the
    // snapshot test send counter 100 alone.
    static constexpr const char* kPrefix = "SizeDistribution.";
    static constexpr const char* kCounters = "SizeDistribution.GetCounters";
    static constexpr int kIntervalId = 0;
    // Left out of SampledFamilies and HistoryFamilies, since both call ResultHistoryGet.
    static Owner* Add(KestrixPort& port) { return port.RxTriggerSizeDistributionAdd(); }
};

using RefreshedFamilies = ::testing::Types<StreamFamily, FrameFamily, TriggerBasicFamily, TriggerSizeDistributionFamily,
                                           OutOfSequenceFamily, LatencyBasicFamily, LatencyDistributionFamily>;
// All seven families, since each owner has ResultGet.
INSTANTIATE_TYPED_TEST_SUITE_P(Library, RefreshedFamilyTest, RefreshedFamilies);

using SampledFamilies =
    ::testing::Types<StreamFamily, FrameFamily, TriggerBasicFamily, OutOfSequenceFamily, LatencyBasicFamily>;
// Only the five that give every trait, keep their snapshot and history, and have a history.
INSTANTIATE_TYPED_TEST_SUITE_P(Library, SampledFamilyTest, SampledFamilies);

using HistoryFamilies = ::testing::Types<StreamFamily, FrameFamily, TriggerBasicFamily, OutOfSequenceFamily,
                                         LatencyBasicFamily, LatencyDistributionFamily>;
// Every family with a non-void History, LatencyDistributionFamily included.
INSTANTIATE_TYPED_TEST_SUITE_P(Library, HistoryFamilyTest, HistoryFamilies);

}  // namespace
}  // namespace resultfamily
