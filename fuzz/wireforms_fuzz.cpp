// Decodes arbitrary bytes as a value tree, then into a range of composite
// targets. A decode may only fail with the
// documented errors: std::runtime_error (empty value, map length mismatch),
// std::bad_cast (wrong kind), std::out_of_range (missing child or element,
// capacity), InvalidConfig (RangedValue). Every value that decodes must
// survive Pack and a second decode unchanged, except one holding a remote id
// read from a node of another kind: such an id has no value, and packing it
// throws std::logic_error "Cannot pack a RemoteId without a value.".
// Anything else (another exception, a crash, a sanitizer report, a changed
// round trip) is a finding.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

#include "communication/Capabilities.h"
#include "communication/Exceptions.h"
#include "communication/PacketTypes.h"
#include "communication/Records.h"
#include "communication/ServerTypes.h"
#include "rpc/RemoteId.h"
#include "rpc/Serialize.h"
#include "rpc/WireForms.h"

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;

enum class Counter : std::int32_t { A = 0, B = 1 };
enum Plain : std::int32_t { P0 = 0, P1 = 1 };

struct Inner {
    int a = 0;
    std::tuple<long long, std::string> b;
    std::vector<Plain> c;
};
bool operator==(const Inner& x, const Inner& y) { return x.a == y.a && x.b == y.b && x.c == y.c; }
RecursiveAttribute Pack(const Inner& r) { return Orvanta::RPC::Detail::PackStructImpl(r.a, r.b, r.c); }
void Unpack(const RecursiveAttribute& n, Inner& r) { Orvanta::RPC::Detail::UnpackStructImpl(n, r.a, r.b, r.c); }

using Map16 = Orvanta::Communication::StaticMap<Counter, long long, 16>;
using Port = Orvanta::Communication::RangedValue<int, 1, 2147483647>;
using Duration = Orvanta::Communication::RangedValue<long long, 1, 9223372036854775807LL>;

struct Outer {
    std::string name = "n";
    Inner inner;
    Map16 counters;
    std::vector<Inner> more;
    std::map<RemoteId, std::vector<std::string>> byId;
    Port port;
};
bool operator==(const Outer& x, const Outer& y) {
    return x.name == y.name && x.inner == y.inner && x.counters == y.counters && x.more == y.more &&
           x.byId == y.byId && x.port == y.port;
}
RecursiveAttribute Pack(const Outer& r) {
    return Orvanta::RPC::Detail::PackStructImpl(r.name, r.inner, r.counters, r.more, r.byId, r.port);
}
void Unpack(const RecursiveAttribute& n, Outer& r) {
    Orvanta::RPC::Detail::UnpackStructImpl(n, r.name, r.inner, r.counters, r.more, r.byId, r.port);
}

struct Rx : Orvanta::Communication::NamedField<long long> {};
struct Tx : Orvanta::Communication::NamedField<long long> {};

// Decodes `tree` as T; a decoded value must round-trip through Pack.
template <class T>
void Try(const RecursiveAttribute& tree) {
    T value{};
    try {
        Orvanta::RPC::UnpackValue(tree, value);
    } catch (const Orvanta::Communication::InvalidConfig&) {
        return;
    } catch (const std::out_of_range&) {
        return;
    } catch (const std::bad_cast&) {
        return;
    } catch (const std::runtime_error&) {
        return;
    }
    RecursiveAttribute packed;
    try {
        packed = Orvanta::RPC::PackValue(value);
    } catch (const std::logic_error& e) {
        if (std::string(e.what()) != "Cannot pack a RemoteId without a value.") throw;
        return;
    }
    T again{};
    Orvanta::RPC::UnpackValue(packed, again);  // must not throw
    if (!(again == value)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RecursiveAttribute tree;
    try {
        Orvanta::RPC::Deserialize(reinterpret_cast<const char*>(data), size, tree);
    } catch (const std::runtime_error&) {
        return 0;
    }

    Try<std::tuple<int, std::string, long long>>(tree);
    Try<std::tuple<RemoteId, std::vector<RemoteId>, std::vector<std::vector<std::string>>>>(tree);
    Try<std::pair<int, RecursiveAttribute>>(tree);
    Try<Inner>(tree);
    Try<Outer>(tree);
    Try<std::vector<Outer>>(tree);
    Try<std::map<int, long long>>(tree);
    Try<std::map<std::string, std::vector<std::tuple<int, std::string>>>>(tree);
    Try<std::map<RemoteId, std::vector<std::string>>>(tree);
    Try<std::vector<Inner>>(tree);
    Try<std::vector<Plain>>(tree);
    Try<Map16>(tree);
    Try<std::vector<Map16>>(tree);
    Try<Orvanta::Communication::FastMap<Counter, long long>>(tree);
    Try<Orvanta::Communication::NamedTuple<Rx, Tx>>(tree);
    Try<Orvanta::Communication::CapabilityList>(tree);
    Try<Orvanta::Communication::Server::PhysicalInterfaceDescriptor>(tree);
    Try<std::vector<Orvanta::Communication::Server::PhysicalInterfaceDescriptor>>(tree);
    Try<std::vector<RemoteId>>(tree);
    Try<packet::TagFormat>(tree);
    Try<packet::TagMetrics>(tree);
    Try<Port>(tree);
    Try<Duration>(tree);
    return 0;
}
