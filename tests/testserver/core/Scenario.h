// How a test shapes the simulated server without new code.
//
// A scenario file holds one JSON object. Every key is optional; an unknown
// key, a value of the wrong type or an unknown error name is refused when
// the file is read. A command name under "remove_commands", "replies" or
// "delays" that the server's listeners do not register (nor the
// scenario's own fixed or hostile replies add) is refused when the server
// is built (TestServer: ScenarioError "scenario: delays: unknown command
// "Port.Craete"").
//
//   "remove_commands": ["Server.GetMachineId", ...]
//       Commands the server does not offer: absent from the list that
//       "RPC.Server.GetCommands" returns and answered like any unknown
//       command, [101, [["UnknownCommand"], <name>]]. The command list
//       itself may be removed too.
//
//   "replies": {"<command>": REPLY or [REPLY, ...]}
//       Fixed replies, used in list order in place of the simulated answer.
//         {"code": 100, "payload": TREE, "once": false, "delay_ms": 0}
//         {"error": NAME or [NAMES], "message": "...", "once": ..., "delay_ms": ...}
//       "code" may be any integer (default 100); "payload" is a value tree
//       in the journal's form, e.g. {"STRING": ["7.1"]} (default: the empty
//       LIST), or null for a reply LIST[code] without a payload. "error"
//       answers 101 with LIST[type names, message]: a text
//       names a class of the server error table and sends its type-name
//       list ("BadIPv4Address" sends "DomainError", "ConfigError",
//       "BadIPAddress", "BadIPv4Address"); a list is sent as it is.
//       A reply with "once": true answers one request and is dropped; one
//       without it answers every request from then on. When no reply is
//       left the command answers as simulated. A command that the server
//       does not simulate is listed while it has replies; after them it
//       answers TechnicalError "<command> is not simulated".
//       Removing a command wins over its fixed replies.
//
//   "delays": {"<command>": milliseconds}
//       Each reply of the command is sent that much later (one that its
//       handler holds, such as a TCP socket's Open or Receive, that much
//       after the handler answers it); other requests are served meanwhile. It replaces the delay of the command's own
//       (that of an endpoint agent); a fixed reply's own "delay_ms"
//       replaces it.
//
//   "hostile_replies": {"<command>": {"shape": SHAPE, "bytes": N}}
//       Every reply of the command is [100, payload] with a crafted payload
//       of about N encoded bytes, written without building a tree: SHAPE
//       "empty_lists" is a LIST of LIST children without elements (4 bytes
//       each), "unpacked_ints" an INT64 node whose elements are sent one by
//       one (2 bytes each), "empty_strings" a STRING node of empty elements
//       (2 bytes each). Such a body compresses about a thousandfold, so a
//       reply of N past 104857588 is a small frame inflating past what a
//       frame may carry. Wins over "replies"; "delays" apply.
//
//   "omit_counters": {"<object kind>": [ID, ...]}
//       Counter maps in the replies of the kind's commands leave out these
//       counter ids, as a server may leave out any counter. The kind is a
//       command's name before its last dot: "Stream" for
//       "Stream.GetHistoryCounters/Batch", "Latency.Basic" for
//       "Latency.Basic.GetCounters". Fixed and hostile replies are sent as
//       they are.
//
//   "close_after": N
//       Each connection's first N requests are served; when its request
//       N + 1 arrives the server closes that connection without answering
//       (0: at the first request, the client's command-list request).
//
//   "silent_after": N
//       Each connection's first N requests are served; every later one is
//       journaled and never answered, and the connection stays open (0: a
//       server that accepts and never answers, not even the command list).
//
//   "dhcp_silent": true
//       No DHCP server answers the ports' DHCP clients: every exchange
//       runs out of retransmissions and fails with DHCPFailed.
//
//   "server_id": 1
//       Remote id of the server object named in the interface descriptors.
//
//   "identity": {"version": "2.24.0", "type": "KestrixServer",
//                "series": "Simulated", "machine_id": "simulated-machine-1",
//                "service_id": "simulated-service-1", "type_text": "..."}
//       Answers of "Server.GetVersion", "Server.GetServiceType",
//       "Server.GetSeries", "Server.GetMachineId", "Server.GetServiceID" and
//       "Server.GetType" (default: type, one blank, series), and of the
//       rendezvous role's "RLDaemon.GetVersion", "RLDaemon.GetMachineId",
//       "RLDaemon.GetServiceID", "RLDaemon.GetSeries" and "RLDaemon.GetType"
//       (areas/rendezvous/RendezvousCommands.cpp). Keys left out keep their
//       defaults.
//
//   "inventory": [PHYSICAL, ...]
//       The physical interfaces, in reply order; replaces the default (one
//       "trunk" with four logical interfaces, then one "nontrunk"). Each:
//         "type"        interface type text, default "nontrunk"; any text
//                       is sent as it is ("Trunk", "bogus")
//         "link_status" default "Online"
//         "mac"         default "02:00:00:00:00:<position, from 01>"
//         "vendor", "product"   default "Simulated", "Loopback Ethernet"
//         "id"          remote id of the physical interface (default: next free)
//         "interfaces"  number of logical interfaces (default 1), or the
//                       list of their remote ids
//         "speed"       "Interface.GetSpeed" of its logical interfaces, in
//                       bits per second (default 1000000000)
//         "switch_id"   "Interface.GetSwitchId" of its logical interfaces (default 1)
//         "users"       one list of user names per logical interface, in
//                       order: [["alice@host"], [], ["bob@host"]]
//       Remote ids not given are the lowest integers not otherwise in use,
//       handed out in file order, physical interface first.
//
//   "endpoints": [ENDPOINT, ...]
//       The endpoint agents a rendezvous server knows, in the order it
//       lists them; replaces the default (Scenario::DefaultEndpoints: an
//       Android phone, an iOS phone and a Linux laptop). Each:
//         "device_id"   its identifier, required, not empty, unique
//         "type"        device model text, default "Simulated Device"
//         "os"          "Android" (default), "iOS", "OSx", "Linux",
//                       "Windows" or "Unknown"
//         "os_version"  default "14"
//         "battery"     battery level, any integer (default 100)
//         "version"     agent version, default "2.24.0"
//         "name"        the name its user gave it, default the device id
//         "available"   false: registered but not reachable (default true)
//         "capabilities" what the agent reports, in order; replaces the
//                       default (IPv4, IPv6, Tx.Latency, Rx.Latency.Basic
//                       and Scenario.Stop true, Vlan.Stacking 0). Each
//                       {"type": 150, "value": true, "description": "...",
//                       "version": "2.18.0"}: a boolean value makes a
//                       boolean record, an integer an integer one, a text a
//                       text one; "description" defaults to "", "version"
//                       to "1.0.0".
//
//   "lock_limit": N
//       One caller identity holds at most N endpoint locks at a time
//       (N >= 1; default: no limit).
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Hostile.h"
#include "core/Json.h"
#include "rpc/RecursiveAttribute.h"

