/*
 * Both field modifier kinds wrap a server-side modifier in an Impl derived from
 * FieldModifierRemote. The constructor asks the server to add the modifier, reads every value into
 * the Impl, and only then installs it. Getters return the cached values. Setters send and then
 * either store the value or, for the initial value and the bounds, read the affected values back.
 * Finalize drops the Impl, which sends the destroy command; any later getter or setter throws
 * std::logic_error.
 */
#include "api/stream/FrameFieldModifier.h"

#include <stdexcept>
#include <string>
#include <tuple>

#include "api/core/Exception.h"
#include "api/stream/Frame.h"
#include "communication/FrameModifierCommands.h"
#include "rpc/ClientObject.h"

namespace API {

namespace FieldCommands = Orvanta::Communication::FrameModifier;

namespace {

// The remote modifier: the frame's connection and the modifier's id.
// Destroying it sends the destroy command without waiting.
class FieldModifierRemote : public Orvanta::RPC::AbstractClientObject {
public:
    FieldModifierRemote(const Orvanta::RPC::Client& client, Orvanta::RPC::RemoteId id)
        : AbstractClientObject(client, std::move(id)) {}
    ~FieldModifierRemote() override {
        try {
            // send_no_return does not wait; any throw is swallowed because a destructor must not
            // let it escape.
            getClient().send_no_return<FieldCommands::DestroyFieldModifier>(getRemoteId());
        } catch (...) {
            // The server drops the modifier with its frame all the same.
        }
    }

    template <class Get>
    auto read() const {
        // Each read is one request that waits for the reply; the return type is that of the Get
        // command's result.
        return getClient().do_send<Get>(std::make_tuple(getRemoteId()));
    }
    template <class Set, class V>
    void write(V value) const {
        // Sends the modifier's id with the value and waits; a rejection throws out of the setter
        // before its cached field changes.
        getClient().do_send<Set>(std::make_tuple(getRemoteId(), value));
    }
};

// Creates the remote modifier with Add; UnsupportedFeature when the server
// does not list Add.
template <class Add>
Orvanta::RPC::RemoteId CreateFieldModifier(const Frame& frame) {
    const Orvanta::RPC::Client& client = frame.getClient();
    // The command list is checked first, so a server not offering Add raises UnsupportedFeature
    // without any request being sent.
    if (!client.hasCommand<Add>()) throw UnsupportedFeature("Frame Field Modifiers");
    return client.do_send<Add>(std::make_tuple(frame.getRemoteId()));
}

[[noreturn]] void FieldModifierFinalized(const char* name) {
    // Reached through impl() once Finalize has reset the Impl.
    throw std::logic_error(std::string(name) + ": used after Finalize");
}

}  // namespace

FrameFieldModifier::FrameFieldModifier(Frame& frame, const std::string& name)
    : AbstractObject(frame, name), frame_(frame) {}

FrameFieldModifier::~FrameFieldModifier() = default;

bool FrameFieldModifier::Initialize() { return true; }
bool FrameFieldModifier::Finalize() { return true; }

// ---- Incremental -------------------------------------------------------------------

class FrameFieldModifierIncremental::Impl : public FieldModifierRemote {
public:
    using FieldModifierRemote::FieldModifierRemote;

    // Reads what a bound or initial value change may have moved.
    void updateValues() {
        // Three round trips; if one throws, the fields read before it are already updated and the
        // rest keep their old values.
        initialValue = read<FieldCommands::GetFieldModifierInitialValue>();
        minimum = read<FieldCommands::GetFieldModifierMinimumValue>();
        maximum = read<FieldCommands::GetFieldModifierMaximumValue>();
    }

