// The device information and network information of wireless endpoints
// against the simulated rendezvous server: the read each command list
// chooses, the SSID rule, interfaces kept by name, IPv4 asked on every call,
// a failed read failing the endpoint's creation, and the device facts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "api/netinfo/NetworkInfo.h"
#include "api/netinfo/NetworkInterface.h"
#include "tests/api/netinfo/NetinfoTestSupport.h"

namespace {

using namespace netinfotest;

// Names in list order, so comparisons check both which interfaces exist and their order.
std::vector<std::string> Names(const std::vector<API::NetworkInterface*>& interfaces) {
    std::vector<std::string> names;
    for (API::NetworkInterface* i : interfaces) names.push_back(i->NameGet());
    return names;
}

TEST_F(NetinfoTest, EachReadFollowsTheCommandListOnCreationAndRefresh) {
    struct Case {
        const char* removed;
        const char* read;
        std::vector<std::string> names;
        std::vector<std::string> ssidAndBssid;
        std::vector<std::string> ipv4;  // of the first interface
    };
    // Each case removes more read commands from the agent's list: with all present the extended
    // read is used, without it NetworkInfoGet, and without both only DeviceIPv4Get, which yields
    // one unnamed interface and no SSID or BSSID.
    const std::vector<Case> cases = {
        {"", "MobileDevice.NetworkInfoExtendGet", {"lo", "eth0", "wlan0"}, {"Simulated-1", "02:00:00:aa:01:01"},
         {"127.0.0.1"}},
        {R"("MobileDevice.NetworkInfoExtendGet")", "MobileDevice.NetworkInfoGet", {"lo", "eth0", "wlan0"},
         {"Simulated-1", "02:00:00:aa:01:01"}, {"127.0.0.1"}},
        {R"("MobileDevice.NetworkInfoExtendGet", "MobileDevice.NetworkInfoGet")", "MobileDevice.DeviceIPv4Get", {""},
         {"", ""}, {"10.0.1.20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        InProcessServer& s = rendezvous(std::string(R"("remove_commands": [)") + c.removed + "]");
        API::Rallex* rallex = connect(s);
        std::size_t mark = s.journal().size();
        API::WirelessEndpoint* endpoint = rallex->DeviceGet("phone");
        const std::string id = Id(*endpoint);
        // Creating the endpoint sends Create, then the chosen read, then CapabilitiesGet, so the
        // network information is filled before DeviceGet returns.
        EXPECT_EQ(CommandsSince(s, mark),
                  (std::vector<std::string>{"MobileDevice.Create [" + API::IdentifyUser() + "] [phone]",
                                            std::string(c.read) + " [" + id + "]",
                                            "MobileDevice.CapabilitiesGet [" + id + "]"}));
        mark = s.journal().size();
        API::NetworkInfo* network = endpoint->DeviceInfoGet()->NetworkInfoGet();
        // NetworkInfoGet returns one stored object, and reading its interfaces, SSID, BSSID and
        // the interface's stored IPv4 sends no command, as the empty journal below shows.
        EXPECT_EQ(endpoint->DeviceInfoGet()->NetworkInfoGet(), network);
        const std::vector<API::NetworkInterface*> interfaces = network->InterfaceGet();
        EXPECT_EQ(Names(interfaces), c.names);
        EXPECT_EQ((std::vector<std::string>{network->SSIDGet(), network->BSSIDGet()}), c.ssidAndBssid);
        EXPECT_EQ(interfaces.at(0)->IPv4Get(), c.ipv4);
        EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{});

        network->Refresh();
        // Refresh repeats the read that creation chose and keeps the same interface objects,
        // compared here by pointer.
        EXPECT_EQ(CommandsSince(s, mark), (std::vector<std::string>{std::string(c.read) + " [" + id + "]"}));
        EXPECT_EQ(network->InterfaceGet(), interfaces);
        releaseRoot();
    }
}

TEST_F(NetinfoTest, TheFirstWiFiInterfaceWithAnSsidNamesTheConnection) {
    const std::string wifiA = InterfaceExt(300, "wlan0", "a", "bssid-a");
    const std::string wifiB = InterfaceExt(300, "wlan1", "b", "bssid-b");
    const std::string wifiEmpty = InterfaceExt(300, "wlan2", "", "bssid-empty");
    const std::string wiredWithSsid = InterfaceExt(200, "eth0", "wired", "bssid-wired");
    struct Case {
        const char* name;
        std::string creation;  // payload of the read at creation
        std::string refresh;   // payload of the read of Refresh
        std::vector<std::string> afterCreation;
        std::vector<std::string> afterRefresh;
    };
    // Each case gives one reply for the creation read and one for Refresh. Only a type-300
    // interface with a nonempty SSID names the connection, the first such one wins, and a read
    // with none leaves the stored pair as it was.
    const std::vector<Case> cases = {
        {"first of two", NetworkInfoExt({wifiA, wifiB}), NetworkInfoExt({wifiB, wifiA}), {"a", "bssid-a"},
         {"b", "bssid-b"}},
        {"an empty SSID is passed over", NetworkInfoExt({wifiEmpty, wifiB}), NetworkInfoExt({wifiEmpty}),
         {"b", "bssid-b"}, {"b", "bssid-b"}},
        {"a wired interface never names it", NetworkInfoExt({wiredWithSsid, wifiA}), NetworkInfoExt({wiredWithSsid}),
         {"a", "bssid-a"}, {"a", "bssid-a"}},
        {"nothing qualifies: nothing is stored", NetworkInfoExt({wiredWithSsid}), NetworkInfoExt({}), {"", ""},
         {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InProcessServer& s = rendezvous(R"("replies": {"MobileDevice.NetworkInfoExtendGet": [)" + Once(c.creation) +
                                        ", " + Once(c.refresh) + "]}");
        API::NetworkInfo* network = phone(s)->NetworkInfoGet();
        EXPECT_EQ((std::vector<std::string>{network->SSIDGet(), network->BSSIDGet()}), c.afterCreation);
        network->Refresh();
        EXPECT_EQ((std::vector<std::string>{network->SSIDGet(), network->BSSIDGet()}), c.afterRefresh);
        releaseRoot();
    }
}

TEST_F(NetinfoTest, ALegacyReadStoresItsSsidEvenWhenEmpty) {
    InProcessServer& s = rendezvous(
        R"("remove_commands": ["MobileDevice.NetworkInfoExtendGet"], "replies": {"MobileDevice.NetworkInfoGet": [)" +
        Once(R"({"LIST": [{"STRING": ["a"]}, {"STRING": ["bssid-a"]}, {"LIST": []}]})") + ", " +
        Once(R"({"LIST": [{"STRING": [""]}, {"STRING": [""]}, {"LIST": []}]})") + "]}");
    API::NetworkInfo* network = phone(s)->NetworkInfoGet();
    EXPECT_EQ((std::vector<std::string>{network->SSIDGet(), network->BSSIDGet()}),
              (std::vector<std::string>{"a", "bssid-a"}));
    // The NetworkInfoGet reply carries SSID, BSSID and the interface list directly; unlike the
    // extended read, its empty pair overwrites "a" and "bssid-a".
    network->Refresh();
    EXPECT_EQ((std::vector<std::string>{network->SSIDGet(), network->BSSIDGet()}), (std::vector<std::string>{"", ""}));
}

TEST_F(NetinfoTest, InterfacesAreMatchedByExactNameAndNeverRemoved) {
    const auto wired = [](const std::string& name, const std::string& mac) {
        return R"({"LIST": [{"INT32": [200]}, {"STRING": [")" + name + R"("]}, {"STRING": []}, {"STRING": [")" + mac +
               R"("]}, {"STRING": []}, {"STRING": []}, {"STRING": ["2001::1"]}, {"LIST": []}, )" + TextMap("", "-") +
               R"(, {"LIST": []}]})";
    };
    // Three records at creation, two named eth0 and one ETH0; the refresh drops eth0 and adds
    // eth1.
    InProcessServer& s = rendezvous(
        R"("replies": {"MobileDevice.NetworkInfoExtendGet": [)" +
        Once(NetworkInfoExt({wired("eth0", "m1"), wired("ETH0", "m2"), wired("eth0", "m3")})) + ", " +
        Once(NetworkInfoExt({wired("eth1", "m4"), wired("ETH0", "m5")})) + "]}");
    API::NetworkInfo* network = phone(s)->NetworkInfoGet();
    const auto macs = [network] {
        std::vector<std::string> out;
        for (API::NetworkInterface* i : network->InterfaceGet()) out.push_back(i->NameGet() + "=" + i->MacGet());
        return out;
    };
    // Names match exactly, so ETH0 is its own interface; the second eth0 record updates the first
    // one's entry, leaving eth0=m3 in first-appearance position.
    EXPECT_EQ(macs(), (std::vector<std::string>{"eth0=m3", "ETH0=m2"}));
    // The global IPv6 list takes one entry per stored interface without removing repeats, so two
    // interfaces give 2001::1 twice; no record has a link-local address.
    EXPECT_EQ(network->IPv6GlobalGet(), (std::vector<std::string>{"2001::1", "2001::1"}));
    EXPECT_EQ(network->IPv6LinkLocalGet(), std::vector<std::string>{});
    network->Refresh();
    // eth0 stays although absent from the reply, ETH0 takes m5 in place, and the new eth1 is
    // appended.
    EXPECT_EQ(macs(), (std::vector<std::string>{"eth0=m3", "ETH0=m5", "eth1=m4"}));
}

