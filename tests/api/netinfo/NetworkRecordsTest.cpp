// The endpoint network records decoded from value trees, and the network
// interfaces and Wi-Fi links built from them: defaults, markers,
// enumerations and attribute texts.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/netinfo/DeviceInfo.h"
#include "api/netinfo/NetworkInterface.h"
#include "communication/MobileDeviceNetworkTypes.h"
#include "rpc/WireForms.h"
#include "tests/testserver/core/Json.h"

namespace {

namespace Device = Orvanta::Communication::MobileDevice;
using kestrix::testserver::Json;
using Orvanta::RPC::RecursiveAttribute;

// The tree of a journal-form text; an empty text gives an empty value (one
// moved from), which no wire form writes.
RecursiveAttribute Tree(const std::string& json) {
    // The move into `taken` exists only to leave `moved` in its moved-from state; `taken` is
    // discarded, and returning `moved` is what lets the "empty node" case below reach the
    // decoder's empty-value error.
    if (!json.empty()) return kestrix::testserver::JsonToTree(Json::parse(json));
    RecursiveAttribute moved;
    RecursiveAttribute taken(std::move(moved));
    return moved;
}

// Writes each entry as " key:value" between braces, casting the enumeration key to int so it
// prints as a number. An empty map gives "{ }". For the std::map members the entries come out in
// ascending key order, so keys -1, 100 and 999 print as "{ -1:4 100:2 999:3 }" whatever order the
// wire sent them in.
template <class Map>
std::string MapText(const Map& map) {
    std::ostringstream out;
    out << "{";
    for (const auto& entry : map) out << " " << static_cast<int>(entry.first) << ":" << entry.second;
    out << " }";
    return out.str();
}

// Joins the values with bare commas. A comma goes in only once the text holds more than the
// opening bracket, so {"a", "b"} gives "[a,b]" and an empty vector gives "[]".
std::string ListText(const std::vector<std::string>& values) {
    std::string text = "[";
    for (const std::string& v : values) text += (text.size() > 1 ? "," : "") + v;
    return text + "]";
}

// One link as its id followed by its integer map and its text map, both in MapText's form.
std::string LinkText(const Device::WifiLink& link) {
    return "link " + std::to_string(link.id) + " " + MapText(link.intValues) + " " + MapText(link.stringValues);
}

// Flattens one interface into a line that the expected texts compare whole. Its parts are the
// numeric type, the quoted name, display name and MAC, the three address lists, and the two maps.
// Each Wi-Fi link follows in parentheses, in vector order.
std::string InterfaceText(const Device::InterfaceExt& i) {
    std::string text = "if " + std::to_string(i.type) + " '" + i.name + "' '" + i.displayName + "' '" + i.mac + "' " +
                       ListText(i.ipv4) + " " + ListText(i.ipv6LinkLocal) + " " + ListText(i.ipv6Global) + " " +
                       MapText(i.intValues) + " " + MapText(i.stringValues);
    for (const Device::WifiLink& link : i.wifiLinks) text += " (" + LinkText(link) + ")";
    return text;
}

// The record's own integer and text maps come first. Each interface then follows after " | ", so a
// record with no interfaces prints just "{ } { }".
std::string InfoText(const Device::NetworkInfoExt& info) {
    std::string text = MapText(info.intValues) + " " + MapText(info.stringValues);
    for (const Device::InterfaceExt& i : info.interfaces) text += " | " + InterfaceText(i);
    return text;
}

// The decoded record as text, or the exception's type and text.
template <class Record>
std::string Decode(const std::string& json, const std::function<std::string(const Record&)>& describe) {
    // Every case decodes into a fresh default-constructed record, so fields the tree leaves out
    // keep their defaults. std::bad_cast has to be caught before std::exception because it derives
    // from it. In the other order a wrong-kind node would print as "error: ..." and not as
    // "bad_cast".
    try {
        Record record;
        Orvanta::RPC::Codec<Record>::unpack(Tree(json), record);
        return describe(record);
    } catch (const std::bad_cast&) {
        return "bad_cast";
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

// The text of the error the map decoder raises when its key and value arrays differ in length. Two
// of the cases below expect it.
const char* const kMismatchedMap = "error: Deserialization failed for std::map: number of keys != number of values.";

// Each case pairs a value tree in journal form with the text InfoText gives for the decoded
// record. A decode that fails gives the error text in its place, so one failing field turns the
// whole record into that error.
TEST(NetworkRecords, ExtendedRecordsDecodeLenientlyAndFailWholeOnWrongShapes) {
    struct Case {
        const char* name;
        const char* json;
        const char* decoded;
    };
    // Traces: "no interfaces" pairs key 1 with value 5, and the absent interface list leaves none.
    // An empty STRING array gives '' and a two-value array keeps its first, 'a'. Keys 100, 100,
    // 999 and -1 with values 1 to 4 keep the last 100, which is 2. A key array without its value
    // array decodes as an empty map, while keys [100, 101] against one value fail. A link given as
    // an empty list, or with an empty INT64 id, gets id 0.
    const Case cases[] = {
        {"empty record", R"({"LIST": []})", "{ } { }"},
        {"no interfaces", R"({"LIST": [{"LIST": [{"INT32": [1]}, {"INT64": [5]}]}, {"LIST": []}]})", "{ 1:5 } { }"},
        {"interface of one element", R"({"LIST": [{"LIST": []}, {"LIST": []}, {"LIST": [{"LIST": [{"INT32": [300]}]}]}]})",
         "{ } { } | if 300 '' '' '' [] [] [] { } { }"},
        {"interface of seven elements",
         R"({"LIST": [{"LIST": []}, {"LIST": []}, {"LIST": [{"LIST": [{"INT32": [200]}, {"STRING": ["eth0"]},
             {"STRING": ["Ethernet"]}, {"STRING": ["02:00"]}, {"STRING": ["10.0.0.1", "10.0.0.2"]}, {"STRING": []},
             {"STRING": ["2001:db8::1"]}]}]}]})",
         "{ } { } | if 200 'eth0' 'Ethernet' '02:00' [10.0.0.1,10.0.0.2] [] [2001:db8::1] { } { }"},
        {"name without a value, name with two",
         R"({"LIST": [{"LIST": []}, {"LIST": []}, {"LIST": [{"LIST": [{"INT32": [100]}, {"STRING": []}]},
             {"LIST": [{"INT32": [100]}, {"STRING": ["a", "b"]}]}]}]})",
         "{ } { } | if 100 '' '' '' [] [] [] { } { } | if 100 'a' '' '' [] [] [] { } { }"},
        {"repeated key keeps the last value, unknown keys kept",
         R"({"LIST": [{"LIST": []}, {"LIST": []}, {"LIST": [{"LIST": [{"INT32": [300]}, {"STRING": ["w"]},
             {"STRING": []}, {"STRING": []}, {"STRING": []}, {"STRING": []}, {"STRING": []},
             {"LIST": [{"INT32": [100, 100, 999, -1]}, {"INT64": [1, 2, 3, 4]}]},
             {"LIST": [{"INT32": [100]}, {"STRING": ["net"]}]}]}]}]})",
         "{ } { } | if 300 'w' '' '' [] [] [] { -1:4 100:2 999:3 } { 100:net }"},
        {"map of keys alone is empty",
         R"({"LIST": [{"LIST": []}, {"LIST": []}, {"LIST": [{"LIST": [{"INT32": [300]}, {"STRING": ["w"]},
             {"STRING": []}, {"STRING": []}, {"STRING": []}, {"STRING": []}, {"STRING": []},
             {"LIST": [{"INT32": [100]}]}, {"LIST": [{"INT32": [101]}, {"STRING": ["b"]}]}]}]}]})",
         "{ } { } | if 300 'w' '' '' [] [] [] { } { 101:b }"},
        {"links: empty, id without value, full",
         R"({"LIST": [{"LIST": []}, {"LIST": []}, {"LIST": [{"LIST": [{"INT32": [300]}, {"STRING": ["w"]},
             {"STRING": []}, {"STRING": []}, {"STRING": []}, {"STRING": []}, {"STRING": []}, {"LIST": []},
             {"LIST": []}, {"LIST": [{"LIST": []}, {"LIST": [{"INT64": []}]},
             {"LIST": [{"INT64": [7]}, {"LIST": [{"INT32": [105]}, {"INT64": [5000]}]},
                       {"LIST": [{"INT32": [101]}, {"STRING": ["ap"]}]}]}]}]}]}]})",
         "{ } { } | if 300 'w' '' '' [] [] [] { } { } (link 0 { } { }) (link 0 { } { }) (link 7 { 105:5000 } { 101:ap })"},
        {"more keys than values", R"({"LIST": [{"LIST": [{"INT32": [100, 101]}, {"INT64": [1]}]}]})", kMismatchedMap},
        {"more text values than keys",
         R"({"LIST": [{"LIST": []}, {"LIST": [{"INT32": [100]}, {"STRING": ["a", "b"]}]}]})", kMismatchedMap},
        {"interface that is a text", R"({"LIST": [{"LIST": []}, {"LIST": []}, {"LIST": [{"STRING": ["eth0"]}]}]})",
         "bad_cast"},
        {"type sent as a 64-bit value",
         R"({"LIST": [{"LIST": []}, {"LIST": []}, {"LIST": [{"LIST": [{"INT64": [300]}]}]}]})", "bad_cast"},
        {"empty node", "", "error: Tried to read from empty RecursiveAttribute."},
        {"record that is not a list", R"({"INT32": [1]})", "bad_cast"},
    };
    // The case name is streamed into the failure message so a mismatch says which case broke.
    for (const Case& c : cases) {
        EXPECT_EQ(Decode<Device::NetworkInfoExt>(c.json, InfoText), c.decoded) << c.name;
    }
}

