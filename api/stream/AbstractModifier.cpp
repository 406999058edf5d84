/*
 * The modifier bases keep their stream and their kind; SizeModifier adds checkSize, which bounds a
 * frame size below by 60 and above by the port's MDL.
 */
#include "api/stream/AbstractModifier.h"

#include "api/core/Exception.h"
#include "api/port/KestrixPort.h"
#include "api/stream/Stream.h"

namespace API {

AbstractModifier::AbstractModifier(Stream& stream, const std::string& name, ModifierType type)
    : AbstractObject(stream, name), stream_(stream), type_(type) {}

AbstractModifier::~AbstractModifier() = default;

bool AbstractModifier::Initialize() { return true; }
bool AbstractModifier::Finalize() { return true; }

SizeModifier::SizeModifier(Stream& stream, const std::string& name, ModifierType type)
    : AbstractModifier(stream, name, type) {}

SizeModifier::~SizeModifier() = default;

bool SizeModifier::Initialize() { return AbstractModifier::Initialize(); }
bool SizeModifier::Finalize() { return AbstractModifier::Finalize(); }

void SizeModifier::checkSize(unsigned long long size) const {
    // The lower bound is tested first, so a size of 59 throws without a server round trip; with an
    // MDL of 1518, a size of 1519 throws FrameSizeExceedsMDL(1518).
    if (size < 60) throw PrivateExceptions::FrameTooSmall(size);
    const unsigned long long mdl = GetKestrixStream()->PortGet()->MDLMaximumGet();
    if (size > mdl) throw PrivateExceptions::FrameSizeExceedsMDL(mdl);
}

}  // namespace API