TEST_F(NetinfoTest, TheFallbackReadKeepsOneUnnamedInterfaceAndIPv4AsksEveryTime) {
    InProcessServer& s = rendezvous(
        R"("remove_commands": ["MobileDevice.NetworkInfoExtendGet", "MobileDevice.NetworkInfoGet"],
           "replies": {"MobileDevice.DeviceIPv4Get": [{"payload": {"STRING": ["10.1.1.1"]}, "once": true},
                                                      {"payload": {"STRING": ["10.2.2.2"]}, "once": true},
                                                      {"payload": {"STRING": ["10.3.3.3"]}, "once": true}]})");
    API::NetworkInfo* network = phone(s)->NetworkInfoGet();
    EXPECT_EQ(Names(network->InterfaceGet()), (std::vector<std::string>{""}));
    EXPECT_EQ(network->InterfaceGet().at(0)->IPv4Get(), (std::vector<std::string>{"10.1.1.1"}));
    EXPECT_EQ((std::vector<std::string>{network->SSIDGet(), network->BSSIDGet()}), (std::vector<std::string>{"", ""}));
    const std::size_t mark = s.journal().size();
    EXPECT_EQ(network->IPv4Get(), "10.2.2.2");
    network->Refresh();
    EXPECT_EQ(network->IPv4Get(), "10.0.1.20");
    EXPECT_EQ(CommandNamesSince(s, mark), (std::vector<std::string>{"MobileDevice.DeviceIPv4Get",
                                                                    "MobileDevice.DeviceIPv4Get",
                                                                    "MobileDevice.DeviceIPv4Get"}));
    // Refresh updates the one unnamed interface in place instead of adding another.
    EXPECT_EQ(Names(network->InterfaceGet()), (std::vector<std::string>{""}));
    EXPECT_EQ(network->InterfaceGet().at(0)->IPv4Get(), (std::vector<std::string>{"10.3.3.3"}));
}

