// The transmit-side tag of a frame: a time stamp or a sequence number that
// the server writes into every frame it sends.
//
// Made by the frame on the first FrameTagTimeGet or FrameTagSequenceGet;
// its Initialize switches the tag off on the server ("Frame.EnableTag" with
// 0), whatever its state there. The client keeps only the switch, as the
// server last accepted it; position, format and metrics are read from the
// server on each call. Every command addresses the owning frame by its
// remote id on the frame's connection and names the tag by its type;
// each blocks until the reply. Release sends nothing. One thread at a time;
// no locks.
#pragma once

#include <memory>

#include "api/core/Proxy.h"
#include "api/frametag/FrameTag.h"

namespace Orvanta {
namespace RPC {
class AbstractClientObject;
}  // namespace RPC
}  // namespace Orvanta

namespace API {

class FrameTagTx : public FrameTag, public proxy::Proxiable<FrameTagTx> {
public:
    // Sends nothing; the frame outlives the tag. `frame` is the parent and
    // `frameObject` the same frame as the remote object the commands address.
    FrameTagTx(AbstractObject& frame, const Orvanta::RPC::AbstractClientObject& frameObject, FrameTagType type);
    ~FrameTagTx() override;

    // Sends the current switch ("Frame.EnableTag"), then registers
    // "Enabled", "Type" and "Position".
    bool Initialize() override;
    // Sends nothing; drops the cached format and metrics.
    bool Finalize() override;

    // "Frame.EnableTag"; the switch is kept once the server accepted it. Sent
    // even when the switch already holds `enable`.
    void Enable(bool enable);
    bool IsEnabled() const;
    // "Frame.SetTagPosition"; nothing is kept and nothing checked.
    void PositionSet(frame_position_type position) override;
    // "Frame.SetAutomaticTagPosition": the server places the tag again.
    void PositionAutomaticSet();
    // "Frame.GetTagPosition": the position in force, set or automatic.
    frame_position_type PositionGet() const override;
    // "Frame.GetTagFormat"; a tag type other than 0 or 1 in the reply raises
    // TechnicalError.
    packet::TagFormat GetFormat() const override;
    // "Frame.GetTagMetrics".
    packet::TagMetrics GetMetrics() const override;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace API