    // Cached copies of the server's values, filled by the constructor; offset, length and step
    // change only through their own setters.
    int32_t offset = 0;
    int32_t length = 0;
    int64_t initialValue = 0;
    int64_t minimum = 0;
    int64_t maximum = 0;
    int64_t step = 0;
};

FrameFieldModifierIncremental::FrameFieldModifierIncremental(Frame& frame)
    : FrameFieldModifier(frame, "FrameFieldModifierIncremental") {
    // The modifier is created remotely first; if CreateFieldModifier throws, no Impl exists and
    // nothing needs destroying.
    auto state = std::make_unique<Impl>(frame.getClient(),
                                        CreateFieldModifier<FieldCommands::AddIncrementalFieldModifier>(frame));
    // A failed read destroys the remote modifier with `state`.
    state->offset = state->read<FieldCommands::GetFieldModifierOffset>();
    state->length = state->read<FieldCommands::GetFieldModifierLength>();
    state->initialValue = state->read<FieldCommands::GetFieldModifierInitialValue>();
    state->minimum = state->read<FieldCommands::GetFieldModifierMinimumValue>();
    state->maximum = state->read<FieldCommands::GetFieldModifierMaximumValue>();
    state->step = state->read<FieldCommands::GetFieldModifierValueStep>();
    // impl_ is set only after all six reads succeed, so a constructed modifier has every value
    // read.
    impl_ = std::move(state);
}

FrameFieldModifierIncremental::~FrameFieldModifierIncremental() = default;

FrameFieldModifierIncremental::Impl& FrameFieldModifierIncremental::impl() const {
    // A null impl_ means Finalize ran; every getter and setter goes through here, so use after
    // Finalize throws std::logic_error naming the class.
    if (!impl_) FieldModifierFinalized("FrameFieldModifierIncremental");
    return *impl_;
}

bool FrameFieldModifierIncremental::Initialize() {
    RegisterAttribute("Offset", &FrameFieldModifierIncremental::OffsetGet);
    RegisterAttribute("Length", &FrameFieldModifierIncremental::LengthGet);
    RegisterAttribute("Initial value", &FrameFieldModifierIncremental::InitialValueGet);
    RegisterAttribute("Minimum value", &FrameFieldModifierIncremental::MinimumGet);
    RegisterAttribute("Maximum value", &FrameFieldModifierIncremental::MaximumGet);
    RegisterAttribute("Step", &FrameFieldModifierIncremental::StepGet);
    return FrameFieldModifier::Initialize();
}

bool FrameFieldModifierIncremental::Finalize() {
    // Resetting the Impl runs FieldModifierRemote's destructor, which sends the destroy without
    // waiting; a second Finalize finds it already null.
    impl_.reset();
    return FrameFieldModifier::Finalize();
}

int32_t FrameFieldModifierIncremental::OffsetGet() const { return impl().offset; }
void FrameFieldModifierIncremental::OffsetSet(int32_t offset) {
    Impl& state = impl();
    // Written first; the cache changes only once the server has accepted the offset.
    state.write<FieldCommands::SetFieldModifierOffset>(offset);
    state.offset = offset;
}

int32_t FrameFieldModifierIncremental::LengthGet() const { return impl().length; }
void FrameFieldModifierIncremental::LengthSet(int32_t length) {
    Impl& state = impl();
    state.write<FieldCommands::SetFieldModifierLength>(length);
    state.length = length;
}

int64_t FrameFieldModifierIncremental::StepGet() const { return impl().step; }
void FrameFieldModifierIncremental::StepSet(int64_t step) {
    Impl& state = impl();
    state.write<FieldCommands::SetFieldModifierValueStep>(step);
    state.step = step;
}

int64_t FrameFieldModifierIncremental::InitialValueGet() const { return impl().initialValue; }
void FrameFieldModifierIncremental::InitialValueSet(int64_t value) {
    Impl& state = impl();
    state.write<FieldCommands::SetFieldModifierInitialValue>(value);
    // The argument is not stored directly: updateValues reads the initial value, minimum and
    // maximum back, so the cache holds what the server kept.
    state.updateValues();
}

int64_t FrameFieldModifierIncremental::MinimumGet() const { return impl().minimum; }
void FrameFieldModifierIncremental::MinimumSet(int64_t minimum) {
    Impl& state = impl();
    state.write<FieldCommands::SetFieldModifierMinimumValue>(minimum);
    // Same read-back as InitialValueSet, so MinimumGet returns the server's value, which need not
    // equal the argument.
    state.updateValues();
}

int64_t FrameFieldModifierIncremental::MaximumGet() const { return impl().maximum; }
void FrameFieldModifierIncremental::MaximumSet(int64_t maximum) {
    Impl& state = impl();
    state.write<FieldCommands::SetFieldModifierMaximumValue>(maximum);
    state.updateValues();
}

// ---- Random ------------------------------------------------------------------------

class FrameFieldModifierRandom::Impl : public FieldModifierRemote {
public:
    using FieldModifierRemote::FieldModifierRemote;

