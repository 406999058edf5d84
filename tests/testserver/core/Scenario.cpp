/*
 * Turns a scenario's JSON text into a Scenario, checking every key and value as it goes. FromFile
 * reads the bytes, FromText parses them, and FromJson walks the top-level keys, passing nested
 * records to ParseReply, ParsePhysical, ParseEndpoint and ParseCapability. The small readers
 * (Text, Integer, Milliseconds, Texts) run each Json accessor inside At, so a type mismatch is
 * reported with a dotted location such as "replies.Port.Open.code". Keys that are left out keep
 * the struct initializers and the Default* lists. Every failure is a std::runtime_error whose text
 * starts with "scenario: ".
 */
#include "core/Scenario.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/Errors.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

// Builds the single message format, e.g. Fail("close_after", "negative count") throws "scenario:
// close_after: negative count".
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw std::runtime_error("scenario: " + where + ": " + what);
}

// Runs f, prefixing a failure's text with `where`.
template <class F>
auto At(const std::string& where, F f) -> decltype(f()) {
    // Catches any std::exception, including those thrown by the Json accessors, so a wrong-typed
    // value gets the caller's location.
    try {
        return f();
    } catch (const std::exception& e) {
        const std::string text = e.what();
        // A message that already has the prefix came from a deeper At or Fail, so it is rethrown
        // unchanged. The innermost, most specific location wins and prefixes never stack.
        if (text.rfind("scenario: ", 0) == 0) throw;
        // Fail never returns, so this path needs no return value.
        Fail(where, text);
    }
}

void CheckKeys(const Json& object, const std::string& where, std::initializer_list<const char*> allowed) {
    // A value that is not an object fails here under `where`. Only unknown keys are refused;
    // required keys are checked by the callers.
    for (const auto& entry : At(where, [&]() -> const Json::Object& { return object.asObject(); })) {
        bool known = false;
        for (const char* key : allowed) known = known || entry.first == key;
        if (!known) Fail(where, "unknown key \"" + entry.first + "\"");
    }
}

std::string Text(const Json& j, const std::string& where) {
    return At(where, [&] { return j.asString(); });
}

long long Integer(const Json& j, const std::string& where) {
    return At(where, [&] { return j.asInt(); });
}

std::chrono::milliseconds Milliseconds(const Json& j, const std::string& where) {
    const long long ms = Integer(j, where);
    // Zero is allowed; only negative values are refused.
    if (ms < 0) Fail(where, "negative delay");
    return std::chrono::milliseconds(ms);
}

std::vector<std::string> Texts(const Json& j, const std::string& where) {
    std::vector<std::string> texts;
    // Every element must be a text; a failure names the list's location, not the element's index.
    for (const Json& item : At(where, [&]() -> const Json::Array& { return j.asArray(); })) {
        texts.push_back(Text(item, where));
    }
    return texts;
}

FixedReply ParseReply(const Json& j, const std::string& where) {
    CheckKeys(j, where, {"code", "payload", "error", "message", "once", "delay_ms"});
    FixedReply reply;
    // The "error" form always answers code 101 and cannot be mixed with "code" or "payload".
    if (j.has("error")) {
        if (j.has("code") || j.has("payload")) Fail(where, "\"error\" excludes \"code\" and \"payload\"");
        std::vector<std::string> names;
        // A single name is expanded through the server error table, and a name the table lacks is
        // refused. A list of names is sent as given.
        if (j["error"].type() == Json::Type::String) {
            names = ErrorTypeNames(j["error"].asString());
            if (names.empty()) Fail(where, "no server error named \"" + j["error"].asString() + "\"");
        } else {
            names = Texts(j["error"], where + ".error");
        }
        // Without "message" the error payload carries an empty message text.
        const std::string message = j.has("message") ? Text(j["message"], where + ".message") : std::string();
        reply.code = 101;
        reply.payload = wire::ErrorPayload(names, message);
    } else {
        if (j.has("message")) Fail(where, "\"message\" belongs to \"error\"");
        if (j.has("code")) {
            const long long code = Integer(j["code"], where + ".code");
            // Checked before narrowing so the cast to int cannot wrap; 2147483648 is refused.
            if (code < INT32_MIN || code > INT32_MAX) Fail(where + ".code", "out of range");
            reply.code = static_cast<int>(code);
        }
        // An explicit null clears withPayload and leaves the default empty list unused. Any other
        // value is converted into a tree.
        if (j.has("payload") && j["payload"].isNull()) {
            reply.withPayload = false;
        } else if (j.has("payload")) {
            reply.payload = At(where + ".payload", [&] { return JsonToTree(j["payload"]); });
        }
    }
    // "once" and "delay_ms" apply to both the error and the code/payload forms.
    if (j.has("once")) reply.once = At(where + ".once", [&] { return j["once"].asBool(); });
    if (j.has("delay_ms")) reply.delay = Milliseconds(j["delay_ms"], where + ".delay_ms");
    return reply;
}