// Legacy records and monitor histories get the same leniency: absent trailing fields take
// defaults, surplus fields are dropped, and a node of the wrong kind fails the whole decode.
TEST(NetworkRecords, LegacyRecordsAndHistoriesDecodeLenientlyToo) {
    // The legacy describer prints SSID and BSSID quoted, then each interface's name, display name,
    // MAC and its three address lists after " | ".
    const std::function<std::string(const Device::NetworkInfo&)> legacy = [](const Device::NetworkInfo& info) {
        std::string text = "'" + info.ssid + "' '" + info.bssid + "'";
        for (const Device::Interface& i : info.interfaces) {
            text += " | '" + i.name + "' '" + i.displayName + "' '" + i.mac + "' " + ListText(i.ipv4) + " " +
                    ListText(i.ipv6LinkLocal) + " " + ListText(i.ipv6Global);
        }
        return text;
    };
    // Only the SSID is present, so the BSSID stays empty and there are no interfaces.
    EXPECT_EQ(Decode<Device::NetworkInfo>(R"({"LIST": [{"STRING": ["net"]}]})", legacy), "'net' ''");
    // The first interface's seventh element ("ignored") is dropped, since a legacy interface
    // carries six fields. The second interface is an empty list and decodes with every field
    // empty.
    EXPECT_EQ(Decode<Device::NetworkInfo>(
                  R"({"LIST": [{"STRING": ["net"]}, {"STRING": ["b"]}, {"LIST": [{"LIST": [{"STRING": ["eth0"]},
                      {"STRING": ["E"]}, {"STRING": ["m"]}, {"STRING": ["1.2.3.4"]}, {"STRING": ["fe80::1"]},
                      {"STRING": ["2001::1", "2001::2"]}, {"STRING": ["ignored"]}]}, {"LIST": []}]}]})",
                  legacy),
              "'net' 'b' | 'eth0' 'E' 'm' [1.2.3.4] [fe80::1] [2001::1,2001::2] | '' '' '' [] [] []");
    // An INT32 in the SSID's place fails the whole record with std::bad_cast.
    EXPECT_EQ(Decode<Device::NetworkInfo>(R"({"LIST": [{"INT32": [1]}]})", legacy), "bad_cast");

    // Each interval sample prints its time stamp, its duration and its network record in
    // InfoText's form, after the refresh time stamp.
    const std::function<std::string(const Device::NetworkInfoMonitorResultHistory&)> history =
        [](const Device::NetworkInfoMonitorResultHistory& h) {
            std::string text = std::to_string(h.refreshTimestamp);
            for (const auto& sample : h.intervals) {
                text += " | " + std::to_string(sample.timestamp) + " " + std::to_string(sample.intervalDuration) +
                        " " + InfoText(sample.networkInfo);
            }
            return text;
        };
    // A history of only a time stamp has no samples.
    EXPECT_EQ(Decode<Device::NetworkInfoMonitorResultHistory>(R"({"LIST": [{"INT64": [9]}]})", history), "9");
    // The first sample carries only its time stamp 5, so its duration is 0 and its record is
    // empty. The second carries 6, 2 and an empty record.
    EXPECT_EQ(Decode<Device::NetworkInfoMonitorResultHistory>(
                  R"({"LIST": [{"INT64": [9]}, {"LIST": [{"LIST": [{"INT64": [5]}]},
                      {"LIST": [{"INT64": [6]}, {"INT64": [2]}, {"LIST": [{"LIST": []}, {"LIST": []}]}]}]}]})",
                  history),
              "9 | 5 0 { } { } | 6 2 { } { }");
    // A sample time stamp sent as INT32 and not INT64 fails the whole history.
    EXPECT_EQ(Decode<Device::NetworkInfoMonitorResultHistory>(
                  R"({"LIST": [{"INT64": [9]}, {"LIST": [{"LIST": [{"INT32": [5]}]}]}]})", history),
              "bad_cast");
}

