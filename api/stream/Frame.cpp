/*
 * A Frame mirrors one server-side frame. The constructor creates it remotely and reads the four
 * switches. After that, every setter sends first and stores into FrameImpl only after the send
 * returns, so the cached content and switches track what the server accepted. Results and tags are
 * made lazily as owned children. The frame holds at most one field modifier and refuses a second;
 * it also holds at most one size modifier, which a later Set replaces.
 */
#include "api/stream/Frame.h"

#include <stdexcept>
#include <tuple>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "api/frametag/FrameTagTx.h"
#include "api/stream/FrameFieldModifier.h"
#include "api/stream/FrameResultHistory.h"
#include "api/stream/FrameResultSnapshot.h"
#include "api/stream/FrameSizeModifier.h"
#include "api/stream/Stream.h"
#include "communication/Exceptions.h"
#include "communication/StreamCommands.h"

namespace API {

namespace FrameCommands = Orvanta::Communication::Frame;

// Local cache of the frame; the switches start false and stay false when the server offers no
// getter for them.
class FrameImpl {
public:
    bool l3AutoChecksum = false;
    bool l3AutoLength = false;
    bool l4AutoChecksum = false;
    bool l4AutoLength = false;
    // 60 zero bytes, so BytesGet yields 120 '0' digits before any BytesSet.
    std::vector<unsigned char> content = std::vector<unsigned char>(60, 0);
    ChildObject<FrameResultSnapshot> snapshot;
    ChildObject<FrameResultHistory> history;
    ChildObject<FrameTagTx> timeTag;
    ChildObject<FrameTagTx> sequenceTag;
};

namespace {

// Reads one switch into `flag` when the server offers its getter.
template <class Get>
void ReadSwitch(const Frame& frame, bool& flag) {
    const Orvanta::RPC::Client& client = frame.getClient();
    // A server without the getter leaves the flag at its prior value, which is false during
    // construction.
    if (!client.hasCommand<Get>()) return;
    flag = client.do_send<Get>(std::make_tuple(frame.getRemoteId()));
}

// Sends Set with the flag and stores it once the server accepted it.
template <class Set>
void WriteSwitch(const Frame& frame, bool& flag, bool enable) {
    // do_send waits for the reply; if it throws, the assignment below is skipped and the cached
    // flag keeps its old value.
    frame.getClient().do_send<Set>(std::make_tuple(frame.getRemoteId(), enable));
    flag = enable;
}

}  // namespace

Frame::Frame(Stream& stream)
    : RemoteObject(stream, "Frame", CreateUnder<FrameCommands::Create>(stream),
                   &SendDestroy<FrameCommands::Destroy>) {
    // The impl must exist before the reads below, which store into it.
    ImplReset(new FrameImpl);
    FrameImpl& state = impl();
    try {
        ReadSwitch<FrameCommands::GetL3AutoChecksumEnabled>(*this, state.l3AutoChecksum);
        ReadSwitch<FrameCommands::GetL3AutoLengthEnabled>(*this, state.l3AutoLength);
        ReadSwitch<FrameCommands::GetL4AutoChecksumEnabled>(*this, state.l4AutoChecksum);
        ReadSwitch<FrameCommands::GetL4AutoLengthEnabled>(*this, state.l4AutoLength);
    } catch (...) {
        // No frame stays behind on the server for a frame that never was.
        SendDestroy<FrameCommands::Destroy>(getClient(), getRemoteId());
        throw;
    }
}

Frame::~Frame() = default;

bool Frame::Initialize() {
    RegisterAttribute("Contents", &Frame::BytesGet);
    RegisterAttribute("EnableL3AutoChecksum", &Frame::IsL3AutoChecksumEnabled);
    RegisterAttribute("EnableL3AutoLength", &Frame::IsL3AutoLengthEnabled);
    RegisterAttribute("EnableL4AutoChecksum", &Frame::IsL4AutoChecksumEnabled);
    RegisterAttribute("EnableL4AutoLength", &Frame::IsL4AutoLengthEnabled);
    return RemoteObject::Initialize();
}

void Frame::BytesSet(const std::string& hex) {
    FrameImpl& state = impl();
    std::vector<unsigned char> bytes;
    // The converter's standard exceptions become the API's own types; when parsing fails, for
    // example on an odd digit count, nothing is sent.
    try {
        bytes = ConvertStringToByteString(hex);
    } catch (const std::out_of_range& e) {
        throw PrivateExceptions::OutOfRange(e.what());
    } catch (const std::invalid_argument& e) {
        throw PrivateExceptions::InvalidArgumentException(e.what());
    }
    // The content is replaced only after the send returns, so a rejected set leaves the old bytes
    // cached.
    getClient().do_send<FrameCommands::SetBytes>(std::make_tuple(getRemoteId(), bytes));
    state.content = std::move(bytes);
}

std::string Frame::BytesGet() const { return ToHexString(impl().content); }

void Frame::SetL3AutoChecksum(bool enable) {
    WriteSwitch<FrameCommands::SetL3AutoChecksumEnabled>(*this, impl().l3AutoChecksum, enable);
}
bool Frame::IsL3AutoChecksumEnabled() const { return impl().l3AutoChecksum; }

void Frame::SetL3AutoLength(bool enable) {
    WriteSwitch<FrameCommands::SetL3AutoLengthEnabled>(*this, impl().l3AutoLength, enable);
}
bool Frame::IsL3AutoLengthEnabled() const { return impl().l3AutoLength; }

void Frame::SetL4AutoChecksum(bool enable) {
    WriteSwitch<FrameCommands::SetL4AutoChecksumEnabled>(*this, impl().l4AutoChecksum, enable);
}
bool Frame::IsL4AutoChecksumEnabled() const { return impl().l4AutoChecksum; }

void Frame::SetL4AutoLength(bool enable) {
    WriteSwitch<FrameCommands::SetL4AutoLengthEnabled>(*this, impl().l4AutoLength, enable);
}
bool Frame::IsL4AutoLengthEnabled() const { return impl().l4AutoLength; }

void Frame::ResultClear() {
    FrameImpl& state = impl();
    // The server is cleared first; if that throws, no local result is touched. Results and a size
    // modifier not yet made have nothing to clear.
    getClient().do_send<FrameCommands::ClearCounters>(std::make_tuple(getRemoteId()));
    if (state.history) state.history->Clear();
    if (state.snapshot) state.snapshot->Clear();
    if (FrameSizeModifier* sizes = ModifierSizeGet()) sizes->ResultClear();
}

FrameResultSnapshot* Frame::ResultGet() {
    FrameImpl& state = impl();
    // Made on the first call and kept as a child; later calls return the same object.
    if (!state.snapshot) SetChild(state.snapshot, new FrameResultSnapshot(*this));
    return state.snapshot.Get();
}

FrameResultHistory* Frame::ResultHistoryGet() {
    FrameImpl& state = impl();
    if (!state.history) SetChild(state.history, new FrameResultHistory(*this));
    return state.history.Get();
}

// The sampling source is the history, made on demand exactly as ResultHistoryGet makes it.
ResultSampling* Frame::ResultSamplingGet() { return ResultHistoryGet(); }

FrameTagTx* Frame::FrameTagTimeGet() {
    ChildObject<FrameTagTx>& slot = impl().timeTag;
    // Each tag kind has its own slot, so the time and sequence tags are made independently, each
    // only once.
    return slot ? slot.Get() : SetChild(slot, new FrameTagTx(*this, *this, FrameTagType::TimeStamp));
}

FrameTagTx* Frame::FrameTagSequenceGet() {
    ChildObject<FrameTagTx>& slot = impl().sequenceTag;
    return slot ? slot.Get() : SetChild(slot, new FrameTagTx(*this, *this, FrameTagType::SequenceNumber));
}
namespace {

// One element when the frame's field modifier is a T.
template <class T>
std::vector<T*> FieldModifiersOfKind(FrameFieldModifier* held) {
    // At most one modifier is held, so the vector has zero or one entries; dynamic_cast yields
    // null for the other kind or when none is held.
    std::vector<T*> found;
    if (T* modifier = dynamic_cast<T*>(held)) found.push_back(modifier);
    return found;
}

void RefuseSecondFieldModifier(const ChildObject<FrameFieldModifier>& slot) {
    // An empty slot passes; a held field modifier of either kind makes the add throw before a new
    // one is constructed.
    if (!slot) return;
    Orvanta::Communication::UnsupportedConfig error;
    error.setMessage("Multiple Frame Field Modifiers");
    throw error;
}

}  // namespace

FrameFieldModifierIncremental* Frame::ModifierFieldIncrementalAdd() {
    RefuseSecondFieldModifier(fieldModifier_);
    return SetChild(fieldModifier_, new FrameFieldModifierIncremental(*this));
}

std::vector<FrameFieldModifierIncremental*> Frame::ModifierFieldIncrementalGet() const {
    return FieldModifiersOfKind<FrameFieldModifierIncremental>(fieldModifier_.GetIfSet());
}

void Frame::ModifierFieldIncrementalDestroy(FrameFieldModifierIncremental&) {
    // Moving the slot into a local hands the modifier to `released`, which frees it at the end of
    // the scope; reset leaves the slot empty whatever state the move left behind.
    ChildObject<FrameFieldModifier> released = std::move(fieldModifier_);
    fieldModifier_.reset();
}

FrameFieldModifierRandom* Frame::ModifierFieldRandomAdd() {
    RefuseSecondFieldModifier(fieldModifier_);
    return SetChild(fieldModifier_, new FrameFieldModifierRandom(*this));
}

std::vector<FrameFieldModifierRandom*> Frame::ModifierFieldRandomGet() const {
    return FieldModifiersOfKind<FrameFieldModifierRandom>(fieldModifier_.GetIfSet());
}

void Frame::ModifierFieldRandomDestroy(FrameFieldModifierRandom&) {
    ChildObject<FrameFieldModifier> released = std::move(fieldModifier_);
    fieldModifier_.reset();
}

FrameSizeModifier* Frame::ModifierSizeGet() const { return sizeModifier_.GetIfSet(); }

FrameSizeModifierGrowing* Frame::ModifierSizeGrowingGet() const {
    // Null when no size modifier is held or when the held one is the random kind.
    return dynamic_cast<FrameSizeModifierGrowing*>(sizeModifier_.GetIfSet());
}

FrameSizeModifierRandom* Frame::ModifierSizeRandomGet() const {
    return dynamic_cast<FrameSizeModifierRandom*>(sizeModifier_.GetIfSet());
}

// Unlike the field modifier, no check refuses a size modifier already held.
FrameSizeModifierGrowing* Frame::ModifierSizeGrowingSet() {
    return SetChild(sizeModifier_, new FrameSizeModifierGrowing(*this));
}

FrameSizeModifierRandom* Frame::ModifierSizeRandomSet() {
    return SetChild(sizeModifier_, new FrameSizeModifierRandom(*this));
}

void Frame::ModifierSizeGrowingDestroy(FrameSizeModifierGrowing&) {
    ChildObject<FrameSizeModifier> released = std::move(sizeModifier_);
    sizeModifier_.reset();
}

void Frame::ModifierSizeRandomDestroy(FrameSizeModifierRandom&) {
    ChildObject<FrameSizeModifier> released = std::move(sizeModifier_);
    sizeModifier_.reset();
}

}  // namespace API