PhysicalInterfaceSpec ParsePhysical(const Json& j, const std::string& where, std::size_t position) {
    CheckKeys(j, where,
              {"type", "link_status", "mac", "vendor", "product", "id", "interfaces", "speed", "switch_id", "users"});
    PhysicalInterfaceSpec spec;
    char mac[32];
    // `position` is zero-based, so the default last byte is position+1 masked to eight bits.
    // Position 0 gives "02:00:00:00:00:01"; position 255 wraps to ":00". Thirty-two bytes easily
    // hold the 17 characters.
    std::snprintf(mac, sizeof mac, "02:00:00:00:00:%02x", static_cast<unsigned>((position + 1) & 0xff));
    spec.mac = mac;
    if (j.has("type")) spec.type = Text(j["type"], where + ".type");
    if (j.has("link_status")) spec.linkStatus = Text(j["link_status"], where + ".link_status");
    // Written after the generated default, so a given "mac" replaces it.
    if (j.has("mac")) spec.mac = Text(j["mac"], where + ".mac");
    if (j.has("vendor")) spec.vendor = Text(j["vendor"], where + ".vendor");
    if (j.has("product")) spec.product = Text(j["product"], where + ".product");
    if (j.has("id")) spec.id = Integer(j["id"], where + ".id");
    if (j.has("interfaces")) {
        const Json& interfaces = j["interfaces"];
        // In list form the ids are kept as given, without range checks, and the count becomes the
        // list length; [7, 9] gives interfaceCount 2.
        if (interfaces.type() == Json::Type::Array) {
            for (const Json& id : interfaces.asArray()) spec.interfaceIds.push_back(Integer(id, where + ".interfaces"));
            spec.interfaceCount = static_cast<int>(spec.interfaceIds.size());
        } else {
            const long long count = Integer(interfaces, where + ".interfaces");
            // The integer form is bounded to 0..4096 before the narrowing cast.
            if (count < 0 || count > 4096) Fail(where + ".interfaces", "count out of range");
            spec.interfaceCount = static_cast<int>(count);
        }
    }
    if (j.has("speed")) spec.speed = Integer(j["speed"], where + ".speed");
    if (j.has("switch_id")) spec.switchId = Integer(j["switch_id"], where + ".switch_id");
    if (j.has("users")) {
        for (const Json& names : At(where + ".users", [&]() -> const Json::Array& { return j["users"].asArray(); })) {
            spec.users.push_back(Texts(names, where + ".users"));
        }
        // "interfaces" is read before this, so the count is final here. Without "interfaces" the
        // default count of 1 allows at most one user list; fewer lists than interfaces is
        // accepted.
        if (spec.users.size() > static_cast<std::size_t>(spec.interfaceCount)) {
            Fail(where + ".users", "more user lists than logical interfaces");
        }
    }
    return spec;
}

CapabilitySpec ParseCapability(const Json& j, const std::string& where) {
    CheckKeys(j, where, {"type", "value", "description", "version"});
    CapabilitySpec spec;
    // Unlike the optional keys, "type" and "value" are read without a has() test.
    const long long type = Integer(j["type"], where + ".type");
    if (type < INT32_MIN || type > INT32_MAX) Fail(where + ".type", "out of range");
    spec.type = static_cast<int>(type);
    const Json& value = j["value"];
    // A boolean keeps the default Kind::Boolean and stores 1 or 0 in number. A float, null, list
    // or object reaches the final branch and fails.
    if (value.type() == Json::Type::Bool) {
        spec.number = value.asBool() ? 1 : 0;
    } else if (value.type() == Json::Type::Int) {
        spec.kind = CapabilitySpec::Kind::Integer;
        spec.number = value.asInt();
    } else if (value.type() == Json::Type::String) {
        spec.kind = CapabilitySpec::Kind::Text;
        spec.text = value.asString();
    } else {
        Fail(where + ".value", "not a boolean, an integer or a text");
    }
    if (j.has("description")) spec.description = Text(j["description"], where + ".description");
    if (j.has("version")) spec.version = Text(j["version"], where + ".version");
    return spec;
}

