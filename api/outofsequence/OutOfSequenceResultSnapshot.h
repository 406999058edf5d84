// The sequence counters of one out-of-sequence receiver as the traffic
// server last reported them.
//
// A child of its receiver, made by OutOfSequence::ResultGet; the constructor
// fetches the counters once ("OutOfSequence.GetCounters", waiting) and its
// errors leave it. Refresh asks again; API::Kestrix::ResultsRefresh
// refreshes many snapshots with one "OutOfSequence.GetCounters/Batch"
// request per server when the server offers it. A reply without
// IntervalDuration takes the sampling interval of the receiver's history,
// creating the history when there is none. Getters never ask the server;
// a counter the last reply lacked raises
// PrivateExceptions::CounterUnavailable naming it. One thread at a time.
#pragma once

#include <cstdint>

#include "api/core/Proxy.h"
#include "api/outofsequence/ResultOutOfSequence.h"
#include "api/results/CounterResults.h"
#include "communication/OutOfSequenceTypes.h"

namespace API {

class OutOfSequence;

class OutOfSequenceResultSnapshot
    : public Detail::CounterResultSnapshot<OutOfSequenceResultSnapshot, Orvanta::Communication::OutOfSequence::GetCounters,
                                          ResultOutOfSequence>,
      public proxy::Proxiable<OutOfSequenceResultSnapshot> {
public:
    explicit OutOfSequenceResultSnapshot(OutOfSequence& owner);
    ~OutOfSequenceResultSnapshot() override;

    // Registers one attribute per counter and "Refresh.Timestamp".
    bool Initialize() override;

    std::int64_t PacketCountOutOfSequenceGet() const override;
    // PacketCountGet() minus PacketCountInvalidGet(), unbounded.
    std::int64_t PacketCountValidGet() const override;
    std::int64_t PacketCountInvalidGet() const override;
    std::int64_t PacketCountMissingGet() const;
    std::int64_t BiggestSequenceNumberGapGet() const;
};

}  // namespace API
