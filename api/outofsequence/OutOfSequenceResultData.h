// One sample of an out-of-sequence receiver's history: the sequence counters
// of one sampling interval, or the totals at the sample's time, as the
// server sent them.
//
// Made and owned by the receiver's history, which hands it newer counters
// when the server sends the sample again. It sends nothing, save that
// IntervalDurationGet asks the history's sampling interval when the sample
// carries no IntervalDuration counter. Not among the history's described
// children. One thread at a time.
#pragma once

#include <cstdint>

#include "api/core/Proxy.h"
#include "api/outofsequence/ResultOutOfSequence.h"
#include "api/results/CounterResults.h"
#include "communication/OutOfSequenceTypes.h"

namespace API {

class OutOfSequenceResultHistory;

class OutOfSequenceResultData
    : public Detail::CounterResultSample<OutOfSequenceResultData, OutOfSequenceResultHistory,
                                    Orvanta::Communication::OutOfSequence::CounterMap, ResultOutOfSequence>,
      public proxy::Proxiable<OutOfSequenceResultData> {
public:
    OutOfSequenceResultData(OutOfSequenceResultHistory& history,
                            const Orvanta::Communication::OutOfSequence::CounterMap& counters, ResultDataType type);
    ~OutOfSequenceResultData() override;

    // "Snapshot.Type" and one attribute per counter.
    bool Initialize() override;

    std::int64_t PacketCountOutOfSequenceGet() const override;
    // PacketCount minus PacketCountInvalidGet(), unbounded.
    std::int64_t PacketCountValidGet() const override;
    std::int64_t PacketCountInvalidGet() const override;
    std::int64_t PacketCountMissingGet() const;
    std::int64_t BiggestSequenceNumberGapGet() const;
};

}  // namespace API
