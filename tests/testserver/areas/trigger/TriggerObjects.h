// The trigger area's object kinds: basic triggers and frame-size
// distribution triggers. Each belongs to a port and leaves the store with
// it. Loop thread only.
#pragma once

#include <string>

#include "core/ObjectStore.h"

namespace kestrix {
namespace testserver {

// What both trigger kinds keep: the accepted filter and the time of the
// last clear (frames sent before it are not counted).
struct TriggerCounting {
    std::string filter;
    long long clearedAt = 0;  // nanoseconds since the epoch
};

class BasicTrigger : public Object {
public:
    static constexpr const char* kKind = "Trigger";
    const char* kind() const override { return kKind; }

    TriggerCounting counting;
    long long intervalDuration = 1000000000LL;  // nanoseconds
    long long bufferLength = 60;
    long long samplingSince = 0;  // start of the first sample; 0 until first asked
};

class SizeDistributionTrigger : public Object {
public:
    static constexpr const char* kKind = "SizeDistribution";
    const char* kind() const override { return kKind; }

    TriggerCounting counting;
};

}  // namespace testserver
}  // namespace kestrix
