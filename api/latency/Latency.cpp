/*
 * Defines the time-stamp tagged receiver base; Initialize and Finalize, though pure, have bodies
 * that forward to TaggedRx.
 */
#include "api/latency/Latency.h"

namespace API {

Latency::Latency(AbstractObject& parent, const std::string& name) : TaggedRx(parent, name, FrameTagType::TimeStamp) {}

Latency::~Latency() = default;

bool Latency::Initialize() { return TaggedRx::Initialize(); }

bool Latency::Finalize() { return TaggedRx::Finalize(); }

}  // namespace API
