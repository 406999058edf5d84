// The basic latency receiver of a traffic port: the server reads the
// time-stamp tag of the received frames that pass the filter and keeps
// their minimum, average and maximum latency and jitter, with the valid
// and invalid frame counts.
//
// Made by KestrixPort::RxLatencyBasicAdd, which owns it; the constructor
// waits until the server has created the receiver ("Latency.Basic.Create")
// and Initialize sets the empty filter, which clears the counters. The
// filter is cached once the server accepted it; the receive-side tag
// settings live on the server only and every tag operation is one waiting
// command. The snapshot and history are made on first use and owned by the
// receiver; FilterSet and ResultClear clear them locally before the server
// clears its counters. Finalize releases the snapshot, then the history,
// then sends "Latency.Basic.Destroy" without waiting. One thread at a
// time; no locks.
#pragma once

#include <string>

#include "api/core/RemoteObject.h"
#include "api/latency/Latency.h"
#include "api/results/ResultOwner.h"

namespace API {

class KestrixPort;
class LatencyBasicImpl;
class LatencyBasicResultHistory;
class LatencyBasicResultSnapshot;

class LatencyBasic : public RemoteObject<LatencyBasic, KestrixPort, Latency, LatencyBasicImpl>, public ResultOwner {
public:
    explicit LatencyBasic(KestrixPort& port);
    ~LatencyBasic() override;

    // Registers "Filter", then sets the empty filter.
    bool Initialize() override;
    bool Finalize() override;

    // Sends the text unchanged and waits; once accepted it is cached and
    // ResultClear runs. A refused filter changes nothing locally.
    void FilterSet(const std::string& filter) override;
    std::string FilterGet() const override;

    // Made on first use (which fetches it once; a failure leaves none
    // behind), the same object afterwards. Not owned by the caller.
    LatencyBasicResultSnapshot* ResultGet();
    LatencyBasicResultHistory* ResultHistoryGet();
    // Clears the local history and snapshot, then sends
    // "Latency.Basic.ClearCounters" and waits.
    void ResultClear();

    void SetTagFormat(const packet::TagFormat& format) override;
    void SetTagMetrics(const packet::TagMetrics& metrics) override;
    // The position travels as an INT32 with the same 32 bits.
    void SetTagPosition(FrameTag::frame_position_type position) override;
    void SetDefaultTagFormat() override;
    void SetDefaultTagMetrics() override;
    void SetDefaultTagPosition() override;
    packet::TagFormat GetTagFormat() const override;
    packet::TagMetrics GetTagMetrics() const override;
    FrameTag::frame_position_type GetTagPosition() const override;
};

}  // namespace API
