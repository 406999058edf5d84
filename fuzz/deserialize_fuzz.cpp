// Decodes arbitrary bytes as a message body; a decoded tree must survive a
// second encode/decode unchanged.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "rpc/Serialize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Orvanta::RPC;
    RecursiveAttribute tree;
    try {
        Deserialize(reinterpret_cast<const char*>(data), size, tree);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (Deserialize(Serialize(tree)) != tree) std::abort();
    return 0;
}
