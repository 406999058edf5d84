// A transmit stream of a traffic port: the server sends its frames, the
// configured number of them with the configured gap between them, after
// the configured initial wait, once the stream is started (by Start, by its
// port or by a schedule group that holds it).
//
// Made by KestrixPort::TxStreamAdd, which owns it; the constructor waits
// until the server has created the stream ("Stream.Create"). The stream
// owns its frames in the order of FrameAdd. Its settings are cached: a
// setter sends first and keeps the value only once the server accepted
// it; getters never ask the server. Finalize releases the frames, first to
// last (each sends "Frame.Destroy"), then sends "Stream.Destroy"; neither
// reply is awaited. One thread at a time; the stream takes no locks.
#pragma once

#include <cstdint>
#include <vector>

#include "api/core/RemoteObject.h"
#include "api/results/ResultOwner.h"
#include "api/schedule/GroupSchedulableObject.h"

namespace API {

class AbstractModifier;
class Frame;
class KestrixPort;
class KestrixServer;
class MultipleBurstModifier;
class NormalDistributionTimingModifier;
class StreamGrowingSizeModifier;
class StreamImpl;
class StreamResultHistory;
class StreamResultSnapshot;
class StreamRuntimeStatus;
class StreamRandomSizeModifier;

// The settings and result reset of a transmit stream.
class AbstractStream {
public:
    virtual ~AbstractStream() = default;

    virtual int64_t NumberOfFramesGet() const = 0;
    virtual void NumberOfFramesSet(int64_t count) = 0;
    // Nanoseconds.
    virtual int64_t InterFrameGapGet() const = 0;
    virtual void InterFrameGapSet(int64_t nanoseconds) = 0;
    // Nanoseconds.
    virtual int64_t InitialTimeToWaitGet() const = 0;
    virtual void InitialTimeToWaitSet(int64_t nanoseconds) = 0;
    virtual void ResultClear() = 0;
};

// The object part comes first, so a stream handed out as its
// AbstractObject (a schedule group's members) has the stream's address.
class Stream : public RemoteObject<Stream, KestrixPort, AbstractObject, StreamImpl>,
               public AbstractStream,
               public GroupSchedulableObject,
               public ResultOwner {
public:
    // Sends "Stream.Create" with the port's id; a refusal leaves the
    // constructor and no stream exists.
    explicit Stream(KestrixPort& port);
    ~Stream() override;

    // Registers "NumberOfFrames", "InterPacketGap" and "InitialTimeToWait".
    bool Initialize() override;

    // 100 frames, a 10 ms gap and no initial wait until set. The client
    // checks no value: -1 frames (send until stopped) and negative times
    // go to the server as they are.
    int64_t NumberOfFramesGet() const override;
    void NumberOfFramesSet(int64_t count) override;
    int64_t InterFrameGapGet() const override;
    void InterFrameGapSet(int64_t nanoseconds) override;
    int64_t InitialTimeToWaitGet() const override;
    void InitialTimeToWaitSet(int64_t nanoseconds) override;

    // This stream alone; nothing changes locally.
    void Start();
    void Stop();
    // Sends "Stream.ClearCounters" and waits; once the server cleared,
    // the snapshot and then the history (those made) are cleared locally.
    void ResultClear() override;

    // The stream's results, each made on first use (which fetches it once;
    // a failure leaves none behind) and owned by the stream.
    StreamResultSnapshot* ResultGet();
    StreamResultHistory* ResultHistoryGet();
    // The history above: a snapshot's stand-in for a missing
    // IntervalDuration.
    ResultSampling* ResultSamplingGet() override;
    StreamRuntimeStatus* StatusGet();

    // Creates a frame on the server and appends it; a failed creation
    // leaves the list unchanged. Not owned by the caller.
    Frame* FrameAdd();
    // The frames in the order of addition (a copy of the pointers).
    std::vector<Frame*> FrameGet() const;
    // Releases that frame of this stream ("Frame.Destroy", not awaited);
    // a frame of another stream is ignored.
    void FrameDestroy(Frame& frame);

    // One size modifier slot and one timing modifier slot. Each Add makes
    // the new modifier (which does its own remote work), puts it in its
    // slot and then releases the one held before; a failed Add leaves the
    // slot as it was. Releasing a modifier sends nothing.
    StreamRandomSizeModifier* RandomSizeModifierAdd();
    StreamGrowingSizeModifier* GrowingSizeModifierAdd();
    MultipleBurstModifier* MultipleBurstModifierAdd();
    NormalDistributionTimingModifier* NormalDistributionTimingModifierAdd();
    // The size modifier, or null.
    AbstractModifier* ModifierFrameGet() const;
    void ModifierFrameDestroy();
    // The timing modifier; std::runtime_error
    // "API::ChildObject<API::AbstractModifier>*: value not set." when none.
    AbstractModifier* ModifierTimingGet() const;
    void ModifierTimingDestroy();

    // The owning port, which outlives the stream.
    KestrixPort* PortGet() const { return &OwnerGet(); }
    // The server of the stream's port.
    KestrixServer* ServerGet();

    using Impl = StreamImpl;
};

}  // namespace API