    // Reads both bounds back after either one is set, and once during construction.
    void updateBounds() {
        minimum = read<FieldCommands::GetFieldModifierMinimumValue>();
        maximum = read<FieldCommands::GetFieldModifierMaximumValue>();
    }

    int32_t offset = 0;
    int32_t length = 0;
    int64_t minimum = 0;
    int64_t maximum = 0;
};

// Same order as the incremental kind: create the modifier, read offset, length and bounds, then
// install the Impl.
FrameFieldModifierRandom::FrameFieldModifierRandom(Frame& frame) : FrameFieldModifier(frame, "FrameFieldModifierRandom") {
    auto state =
        std::make_unique<Impl>(frame.getClient(), CreateFieldModifier<FieldCommands::AddRandomFieldModifier>(frame));
    // A failed read destroys the remote modifier with `state`.
    state->offset = state->read<FieldCommands::GetFieldModifierOffset>();
    state->length = state->read<FieldCommands::GetFieldModifierLength>();
    state->updateBounds();
    impl_ = std::move(state);
}

FrameFieldModifierRandom::~FrameFieldModifierRandom() = default;

FrameFieldModifierRandom::Impl& FrameFieldModifierRandom::impl() const {
    // Throws std::logic_error once Finalize has reset impl_.
    if (!impl_) FieldModifierFinalized("FrameFieldModifierRandom");
    return *impl_;
}

bool FrameFieldModifierRandom::Initialize() {
    RegisterAttribute("Offset", &FrameFieldModifierRandom::OffsetGet);
    RegisterAttribute("Length", &FrameFieldModifierRandom::LengthGet);
    RegisterAttribute("Minimum value", &FrameFieldModifierRandom::MinimumGet);
    RegisterAttribute("Maximum value", &FrameFieldModifierRandom::MaximumGet);
    return FrameFieldModifier::Initialize();
}

bool FrameFieldModifierRandom::Finalize() {
    // Sends the remote destroy through the Impl's destructor and leaves every accessor throwing.
    impl_.reset();
    return FrameFieldModifier::Finalize();
}

int32_t FrameFieldModifierRandom::OffsetGet() const { return impl().offset; }
void FrameFieldModifierRandom::OffsetSet(int32_t offset) {
    Impl& state = impl();
    state.write<FieldCommands::SetFieldModifierOffset>(offset);
    // The cache follows only an accepted write.
    state.offset = offset;
}

int32_t FrameFieldModifierRandom::LengthGet() const { return impl().length; }
void FrameFieldModifierRandom::LengthSet(int32_t length) {
    Impl& state = impl();
    state.write<FieldCommands::SetFieldModifierLength>(length);
    state.length = length;
}

int64_t FrameFieldModifierRandom::MinimumGet() const { return impl().minimum; }
void FrameFieldModifierRandom::MinimumSet(int64_t minimum) {
    Impl& state = impl();
    state.write<FieldCommands::SetFieldModifierMinimumValue>(minimum);
    // Both bounds are read back instead of storing the argument.
    state.updateBounds();
}

int64_t FrameFieldModifierRandom::MaximumGet() const { return impl().maximum; }
void FrameFieldModifierRandom::MaximumSet(int64_t maximum) {
    Impl& state = impl();
    state.write<FieldCommands::SetFieldModifierMaximumValue>(maximum);
    state.updateBounds();
}

}  // namespace API
