// api/outofsequence: the sequence-number checking receiver, its snapshot,
// history and samples, and the receiver's and the samples' list types.
// Every object handed out is borrowed: the port owns its receivers, a
// receiver its snapshot and history, a history its samples. A handle whose
// object was released (samples after Clear, ResultClear or a new sampling
// interval; anything of a removed receiver) raises ReferenceError.
#include <vector>

#include "api/outofsequence/OutOfSequence.h"
#include "api/outofsequence/OutOfSequenceResultData.h"
#include "api/outofsequence/OutOfSequenceResultHistory.h"
#include "api/outofsequence/OutOfSequenceResultSnapshot.h"
#include "python/runtime/ResultRows.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::OutOfSequence;
using API::OutOfSequenceResultData;
using API::OutOfSequenceResultHistory;
using API::OutOfSequenceResultSnapshot;

// Registers the receiver with its bases TaggedRx, Rx and AbstractObject. The snapshot and the
// history name AbstractRefreshableResult followed by AbstractObject, and the sample names only
// AbstractObject. Snapshot and sample both get KX_SEQ_COUNTER_ROWS, so the validated rows and the
// three sequence counters read the same on either. The sample takes its interval through the
// fallback row, where the snapshot takes the plain interval row.
KX_CLASS(OutOfSequence, OutOfSequence, API::TaggedRx, API::Rx, API::AbstractObject)
KX_CLASS(OutOfSequenceResultSnapshot, OutOfSequenceResultSnapshot, API::AbstractRefreshableResult,
         API::AbstractObject)
KX_CLASS(OutOfSequenceResultHistory, OutOfSequenceResultHistory, API::AbstractRefreshableResult, API::AbstractObject)
KX_CLASS(OutOfSequenceResultData, OutOfSequenceResultData, API::AbstractObject)

namespace {
using OutOfSequenceVector = std::vector<OutOfSequence*>;
}  // namespace

// The receivers' list and the samples' list, both over plain pointers. The port owns the receivers
// and the history owns the samples, so a list keeps neither alive. Per the docstrings, a new
// filter from FilterSet, ResultClear, the history's Clear or a new sampling interval drop the
// samples held. List entries taken before then name released samples, whose handles raise
// ReferenceError.
KX_VECTOR(OutOfSequenceList, OutOfSequenceVector)
KX_VECTOR(OutOfSequenceResultDataList, std::vector<OutOfSequenceResultData*>)

// A documentation text with its one-line example, with or without a result.
#define KX_SEQ_DOC(Text, Example, RType) "\n\n" Text "\n\nExample::\n\n    " Example "\n\n:rtype: " RType "\n"
#define KX_SEQ_DOC_NONE(Text, Example) "\n\n" Text "\n\nExample::\n\n    " Example "\n"

// The receiver
KX_METHOD(OutOfSequence, FilterSet, kWait,
          KX_SEQ_DOC_NONE("Installs a BPF filter expression: only matching frames are checked. A new filter resets "
                          "the counters and invalidates the history collected before.\n\n:param filter: BPF filter "
                          "expression\n:type filter: str\n:raises ConfigError: when the filter string is invalid",
                          "receiver.FilterSet(\"udp and dst port 9000\")"))
KX_METHOD(OutOfSequence, FilterGet, kLocal,
          KX_SEQ_DOC("Returns the filter last installed; asks nothing of the server.", "text = receiver.FilterGet()",
                     "str"))
KX_METHOD(OutOfSequence, ResultClear, kWait,
          KX_SEQ_DOC_NONE("Resets the counter values to zero and empties the ResultHistory.", "receiver.ResultClear()"))
KX_METHOD(OutOfSequence, ResultGet, kWait,
          KX_SEQ_DOC("Returns the receiver's current counters, made on first use and the same object afterwards.",
                     "snapshot = receiver.ResultGet()", "OutOfSequenceResultSnapshot"))
KX_METHOD(OutOfSequence, ResultHistoryGet, kWait,
          KX_SEQ_DOC("Returns the receiver's history, holding the cumulative and interval counters of the last 5 "
                     "seconds; made on first use and the same object afterwards.",
                     "history = receiver.ResultHistoryGet()", "OutOfSequenceResultHistory"))

// The counters only this receiver's snapshot and samples have.
#define KX_SEQ_COUNTER_ROWS(Class)                                                                                  \
    KX_RESULT_VALIDATED_ROWS(Class, KX_NO_EXAMPLE)                                                                  \
    KX_METHOD(Class, PacketCountOutOfSequenceGet, kLocal,                                                           \
              KX_SEQ_DOC("Returns the number of frames received out of sequence.",                                 \
                         "n = result.PacketCountOutOfSequenceGet()", "int"))                                       \
    KX_METHOD(Class, PacketCountMissingGet, kLocal,                                                                 \
              KX_SEQ_DOC("Returns the number of missing sequence numbers, an indicator of packet loss.",           \
                         "n = result.PacketCountMissingGet()", "int"))                                             \
    KX_METHOD(Class, BiggestSequenceNumberGapGet, kLocal,                                                           \
              KX_SEQ_DOC("Returns the largest burst of consecutive missing packets.",                              \
                         "n = result.BiggestSequenceNumberGapGet()", "int"))

KX_RESULT_SNAPSHOT_ROWS(OutOfSequenceResultSnapshot, "received", KX_NO_EXAMPLE)
KX_RESULT_INTERVAL_ROW(OutOfSequenceResultSnapshot, KX_NO_EXAMPLE)
KX_SEQ_COUNTER_ROWS(OutOfSequenceResultSnapshot)
KX_RESULT_SAMPLE_ROWS(OutOfSequenceResultData, "received", KX_NO_EXAMPLE)
KX_RESULT_FALLBACK_INTERVAL_ROW(OutOfSequenceResultData, KX_NO_EXAMPLE)
KX_SEQ_COUNTER_ROWS(OutOfSequenceResultData)
KX_RESULT_HISTORY_ROWS(OutOfSequenceResultHistory, OutOfSequenceResultData, KX_NO_EXAMPLE, StdSizeT)
