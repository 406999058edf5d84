// Multicast protocol versions and source filters, with their texts.
// A value without a text throws API::InvalidEnumException<E>; parse
// functions throw API::PrivateExceptions::ParseEnumException. Stateless;
// any thread.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace API {

enum class IGMPVersion : uint8_t { IGMPv1 = 1, IGMPv2 = 2, IGMPv3 = 3 };
// "1", "2", "3"; parsing is exact.
std::string IGMPVersionToString(IGMPVersion version);
IGMPVersion ParseIGMPVersion(const std::string& text);
// Writes IGMPVersionToString (nothing when that throws).
std::ostream& operator<<(std::ostream& os, IGMPVersion version);

enum class MulticastSourceFilter : uint8_t { Exclude = 0, Include = 1 };
// "exclude", "include"; parsing ignores case.
std::string MulticastFilterToString(MulticastSourceFilter filter);
MulticastSourceFilter ParseMulticastFilter(const std::string& text);
// Writes MulticastFilterToString (nothing when that throws).
std::ostream& operator<<(std::ostream& os, MulticastSourceFilter filter);

enum class MLDVersion : uint8_t { MLDv1 = 1, MLDv2 = 2 };
// "1", "2"; parsing is exact.
std::string MLDVersionToString(MLDVersion version);
MLDVersion ParseMLDVersion(const std::string& text);

}  // namespace API
