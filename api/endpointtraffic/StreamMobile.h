// A transmit stream of a wireless endpoint: UDP datagrams that the
// endpoint's agent sends during its scenario to one destination address and
// port, with a count, a gap, an initial wait, a source port and a type of
// service. Its frames (FrameMobile) give the payloads.
//
// Made by WirelessEndpoint::TxStreamAdd, which owns it: the constructor
// waits for "Stream.Create" with the endpoint's id. The count (100), gap
// (10 ms), initial wait (0) and type of service (0) are cached only and
// never read back; the ports and the address are asked of the server while
// unknown (0 or empty) and kept once known. Setters send first and cache
// only once the server accepted; a port below 1 raises
// Orvanta::Communication::InvalidConfig before anything is sent. Refresh
// replaces the snapshot with a newly fetched one. The results (the frames'
// too) read their own counters only: a snapshot reply without
// IntervalDuration leaves it unavailable, no history is consulted.
// Finalize releases the history, the snapshot and the frames (each frame
// sends "Frame.Destroy"), then sends "Stream.Destroy"; neither reply is
// awaited. One thread at a time; no locks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/core/RemoteObject.h"
#include "api/results/ResultOwner.h"
#include "api/schedule/GroupSchedulableObject.h"
#include "api/stream/Stream.h"

namespace API {

class FrameMobile;
class StreamMobileImpl;
class StreamResultHistory;
class StreamResultSnapshot;
class WirelessEndpoint;

class StreamMobile : public RemoteObject<StreamMobile, WirelessEndpoint, AbstractObject, StreamMobileImpl>,
                     public AbstractStream,
                     public GroupSchedulableObject,
                     public ResultOwner {
public:
    explicit StreamMobile(WirelessEndpoint& endpoint);
    ~StreamMobile() override;

    // Registers "Source Port", "Destination Address", "Destination Port"
    // (each may ask the server), "NumberOfFrames", "InterPacketGap" and
    // "InitialTimeToWait".
    bool Initialize() override;
    bool Finalize() override;
    // Makes a new snapshot (fetching once) and releases the one before.
    void RefreshImpl() override;

    int64_t NumberOfFramesGet() const override;
    void NumberOfFramesSet(int64_t count) override;
    int64_t InterFrameGapGet() const override;
    void InterFrameGapSet(int64_t nanoseconds) override;
    int64_t InitialTimeToWaitGet() const override;
    void InitialTimeToWaitSet(int64_t nanoseconds) override;

    void SourcePortSet(int32_t port);
    int32_t SourcePortGet() const;
    void DestinationPortSet(int32_t port);
    int32_t DestinationPortGet() const;
    void DestinationAddressSet(const std::string& address);
    std::string DestinationAddressGet() const;
    void TypeOfServiceSet(int32_t typeOfService);
    // Never asks the server.
    int32_t TypeOfServiceGet() const;

    // "Stream.ClearCounters"; once the server cleared, the snapshot and then
    // the history (those made) are cleared locally.
    void ResultClear() override;
    // Made on first use (which fetches once) and owned by the stream.
    StreamResultSnapshot* ResultGet();
    StreamResultHistory* ResultHistoryGet();

    // Creates a frame on the server and appends it.
    FrameMobile* FrameAdd();
    // The frames in creation order (a copy of the pointers).
    std::vector<FrameMobile*> FrameGet() const;
    // Releases that frame ("Frame.Destroy", not awaited); a frame this
    // stream does not hold is ignored.
    void FrameDestroy(FrameMobile& frame);

    WirelessEndpoint* EndpointGet() const { return &OwnerGet(); }

    using Impl = StreamMobileImpl;
};

}  // namespace API
