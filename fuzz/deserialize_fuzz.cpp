// Decodes arbitrary bytes as a message body. The direct reader must take
// and refuse exactly what the generated message class does, with the same
// tree, and a decoded tree must survive a second encode/decode unchanged.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "rpc/Serialize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Orvanta::RPC;
    const char* bytes = reinterpret_cast<const char*>(data);
    RecursiveAttribute tree;
    bool ok = true;
    try {
        Deserialize(bytes, size, tree);
    } catch (const std::runtime_error&) {
        ok = false;
    }
    RecursiveAttribute reference;
    if (Detail::DeserializeThroughMessage(bytes, size, reference) != ok) std::abort();
    if (!ok) return 0;
    if (!(reference == tree)) std::abort();
    if (Deserialize(Serialize(tree)) != tree) std::abort();
    return 0;
}