// ---- Interfaces and links ------------------------------------------------------------

struct Holder : API::AbstractObject {
    // A parent for the interfaces and links built below. Both lifecycle hooks just report success.
    Holder() : AbstractObject(nullptr, "Holder") {}
    bool Initialize() override { return true; }
    bool Finalize() override { return true; }
};

// Builds a link from an id and its two maps, with no other field set.
Device::WifiLink Link(long long id, std::map<Device::WifiLink::IntTypes, long long> numbers,
                      std::map<Device::WifiLink::StringTypes, std::string> texts) {
    Device::WifiLink link;
    link.id = id;
    link.intValues = std::move(numbers);
    link.stringValues = std::move(texts);
    return link;
}

// A link with every integer and text entry filled, so the tests can vary only band and state. The
// extra key 999 checks that unknown entries are carried but never printed in the link's
// description.
Device::WifiLink FullLink(long long id, long long band, long long state) {
    return Link(id,
                {{Device::WifiLink::Rssi, -67},
                 {Device::WifiLink::TxLinkSpeed, 54000000},
                 {Device::WifiLink::RxLinkSpeed, 48000000},
                 {Device::WifiLink::Channel, 36},
                 {Device::WifiLink::Frequency, 5180000000},
                 {Device::WifiLink::Band, band},
                 {Device::WifiLink::State, state},
                 {static_cast<Device::WifiLink::IntTypes>(999), 5}},
                {{Device::WifiLink::StaMac, "00:00:00:00:00:00"}, {Device::WifiLink::ApMac, "02:aa"}});
}

