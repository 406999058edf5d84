/*
 * Derives a port's default capabilities from the server's version text, product series and
 * interface type. ParseServerVersion turns "major.minor.patch" into a comparable version.
 * AddDefaultCapabilities then appends a fixed list of boolean and integer records, some gated on
 * that version, and skips every type already present. String capabilities get no defaults.
 */
#include "api/port/PortCapabilities.h"

#include <algorithm>
#include <stdexcept>

#include "rpc/Logger.h"

namespace API {
namespace Detail {

const char* const kKnownServerSeries[3] = {"KX-Traffic-1000", "KX-Traffic-2000", "KX-Traffic-3000"};

bool IsKnownServerSeries(const std::string& series) {
    return std::find(std::begin(kKnownServerSeries), std::end(kKnownServerSeries), series) !=
           std::end(kKnownServerSeries);
}

namespace {

// Parses the whole text as a base-10 number. stoll throws std::invalid_argument on empty or
// non-numeric text, and the length check rejects trailing characters, so "3" gives 3 while "3b"
// throws.
long long Component(const std::string& text) {
    std::size_t used = 0;
    const long long value = std::stoll(text, &used, 10);
    if (used != text.size()) throw std::invalid_argument("stoll");
    return value;
}

}  // namespace

ServerVersion ParseServerVersion(const std::string& text) {
    std::string majorText, minorText, patchText;
    try {
        const std::size_t first = text.find('.');
        if (first == std::string::npos) throw std::logic_error("Unknown version format");
        const std::size_t second = text.find('.', first + 1);
        if (second == std::string::npos) throw std::logic_error("Unknown version format");
        majorText = text.substr(0, first);
        minorText = text.substr(first + 1, second - first - 1);
        patchText = text.substr(second + 1);
    } catch (const std::logic_error& e) {
        ORVANTA_LOG(WARNING) << "KestrixPort: Unable to parse server version string '" << text << "': " << e.what();
        return ServerVersion();
    }
    // The components are parsed outside the try. Their std::invalid_argument, itself a
    // std::logic_error, therefore reaches the caller instead of turning into the 2.0 default.
    ServerVersion version;
    version.major = Component(majorText);
    version.minor = Component(minorText);
    // The patch value is thrown away; it is parsed only so that a malformed patch throws.
    Component(patchText);
    return version;
}

void AddDefaultCapabilities(Orvanta::Communication::CapabilityList& records, const ServerVersion& version,
                            const std::string& series, PhysicalInterfaceType interfaceType) {
    using Orvanta::Communication::Capability;
    using Type = Orvanta::Communication::CapabilityType;

    bool combineFlag = true;
    // The depth is 4 from 2.3 on, else 1. A known series overrides it by interface type only from
    // 2.3, so a known series at 2.2 keeps 1.
    long long stackingDepth = version.AtLeast(2, 3) ? 4 : 1;
    // Series "KX-Traffic-2000" at 2.5 on a Trunk interface gives depth 2 and combineFlag false. An
    // unknown series at 2.5 gives depth 4 and combineFlag true.
    if (IsKnownServerSeries(series)) {
        combineFlag = false;
        if (version.AtLeast(2, 3)) {
            switch (interfaceType) {
                case PhysicalInterfaceType::Trunk:
                    stackingDepth = 2;
                    break;
                case PhysicalInterfaceType::NonTrunk:
                    stackingDepth = 3;
                    break;
                case PhysicalInterfaceType::NonTrunkUSB:
                    stackingDepth = 0;
                    break;
                default:
                    stackingDepth = 4;
                    break;
            }
        }
    }

    auto& booleans = records.getBooleanCapabilities();
    auto& integers = records.getIntegerCapabilities();
    // Each add is skipped when a linear scan finds the type already present. Server records and
    // earlier adds win, and no type is added twice.
    auto addBoolean = [&booleans](Type type, bool value, const char* added) {
        for (const auto& record : booleans)
            if (record.getType() == type) return;
        booleans.emplace_back(type, value, added);
    };
    auto addInteger = [&integers](Type type, long long value, const char* added) {
        for (const auto& record : integers)
            if (record.getType() == type) return;
        integers.emplace_back(type, value, added);
    };

    addBoolean(Type::IPv4, true, "2.0.0");
    addBoolean(Type::IPv6, true, "2.0.0");
    addInteger(Type::VlanStacking, stackingDepth, "2.0.0");
    addBoolean(Type::TxLatency, true, "2.0.0");
    addBoolean(Type::RxLatencyBasic, true, "2.0.0");
    addBoolean(Type::RxLatencyDistribution, true, "2.0.0");
    // These defaults are gated on the version. At the fallback version 2.0, this one, PacketDump
    // and TcpL4S are false. The text argument matches the version that each gate tests.
    addBoolean(Type::RxLatencyDistributionOverTime, version.AtLeast(2, 20), "2.20.0");
    addBoolean(Type::CombineL4ChecksumTxTimestamp, combineFlag, "2.0.0");
    addBoolean(Type::TxOutOfSequence, true, "2.0.0");
    addBoolean(Type::RxOutOfSequenceBasic, true, "2.0.0");
    addBoolean(Type::PacketDump, version.AtLeast(2, 9), "2.9.0");
    addBoolean(Type::ScenarioStop, true, "2.0.0");
    addBoolean(Type::ScenarioLiveResultUpdates, true, "2.0.0");
    addBoolean(Type::HttpRequestDuration, true, "2.0.0");
    addBoolean(Type::HttpRequestSize, true, "2.0.0");
    addBoolean(Type::HttpRequestUri, true, "2.0.0");
    addBoolean(Type::TcpL4S, version.AtLeast(2, 22), "2.22.0");
}

}  // namespace Detail
}  // namespace API