// The wire code of an OS type name.
int OsCode(const std::string& name, const std::string& where) {
    // Matching is exact and case-sensitive: "Linux" gives 400, while "linux" is refused.
    static const std::pair<const char*, int> kCodes[] = {{"iOS", 100},   {"Android", 200}, {"OSx", 300},
                                                         {"Linux", 400}, {"Windows", 500}, {"Unknown", 900}};
    for (const auto& entry : kCodes) {
        if (name == entry.first) return entry.second;
    }
    Fail(where, "unknown OS type \"" + name + "\"");
}

EndpointSpec ParseEndpoint(const Json& j, const std::string& where) {
    CheckKeys(j, where,
              {"device_id", "type", "os", "os_version", "battery", "version", "name", "available", "capabilities"});
    EndpointSpec spec;
    // "device_id" is read without a has() test, and an empty text is refused.
    spec.deviceId = Text(j["device_id"], where + ".device_id");
    if (spec.deviceId.empty()) Fail(where + ".device_id", "empty");
    // The name defaults to the device id; it is set before "name" is read so that an explicit name
    // overrides it.
    spec.name = spec.deviceId;
    if (j.has("type")) spec.type = Text(j["type"], where + ".type");
    if (j.has("os")) spec.os = OsCode(Text(j["os"], where + ".os"), where + ".os");
    if (j.has("os_version")) spec.osVersion = Text(j["os_version"], where + ".os_version");
    if (j.has("battery")) spec.battery = Integer(j["battery"], where + ".battery");
    if (j.has("version")) spec.version = Text(j["version"], where + ".version");
    if (j.has("name")) spec.name = Text(j["name"], where + ".name");
    if (j.has("available")) spec.available = At(where + ".available", [&] { return j["available"].asBool(); });
    if (j.has("capabilities")) {
        // The default capability list is cleared first, so an empty array yields an agent with no
        // capabilities.
        spec.capabilities.clear();
        const Json::Array& list =
            At(where + ".capabilities", [&]() -> const Json::Array& { return j["capabilities"].asArray(); });
        for (std::size_t i = 0; i < list.size(); ++i) {
            spec.capabilities.push_back(ParseCapability(list[i], where + ".capabilities[" + std::to_string(i) + "]"));
        }
    }
    return spec;
}

// The kind stays at its default Boolean; only the number, description and version are set.
CapabilitySpec BooleanCapability(int type, bool value, const char* description, const char* version) {
    CapabilitySpec spec;
    spec.type = type;
    spec.number = value ? 1 : 0;
    spec.description = description;
    spec.version = version;
    return spec;
}

}  // namespace

std::vector<CapabilitySpec> EndpointSpec::DefaultCapabilities() {
    // The stacking record is the one Integer entry. Its number stays 0 and its version the default
    // "1.0.0".
    CapabilitySpec stacking;
    stacking.type = 3;
    stacking.kind = CapabilitySpec::Kind::Integer;
    stacking.description = "VLAN stacking depth";
    return {BooleanCapability(1, true, "IPv4 traffic", "1.0.0"),
            BooleanCapability(2, true, "IPv6 traffic", "1.1.0"),
            BooleanCapability(100, true, "Latency time stamps on sent frames", "1.1.0"),
            BooleanCapability(101, true, "Basic latency of received frames", "1.1.0"),
            BooleanCapability(150, true, "Stopping a running scenario", "2.18.0"),
            stacking};
}

