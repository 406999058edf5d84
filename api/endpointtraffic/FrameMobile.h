// One frame of an endpoint stream: the payload of the datagrams it sends,
// held as bytes and exchanged as hexadecimal text, with its own transmit
// counters and its time-stamp tag.
//
// Made by StreamMobile::FrameAdd, which owns it: the constructor waits for
// "Frame.Create" with the stream's id. The payload starts as 60 zero bytes,
// cached only; PayloadSet sends "Frame.SetPayload" and keeps the bytes once
// the server accepted them. The tag and the results are made on first use.
// Finalize sends "Frame.Destroy" without waiting. One thread at a time.
#pragma once

#include <string>

#include "api/core/RemoteObject.h"
#include "api/results/ResultOwner.h"

namespace API {

class FrameMobileImpl;
class FrameResultHistory;
class FrameResultSnapshot;
class FrameTagTx;
class StreamMobile;

class FrameMobile : public RemoteObject<FrameMobile, StreamMobile, AbstractObject, FrameMobileImpl>,
                    public ResultOwner {
public:
    explicit FrameMobile(StreamMobile& stream);
    ~FrameMobile() override;

    // Registers "Payload".
    bool Initialize() override;

    // Hexadecimal text (white space and "0x" dropped, two digits a byte);
    // the parser's std::invalid_argument or std::out_of_range leaves before
    // anything is sent. The bytes are kept once the server accepted them.
    void PayloadSet(const std::string& hex);
    // Two lower-case digits per byte.
    std::string PayloadGet() const;
    StreamMobile* StreamGet() const { return &OwnerGet(); }

    // Made on first use (which fetches once) and owned by the frame.
    FrameResultSnapshot* ResultGet();
    FrameResultHistory* ResultHistoryGet();
    // "Frame.ClearCounters"; once the server cleared, the history and then
    // the snapshot (those made) are cleared locally.
    void ResultClear();
    // The time-stamp tag, made on first use.
    FrameTagTx* FrameTagTimeGet();

    using Impl = FrameMobileImpl;
};

}  // namespace API
