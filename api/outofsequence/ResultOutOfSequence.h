// The result interface of the sequence-checking receiver's snapshot and
// samples.
#pragma once

#include <cstdint>

#include "api/results/ResultCounters.h"

namespace API {

class ResultOutOfSequence : public ResultValidated {
public:
    // Frames that arrived with a lower sequence number than one seen before.
    virtual std::int64_t PacketCountOutOfSequenceGet() const = 0;
};

}  // namespace API
