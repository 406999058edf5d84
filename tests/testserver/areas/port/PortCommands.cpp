// Commands of a traffic port: creation and release, start and stop, MDL,
// capabilities, its MAC address and its VLAN tag stack. Values a real
// server refuses are answered with its error names: BadMACAddress for an
// address that is malformed or not unicast, MaxVLANCountExceeded past the
// stack limit, InvalidConfig (message: the value) for a number out of range.
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "areas/port/PortObjects.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;

// A new port reports 1514 until SetMDL changes it; SetMDL refuses anything outside 64 to 9018, and
// the tests show 63 and 9019 refused and 9018 kept.
constexpr int kDefaultMDL = 1514;
constexpr int kMaximumMDL = 9018;
constexpr int kMinimumMDL = 64;
// AddVLANTag refuses a fifth tag, and CapabilitiesGet reports this same depth.
constexpr std::size_t kMaxVLANTags = 4;

// One tag of a port's stack: fields start at 0 or false and hold what the by-index or top-tag
// setters last wrote.
struct VLANTagState {
    int id = 0;
    int priority = 0;
    bool dropEligible = false;
    std::optional<int> protocolId;  // unset: 0x8100 innermost, 0x88a8 below
};

// A port with the settings these commands keep. Stored as a Port, so the
// server-wide commands see it as one.
class ConfiguredPort : public Port {
public:
    // GetMDL returns this value and SetMDL writes it only after the range check passes, so a
    // refused value leaves the old one.
    int mdl = kDefaultMDL;
    std::vector<VLANTagState> tags;  // bottom of the stack first
};

RecursiveAttribute Create(Request& request) {
    request.args.expectCount(2);
    const Orvanta::RPC::RemoteId interface = request.args.remoteId(0);
    // The result is dropped; the lookup only refuses an id that names no Interface (an unknown id,
    // or a port's id) before anything is stored.
    request.state.objects.get<Interface>(interface);
    const std::string owner = request.args.text(1);
    // Only the presence of '@' is checked, so "a@h" passes and "ah" gives ConfigError.
    if (owner.find('@') == std::string::npos) Raise<Orvanta::Communication::ConfigError>("bad owner " + owner);
    auto port = std::make_shared<ConfiguredPort>();
    port->interface = interface;
    port->owner = owner;
    // The store assigns the remote id, and the client gets it back as the new port's id.
    return wire::Id(request.state.objects.add(port));
}

RecursiveAttribute Start(Request& request) {
    auto port = Target<ConfiguredPort>(request, 1);
    port->start(ServerState::Now());
    // Port::start ignores a repeat, but every area's start hook is still called with the port's id
    // on each request.
    PortActivities::Of(request.state).start(request.state, port->id());
    return wire::List();
}

RecursiveAttribute Stop(Request& request) {
    auto port = Target<ConfiguredPort>(request, 1);
    port->stop(ServerState::Now());
    PortActivities::Of(request.state).stop(request.state, port->id());
    return wire::List();
}

RecursiveAttribute SetMDL(Request& request) {
    auto port = Target<ConfiguredPort>(request, 2);
    const int mdl = request.args.int32(1);
    // A refused value raises InvalidConfig with the value as its message; the assignment below is
    // then skipped.
    CheckRange(mdl, kMinimumMDL, kMaximumMDL);
    port->mdl = mdl;
    return wire::List();
}

RecursiveAttribute GetMDL(Request& request) { return wire::Int32(Target<ConfiguredPort>(request, 1)->mdl); }

// The target is looked up only so an unknown id is refused; the maximum is the same for every
// port.
RecursiveAttribute GetMaximumMDL(Request& request) {
    Target<ConfiguredPort>(request, 1);
    return wire::Int32(kMaximumMDL);
}

// A capability record: type, value, description and a fixed version text.
RecursiveAttribute Record(int type, RecursiveAttribute value, const std::string& description) {
    return wire::List({wire::Int32(type), std::move(value), wire::Text(description), wire::Text("2.0.0")});
}