std::vector<EndpointSpec> Scenario::DefaultEndpoints() {
    // The first endpoint relies on the EndpointSpec defaults, os 200 and osVersion "14"; the
    // laptop keeps the default battery of 100. All three device ids differ, as FromJson requires
    // of a parsed list.
    EndpointSpec android;
    android.deviceId = "5d0c7a2e-1f3b-4c8e-9a61-0b2d4e6f8a01";
    android.type = "Pixel 7";
    android.battery = 87;
    android.name = "Lab phone 1";
    EndpointSpec ios;
    ios.deviceId = "8e4b1c9d-2a7f-4e3c-b5d8-6c1a9f0e2b02";
    ios.type = "iPhone 14";
    ios.os = 100;
    ios.osVersion = "17.4";
    ios.battery = 64;
    ios.name = "Lab phone 2";
    EndpointSpec laptop;
    laptop.deviceId = "c3f9e6a1-7b2d-4f8a-8e0c-3d5b7a9c1e03";
    laptop.type = "ThinkPad X1";
    laptop.os = 400;
    laptop.osVersion = "6.1";
    laptop.name = "Lab laptop";
    return {android, ios, laptop};
}

std::vector<PhysicalInterfaceSpec> Scenario::DefaultInventory() {
    // These MACs equal what ParsePhysical would generate for positions 0 and 1. The second entry
    // keeps the default type "nontrunk" and one logical interface.
    PhysicalInterfaceSpec trunk;
    trunk.type = "trunk";
    trunk.mac = "02:00:00:00:00:01";
    trunk.interfaceCount = 4;
    PhysicalInterfaceSpec nontrunk;
    nontrunk.mac = "02:00:00:00:00:02";
    return {trunk, nontrunk};
}