// Builds an extended interface with fixed MAC and addresses and no link-local IPv6. The display
// name is the name plus " display". Only type 300 gets a non-empty SSID and BSSID, which lets
// later checks tell the Wi-Fi type from the others. The caller picks the integer map and the
// links.
Device::InterfaceExt Extended(std::int32_t type, const std::string& name,
                              std::map<Device::InterfaceExt::IntTypes, long long> numbers,
                              std::vector<Device::WifiLink> links = {}) {
    Device::InterfaceExt record;
    record.type = type;
    record.name = name;
    record.displayName = name + " display";
    record.mac = "02:00:00:00:00:01";
    record.ipv4 = {"10.0.0.1", "10.0.0.2"};
    record.ipv6Global = {"2001:db8::1"};
    record.intValues = std::move(numbers);
    record.stringValues = {{Device::InterfaceExt::Ssid, type == 300 ? "net" : ""},
                           {Device::InterfaceExt::Bssid, type == 300 ? "02:bb" : "00:00:00:00:00:00"}};
    record.wifiLinks = std::move(links);
    return record;
}

// Goes through the AbstractObject base, so the description comes from the base's own entry point.
std::string Described(API::AbstractObject& object) { return object.DescriptionGet(); }

// Checks the attribute defaults each record kind leaves behind. It also checks that a legacy
// update cannot clear what only an extended record carries, and that an extended update can change
// the type.
TEST(NetworkInterfaces, BuiltFromEachRecordKindWithTheirDefaults) {
    Holder holder;
    API::ChildObjects<API::NetworkInterface> interfaces;
    // Legacy constructor arguments: name, display name, MAC, IPv4, link-local IPv6 and global
    // IPv6. The description below confirms this order.
    API::NetworkInterface* legacy =
        interfaces.Add(new API::NetworkInterface(holder, "eth0", "Ethernet", "02:01", {"1.2.3.4"}, {"fe80::1"}, {}));
    API::NetworkInterface* wired = interfaces.Add(new API::NetworkInterface(
        holder, Extended(200, "eth1", {{Device::InterfaceExt::TxRate, 1000000000}})));
    API::NetworkInterface* bare = interfaces.Add(new API::NetworkInterface(holder, Extended(400, "x", {})));
    // A legacy record carries no type, speed or Wi-Fi data. So the type is Unknown, the speeds and
    // channel read -1, the RSSI reads -127, the BSSID is the zero MAC and the SSID is empty.
    // Attributes are listed alphabetically.
    EXPECT_EQ(Described(*legacy),
              "NetworkInterface: {\n  Displayname: Ethernet\n  IPv4: 1.2.3.4\n  IPv6 Global: (empty)\n"
              "  IPv6 LinkLocal: fe80::1\n  Mac: 02:01\n  Name: eth0\n  Speed: -1\n  Type: Unknown\n"
              "  WiFi BSSID: 00:00:00:00:00:00\n  WiFi Channel: -1\n  WiFi Receive speed: -1\n  WiFi Rssi: -127\n"
              "  WiFi SSID: (empty)\n  WiFi Transmit speed: -1\n}\n");
    // Type 200 maps to Ethernet. The single TxRate entry of 1000000000 shows as both Speed and
    // WiFi Transmit speed. Without an Rssi entry, an interface built this way reads RSSI -1, while
    // the Update further down gives -127 for the same gap.
    EXPECT_EQ(Described(*wired),
              "NetworkInterface: {\n  Displayname: eth1 display\n  IPv4: 10.0.0.1, 10.0.0.2\n"
              "  IPv6 Global: 2001:db8::1\n  IPv6 LinkLocal: (empty)\n  Mac: 02:00:00:00:00:01\n  Name: eth1\n"
              "  Speed: 1000000000\n  Type: Ethernet\n  WiFi BSSID: 00:00:00:00:00:00\n  WiFi Channel: -1\n"
              "  WiFi Receive speed: -1\n  WiFi Rssi: -1\n  WiFi SSID: (empty)\n  WiFi Transmit speed: 1000000000\n}\n");
    // Wire type 400 has no mapping and gives Unknown.
    EXPECT_EQ(bare->TypeGet(), API::NetworkInterfaceType::Unknown);

    // A legacy update keeps what a legacy record cannot carry.
    legacy->Update("eth0", "E", "02:02", {}, {}, {"2001::1"});
    // The new display name and MAC replace the old ones, while the BSSID, which no legacy record
    // can carry, stays as it was.
    EXPECT_EQ((std::vector<std::string>{legacy->DisplayNameGet(), legacy->MacGet(), legacy->WiFiBssidGet()}),
              (std::vector<std::string>{"E", "02:02", "00:00:00:00:00:00"}));
    // The RSSI, speed and channel keep the values the legacy constructor set.
    EXPECT_EQ((std::vector<long long>{legacy->WiFiRssiGet(), legacy->SpeedGet(), legacy->WiFiChannelGet()}),
              (std::vector<long long>{-127, -1, -1}));

    // An extended update without integer entries: RSSI -127, the rest -1.
    bare->Update(Extended(300, "x", {}));
    // Without integer entries, an extended update sets RSSI to -127 and the Tx rate, Rx rate,
    // channel and speed to -1.
    EXPECT_EQ((std::vector<long long>{bare->WiFiRssiGet(), bare->WiFiTxRateGet(), bare->WiFiRxRateGet(),
                                      bare->WiFiChannelGet(), bare->SpeedGet()}),
              (std::vector<long long>{-127, -1, -1, -1, -1}));
    // The update changes the type as well: 300 turns the former Unknown interface into WiFi.
    EXPECT_EQ(bare->TypeGet(), API::NetworkInterfaceType::WiFi);
}

