// The PPPoE area's object kind: a client that belongs to a port and leaves
// the store with it. Loop thread only.
#pragma once

#include "core/ObjectStore.h"

namespace kestrix {
namespace testserver {

class PPPoEClient : public Object {
public:
    static constexpr const char* kKind = "PPPoEClient";
    const char* kind() const override { return kKind; }
};

}  // namespace testserver
}  // namespace kestrix