Scenario Scenario::FromJson(const Json& json) {
    // Keys are processed in the fixed order below, not in file order, so with several faults the
    // first one in this order is reported.
    CheckKeys(json, "top level",
              {"remove_commands", "replies", "delays", "close_after", "silent_after", "server_id", "identity",
               "inventory", "hostile_replies", "dhcp_silent", "omit_counters", "endpoints", "lock_limit"});
    Scenario s;
    if (json.has("remove_commands")) {
        for (const std::string& name : Texts(json["remove_commands"], "remove_commands")) {
            // The target is a set, so a name listed twice is kept once.
            s.removedCommands.insert(name);
        }
    }
    if (json.has("replies")) {
        for (const auto& entry : At("replies", [&]() -> const Json::Object& { return json["replies"].asObject(); })) {
            const std::string where = "replies." + entry.first;
            // operator[] creates the entry even when the value is an empty array, leaving an empty
            // reply list under the command.
            std::vector<FixedReply>& list = s.replies[entry.first];
            // An array gives replies used in list order; a single object is a one-element list.
            if (entry.second.type() == Json::Type::Array) {
                for (const Json& reply : entry.second.asArray()) list.push_back(ParseReply(reply, where));
            } else {
                list.push_back(ParseReply(entry.second, where));
            }
        }
    }
    if (json.has("delays")) {
        for (const auto& entry : At("delays", [&]() -> const Json::Object& { return json["delays"].asObject(); })) {
            s.delays[entry.first] = Milliseconds(entry.second, "delays." + entry.first);
        }
    }
    if (json.has("hostile_replies")) {
        const Json::Object& hostile =
            At("hostile_replies", [&]() -> const Json::Object& { return json["hostile_replies"].asObject(); });
        for (const auto& entry : hostile) {
            const std::string where = "hostile_replies." + entry.first;
            // Both "shape" and "bytes" are read without has(), and ParseHostileShape fills
            // reply.shape only on success.
            CheckKeys(entry.second, where, {"shape", "bytes"});
            HostileReply reply;
            const std::string shape = Text(entry.second["shape"], where + ".shape");
            if (!ParseHostileShape(shape, reply.shape)) Fail(where + ".shape", "unknown shape \"" + shape + "\"");
            const long long bytes = Integer(entry.second["bytes"], where + ".bytes");
            // Only a negative size is refused; there is no upper bound.
            if (bytes < 0) Fail(where + ".bytes", "negative size");
            reply.bytes = static_cast<std::size_t>(bytes);
            s.hostileReplies[entry.first] = reply;
        }
    }
    if (json.has("omit_counters")) {
        const Json::Object& kinds =
            At("omit_counters", [&]() -> const Json::Object& { return json["omit_counters"].asObject(); });
        for (const auto& entry : kinds) {
            const std::string where = "omit_counters." + entry.first;
            // The kind's entry is created even for an empty id list.
            std::set<int>& ids = s.omittedCounters[entry.first];
            for (const Json& id : At(where, [&]() -> const Json::Array& { return entry.second.asArray(); })) {
                const long long value = Integer(id, where);
                if (value < INT32_MIN || value > INT32_MAX) Fail(where, "counter id out of range");
                ids.insert(static_cast<int>(value));
            }
        }
    }
    if (json.has("close_after")) {
        s.closeAfter = Integer(json["close_after"], "close_after");
        // Zero is allowed for both close_after and silent_after; only negative counts are refused.
        if (*s.closeAfter < 0) Fail("close_after", "negative count");
    }
    if (json.has("silent_after")) {
        s.silentAfter = Integer(json["silent_after"], "silent_after");
        if (*s.silentAfter < 0) Fail("silent_after", "negative count");
    }
    if (json.has("dhcp_silent")) s.dhcpSilent = At("dhcp_silent", [&] { return json["dhcp_silent"].asBool(); });
    if (json.has("server_id")) s.serverId = Integer(json["server_id"], "server_id");
    // Only the keys given overwrite IdentitySpec defaults; typeText stays empty unless "type_text"
    // is present.
    if (json.has("identity")) {
        const Json& id = json["identity"];
        CheckKeys(id, "identity", {"version", "type", "series", "machine_id", "service_id", "type_text"});
        if (id.has("version")) s.identity.version = Text(id["version"], "identity.version");
        if (id.has("type")) s.identity.type = Text(id["type"], "identity.type");
        if (id.has("series")) s.identity.series = Text(id["series"], "identity.series");
        if (id.has("machine_id")) s.identity.machineId = Text(id["machine_id"], "identity.machine_id");
        if (id.has("service_id")) s.identity.serviceId = Text(id["service_id"], "identity.service_id");
        if (id.has("type_text")) s.identity.typeText = Text(id["type_text"], "identity.type_text");
    }
    if (json.has("inventory")) {
        // Given inventory replaces the defaults entirely; an empty array leaves no physical
        // interfaces.
        s.inventory.clear();
        const Json::Array& list = At("inventory", [&]() -> const Json::Array& { return json["inventory"].asArray(); });
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The index doubles as the position for the default MAC, so the third entry gets
            // ":03".
            s.inventory.push_back(ParsePhysical(list[i], "inventory[" + std::to_string(i) + "]", i));
        }
    }
    if (json.has("endpoints")) {
        s.endpoints.clear();
        const Json::Array& list = At("endpoints", [&]() -> const Json::Array& { return json["endpoints"].asArray(); });
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = "endpoints[" + std::to_string(i) + "]";
            s.endpoints.push_back(ParseEndpoint(list[i], where));
            // Each new endpoint is compared with every earlier one; endpoints[2] repeating
            // endpoints[0]'s id fails at "endpoints[2].device_id".
            for (std::size_t k = 0; k < i; ++k) {
                if (s.endpoints[k].deviceId == s.endpoints[i].deviceId) Fail(where + ".device_id", "repeated");
            }
        }
    }
    if (json.has("lock_limit")) {
        s.lockLimit = Integer(json["lock_limit"], "lock_limit");
        // Zero and negative limits are refused; absence means no limit.
        if (*s.lockLimit < 1) Fail("lock_limit", "below 1");
    }
    return s;
}

Scenario Scenario::FromText(const std::string& text) {
    // A parse failure is reported under "file"; the scenario errors from FromJson pass through At
    // unchanged.
    return FromJson(At("file", [&] { return Json::parse(text); }));
}

Scenario Scenario::FromFile(const std::string& path) {
    // Binary mode hands the bytes to the parser without newline translation.
    std::ifstream in(path, std::ios::binary);
    // This message bypasses Fail but keeps the "scenario: " prefix, naming the path that could not
    // be opened.
    if (!in) throw std::runtime_error("scenario: cannot read " + path);
    std::ostringstream text;
    // Copies the whole stream buffer, so the file is parsed as one text.
    text << in.rdbuf();
    return FromText(text.str());
}

}  // namespace testserver
}  // namespace kestrix
