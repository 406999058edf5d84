// Base of the latency receivers: a tagged receiver that reads the
// time-stamp tag of the frames that pass its filter. Adds nothing but the
// tag type; each concrete receiver calls Initialize and Finalize of this
// base from its own.
#pragma once

#include <string>

#include "api/frametag/TaggedRx.h"

namespace API {

class Latency : public TaggedRx {
public:
    Latency(AbstractObject& parent, const std::string& name);
    ~Latency() override;

    // TaggedRx::Initialize and TaggedRx::Finalize.
    bool Initialize() override = 0;
    bool Finalize() override = 0;
};

}  // namespace API