// An extended update drops every existing link object and builds new ones from the record. This
// happens even when the record repeats the same ids and values.
TEST(NetworkInterfaces, AnExtendedUpdateReplacesEveryLink) {
    Holder holder;
    API::ChildObjects<API::NetworkInterface> interfaces;
    API::NetworkInterface* wifi =
        interfaces.Add(new API::NetworkInterface(holder, Extended(300, "w", {}, {FullLink(1, 5000, 3), FullLink(2, 6000, 2)})));
    // The links are taken before the update so the first one can be watched through a proxy.
    const std::vector<API::WiFiLink*> before = wifi->WiFiLinkGet();
    ASSERT_EQ(before.size(), 2u);
    proxy::Proxy<API::WiFiLink> first(before[0]);
    wifi->Update(Extended(300, "w", {}, {FullLink(1, 5000, 3), FullLink(2, 6000, 2)}));
    // The proxy is null: the old link object was destroyed even though the new record has a link
    // with the same id 1.
    EXPECT_EQ(first.get(), nullptr);
    std::vector<long long> ids;
    // The replacement links follow the record's order, ids 1 then 2.
    for (API::WiFiLink* link : wifi->WiFiLinkGet()) ids.push_back(link->LinkIdGet());
    EXPECT_EQ(ids, (std::vector<long long>{1, 2}));
    wifi->Update(Extended(300, "w", {}));
    // A record with no links leaves the interface with none.
    EXPECT_EQ(wifi->WiFiLinkGet(), std::vector<API::WiFiLink*>{});
}

