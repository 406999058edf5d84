/*
 * Converts the multicast enumerations to and from text with the tables below. IGMP and MLD
 * versions start at 1, so a version's text sits at its value minus one. The source filter's texts
 * are matched ignoring case.
 */
#include "api/multicast/MulticastEnumerations.h"

#include "api/core/EnumText.h"

namespace API {

namespace {
const char* const kIGMPVersion[] = {"1", "2", "3"};
const char* const kMulticastFilter[] = {"exclude", "include"};
const char* const kMLDVersion[] = {"1", "2"};
}  // namespace

std::string IGMPVersionToString(IGMPVersion version) { return EnumText::Of(kIGMPVersion, version, 1); }
IGMPVersion ParseIGMPVersion(const std::string& text) {
    for (int v = 1; v <= 3; ++v)
        if (text == kIGMPVersion[v - 1]) return static_cast<IGMPVersion>(v);
    // The message quotes the text that failed, so an empty text ends the message after the colon
    // and space.
    throw PrivateExceptions::ParseEnumException("Not a valid IGMP version: " + text);
}

std::ostream& operator<<(std::ostream& os, IGMPVersion version) { return os << IGMPVersionToString(version); }

std::string MulticastFilterToString(MulticastSourceFilter filter) { return EnumText::Of(kMulticastFilter, filter); }
MulticastSourceFilter ParseMulticastFilter(const std::string& text) {
    static const MulticastSourceFilter order[] = {MulticastSourceFilter::Include, MulticastSourceFilter::Exclude};
    MulticastSourceFilter out{};
    // A text matching no entry in any case throws, so "INCLUDE" parses and "incl" does not.
    if (!EnumText::FindAnyCase(kMulticastFilter, text, order, 0, out))
        throw PrivateExceptions::ParseEnumException("Not a valid Multicast filter: " + text);
    return out;
}

std::ostream& operator<<(std::ostream& os, MulticastSourceFilter filter) {
    return os << MulticastFilterToString(filter);
}

std::string MLDVersionToString(MLDVersion version) { return EnumText::Of(kMLDVersion, version, 1); }
MLDVersion ParseMLDVersion(const std::string& text) {
    for (int v = 1; v <= 2; ++v)
        if (text == kMLDVersion[v - 1]) return static_cast<MLDVersion>(v);
    throw PrivateExceptions::ParseEnumException("Not a valid MLD version: " + text);
}

}  // namespace API