TEST_F(NetinfoTest, AFailedReadFailsTheEndpointsCreationAndReleasesItsHandle) {
    struct Case {
        const char* name;
        std::string reply;
        std::string raised;
    };
    // A remote error, a Wi-Fi record lacking the entries the reader looks up by key, and a map
    // whose key and value lists differ in length each make DeviceGet raise.
    const std::vector<Case> cases = {
        {"remote error", R"({"error": "InvalidConfig", "message": "agent gone", "once": true})",
         "ConfigError: Invalid config: agent gone"},
        {"Wi-Fi record without its SSID entry",
         Once(NetworkInfoExt({R"({"LIST": [{"INT32": [300]}, {"STRING": ["w"]}]})"})), "std: map::at"},
        {"map of mismatched lengths",
         Once(R"({"LIST": [{"LIST": [{"INT32": [1, 2]}, {"INT64": [1]}]}]})"),
         "std: Deserialization failed for std::map: number of keys != number of values."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InProcessServer& s = rendezvous(R"("replies": {"MobileDevice.NetworkInfoExtendGet": [)" + c.reply + "]}");
        API::Rallex* rallex = connect(s);
        const std::size_t mark = s.journal().size();
        // Raised reports category and message; standard exceptions show under std.
        EXPECT_EQ(Raised([rallex] { rallex->DeviceGet("phone"); }), c.raised);
        ASSERT_TRUE(s.waitJournal("MobileDevice.Destroy"));
        const std::vector<std::string> commands = CommandNamesSince(s, mark);
        // After the failed read the endpoint is destroyed: no CapabilitiesGet follows, and the
        // Destroy is awaited before the journal is compared.
        EXPECT_EQ(commands, (std::vector<std::string>{"MobileDevice.Create", "MobileDevice.NetworkInfoExtendGet",
                                                      "MobileDevice.Destroy"}));
        // No endpoint stays among the Rallex's children, so a failed DeviceGet leaves nothing
        // behind.
        EXPECT_EQ(rallex->GetChildrenByType<API::WirelessEndpoint>(), std::vector<API::WirelessEndpoint*>{});
        // The next try makes a new endpoint.
        EXPECT_EQ(rallex->DeviceGet("phone")->DeviceIdentifierGet(), "phone");
        releaseRoot();
    }
}

TEST_F(NetinfoTest, DeviceFactsAreAskedOnEveryCallAndTheOsTypeIsMapped) {
    struct Case {
        int code;
        std::string result;
    };
    // Codes 100 to 500 map to named types and 900 to Unknown; 600 is unmapped, and its expected
    // text is built from the same exception type so the test does not fix the message wording.
    const std::vector<Case> cases = {
        {100, "iOS"}, {200, "Android"}, {300, "OSx"}, {400, "Linux"}, {500, "Windows"}, {900, "Unknown"},
        {600, "InvalidEnumException: " +
                  std::string(API::InvalidEnumException<Orvanta::Communication::MobileDevice::OsType>(
                                  static_cast<Orvanta::Communication::MobileDevice::OsType>(600))
                                  .what())},
    };
    // One one-time reply per case, consumed in case order by the OsTypeGet calls below.
    std::string replies;
    for (const Case& c : cases) {
        replies += (replies.empty() ? "" : ", ") + Once(R"({"INT32": [)" + std::to_string(c.code) + "]}");
    }
    InProcessServer& s = rendezvous(
        R"("replies": {"MobileDevice.DeviceOsTypeGet": [)" + replies +
        R"(], "MobileDevice.DeviceBatteryLevelGet": [{"payload": {"INT64": [-5]}, "once": true},
            {"payload": {"INT64": [250]}, "once": true}, {"payload": {"INT64": [1099511627776]}, "once": true}]})");
    API::DeviceInfo* info = phone(s);
    for (const Case& c : cases) {
        std::string got;
        try {
            std::ostringstream text;
            // Each OsTypeGet sends its own request; the unmapped code raises InvalidEnumException,
            // caught so its message can be compared like the names.
            text << info->OsTypeGet();
            got = text.str();
        } catch (const API::InvalidEnumException<Orvanta::Communication::MobileDevice::OsType>& e) {
            got = std::string("InvalidEnumException: ") + e.what();
        }
        EXPECT_EQ(got, c.result) << c.code;
    }
    // Battery levels are passed through as received, with no clamping: -5, 250 and 2^40 come back
    // unchanged, one request per call.
    EXPECT_EQ((std::vector<long long>{info->BatteryLevelGet(), info->BatteryLevelGet(), info->BatteryLevelGet()}),
              (std::vector<long long>{-5, 250, 1099511627776LL}));
    const std::size_t mark = s.journal().size();
    // Type, OS version and given name are not cached either: two TypeGet calls send two commands.
    EXPECT_EQ((std::vector<std::string>{info->TypeGet(), info->TypeGet(), info->OsVersionGet(), info->GivenNameGet()}),
              (std::vector<std::string>{"Simulated Device", "Simulated Device", "14", "phone"}));
    EXPECT_EQ(CommandNamesSince(s, mark),
              (std::vector<std::string>{"MobileDevice.DeviceTypeGet", "MobileDevice.DeviceTypeGet",
                                        "MobileDevice.DeviceOsVersionGet", "MobileDevice.DeviceGivenNameGet"}));
}

