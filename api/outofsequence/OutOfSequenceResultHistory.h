// The sequence counters of one out-of-sequence receiver over time:
// cumulative and interval samples kept in the order received, with the
// server's sampling settings.
//
// A child of its receiver, made by OutOfSequence::ResultHistoryGet; the
// constructor fetches the history once ("OutOfSequence.GetHistoryCounters",
// waiting) and its errors leave it. Each refresh merges the reply: a sample
// whose time stamp equals the newest stored one's updates it in place, any
// other is appended (also an older one), one without a time stamp is
// skipped with a WARNING line. The sampling interval and buffer length are
// asked once and cached, whatever the server answers; a new interval
// duration empties both lists.
// Samples handed out live until Clear, the receiver's ResultClear, a new
// interval duration or the history's end. One thread at a time.
#pragma once

#include "api/core/Proxy.h"
#include "api/outofsequence/OutOfSequenceResultData.h"
#include "api/results/CounterResults.h"
#include "communication/OutOfSequenceTypes.h"

namespace API {

class OutOfSequence;

class OutOfSequenceResultHistory
    : public Detail::CounterResultHistory<
          OutOfSequenceResultHistory, Orvanta::Communication::OutOfSequence::GetHistoryCounters,
          OutOfSequenceResultData,
          Detail::SamplingCommands<Orvanta::Communication::OutOfSequence::GetIntervalDuration,
                                   Orvanta::Communication::OutOfSequence::SetIntervalDuration,
                                   Orvanta::Communication::OutOfSequence::GetIntervalBufferLength,
                                   Orvanta::Communication::OutOfSequence::SetIntervalBufferLength,
                                   Detail::SamplingCache::AnyValue>>,
      public proxy::Proxiable<OutOfSequenceResultHistory> {
public:
    explicit OutOfSequenceResultHistory(OutOfSequence& owner);
    ~OutOfSequenceResultHistory() override;

    // "Refresh.Timestamp", "Sampling.BufferLength" and "Sampling.Duration".
    bool Initialize() override;
};

}  // namespace API
