/*
 * Encodes TagFormat and TagMetrics as two-int tuples through the RPC Pack and Unpack. ValidType
 * guards the format's type when comparing, packing and unpacking.
 */
#include "communication/PacketTypes.h"

#include <stdexcept>
#include <tuple>

namespace packet {

namespace {
// The unsigned cast folds both bounds into one test: -1 becomes 0xFFFFFFFF and fails, so only 0
// and 1 pass.
bool ValidType(std::int32_t type) { return static_cast<std::uint32_t>(type) <= 1; }
}  // namespace

bool operator==(const TagFormat& a, const TagFormat& b) {
    return a.type == b.type && ValidType(a.type) && a.format == b.format;
}

Orvanta::RPC::RecursiveAttribute Pack(const TagFormat& format) {
    if (!ValidType(format.type)) throw std::logic_error("Invalid tag format");
    return Orvanta::RPC::Pack(std::make_tuple(static_cast<int>(format.type), static_cast<int>(format.format)));
}

void Unpack(const Orvanta::RPC::RecursiveAttribute& a, TagFormat& format) {
    std::tuple<int, int> t;
    Orvanta::RPC::Unpack(a, t);
    // The tuple is fully decoded before this check, so a malformed list still throws; only an
    // out-of-range type is dropped silently.
    if (!ValidType(std::get<0>(t))) return;
    format.type = static_cast<TagType>(std::get<0>(t));
    format.format = std::get<1>(t);
}

Orvanta::RPC::RecursiveAttribute Pack(const TagMetrics& metrics) {
    return Orvanta::RPC::Pack(std::make_tuple(static_cast<int>(metrics.length), static_cast<int>(metrics.alignment)));
}

void Unpack(const Orvanta::RPC::RecursiveAttribute& a, TagMetrics& metrics) {
    std::tuple<int, int> t;
    Orvanta::RPC::Unpack(a, t);
    metrics.length = std::get<0>(t);
    metrics.alignment = std::get<1>(t);
}

}  // namespace packet
