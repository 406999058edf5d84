// Results whose frames the server checks for a valid tag.
#pragma once

#include <cstdint>

#include "api/results/ResultCounters.h"

namespace API {

class ResultValidated : public ResultCounters {
public:
    // Frames received minus those with an invalid tag.
    virtual std::int64_t PacketCountValidGet() const = 0;
    // Frames whose tag was missing or corrupted.
    virtual std::int64_t PacketCountInvalidGet() const = 0;
};

}  // namespace API