TEST_F(NetinfoTest, TheDescriptionAsksEveryFactAndRefreshesTheNetwork) {
    // This extended-read reply is not marked once and carries a single loopback record.
    InProcessServer& s = rendezvous(
        R"("replies": {"MobileDevice.NetworkInfoExtendGet": {"payload": )" +
        NetworkInfoExt({InterfaceExt(100, "lo")}) + "}}");
    API::DeviceInfo* info = connect(s)->DeviceGet("tablet")->DeviceInfoGet();
    const std::size_t mark = s.journal().size();
    // Fields the record leaves out show defaults: -127 RSSI, -1 for speeds and channel, (empty)
    // texts; SSID and BSSID stay empty because lo is type 100, shown as Loopback, not Wi-Fi.
    EXPECT_EQ(info->DescriptionGet(),
              "DeviceInfo: {\n  DeviceBatteryLevel: 100\n  DeviceGivenName: tablet\n  DeviceOsType: iOS\n"
              "  DeviceOsVersion: 14\n  DeviceType: Simulated Device\n  NetworkInfo: {\n    BSSID: (empty)\n"
              "    SSID: (empty)\n    NetworkInterface: {\n      Displayname: (empty)\n      IPv4: (empty)\n"
              "      IPv6 Global: (empty)\n      IPv6 LinkLocal: (empty)\n      Mac: (empty)\n      Name: lo\n"
              "      Speed: -1\n      Type: Loopback\n      WiFi BSSID: 00:00:00:00:00:00\n      WiFi Channel: -1\n"
              "      WiFi Receive speed: -1\n      WiFi Rssi: -127\n      WiFi SSID: (empty)\n"
              "      WiFi Transmit speed: -1\n    }\n  }\n}\n");
    // Describing first re-reads the network with the extended read, then asks each device fact
    // once, in the order the description prints them.
    EXPECT_EQ(CommandNamesSince(s, mark),
              (std::vector<std::string>{"MobileDevice.NetworkInfoExtendGet", "MobileDevice.DeviceBatteryLevelGet",
                                        "MobileDevice.DeviceGivenNameGet", "MobileDevice.DeviceOsTypeGet",
                                        "MobileDevice.DeviceOsVersionGet", "MobileDevice.DeviceTypeGet"}));
}

}  // namespace