// Required entries are looked up with std::map::at, so a record lacking the SSID, or a link
// lacking its frequency, fails with std::out_of_range.
TEST(NetworkInterfaces, MissingRequiredEntriesFailWithMapAt) {
    Holder holder;
    Device::InterfaceExt noSsid = Extended(300, "w", {});
    noSsid.stringValues.erase(Device::InterfaceExt::Ssid);
    Device::WifiLink noFrequency = FullLink(1, 5000, 3);
    noFrequency.intValues.erase(Device::WifiLink::Frequency);
    Device::InterfaceExt badLink = Extended(300, "w", {}, {FullLink(1, 5000, 3), noFrequency});
    // ChildObject::Create wraps the new interface. Only out_of_range is caught here, so any other
    // exception fails the test.
    const std::function<std::string(const Device::InterfaceExt&)> build = [&holder](const Device::InterfaceExt& r) {
        try {
            API::ChildObject<API::NetworkInterface>::Create(new API::NetworkInterface(holder, r));
            return std::string("built");
        } catch (const std::out_of_range& e) {
            return std::string("out_of_range: ") + e.what();
        }
    };
    EXPECT_EQ(build(noSsid), "out_of_range: map::at");
    EXPECT_EQ(build(badLink), "out_of_range: map::at");
    // Neither failed build leaves a WiFiLink child under the holder, not even badLink's first,
    // complete link.
    EXPECT_EQ(holder.GetChildrenByType<API::WiFiLink>(), std::vector<API::WiFiLink*>{});

    // An update that fails keeps what it replaced before the failure.
    API::ChildObjects<API::NetworkInterface> interfaces;
    // Starts from RSSI -50 and one complete link.
    API::NetworkInterface* wifi = interfaces.Add(
        new API::NetworkInterface(holder, Extended(300, "w", {{Device::InterfaceExt::Rssi, -50}}, {FullLink(1, 5000, 3)})));
    // badLink's second link lacks its frequency, so applying this record fails partway through.
    Device::InterfaceExt renamed = badLink;
    renamed.name = "w2";
    renamed.intValues = {{Device::InterfaceExt::Rssi, -60}};
    // The failing update still takes effect up to the failure. The new name and RSSI are already
    // applied and one link remains.
    EXPECT_THROW(wifi->Update(renamed), std::out_of_range);
    EXPECT_EQ(wifi->NameGet(), "w2");
    EXPECT_EQ(wifi->WiFiRssiGet(), -60);
    EXPECT_EQ(wifi->WiFiLinkGet().size(), 1u);
}

