// The trigger area's object kinds: basic triggers and frame-size
// distribution triggers. Each belongs to a port and leaves the store with
// it. Loop thread only.
#pragma once

#include <string>

#include "core/ObjectStore.h"
#include "core/Sampling.h"
#include "core/ServerState.h"

namespace kestrix {
namespace testserver {

// What both trigger kinds keep: the accepted filter and the time of the
// creation or last clear (frames sent before it are not counted).
struct TriggerCounting {
    std::string filter;
    long long clearedAt = ServerState::Now();  // nanoseconds since the epoch
};

class BasicTrigger : public Object {
public:
    static constexpr const char* kKind = "Trigger";
    const char* kind() const override { return kKind; }

    TriggerCounting counting;
    SamplingWindow sampling;
};

class SizeDistributionTrigger : public Object {
public:
    static constexpr const char* kKind = "SizeDistribution";
    const char* kind() const override { return kKind; }

    TriggerCounting counting;
};

}  // namespace testserver
}  // namespace kestrix
