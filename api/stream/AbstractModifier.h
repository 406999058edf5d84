// Bases of the modifiers a stream holds: AbstractModifier for every kind,
// SizeModifier for the stream-level size modifiers.
//
// A stream holds one size modifier and one timing modifier (Stream's
// GrowingSizeModifierAdd, RandomSizeModifierAdd, MultipleBurstModifierAdd,
// NormalDistributionTimingModifierAdd); each is a child of the stream and
// dies when the stream releases or replaces it. One thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "api/core/AbstractObject.h"

namespace API {

class Stream;

enum ModifierType : int32_t {
    GrowingSize = 0,
    RandomSize = 1,
    MultiBurst = 2,
    NormalDistributionTiming = 3,
};

class AbstractModifier : public AbstractObject {
public:
    ~AbstractModifier() override;

    bool Initialize() override;
    bool Finalize() override;

    // The owning stream, which outlives the modifier.
    Stream* GetKestrixStream() const { return &stream_; }
    ModifierType TypeGet() const { return type_; }

protected:
    AbstractModifier(Stream& stream, const std::string& name, ModifierType type);

private:
    Stream& stream_;
    const ModifierType type_;
};

class SizeModifier : public AbstractModifier {
public:
    ~SizeModifier() override;

    bool Initialize() override;
    bool Finalize() override;

protected:
    SizeModifier(Stream& stream, const std::string& name, ModifierType type);

    // Raises FrameTooSmall for a size below 60 without asking anything;
    // otherwise asks the port for its MDL ("Port.GetMaximumMDL") and raises
    // FrameSizeExceedsMDL above it. A negative size taken as unsigned is
    // above every MDL.
    void checkSize(unsigned long long size) const;
};

}  // namespace API