// Band and state enumerations come from exact wire values only. The expected description checks
// both their texts and every other link attribute.
TEST(WiFiLinks, ValuesEnumerationsAndAttributeTexts) {
    struct Case {
        long long band;
        long long state;
        API::WiFiBand bandValue;
        API::WiFiLinkState stateValue;
        const char* bandText;
        const char* stateText;
    };
    // Bands map only from 2400, 5000, 6000 and 60000. Channel frequencies such as 2412 or 5180
    // give Unknown. States map from 0 to 3, and both 4 and -1 give Unknown.
    const Case cases[] = {
        {2400, 0, API::WiFiBand::Band_2_4_GHz, API::WiFiLinkState::Invalid, "2.4 GHz", "Invalid"},
        {5000, 1, API::WiFiBand::Band_5_GHz, API::WiFiLinkState::Unassociated, "5 GHz", "Unassociated"},
        {6000, 2, API::WiFiBand::Band_6_GHz, API::WiFiLinkState::Idle, "6 GHz", "Idle"},
        {60000, 3, API::WiFiBand::Band_60_GHz, API::WiFiLinkState::Active, "60 GHz", "Active"},
        {2412, 4, API::WiFiBand::Unknown, API::WiFiLinkState::Unknown, "Unknown", "Unknown"},
        {5180, -1, API::WiFiBand::Unknown, API::WiFiLinkState::Unknown, "Unknown", "Unknown"},
    };
    Holder holder;
    for (const Case& c : cases) {
        // Each case builds a fresh link with id 0 under the same holder, wrapped so that it is
        // released at the end of the iteration.
        API::ChildObject<API::WiFiLink> link =
            API::ChildObject<API::WiFiLink>::Create(new API::WiFiLink(holder, FullLink(0, c.band, c.state)));
        EXPECT_EQ(link->FrequencyBandGet(), c.bandValue) << c.band;
        EXPECT_EQ(link->StateGet(), c.stateValue) << c.state;
        // The description lists attributes alphabetically and prints the frequency raw as
        // 5180000000. The unknown key 999 does not appear in it.
        EXPECT_EQ(link->DescriptionGet(),
                  std::string("NetworkInterface.WiFiLink: {\n  AP Mac: 02:aa\n  Channel: 36\n  Frequency: 5180000000\n"
                              "  Frequency Band: ") +
                      c.bandText + "\n  LinkId: 0\n  RSSI: -67\n  Rx Link Speed: 48000000\n"
                                   "  STA Mac: 00:00:00:00:00:00\n  State: " + c.stateText +
                      "\n  Tx Link Speed: 54000000\n}\n");
    }
}

// Out-of-range values are printed through each enumeration's stream operator. The texts differ by
// type: "(Invalid: n)" for the OS type, lowercase "unknown" for the interface type, and "Unknown"
// for band and state.
TEST(NetworkEnumerations, TextsOfEveryValueAndOfValuesOutsideTheRange) {
    // A generic lambda, so one helper streams values of any of the four enumeration types.
    const auto text = [](auto value) {
        std::ostringstream out;
        out << value;
        return out.str();
    };
    // Casts to 7 and -1 fall outside the declared values and print with the raw number.
    EXPECT_EQ((std::vector<std::string>{text(API::DeviceOsType::Android), text(API::DeviceOsType::iOS),
                                        text(API::DeviceOsType::OSx), text(API::DeviceOsType::Linux),
                                        text(API::DeviceOsType::Windows), text(API::DeviceOsType::Unknown),
                                        text(static_cast<API::DeviceOsType>(7)),
                                        text(static_cast<API::DeviceOsType>(-1))}),
              (std::vector<std::string>{"Android", "iOS", "OSx", "Linux", "Windows", "Unknown", "(Invalid: 7)",
                                        "(Invalid: -1)"}));
    EXPECT_EQ((std::vector<std::string>{text(API::NetworkInterfaceType::WiFi), text(static_cast<API::NetworkInterfaceType>(7)),
                                        text(static_cast<API::WiFiBand>(9)), text(static_cast<API::WiFiLinkState>(-3))}),
              (std::vector<std::string>{"WiFi", "unknown", "Unknown", "Unknown"}));
    // Wire codes 100, 200 and 300 map to Loopback, Ethernet and WiFi. Both 0 and 400 map to
    // Unknown.
    EXPECT_EQ((std::vector<API::NetworkInterfaceType>{API::NetworkInterfaceTypeFromWire(100),
                                                      API::NetworkInterfaceTypeFromWire(200),
                                                      API::NetworkInterfaceTypeFromWire(300),
                                                      API::NetworkInterfaceTypeFromWire(0),
                                                      API::NetworkInterfaceTypeFromWire(400)}),
              (std::vector<API::NetworkInterfaceType>{API::NetworkInterfaceType::Loopback,
                                                      API::NetworkInterfaceType::Ethernet,
                                                      API::NetworkInterfaceType::WiFi,
                                                      API::NetworkInterfaceType::Unknown,
                                                      API::NetworkInterfaceType::Unknown}));
}

}  // namespace
