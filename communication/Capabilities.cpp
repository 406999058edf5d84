/*
 * Builds capability name and description lookups from one constant table, builds capability
 * records and packs capability lists. Each of the two maps is filled from kTable on first use and
 * then only read. CapabilityToName and CapabilityDescription read those maps, and NameToCapability
 * builds its own reverse map from the name map. The BaseCapability constructor copies its
 * description from the table, and Pack and Unpack move a CapabilityList's three vectors in a fixed
 * order.
 */
#include "communication/Capabilities.h"

#include <map>

namespace Orvanta {
namespace Communication {

namespace {

// One row of kTable; type is the key of both the name map and the description map.
struct TableEntry {
    CapabilityType type;
    const char* name;
    const char* description;
};

// The one source of both tables, in wire-value order.
constexpr TableEntry kTable[] = {
    {CapabilityType::Unknown, "Unknown", "Unknown capability"},
    {CapabilityType::IPv4, "IPv4", "True when IPv4 traffic is supported"},
    {CapabilityType::IPv6, "IPv6", "True when IPv6 traffic is supported"},
    {CapabilityType::VlanStacking, "Vlan.Stacking",
     "Maximum number of stacked VLANs supported on this Kestrix interface"},
    {CapabilityType::TxLatency, "Tx.Latency", "True when Latency tagging in streams is supported"},
    {CapabilityType::RxLatencyBasic, "Rx.Latency.Basic", "True when basic Latency processing is supported"},
    {CapabilityType::RxLatencyDistribution, "Rx.Latency.Distribution",
     "True when LatencyDistribution measurement is supported"},
    {CapabilityType::CombineL4ChecksumTxTimestamp, "Combine.L4Checksum.TxTimestamp",
     "True when UDP/TCP checksum auto-correction can be combined with TX timestamp insertion"},
    {CapabilityType::RxLatencyDistributionOverTime, "Rx.Latency.Distribution.OverTime",
     "True when LatencyDistribution measurement over time is supported"},
    {CapabilityType::TxOutOfSequence, "Tx.OutOfSequence", "True when sequence number tagging in streams is supported"},
    {CapabilityType::RxOutOfSequenceBasic, "Rx.OutOfSequence.Basic",
     "True when basic sequence number processing is supported"},
    {CapabilityType::TcpRestart, "Tcp.Restart", "True when basic TCP restart is supported"},
    {CapabilityType::HttpRequestDuration, "Http.Request.Duration",
     "True when the HTTP Client supports duration based requests"},
    {CapabilityType::HttpRequestSize, "Http.Request.Size", "True when the HTTP Client supports size based requests"},
    {CapabilityType::HttpRequestUri, "Http.Request.Uri", "True when the HTTP Client supports trivial URI requests"},
    {CapabilityType::TcpL4S, "Tcp.L4S", "True when the device supports L4S flows"},
    {CapabilityType::PacketDump, "PacketDump", "True when bidirectional capturing on the interface is supported"},
    {CapabilityType::MonitorNetworkInfo, "Monitor.NetworkInfo",
     "True when the Endpoint is able to monitor network information like IP, link speed, SSID, BSSID."},
    {CapabilityType::ScenarioStop, "Scenario.Stop", "True when the Endpoint is able to stop a running scenario."},
    {CapabilityType::ScenarioLiveResultUpdates, "Scenario.LiveResultUpdates",
     "True when the Endpoint is able to provide live result updates."},
};

using TypeTable = std::map<CapabilityType, std::string>;

// Function-local statics, each built completely by one initialiser: the
// first caller builds, concurrent first callers wait (C++11 [stmt.dcl]),
// and no caller ever sees a partly filled map.
const TypeTable& capability_name_mapping() {
    // The lambda runs once, and emplace keeps the first row for a kind, so a later duplicate row
    // of the same kind would be ignored.
    static const TypeTable table = [] {
        TypeTable t;
        for (const TableEntry& e : kTable) t.emplace(e.type, e.name);
        return t;
    }();
    return table;
}

const TypeTable& capability_description_mapping() {
    static const TypeTable table = [] {
        TypeTable t;
        for (const TableEntry& e : kTable) t.emplace(e.type, e.description);
        return t;
    }();
    return table;
}

}  // namespace

std::string CapabilityToName(CapabilityType type) {
    const TypeTable& names = capability_name_mapping();
    auto it = names.find(type);
    // A value with no row gives "UNKNOWN", while kind 0 gives its row name "Unknown"; for example,
    // static_cast<CapabilityType>(5) yields "UNKNOWN".
    return it == names.end() ? std::string("UNKNOWN") : it->second;
}

CapabilityType NameToCapability(const std::string& name) {
    // The reverse of the name table, built in one go from it on first use.
    static const std::map<std::string, CapabilityType> reverse = [] {
        std::map<std::string, CapabilityType> r;
        // The name map is walked in ascending kind order, and emplace does not overwrite, so a
        // name shared by two kinds would map back to the smaller kind.
        for (const auto& entry : capability_name_mapping()) r.emplace(entry.second, entry.first);
        return r;
    }();
    auto it = reverse.find(name);
    // Any unmatched text, including "UNKNOWN" and "unknown", comes back as Unknown (0), so a name
    // from an unlisted value does not round-trip to that value.
    return it == reverse.end() ? CapabilityType::Unknown : it->second;
}

const std::string& CapabilityDescription(CapabilityType type) {
    const TypeTable& descriptions = capability_description_mapping();
    auto it = descriptions.find(type);
    // kTable has a row for Unknown, so the second lookup finds it and the dereference below is
    // valid. The reference points into a static map and stays valid for the program's life.
    if (it == descriptions.end()) it = descriptions.find(CapabilityType::Unknown);
    return it->second;
}

BaseCapability::BaseCapability() = default;

// The description is copied at construction, so a later setDescription changes only this record.
BaseCapability::BaseCapability(CapabilityType type, std::string versionAdded)
    : type_(type), description_(CapabilityDescription(type)), versionAdded_(std::move(versionAdded)) {}

BaseCapability::~BaseCapability() = default;

RPC::RecursiveAttribute Pack(const CapabilityList& l) {
    // The three vectors go out as booleans, integers, strings, and Unpack below must read them in
    // this same order.
    return RPC::Detail::PackStructImpl(l.booleans_, l.integers_, l.strings_);
}

void Unpack(const RPC::RecursiveAttribute& a, CapabilityList& l) {
    RPC::Detail::UnpackStructImpl(a, l.booleans_, l.integers_, l.strings_);
}

}  // namespace Communication
}  // namespace Orvanta
