// Capability records and the capability name table.
//
// A traffic port or a wireless endpoint reports the optional features it
// supports as a CapabilityList: boolean, integer and text capability records,
// each with a kind, a value, a description and the version that added it.
//
// Wire form (lenient record rule):
//   Capability<T>   LIST[INT32 kind, value, STRING description, STRING version added]
//                   value: INT32 (0/1) for bool, INT64 for long long, STRING for text
//   CapabilityList  LIST[LIST of bool records, LIST of integer records,
//                        LIST of text records]
// A received record lacking trailing children keeps the defaults: kind 0,
// value false / 0 / "", description "", version added "0.0.0". A received
// record keeps the description the sender gives; the description table is
// used only for records built locally.
//
// Thread safety: the name and description tables are function-local
// statics built in one go on first use (C++11 guarantees one thread builds
// them while others wait), so CapabilityToName, NameToCapability and the
// record constructors may be called from any threads at any time, including
// during static initialisation of other translation units.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {

// Feature kinds; exactly these twenty values are known. 32-bit on the wire.
enum class CapabilityType : std::int32_t {
    Unknown = 0,
    IPv4 = 1,
    IPv6 = 2,
    VlanStacking = 3,
    TxLatency = 100,
    RxLatencyBasic = 101,
    RxLatencyDistribution = 102,
    CombineL4ChecksumTxTimestamp = 103,
    RxLatencyDistributionOverTime = 104,
    TxOutOfSequence = 110,
    RxOutOfSequenceBasic = 111,
    TcpRestart = 120,
    HttpRequestDuration = 121,
    HttpRequestSize = 122,
    HttpRequestUri = 123,
    TcpL4S = 124,
    PacketDump = 130,
    MonitorNetworkInfo = 140,
    ScenarioStop = 150,
    ScenarioLiveResultUpdates = 160,
};

// The table name of a known kind ("Vlan.Stacking"; "Unknown" for 0);
// "UNKNOWN" for any other value.
std::string CapabilityToName(CapabilityType type);

// The kind of an exact (case-sensitive) table name; Unknown (0) for any
// other text. Adds nothing to its table.
CapabilityType NameToCapability(const std::string& name);

// The default description of a kind: the table entry, or for a kind not in
// the table the entry of Unknown ("Unknown capability").
const std::string& CapabilityDescription(CapabilityType type);

// Kind, description and version added of one capability.
class BaseCapability {
public:
    // The record default of a received record: kind Unknown, description
    // empty, version added "0.0.0".
    BaseCapability();
    // A locally built record: the description comes from the table.
    BaseCapability(CapabilityType type, std::string versionAdded);
    BaseCapability(const BaseCapability&) = default;
    BaseCapability(BaseCapability&&) = default;
    BaseCapability& operator=(const BaseCapability&) = default;
    BaseCapability& operator=(BaseCapability&&) = default;
    virtual ~BaseCapability();

    CapabilityType getType() const { return type_; }
    const std::string& getDescription() const { return description_; }
    const std::string& getVersionAdded() const { return versionAdded_; }
    void setType(CapabilityType type) { type_ = type; }
    void setDescription(std::string description) { description_ = std::move(description); }
    void setVersionAdded(std::string versionAdded) { versionAdded_ = std::move(versionAdded); }

protected:
    CapabilityType type_ = CapabilityType::Unknown;
    std::string description_;
    std::string versionAdded_ = "0.0.0";
};

// A capability with a value of T (bool, long long or std::string).
template <class T>
class Capability : public BaseCapability {
    static_assert(std::is_same<T, bool>::value || std::is_same<T, long long>::value ||
                      std::is_same<T, std::string>::value,
                  "Capability holds bool, long long or std::string");

public:
    using value_type = T;

    Capability() = default;
    Capability(CapabilityType type, T value, std::string versionAdded)
        : BaseCapability(type, std::move(versionAdded)), value_(std::move(value)) {}
    Capability(const Capability&) = default;
    Capability(Capability&&) = default;
    Capability& operator=(const Capability&) = default;
    Capability& operator=(Capability&&) = default;
    ~Capability() override = default;

    const T& getValue() const { return value_; }
    void setValue(T value) { value_ = std::move(value); }

    friend bool operator==(const Capability& a, const Capability& b) {
        return a.type_ == b.type_ && a.value_ == b.value_ && a.description_ == b.description_ &&
               a.versionAdded_ == b.versionAdded_;
    }
    friend bool operator!=(const Capability& a, const Capability& b) { return !(a == b); }

    // LIST[INT32 kind, value, STRING description, STRING version added].
    friend RPC::RecursiveAttribute Pack(const Capability& c) {
        return RPC::Detail::PackStructImpl(c.type_, c.value_, c.description_, c.versionAdded_);
    }
    // Lenient: missing trailing children keep the record's values.
    friend void Unpack(const RPC::RecursiveAttribute& a, Capability& c) {
        RPC::Detail::UnpackStructImpl(a, c.type_, c.value_, c.description_, c.versionAdded_);
    }

private:
    T value_{};
};

// The boolean, integer and text capabilities of one port or endpoint.
class CapabilityList {
public:
    using BooleanCapabilities = std::vector<Capability<bool>>;
    using IntegerCapabilities = std::vector<Capability<long long>>;
    using StringCapabilities = std::vector<Capability<std::string>>;

    CapabilityList() = default;
    CapabilityList(const BooleanCapabilities& booleans, const IntegerCapabilities& integers,
                   const StringCapabilities& strings)
        : booleans_(booleans), integers_(integers), strings_(strings) {}

    const BooleanCapabilities& getBooleanCapabilities() const { return booleans_; }
    const IntegerCapabilities& getIntegerCapabilities() const { return integers_; }
    const StringCapabilities& getStringCapabilities() const { return strings_; }
    BooleanCapabilities& getBooleanCapabilities() { return booleans_; }
    IntegerCapabilities& getIntegerCapabilities() { return integers_; }
    StringCapabilities& getStringCapabilities() { return strings_; }

    friend bool operator==(const CapabilityList& a, const CapabilityList& b) {
        return a.booleans_ == b.booleans_ && a.integers_ == b.integers_ && a.strings_ == b.strings_;
    }
    friend bool operator!=(const CapabilityList& a, const CapabilityList& b) { return !(a == b); }

    friend RPC::RecursiveAttribute Pack(const CapabilityList& l);
    friend void Unpack(const RPC::RecursiveAttribute& a, CapabilityList& l);

private:
    BooleanCapabilities booleans_;
    IntegerCapabilities integers_;
    StringCapabilities strings_;
};

// LIST[booleans, integers, texts], each a LIST of records.
RPC::RecursiveAttribute Pack(const CapabilityList& l);
// Lenient: a missing list stays as it was (empty for a fresh list).
void Unpack(const RPC::RecursiveAttribute& a, CapabilityList& l);

}  // namespace Communication
}  // namespace Orvanta

namespace Orvanta {
namespace RPC {

template <class T>
struct Codec<Communication::Capability<T>> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::Capability<T>& c) { return Pack(c); }
    static void unpack(const RecursiveAttribute& a, Communication::Capability<T>& c) { Unpack(a, c); }
};

}  // namespace RPC
}  // namespace Orvanta

ORVANTA_RPC_CODEC_FROM_FUNCTIONS(::Orvanta::Communication::CapabilityList, ::Orvanta::Communication)
