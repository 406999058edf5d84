// The sequence-number checker a traffic server runs on one port: it reads
// the sequence-number tag of every received frame that matches its filter
// and counts frames out of sequence, missing sequence numbers, frames with
// an invalid tag and the biggest gap.
//
// Made by KestrixPort::RxOutOfSequenceBasicAdd, which owns it. Creating one
// sends "OutOfSequence.Create" with the port's id, then Initialize applies
// the empty filter ("OutOfSequence.SetFilter") and clears the counters
// ("OutOfSequence.ClearCounters"). The filter is cached once the server
// accepted it; the tag settings are not cached: every tag getter asks the
// server. The snapshot and the history are made on first use (each fetches
// once; a failure leaves none behind) and owned by the receiver. Finalize
// releases the snapshot, then the history, then sends
// "OutOfSequence.Destroy" without waiting. Every call but Destroy waits
// for the server. One thread at a time; no locks.
#pragma once

#include <string>

#include "api/core/RemoteObject.h"
#include "api/frametag/TaggedRx.h"
#include "api/results/ResultOwner.h"

namespace API {

class KestrixPort;
class OutOfSequenceImpl;
class OutOfSequenceResultHistory;
class OutOfSequenceResultSnapshot;

namespace Detail {
// A TaggedRx for the sequence-number tag.
class SequenceNumberRx : public TaggedRx {
protected:
    SequenceNumberRx(AbstractObject& parent, const std::string& name)
        : TaggedRx(parent, name, FrameTagType::SequenceNumber) {}
};
}  // namespace Detail

class OutOfSequence : public RemoteObject<OutOfSequence, KestrixPort, Detail::SequenceNumberRx, OutOfSequenceImpl>,
                      public ResultOwner {
public:
    // Sends "OutOfSequence.Create" with the port's id; a refusal leaves the
    // constructor and nothing exists.
    explicit OutOfSequence(KestrixPort& port);
    ~OutOfSequence() override;

    // Registers "Filter", then applies the empty filter (which clears the
    // counters).
    bool Initialize() override;
    // Releases the snapshot, the history, the cached filter, sends
    // "OutOfSequence.Destroy" (not awaited) and releases the receive tag.
    bool Finalize() override;

    // Sends the BPF filter expression; once the server accepted it, caches
    // it and runs ResultClear. An invalid filter raises ConfigError and
    // changes nothing.
    void FilterSet(const std::string& filter) override;
    // The cached filter; sends nothing.
    std::string FilterGet() const override;

    // Clears the server's counters and history, then the local snapshot and
    // history (those made). A refused clear leaves them as they are.
    void ResultClear();
    OutOfSequenceResultSnapshot* ResultGet();
    OutOfSequenceResultHistory* ResultHistoryGet();
    // The history above: a snapshot's stand-in for a missing
    // IntervalDuration.
    ResultSampling* ResultSamplingGet() override;

    void SetTagFormat(const packet::TagFormat& format) override;
    void SetTagMetrics(const packet::TagMetrics& metrics) override;
    void SetTagPosition(FrameTag::frame_position_type position) override;
    void SetDefaultTagFormat() override;
    void SetDefaultTagMetrics() override;
    void SetDefaultTagPosition() override;
    // A reply of a tag type other than 0 or 1 raises TechnicalError.
    packet::TagFormat GetTagFormat() const override;
    packet::TagMetrics GetTagMetrics() const override;
    FrameTag::frame_position_type GetTagPosition() const override;

    using Impl = OutOfSequenceImpl;
};

}  // namespace API
