/*
 * Keeps each size modifier's setting in a local cache and pushes it to the frame as one command
 * carrying the whole setting. Every change goes through apply, which checks the minimum and then
 * the maximum against 60 bytes and the port's MDL, sends, and only then stores the new setting.
 * Setters copy the cached setting, change one field and apply the copy, so the other fields are
 * sent again unchanged. The per-size result snapshot is made lazily and owned by the base part.
 */
#include "api/stream/FrameSizeModifier.h"

#include <tuple>

#include "api/core/Exception.h"
#include "api/port/KestrixPort.h"
#include "api/stream/Frame.h"
#include "api/stream/FrameSizeModifierResultSnapshot.h"
#include "api/stream/Stream.h"
#include "communication/StreamCommands.h"

namespace API {

namespace SizeCommands = Orvanta::Communication::Frame;

FrameSizeModifier::FrameSizeModifier(Frame& frame, const std::string& name)
    : AbstractObject(frame, name), frame_(frame) {}

FrameSizeModifier::~FrameSizeModifier() = default;

FrameSizeModifierResultSnapshot* FrameSizeModifier::ResultGet() {
    // If the snapshot's constructor throws, SetChild never runs, so result_ stays empty and the
    // next call fetches again.
    if (!result_) SetChild(result_, new FrameSizeModifierResultSnapshot(*this, frame_));
    return result_.Get();
}

void FrameSizeModifier::ResultClear() {
    if (result_) result_->Clear();
}

bool FrameSizeModifier::Initialize() { return true; }
bool FrameSizeModifier::Finalize() { return true; }

// The lower bound is checked first, so a too-small size raises without a query; the MDL is read
// through frame, stream and port on every call. Example: 59 raises FrameTooSmall(59); 9000 against
// an MDL of 1518 raises FrameSizeExceedsMDL carrying 1518, the limit rather than the size.
void FrameSizeModifier::checkSize(long long size) const {
    if (size < DEFAULT_MIN_SIZE) throw PrivateExceptions::FrameTooSmall(size);
    const long long mdl = frame_.StreamGet()->PortGet()->MDLMaximumGet();
    if (size > mdl) throw PrivateExceptions::FrameSizeExceedsMDL(mdl);
}

// ---- Growing -----------------------------------------------------------------------

FrameSizeModifierGrowing::FrameSizeModifierGrowing(Frame& frame)
    : FrameSizeModifier(frame, "FrameSizeModifierGrowing"), setting_{0, 0, 0, 0} {
    // setting_ is zeroed first; apply then checks and sends the defaults, and a refusal leaves the
    // constructor with nothing stored.
    apply({DEFAULT_MIN_SIZE, DEFAULT_MAX_SIZE, DEFAULT_STEP_SIZE, DEFAULT_ITERATION});
}

FrameSizeModifierGrowing::~FrameSizeModifierGrowing() = default;

bool FrameSizeModifierGrowing::Initialize() {
    RegisterAttribute("Minimum", &FrameSizeModifierGrowing::MinimumGet);
    RegisterAttribute("Maximum", &FrameSizeModifierGrowing::MaximumGet);
    RegisterAttribute("Step", &FrameSizeModifierGrowing::StepGet);
    RegisterAttribute("Iteration", &FrameSizeModifierGrowing::IterationGet);
    return FrameSizeModifier::Initialize();
}

void FrameSizeModifierGrowing::apply(const Setting& setting) {
    checkSize(setting.minimum);
    checkSize(setting.maximum);
    const Frame& frame = *FrameGet();
    frame.getClient().do_send<SizeCommands::SetGrowingSizeModifier>(
        std::make_tuple(frame.getRemoteId(), setting.minimum, setting.maximum, setting.step, setting.iteration));
    // Assigned only after do_send returns, so a refused setting keeps the previous cache.
    setting_ = setting;
}

// The casts lose nothing: every stored value came from an int32_t setter or constant.
int32_t FrameSizeModifierGrowing::MinimumGet() const { return static_cast<int32_t>(setting_.minimum); }
int32_t FrameSizeModifierGrowing::MaximumGet() const { return static_cast<int32_t>(setting_.maximum); }
int32_t FrameSizeModifierGrowing::StepGet() const { return static_cast<int32_t>(setting_.step); }
int32_t FrameSizeModifierGrowing::IterationGet() const { return static_cast<int32_t>(setting_.iteration); }

// Example: from the defaults, MinimumSet(100) sends 100, 1514, 1, 1.
void FrameSizeModifierGrowing::MinimumSet(int32_t minimum) {
    Setting next = setting_;
    next.minimum = minimum;
    apply(next);
}
void FrameSizeModifierGrowing::MaximumSet(int32_t maximum) {
    Setting next = setting_;
    next.maximum = maximum;
    apply(next);
}
void FrameSizeModifierGrowing::StepSet(int32_t step) {
    Setting next = setting_;
    next.step = step;
    apply(next);
}
void FrameSizeModifierGrowing::IterationSet(int32_t iteration) {
    Setting next = setting_;
    next.iteration = iteration;
    apply(next);
}

// ---- Random ------------------------------------------------------------------------

FrameSizeModifierRandom::FrameSizeModifierRandom(Frame& frame)
    : FrameSizeModifier(frame, "FrameSizeModifierRandom"), setting_{0, 0} {
    apply({DEFAULT_MIN_SIZE, DEFAULT_MAX_SIZE});
}

FrameSizeModifierRandom::~FrameSizeModifierRandom() = default;

bool FrameSizeModifierRandom::Initialize() {
    RegisterAttribute("Minimum", &FrameSizeModifierRandom::MinimumGet);
    RegisterAttribute("Maximum", &FrameSizeModifierRandom::MaximumGet);
    return FrameSizeModifier::Initialize();
}

void FrameSizeModifierRandom::apply(const Setting& setting) {
    checkSize(setting.minimum);
    checkSize(setting.maximum);
    const Frame& frame = *FrameGet();
    frame.getClient().do_send<SizeCommands::SetRandomSizeModifier>(
        std::make_tuple(frame.getRemoteId(), setting.minimum, setting.maximum));
    setting_ = setting;
}

int32_t FrameSizeModifierRandom::MinimumGet() const { return static_cast<int32_t>(setting_.minimum); }
int32_t FrameSizeModifierRandom::MaximumGet() const { return static_cast<int32_t>(setting_.maximum); }

// Example: from the defaults, MinimumSet(100) sends 100 and 1514; the untouched bound is resent
// from the cache.
void FrameSizeModifierRandom::MinimumSet(int32_t minimum) { apply({minimum, setting_.maximum}); }
void FrameSizeModifierRandom::MaximumSet(int32_t maximum) { apply({setting_.minimum, maximum}); }

Stream* FrameSizeModifierRandom::StreamGet() const { return FrameGet()->StreamGet(); }

}  // namespace API
