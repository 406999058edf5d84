/*
 * Carries out every transmit-tag operation as one blocking remote command built by SendTagCommand.
 * That helper places the frame object's remote id and the tag's wire type before any extra
 * arguments. The private Impl holds the type, the last accepted switch and a reference to the
 * frame's client object. Finalize destroys Impl, and every operation goes through it, so none may
 * follow Finalize.
 */
#include "api/frametag/FrameTagTx.h"

#include <stdexcept>
#include <tuple>

#include "api/core/Exception.h"
#include "api/frametag/FrameTagFormat.h"
#include "communication/FrameTagCommands.h"
#include "rpc/ClientObject.h"

namespace API {

namespace TagCommands = Orvanta::Communication::Frame;

// The tag's state: its type, the switch and the remote object that the tag
// commands address.
class FrameTagTx::Impl {
public:
    Impl(FrameTagType type, const Orvanta::RPC::AbstractClientObject& owner) : type(type), owner(owner) {}
    virtual ~Impl() = default;

    const Orvanta::RPC::Client& getClient() const { return owner.getClient(); }
    const Orvanta::RPC::RemoteId& getRemoteId() const { return owner.getRemoteId(); }

    const FrameTagType type;
    bool enabled = false;
    // A reference, so the frame's client object must outlive this Impl.
    const Orvanta::RPC::AbstractClientObject& owner;
};

namespace {

// The wire code of a tag type; InvalidEnumException<FrameTagType> otherwise.
packet::TagType WireTagType(FrameTagType type) {
    switch (type) {
        case FrameTagType::TimeStamp: return packet::TimeStamp;
        case FrameTagType::SequenceNumber: return packet::SequenceNumber;
    }
    throw InvalidEnumException<FrameTagType>(type);
}

// Sends Cmd with the frame's id, the tag type and `extra`, and waits.
template <class Cmd, class... Extra>
auto SendTagCommand(const FrameTagTx::Impl& impl, Extra... extra) {
    const Orvanta::RPC::Client& client = impl.getClient();
    // The wire type is worked out before sending, so an unknown tag type throws and nothing is
    // sent.
    const packet::TagType type = WireTagType(impl.type);
    return client.do_send<Cmd>(std::make_tuple(impl.getRemoteId(), type, extra...));
}

}  // namespace

FrameTagTx::FrameTagTx(AbstractObject& frame, const Orvanta::RPC::AbstractClientObject& frameObject,
                       FrameTagType type)
    : FrameTag(frame, "FrameTagTx", type), impl_(new Impl(type, frameObject)) {}

FrameTagTx::~FrameTagTx() = default;

bool FrameTagTx::Initialize() {
    // Impl starts with the switch off, so this sends a disable command. If that command throws,
    // Initialize stops before registering the attribute.
    Enable(IsEnabled());
    RegisterAttribute("Enabled", &FrameTagTx::IsEnabled);
    return FrameTag::Initialize();
}

bool FrameTagTx::Finalize() {
    impl_.reset();
    return FrameTag::Finalize();
}

void FrameTagTx::Enable(bool enable) {
    SendTagCommand<TagCommands::EnableTag>(*impl_, enable);
    // Stored after the send, so a failed command leaves the cached switch unchanged.
    impl_->enabled = enable;
}

bool FrameTagTx::IsEnabled() const { return impl_->enabled; }

void FrameTagTx::PositionSet(frame_position_type position) {
    // The position goes onto the wire as an int.
    SendTagCommand<TagCommands::SetTagPosition>(*impl_, static_cast<int>(position));
}

void FrameTagTx::PositionAutomaticSet() { SendTagCommand<TagCommands::SetAutomaticTagPosition>(*impl_); }

FrameTag::frame_position_type FrameTagTx::PositionGet() const {
    // The reply is cast back to frame_position_type.
    return static_cast<frame_position_type>(SendTagCommand<TagCommands::GetTagPosition>(*impl_));
}

packet::TagFormat FrameTagTx::GetFormat() const {
    // TagFormatFromReply turns the raw reply into the format record.
    return TagFormatFromReply(SendTagCommand<TagCommands::GetTagFormat>(*impl_));
}

packet::TagMetrics FrameTagTx::GetMetrics() const { return SendTagCommand<TagCommands::GetTagMetrics>(*impl_); }

}  // namespace API