// What the port reports itself: the address families and the stacking
// depth; the client completes the rest.
RecursiveAttribute CapabilitiesGet(Request& request) {
    // The lookup refuses unknown ids; the reply holds the address families, the stacking depth and
    // an empty third list.
    Target<ConfiguredPort>(request, 1);
    return wire::List({
        wire::List({Record(1, wire::Int32(1), "IPv4 traffic"), Record(2, wire::Int32(1), "IPv6 traffic")}),
        wire::List({Record(3, wire::Int64(static_cast<long long>(kMaxVLANTags)), "VLAN stacking depth")}),
        wire::List(),
    });
}

// Six octets from 12 hex digits with optional ':', '-' or '.' separators.
std::optional<std::vector<int>> ParseMAC(const std::string& text) {
    // Separators are skipped wherever they stand, so "0a1b.2c3d.4e5f" and "0a:1b:2c:3d:4e:5f"
    // yield the same 12 digits; any other non-hex character fails the parse.
    std::string digits;
    for (char c : text) {
        if (c == ':' || c == '-' || c == '.') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        digits += c;
    }
    // Ten digits, as in "00:11:22:33:44", or thirteen fail here.
    if (digits.size() != 12) return std::nullopt;
    std::vector<int> octets;
    // Each pair of hex digits becomes one octet, e.g. "5e" gives 94.
    for (std::size_t i = 0; i < 12; i += 2) octets.push_back(std::stoi(digits.substr(i, 2), nullptr, 16));
    return octets;
}

RecursiveAttribute SetMAC(Request& request) {
    auto port = Target<ConfiguredPort>(request, 2);
    const std::string mac = request.args.text(1);
    const auto octets = ParseMAC(mac);
    if (!octets) Raise<Orvanta::Communication::BadMACAddress>(mac);
    // The lowest bit of the first octet marks a group address: first octets 01 and ff are refused,
    // 02 is accepted.
    if ((*octets)[0] & 1) Raise<Orvanta::Communication::BadMACAddress>(mac + " is not a unicast address");
    // The text is kept as the client sent it, separators included.
    port->mac = mac;
    return wire::List();
}

RecursiveAttribute AddVLANTag(Request& request) {
    auto port = Target<ConfiguredPort>(request, 1);
    // With four tags the fifth add fails and the stack is unchanged.
    if (port->tags.size() >= kMaxVLANTags) {
        Raise<Orvanta::Communication::MaxVLANCountExceeded>("at most " + std::to_string(kMaxVLANTags) +
                                                            " VLAN tags per port");
    }
    // The new tag goes on top, becoming the innermost one and the tag the single-tag commands
    // address.
    port->tags.emplace_back();
    return wire::List();
}

RecursiveAttribute GetCount(Request& request) {
    return wire::Int32(static_cast<int>(Target<ConfiguredPort>(request, 1)->tags.size()));
}

// The tag a request names: by index (argument 1), or the port's top tag.
struct TagRef {
    // Holds the port and an index rather than a reference into `tags`; tag() looks the element up
    // on each call.
    std::shared_ptr<ConfiguredPort> port;
    std::size_t index;
    VLANTagState& tag() const { return port->tags[index]; }
};

// `count` is the argument count Target expects; the tag index is argument 1.
TagRef ByIndex(Request& request, std::size_t count) {
    auto port = Target<ConfiguredPort>(request, count);
    const int index = request.args.int32(1);
    // Negative and past-the-end indexes both end in OutOfRange; with four tags, -1 and 4 are
    // refused with InvalidConfig in the tests.
    if (index < 0 || static_cast<std::size_t>(index) >= port->tags.size()) OutOfRange(index);
    return {port, static_cast<std::size_t>(index)};
}

TagRef Single(Request& request, std::size_t count) {
    auto port = Target<ConfiguredPort>(request, count);
    // A port with no tags answers IncompleteConfig rather than an index error.
    if (port->tags.empty()) Raise<Orvanta::Communication::IncompleteConfig>("the port has no VLAN tag");
    // The top is the last element, since tags are stored bottom first.
    return {port, port->tags.size() - 1};
}

int ProtocolIdOf(const TagRef& ref) {
    if (ref.tag().protocolId) return *ref.tag().protocolId;
    // An unset id follows position: the last tag gives 0x8100, every other 0x88a8. With four tags,
    // index 3 gives 0x8100 and index 0 gives 0x88a8; adding a tag moves 0x8100 to the new top.
    return ref.index + 1 == ref.port->tags.size() ? 0x8100 : 0x88a8;
}