namespace kestrix {
namespace testserver {

// A scenario that names a command the server does not have.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FixedReply {
    int code = 100;
    Orvanta::RPC::RecursiveAttribute payload{std::vector<Orvanta::RPC::RecursiveAttribute>()};
    bool withPayload = true;  // false: the reply is LIST[code] alone
    bool once = false;
    std::optional<std::chrono::milliseconds> delay;
};

struct PhysicalInterfaceSpec {
    std::optional<long long> id;
    std::string type = "nontrunk";
    std::string linkStatus = "Online";
    std::string mac;
    std::string vendor = "Simulated";
    std::string product = "Loopback Ethernet";
    int interfaceCount = 1;
    std::vector<long long> interfaceIds;  // when given, replaces the count
    long long speed = 1000000000;
    long long switchId = 1;
    std::vector<std::vector<std::string>> users;
};

struct IdentitySpec {
    std::string version = "2.24.0";
    std::string type = "KestrixServer";
    std::string series = "Simulated";
    std::string machineId = "simulated-machine-1";
    std::string serviceId = "simulated-service-1";
    std::optional<std::string> typeText;  // default: type + " " + series
};

struct CapabilitySpec {
    enum class Kind { Boolean, Integer, Text };
    int type = 0;
    Kind kind = Kind::Boolean;
    long long number = 0;  // Boolean (0 or 1) and Integer
    std::string text;      // Text
    std::string description;
    std::string version = "1.0.0";
};

struct EndpointSpec {
    std::string deviceId;
    std::string type = "Simulated Device";
    int os = 200;  // the wire code of its OS type
    std::string osVersion = "14";
    long long battery = 100;
    std::string version = "2.24.0";
    std::string name;
    bool available = true;
    std::vector<CapabilitySpec> capabilities = DefaultCapabilities();

    static std::vector<CapabilitySpec> DefaultCapabilities();
};

struct Scenario {
    std::set<std::string> removedCommands;
    std::map<std::string, std::vector<FixedReply>> replies;
    std::map<std::string, std::chrono::milliseconds> delays;
    std::map<std::string, HostileReply> hostileReplies;
    std::map<std::string, std::set<int>> omittedCounters;  // object kind -> counter ids
    std::optional<long long> closeAfter;
    std::optional<long long> silentAfter;
    bool dhcpSilent = false;
    long long serverId = 1;
    IdentitySpec identity;
    std::vector<PhysicalInterfaceSpec> inventory = DefaultInventory();
    std::vector<EndpointSpec> endpoints = DefaultEndpoints();
    std::optional<long long> lockLimit;

    static std::vector<PhysicalInterfaceSpec> DefaultInventory();
    static std::vector<EndpointSpec> DefaultEndpoints();

    // std::runtime_error naming the offending key.
    static Scenario FromJson(const Json& json);
    static Scenario FromText(const std::string& text);
    static Scenario FromFile(const std::string& path);
};

}  // namespace testserver
}  // namespace kestrix