// Value setters and getters over a tag field; `first` is the position of
// the value argument (after the index, when there is one).
template <TagRef (*Find)(Request&, std::size_t), std::size_t first>
struct TagField {
    // A setter expects one argument more than a getter, the value at `first`: Indexed takes port,
    // index and value (3), Top takes port and value (2).
    static RecursiveAttribute SetId(Request& request) {
        TagRef ref = Find(request, first + 1);
        const int id = request.args.int32(first);
        // VLAN ids run 0 to 4095, so 4096 and -1 are refused.
        CheckRange(id, 0, 4095);
        ref.tag().id = id;
        return wire::List();
    }
    static RecursiveAttribute GetId(Request& request) { return wire::Int32(Find(request, first).tag().id); }
    static RecursiveAttribute SetPriority(Request& request) {
        TagRef ref = Find(request, first + 1);
        const int priority = request.args.int32(first);
        // Priorities run 0 to 7.
        CheckRange(priority, 0, 7);
        ref.tag().priority = priority;
        return wire::List();
    }
    static RecursiveAttribute GetPriority(Request& request) {
        return wire::Int32(Find(request, first).tag().priority);
    }
    static RecursiveAttribute SetDropEligible(Request& request) {
        TagRef ref = Find(request, first + 1);
        const int flag = request.args.int32(first);
        // Only 0 or 1 is taken, then stored as a bool.
        CheckRange(flag, 0, 1);
        ref.tag().dropEligible = flag != 0;
        return wire::List();
    }
    static RecursiveAttribute GetDropEligible(Request& request) {
        return wire::Int32(Find(request, first).tag().dropEligible ? 1 : 0);
    }
    static RecursiveAttribute SetProtocolId(Request& request) {
        TagRef ref = Find(request, first + 1);
        const int protocolId = request.args.int32(first);
        CheckRange(protocolId, 0, 0xFFFF);
        // Once set, the id stays fixed and no longer follows the tag's position in the stack.
        ref.tag().protocolId = protocolId;
        return wire::List();
    }
    static RecursiveAttribute GetProtocolId(Request& request) { return wire::Int32(ProtocolIdOf(Find(request, first))); }
};

using Indexed = TagField<&ByIndex, 2>;
using Top = TagField<&Single, 1>;

// Maps each command name to its handler; Port.Destroy uses the shared Destroy for ConfiguredPort.
const CommandEntry kPortCommands[] = {
    {"Port.Create", Create},
    {"Port.Destroy", Destroy<ConfiguredPort>},
    {"Port.Start", Start},
    {"Port.Stop", Stop},
    {"Port.SetMDL", SetMDL},
    {"Port.GetMDL", GetMDL},
    {"Port.GetMaximumMDL", GetMaximumMDL},
    {"Port.CapabilitiesGet", CapabilitiesGet},
    {"Port.SetMAC", SetMAC},
    {"VLAN.AddVLANTag", AddVLANTag},
    {"VLAN.GetCount", GetCount},
    {"VLAN.GetIdByIndex", Indexed::GetId},
    {"VLAN.SetIdByIndex", Indexed::SetId},
    {"VLAN.GetPriorityByIndex", Indexed::GetPriority},
    {"VLAN.SetPriorityByIndex", Indexed::SetPriority},
    {"VLAN.GetDropEligibleByIndex", Indexed::GetDropEligible},
    {"VLAN.SetDropEligibleByIndex", Indexed::SetDropEligible},
    {"VLAN.GetProtocolIdByIndex", Indexed::GetProtocolId},
    {"VLAN.SetProtocolIdByIndex", Indexed::SetProtocolId},
    {"VLAN.GetId", Top::GetId},
    {"VLAN.SetId", Top::SetId},
    {"VLAN.GetPriority", Top::GetPriority},
    {"VLAN.SetPriority", Top::SetPriority},
    {"VLAN.GetDropEligible", Top::GetDropEligible},
    {"VLAN.SetDropEligible", Top::SetDropEligible},
};

}  // namespace

KESTRIX_TESTSERVER_AREA(port) { server.registerCommands(kPortCommands); }

}  // namespace testserver
}  // namespace kestrix
