// The traffic port end to end against the simulated server: creation and
// release, MDL, layer slots, start and stop, Ethernet address, VLAN tags
// and capabilities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "api/l3/IPv4Configuration.h"
#include "api/l3/IPv6Configuration.h"
#include "api/port/EthernetConfiguration.h"
#include "api/port/KestrixPort.h"
#include "api/port/PortCapabilities.h"
#include "api/port/VLANTag.h"
#include "api/server/Capability.h"
#include "api/server/CapabilityValue.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixServer.h"
#include "communication/Exceptions.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"
#include "tests/testserver/areas/port/PortObjects.h"

namespace {

using namespace srvtest;
using API::KestrixPort;
namespace PE = API::PrivateExceptions;

// Remote ids are compared as strings because journal arguments are recorded as text; `Id` also
// feeds `std::stoll` where the server's object table is keyed by number.
std::string Id(const KestrixPort* port) { return port->getRemoteId().toString(); }

class PortTest : public ConnectionTest {
protected:
    // Each call opens the port on the connection to the given server. The default `trunk-1-1`
    // interface is one the simulated inventory offers; tests that need another interface type pass
    // it explicitly.
    KestrixPort* port(InProcessServer& s, const std::string& interface = "trunk-1-1") {
        return connect(s)->PortCreate(interface);
    }
    KestrixPort* port() { return port(server()); }
    // Returns the command names of every journal entry in the order the server received them.
    // Slicing this list at a saved size isolates the commands sent by a single action.
    std::vector<std::string> commands(InProcessServer& s) {
        std::vector<std::string> names;
        for (const Json& entry : s.journal()) names.push_back(entry["command"].asString());
        return names;
    }
    // Counts only the entries of one command on the fixture's default server, which is how the
    // tests prove a value was cached rather than asked for again.
    std::size_t count(const std::string& command) { return server().journal(command).size(); }
};

// ---- Port object --------------------------------------------------------------

TEST_F(PortTest, CreationSendsTheInterfaceIdAndCallerAndDestructionIsJournaled) {
    KestrixPort* p = port();
    API::KestrixInterface* interface = p->GetKestrixInterface();
    // `Port.Create` carries exactly two arguments: the interface's remote id, then the caller
    // identity. The identity is expected to contain '@'.
    ASSERT_EQ(server().journal("Port.Create").size(), 1u);
    EXPECT_EQ(JournalArgs(server().journal("Port.Create")[0]),
              (std::vector<std::string>{interface->getRemoteId().toString(), API::IdentifyUser()}));
    EXPECT_NE(API::IdentifyUser().find('@'), std::string::npos);
    EXPECT_EQ(p->InterfaceNameGet(), "trunk-1-1");
    // The port reports the first server of the root as its server. The speed and switch id come
    // from the simulated inventory for `trunk-1-1`.
    EXPECT_EQ(p->ServerGet(), root().ServerGet().at(0));
    EXPECT_EQ(p->InterfaceSpeedGet(), 1000000000);
    EXPECT_EQ(p->InterfaceSwitchIdGet(), 1);

    const std::string id = Id(p);
    // The id is captured before destruction because the port object is released by `PortDestroy`.
    p->ServerGet()->PortDestroy(*p);
    ASSERT_TRUE(server().waitJournal("Port.Destroy"));
    EXPECT_EQ(JournalArgs(server().journal("Port.Destroy")[0]), std::vector<std::string>{id});
    // `onLoop` runs the lookup on the server's own loop, so the object table is read without
    // racing the server thread. A null result means the server dropped the port.
    EXPECT_EQ(server().onLoop([&] { return server().server().state().objects.find(std::stoll(id)) == nullptr; }),
              true);
}

TEST_F(PortTest, FailedCreateLeavesNoPort) {
    // The scenario makes `Port.Create` answer with an error, which the client raises as
    // `PE::UnsupportedConfig`. No port is registered, so releasing the root later has nothing to
    // destroy.
    InProcessServer& s = start(R"({"replies": {"Port.Create": {"error": "UnsupportedConfig", "message": "busy"}}})");
    API::KestrixServer* connection = connect(s);
    EXPECT_THROW(connection->PortCreate("nontrunk-1"), PE::UnsupportedConfig);
    EXPECT_TRUE(connection->PortGet().empty());
    releaseRoot();
    EXPECT_TRUE(s.journal("Port.Destroy").empty());
}

TEST_F(PortTest, MdlIsAskedFromTheServerAndRefusedValuesAreItsErrors) {
    KestrixPort* p = port();
    // Each `MDLGet` goes to the server, which is why two reads journal two `Port.GetMDL` entries.
    // The maximum uses its own command and is not counted there.
    EXPECT_EQ(p->MDLGet(), 1514u);
    p->MDLSet(1350);
    EXPECT_EQ(p->MDLGet(), 1350u);
    EXPECT_EQ(p->MDLMaximumGet(), 9018u);
    EXPECT_EQ(count("Port.GetMDL"), 2u);
    EXPECT_EQ(JournalArgs(server().journal("Port.SetMDL")[0]), (std::vector<std::string>{Id(p), "1350"}));
    // 4294967295 travels as INT32 -1 and the server refuses it.
    EXPECT_THROW(p->MDLSet(4294967295u), API::ConfigError);
    // The refused set leaves the server holding the previous 1350.
    EXPECT_EQ(p->MDLGet(), 1350u);
}

TEST_F(PortTest, DescriptionListsNameAndBothMdlsAskingEachOnce) {
    KestrixPort* p = port();
    const std::string description = p->DescriptionGet();
    EXPECT_NE(description.find("trunk-1-1"), std::string::npos) << description;
    EXPECT_NE(description.find("1514"), std::string::npos) << description;
    EXPECT_NE(description.find("9018"), std::string::npos) << description;
    // `DescriptionGet` fetches each MDL once and builds one text from them and the interface name.
    EXPECT_EQ(count("Port.GetMDL"), 1u);
    EXPECT_EQ(count("Port.GetMaximumMDL"), 1u);
}

TEST_F(PortTest, FinalizeReleasesChildrenBeforeThePortAndSurvivesALostConnection) {
    KestrixPort* p = port();
    API::EthernetConfiguration* ethernet = p->Layer2EthIISet();
    API::IPv4Configuration* ipv4 = p->Layer3IPv4Set();
    EXPECT_EQ(ethernet->ParentGet(), p);
    EXPECT_EQ(ipv4->ParentGet(), p);
    // The proxies let the test observe the objects after release. `get()` yielding nullptr shows
    // the ethernet child and the port were both released, even though `Port.Destroy` could not be
    // delivered.
    proxy::Proxy<API::EthernetConfiguration> ethernetProxy(ethernet);
    proxy::Proxy<KestrixPort> portProxy(p);
    server().stop();  // the connection goes; Port.Destroy cannot be delivered
    EXPECT_NO_THROW(releaseRoot());
    EXPECT_EQ(ethernetProxy.get(), nullptr);
    EXPECT_EQ(portProxy.get(), nullptr);
}

// One child of every kind: the port releases them in the reverse order of
// its state's members, each list first to last, then destroys itself.
TEST_F(PortTest, FinalizeReleasesEveryKindOfChildInReverseMemberOrderThenDestroysThePort) {
    KestrixPort* p = port();
    // Every getter or adder below creates one child, so destruction has one of each kind to
    // release. The MAC is set so the Ethernet child has state on the server.
    p->ResultGet();
    p->ResultHistoryGet();
    p->Layer2EthIISet()->MacSet("02:00:00:00:00:07");
    p->Layer25VlanAdd();
    p->Layer25PPPoEAdd();
    p->Layer3IPv4Set();
    p->ProtocolHttpServerAdd();
    p->ProtocolHttpClientAdd();
    p->ProtocolHttpMultiClientAdd();
    p->ProtocolHttpMultiServerAdd();
    p->ProtocolRtpAdd();
    p->ProtocolRtcpAdd();
    p->ProtocolTelnetClientAdd();
    p->TunnelTcpAdd();
    p->TxStreamAdd();
    p->RxLatencyBasicAdd();
    p->RxLatencyDistributionAdd();
    p->RxOutOfSequenceBasicAdd();
    p->RxTriggerBasicAdd();
    p->RxTriggerSizeDistributionAdd();
    p->RxCaptureBasicAdd();
    p->CapabilityListGet();
    const std::string id = Id(p);
    // The port's own kinds as its handles name them; the children's own
    // children (samples, session information, frames, values) are left out.
    const std::vector<std::string> kinds = {
        "KestrixPort", "Capability", "CaptureRawPacket", "TriggerSizeDistribution", "TriggerBasic",
        "OutOfSequence", "LatencyDistribution", "LatencyBasic", "Stream", "TCPTunnel", "TelnetClient",
        "RTCPProtocol", "RTPProtocol", "HTTPMultiServer", "HTTPMultiClient", "HTTPClient", "HTTPServer",
        "Layer3Configuration", "PPPoEClient", "VLANTag", "Layer2Configuration", "KestrixPortResultHistory",
        "KestrixPortResultSnapshot"};
    // Journal entries before this mark belong to setup, so only commands caused by destruction are
    // compared.
    const std::size_t mark = server().journal().size();
    std::vector<std::string> finalized;
    {
        // Trace level is needed because the `Finalizing` lines are logged at trace.
        omtest::LogCapture log(Orvanta::Logging::TRACE);
        p->ServerGet()->PortDestroy(*p);
        for (const auto& line : log.lines()) {
            if (line.second.rfind("Finalizing API::ChildObject<API::", 0) != 0) continue;
            // 33 is the length of the prefix "Finalizing API::ChildObject<API::" (11 + 5 + 12 +
            // 5). The kind is the text from there up to the first '>'. For example,
            // "…<API::Stream>…" yields "Stream".
            const std::string kind = line.second.substr(33, line.second.find('>') - 33);
            // Kinds outside the list are grandchildren and are skipped. Consecutive repeats
            // collapse, so several log lines for one kind count once.
            if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
            if (finalized.empty() || finalized.back() != kind) finalized.push_back(kind);
        }
    }
    EXPECT_EQ(finalized, kinds);
    ASSERT_TRUE(server().waitJournal("Port.Destroy"));
    std::vector<std::string> sent = commands(server());
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(mark));
    // Only these children send a destroy command of their own. The others finalize without a
    // journaled command, and `Port.Destroy` comes last, after every child.
    EXPECT_EQ(sent, (std::vector<std::string>{"Capture.Destroy", "SizeDistribution.Destroy", "Trigger.Destroy",
                                              "OutOfSequence.Destroy", "Latency.Tracker.Destroy",
                                              "Latency.Basic.Destroy", "Stream.Destroy", "Telnet.Client.Destroy",
                                              "HTTP.MultiServer.Destroy", "HTTP.MultiClient.Destroy",
                                              "HTTP.Client.Destroy", "HTTP.Server.Destroy", "Port.Destroy"}));
    EXPECT_EQ(JournalArgs(server().journal("Port.Destroy")[0]), std::vector<std::string>{id});
}

// ---- Layer slots and control ----------------------------------------------------

TEST_F(PortTest, LayerSlotGuardsAndSlotsUnchangedAfterAFailure) {
    KestrixPort* p = port();
    // Each case pairs a call with the `ConfigError` message it must raise. `what` labels failures
    // in the output.
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string message;
    };
    // With no Layer 2 set, the setters and adders report "Layer 2 not set", while the Layer 3
    // getters report "Layer 3 not set".
    const std::vector<Case> before = {
        {"Layer2EthIIGet", [&] { p->Layer2EthIIGet(); }, "Layer 2 not set"},
        {"Layer3IPv4Set", [&] { p->Layer3IPv4Set(); }, "Layer 2 not set"},
        {"Layer3IPv6Set", [&] { p->Layer3IPv6Set(); }, "Layer 2 not set"},
        {"Layer3IPv4Get", [&] { p->Layer3IPv4Get(); }, "Layer 3 not set"},
        {"Layer3IPv6Get", [&] { p->Layer3IPv6Get(); }, "Layer 3 not set"},
        {"Layer25VlanAdd", [&] { p->Layer25VlanAdd(); }, "Layer 2 not set"},
    };
    for (const Case& c : before) {
        try {
            c.call();
            ADD_FAILURE() << c.what << " did not throw";
        } catch (const API::ConfigError& e) {
            EXPECT_EQ(e.getMessage(), c.message) << c.what;
            EXPECT_EQ(e.GetPublicName(), "ConfigError") << c.what;
        }
    }
    // The failed `Layer25VlanAdd` neither kept a tag nor sent `VLAN.AddVLANTag`.
    EXPECT_TRUE(p->Layer25VlanGet().empty());
    EXPECT_EQ(count("VLAN.AddVLANTag"), 0u);

    API::EthernetConfiguration* ethernet = p->Layer2EthIISet();
    try {
        p->Layer2EthIISet();
        ADD_FAILURE() << "second Layer2EthIISet";
    } catch (const PE::Layer2AlreadySet& e) {
        EXPECT_EQ(e.getMessage(), "Layer 2 already set");
    }
    // The second `Layer2EthIISet` throws without replacing the first configuration.
    EXPECT_EQ(p->Layer2EthIIGet(), ethernet);

    API::IPv4Configuration* ipv4 = p->Layer3IPv4Set();
    EXPECT_EQ(&ipv4->PortGet(), p);
    try {
        p->Layer3IPv6Set();
        ADD_FAILURE() << "Layer3IPv6Set after IPv4";
    } catch (const PE::Layer3AlreadySet& e) {
        EXPECT_EQ(e.getMessage(), "Layer 3 already set");
    }
    EXPECT_EQ(p->Layer3IPv4Get(), ipv4);
    // Only one Layer 3 family may exist. The refused IPv6 set leaves no IPv6 getter result and no
    // IPv6 child.
    EXPECT_EQ(p->Layer3IPv6Get(), nullptr);
    EXPECT_EQ(p->GetChildrenByType<API::IPv6Configuration>().size(), 0u);
}

TEST_F(PortTest, StartAndStopReachTheServerPort) {
    KestrixPort* p = port();
    const long long id = std::stoll(Id(p));
    // Reads the server-side port's `running` flag on the server loop, looking the port up by its
    // numeric remote id.
    auto running = [&] {
        return server().onLoop(
            [&] { return server().server().state().objects.get<kestrix::testserver::Port>(id)->running(); });
    };
    p->Start();
    EXPECT_TRUE(running());
    p->Stop();
    EXPECT_FALSE(running());
    EXPECT_EQ(JournalArgs(server().journal("Port.Start").at(0)), std::vector<std::string>{Id(p)});
}

TEST_F(PortTest, Layer3AddressCheckAcceptsEitherFamily) {
    // An address needs a complete IPv4 dotted quad or a valid IPv6 text. The three-part
    // "192.168.1" is refused.
    EXPECT_TRUE(API::Layer3Configuration::IsValidLayer3Address("192.168.1.1"));
    EXPECT_TRUE(API::Layer3Configuration::IsValidLayer3Address("fe80::1"));
    EXPECT_FALSE(API::Layer3Configuration::IsValidLayer3Address("192.168.1"));
    EXPECT_FALSE(API::Layer3Configuration::IsValidLayer3Address("not an address"));
}

// ---- Ethernet -------------------------------------------------------------------

TEST_F(PortTest, MacIsSentUnchangedAndKeptOnlyWhenAccepted) {
    KestrixPort* p = port();
    API::EthernetConfiguration* ethernet = p->Layer2EthIISet();
    // A fresh Ethernet configuration has an empty MAC and DIX encoding, and creating it sends no
    // `Port.SetMAC`.
    EXPECT_EQ(ethernet->MacGet(), "");
    EXPECT_EQ(ethernet->TypeGet(), API::EthernetEncoding::DIX);
    EXPECT_EQ(count("Port.SetMAC"), 0u);

    ethernet->MacSet("00:11:22:33:44:55");
    EXPECT_EQ(ethernet->MacGet(), "00:11:22:33:44:55");
    ethernet->MacSet("0a1b.2c3d.4e5f");
    EXPECT_EQ(ethernet->AddressGet(), "0a1b.2c3d.4e5f");
    // The second `Port.SetMAC` entry carries the dotted text exactly as given, so the client does
    // not normalise MAC forms before sending.
    EXPECT_EQ(JournalArgs(server().journal("Port.SetMAC").at(1)), (std::vector<std::string>{Id(p), "0a1b.2c3d.4e5f"}));

    // Each refused text throws `BadMACAddress`, whose message starts with "Bad MAC address: ", and
    // the last accepted MAC stays cached.
    for (const char* refused : {"01:00:5e:00:00:01", "ff:ff:ff:ff:ff:ff", "00:11:22"}) {
        try {
            ethernet->MacSet(refused);
            ADD_FAILURE() << refused;
        } catch (const PE::BadMACAddress& e) {
            EXPECT_EQ(e.getMessage().rfind("Bad MAC address: ", 0), 0u) << e.getMessage();
        }
        EXPECT_EQ(ethernet->MacGet(), "0a1b.2c3d.4e5f") << refused;
    }
    EXPECT_NE(ethernet->DescriptionGet().find("0a1b.2c3d.4e5f"), std::string::npos);

    // Encoding changes stay on the client: no further `Port.SetMAC` is sent. An out-of-range value
    // such as 7 is stored and returned as is.
    const std::size_t sent = count("Port.SetMAC");
    ethernet->TypeSet(API::EthernetEncoding::SNAP);
    EXPECT_EQ(ethernet->TypeGet(), API::EthernetEncoding::SNAP);
    ethernet->TypeSet(static_cast<API::EthernetEncoding>(7));
    EXPECT_EQ(static_cast<int>(ethernet->TypeGet()), 7);
    EXPECT_EQ(count("Port.SetMAC"), sent);
}

TEST(EthernetEncoding, ConvertsAndParses) {
    EXPECT_EQ(API::ConvertEthernetEncodingToString(API::EthernetEncoding::SNAP), "SNAP");
    EXPECT_EQ(API::ConvertEthernetEncodingToString(API::EthernetEncoding::DIX), "DIX");
    // Converting an unknown value throws `InvalidEnumException`, whose `what()` ends with the
    // numeric value, here ": 7".
    try {
        API::ConvertEthernetEncodingToString(static_cast<API::EthernetEncoding>(7));
        ADD_FAILURE();
    } catch (const API::InvalidEnumException<API::EthernetEncoding>& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.substr(what.size() - 3), ": 7") << what;
    }
    // Parsing ignores letter case but nothing else. "DIX " with a trailing space fails, and the
    // message quotes the enum name and the raw text.
    for (const char* text : {"dix", "DIX", "Dix"}) EXPECT_EQ(API::ParseEthernetEncoding(text), API::EthernetEncoding::DIX);
    for (const char* text : {"snap", "SNAP"}) EXPECT_EQ(API::ParseEthernetEncoding(text), API::EthernetEncoding::SNAP);
    try {
        API::ParseEthernetEncoding("DIX ");
        ADD_FAILURE();
    } catch (const PE::ParseEnumException& e) {
        EXPECT_EQ(e.getMessage(), "Failed to parse enum string: EthernetEncoding: DIX ");
    }
}

TEST(EthernetMacForms, ValidAndInvalidTexts) {
    // Accepted forms are six groups of one or two hex digits with ':', '-' or '.' between them in
    // any mix; three groups of four digits with '-' or '.'; or twelve bare hex digits. Case does
    // not matter.
    for (const char* good : {"00:11:22:33:44:55", "0:1:2:3:4:5", "00-11-22-33-44-55", "00.11.22.33.44.55",
                             "00:11-22.33:44-55", "ab:CD:ef:01:23:45", "0a1b-2c3d-4e5f", "0a1b.2c3d.4e5f",
                             "0a1b2c3d4e5f"}) {
        EXPECT_TRUE(API::EthernetConfiguration::IsValidMacAddress(good)) << good;
    }
    // Refused: five or seven groups, a three-digit group, mixed group widths, eleven bare digits,
    // leading whitespace, a non-hex digit, and the empty text.
    for (const char* bad : {"00:11:22:33:44", "00:11:22:33:44:55:66", "000:11:22:33:44:55", "0a1b:2c:3d:4e5f",
                            "0a1b2c3d4e5", " 00:11:22:33:44:55", "00:11:22:33:44:5G", ""}) {
        EXPECT_FALSE(API::EthernetConfiguration::IsValidMacAddress(bad)) << bad;
    }
}

// ---- VLAN tags ------------------------------------------------------------------

TEST_F(PortTest, StackedTagsCarryTheirIndexAndCacheAcceptedValues) {
    KestrixPort* p = port();
    p->Layer2EthIISet();
    // Tags take indexes 0, 1 and 2 in the order they are added. The index goes into every per-tag
    // command after the port id.
    API::VLANTag* t0 = p->Layer25VlanAdd();
    API::VLANTag* t1 = p->Layer25VlanAdd();
    API::VLANTag* t2 = p->Layer25VlanAdd();
    EXPECT_EQ(p->Layer25VlanGet(), (std::vector<API::VLANTag*>{t0, t1, t2}));
    EXPECT_EQ(&t1->PortGet(), p);

    t1->IDSet(107);
    EXPECT_EQ(t1->IDGet(), 107);
    // A value just set is cached, so `IDGet` on t1 asks nothing. t2 has no cached id, so its first
    // read asks the server once with index 2 and the second read uses the cache.
    EXPECT_EQ(count("VLAN.GetIdByIndex"), 0u);
    EXPECT_EQ(JournalArgs(server().journal("VLAN.SetIdByIndex").at(0)), (std::vector<std::string>{Id(p), "1", "107"}));
    EXPECT_EQ(t2->IDGet(), 0);
    EXPECT_EQ(t2->IDGet(), 0);
    EXPECT_EQ(count("VLAN.GetIdByIndex"), 1u);
    EXPECT_EQ(JournalArgs(server().journal("VLAN.GetIdByIndex").at(0)), (std::vector<std::string>{Id(p), "2"}));

    // A refused value leaves the cache as it was.
    EXPECT_THROW(t1->IDSet(5000), API::ConfigError);
    EXPECT_EQ(t1->IDGet(), 107);
    EXPECT_THROW(t0->PrioritySet(8), API::ConfigError);
    EXPECT_EQ(t0->PriorityGet(), 0);
    t0->PrioritySet(5);
    EXPECT_EQ(t0->PriorityGet(), 5);

    t2->DropEligibleSet(true);
    // The boolean travels as "1" after the port id and tag index 2.
    EXPECT_EQ(JournalArgs(server().journal("VLAN.SetDropEligibleByIndex").at(0)),
              (std::vector<std::string>{Id(p), "2", "1"}));
    EXPECT_TRUE(t2->DropEligibleGet());

    // Stacking: protocol ids come from the server every time.
    EXPECT_EQ(t0->ProtocolIDGet(), 0x88a8);
    EXPECT_EQ(t2->ProtocolIDGet(), 0x8100);
    t0->ProtocolIDSet(0x9100);
    EXPECT_EQ(t0->ProtocolIDGet(), 0x9100);
    EXPECT_EQ(count("VLAN.GetProtocolIdByIndex"), 3u);
    const std::string description = t2->DescriptionGet();
    EXPECT_NE(description.find("0x8100"), std::string::npos) << description;

    // Removing sends nothing; later tags still take their index from the count.
    const std::size_t before = server().journal().size();
    // Removing a tag is client-only. The new t3 gets index 3 even though only two tags remain, so
    // indexes follow how many tags were ever added, not the current list size.
    p->Layer25VlanRemove(*t1);
    EXPECT_EQ(server().journal().size(), before);
    EXPECT_EQ(p->Layer25VlanGet(), (std::vector<API::VLANTag*>{t0, t2}));
    API::VLANTag* t3 = p->Layer25VlanAdd();
    t3->IDSet(9);
    EXPECT_EQ(JournalArgs(server().journal("VLAN.SetIdByIndex").back()), (std::vector<std::string>{Id(p), "3", "9"}));

    // The server's stack limit.
    EXPECT_THROW(p->Layer25VlanAdd(), PE::MaxVLANCountExceeded);
    EXPECT_EQ(p->Layer25VlanGet().size(), 3u);
}

TEST_F(PortTest, NegativeProtocolIdFromTheServerIsRefused) {
    // The scripted replies answer the first protocol-id read with -1 and the second with 0. Each
    // is used once.
    InProcessServer& s = start(R"({"replies": {"VLAN.GetProtocolIdByIndex":
        [{"payload": {"INT32": [-1]}, "once": true}, {"payload": {"INT32": [0]}, "once": true}]}})");
    KestrixPort* p = port(s);
    p->Layer2EthIISet();
    API::VLANTag* tag = p->Layer25VlanAdd();
    try {
        // A negative protocol id is rejected as `InvalidConfig` carrying the raw value. Nothing is
        // cached, so the next read asks again and returns 0.
        tag->ProtocolIDGet();
        ADD_FAILURE();
    } catch (const Orvanta::Communication::InvalidConfig& e) {
        EXPECT_EQ(e.getMessage(), "-1");
    }
    EXPECT_EQ(tag->ProtocolIDGet(), 0);
}

TEST_F(PortTest, WithoutStackingTheProtocolIdStaysOnTheClient) {
    // Removing `VLAN.GetCount` from the server makes the port treat VLAN stacking as unavailable.
    InProcessServer& s = start(R"({"remove_commands": ["VLAN.GetCount"]})");
    KestrixPort* p = port(s);
    p->Layer2EthIISet();
    API::VLANTag* tag = p->Layer25VlanAdd();
    const std::size_t before = s.journal().size();
    // Without stacking, the protocol id starts at 0x8100 and is read and written only on the
    // client, so the journal size does not change.
    EXPECT_EQ(tag->ProtocolIDGet(), 0x8100);
    tag->ProtocolIDSet(0x88a8);
    EXPECT_EQ(tag->ProtocolIDGet(), 0x88a8);
    EXPECT_EQ(s.journal().size(), before);
    tag->IDSet(42);
    tag->DropEligibleSet(true);
    // The unindexed `VLAN.SetId` is used, with just the port id and value. Because the id is
    // cached after the set, no `VLAN.GetId` is ever sent.
    EXPECT_EQ(JournalArgs(s.journal("VLAN.SetId").at(0)), (std::vector<std::string>{Id(p), "42"}));
    const std::string description = tag->DescriptionGet();
    for (const char* part : {"0x88a8", "42"}) EXPECT_NE(description.find(part), std::string::npos) << description;
    EXPECT_EQ(s.journal("VLAN.GetId").size(), 0u);
}

// ---- Capabilities ---------------------------------------------------------------

std::string SeriesScenario(const std::string& series, const std::string& version, bool serverList) {
    // For example, `("Other", "3.0.0", true)` gives `{"identity": {"series": "Other", "version":
    // "3.0.0"}}`. With `serverList` false, `Port.CapabilitiesGet` is removed, forcing the
    // client-side defaults.
    std::string text = R"({"identity": {"series": ")" + series + R"(", "version": ")" + version + R"("})";
    if (!serverList) text += R"(, "remove_commands": ["Port.CapabilitiesGet"])";
    return text + "}";
}

std::vector<std::string> Names(const std::vector<API::Capability*>& list) {
    std::vector<std::string> names;
    for (API::Capability* c : list) names.push_back(c->NameGet());
    return names;
}

// Boolean values are widened to 0 or 1, so one `long long` column in the table can hold both kinds
// of capability.
long long Value(KestrixPort* p, const std::string& name) {
    API::CapabilityValue* v = p->CapabilityGetByName(name)->ValueGet();
    return v->TypeGet() == API::CapabilityValue::BOOLEAN ? v->BooleanGet() : v->IntegerGet();
}

TEST_F(PortTest, DefaultsWithoutTheServerListComeInTheirOrder) {
    InProcessServer& s = start(SeriesScenario("Simulated", "2.24.0", false));
    KestrixPort* p = port(s);
    // Defaults come in this fixed order of seventeen names.
    EXPECT_EQ(Names(p->CapabilityListGet()),
              (std::vector<std::string>{"IPv4", "IPv6", "Tx.Latency", "Rx.Latency.Basic", "Rx.Latency.Distribution",
                                        "Rx.Latency.Distribution.OverTime", "Combine.L4Checksum.TxTimestamp",
                                        "Tx.OutOfSequence", "Rx.OutOfSequence.Basic", "PacketDump", "Scenario.Stop",
                                        "Scenario.LiveResultUpdates", "Http.Request.Duration", "Http.Request.Size",
                                        "Http.Request.Uri", "Tcp.L4S", "Vlan.Stacking"}));
    // The same list is returned on every call, and no `Port.CapabilitiesGet` is sent.
    EXPECT_EQ(p->CapabilityListGet(), p->CapabilityListGet());
    EXPECT_EQ(s.journal("Port.CapabilitiesGet").size(), 0u);
}

// One row per server identity: `stacking` is the expected `Vlan.Stacking` value, and the booleans
// are the other expected capability values.
struct DefaultsCase {
    const char* series;
    const char* version;
    const char* interface;
    long long stacking;
    bool overTime, packetDump, l4s, combine;
};

TEST_F(PortTest, DefaultsFollowSeriesVersionAndInterfaceType) {
    // The second known series is used here; the USB test uses the first.
    const std::string known = API::Detail::kKnownServerSeries[1];
    const std::vector<DefaultsCase> cases = {
        {known.c_str(), "2.21.3", "trunk-1-1", 2, true, true, false, false},
        {known.c_str(), "2.3.0", "nontrunk-1", 3, false, false, false, false},
        {known.c_str(), "2.2.9", "trunk-1-1", 1, false, false, false, false},
        {"Other", "3.0.0", "trunk-1-1", 4, true, true, true, true},
        {"Other", "2.1", "trunk-1-1", 1, false, false, false, true},
    };
    for (const DefaultsCase& c : cases) {
        SCOPED_TRACE(std::string(c.series) + " " + c.version + " " + c.interface);
        // The capture is per iteration, so the warning check sees only this row's log lines.
        omtest::LogCapture log(Orvanta::Logging::WARNING);
        InProcessServer& s = start(SeriesScenario(c.series, c.version, false));
        KestrixPort* p = port(s, c.interface);
        EXPECT_EQ(Value(p, "Vlan.Stacking"), c.stacking);
        EXPECT_EQ(Value(p, "Rx.Latency.Distribution.OverTime"), c.overTime);
        EXPECT_EQ(Value(p, "PacketDump"), c.packetDump);
        EXPECT_EQ(Value(p, "Tcp.L4S"), c.l4s);
        EXPECT_EQ(Value(p, "Combine.L4Checksum.TxTimestamp"), c.combine);
        bool warned = false;
        for (const auto& line : log.lines()) {
            warned |= line.second.find("Unable to parse server version string '2.1'") != std::string::npos;
        }
        EXPECT_EQ(warned, std::string(c.version) == "2.1");
        // The root is released before the next row starts a new server.
        releaseRoot();
    }
}

TEST_F(PortTest, UsbInterfaceOfAKnownSeriesHasNoStacking) {
    InProcessServer& s = start(R"({"identity": {"series": ")" + std::string(API::Detail::kKnownServerSeries[0]) +
                               R"(", "version": "2.3.0"}, "remove_commands": ["Port.CapabilitiesGet"],
        "inventory": [{"type": "usb"}, {"type": "trunk"}]})");
    API::KestrixServer* connection = connect(s);
    KestrixPort* usb = connection->PortCreate("usb-1");
    KestrixPort* trunk = connection->PortCreate("trunk-1-1");
    // Under a known series, a USB interface reports no VLAN stacking while a trunk interface on
    // the same server does.
    EXPECT_FALSE(usb->CapabilityIsSupported("Vlan.Stacking"));
    EXPECT_TRUE(trunk->CapabilityIsSupported("Vlan.Stacking"));
}

TEST_F(PortTest, ServerRecordsWinAndDefaultsFollowThem) {
    // The server sends two records, each a list of fields. According to the expectations below,
    // they override IPv4 (unsupported, added in 2.5.0) and `Vlan.Stacking` (value 7).
    InProcessServer& s = start(R"({"replies": {"Port.CapabilitiesGet": {"payload": {"LIST": [
        {"LIST": [{"LIST": [{"INT32": [1]}, {"INT32": [0]}, {"STRING": ["v4"]}, {"STRING": ["2.5.0"]}]}]},
        {"LIST": [{"LIST": [{"INT32": [3]}, {"INT64": [7]}]}]}]}}}})");
    KestrixPort* p = port(s);
    // Records only override entries; the list keeps its seventeen names in default order, and
    // defaults fill the rest, such as IPv6.
    const std::vector<std::string> names = Names(p->CapabilityListGet());
    EXPECT_EQ(names.front(), "IPv4");
    EXPECT_EQ(names.back(), "Vlan.Stacking");
    EXPECT_EQ(names.size(), 17u);
    EXPECT_FALSE(p->CapabilityIsSupported("IPv4"));
    EXPECT_EQ(p->CapabilityGetByName("IPv4")->VersionAddedGet(), "2.5.0");
    EXPECT_EQ(Value(p, "Vlan.Stacking"), 7);
    EXPECT_TRUE(p->CapabilityIsSupported("IPv6"));
    EXPECT_EQ(s.journal("Port.CapabilitiesGet").size(), 1u);
    EXPECT_EQ(JournalArgs(s.journal("Port.CapabilitiesGet")[0]), std::vector<std::string>{Id(p)});
}

TEST_F(PortTest, UnknownNamesAreUnsupportedAndAFailedBuildIsRetried) {
    // Only the first `Port.CapabilitiesGet` fails. The failed build is not cached, so the next
    // capability call asks the server again, giving two journal entries.
    InProcessServer& s = start(R"({"replies": {"Port.CapabilitiesGet": {"error": "TechnicalError", "once": true}}})");
    KestrixPort* p = port(s);
    EXPECT_THROW(p->CapabilityListGet(), API::TechnicalError);
    try {
        // Lookup is case-sensitive: "ipv4" is not found and throws `UnsupportedConfig`, while
        // `CapabilityIsSupported` answers false for it instead of throwing.
        p->CapabilityGetByName("ipv4");
        ADD_FAILURE();
    } catch (const PE::UnsupportedConfig& e) {
        EXPECT_EQ(e.getMessage(), "Unsupported config: Capability ipv4 is not available!");
    }
    EXPECT_FALSE(p->CapabilityIsSupported("ipv4"));
    EXPECT_TRUE(p->CapabilityIsSupported("IPv4"));
    EXPECT_EQ(s.journal("Port.CapabilitiesGet").size(), 2u);
}

TEST(PortCapabilityDefaults, VersionTextsAndSeries) {
    // The second dot-separated field is the minor number, and a non-numeric field makes parsing
    // throw `std::invalid_argument`.
    EXPECT_EQ(API::Detail::ParseServerVersion("2.21.3").minor, 21);
    EXPECT_EQ(API::Detail::ParseServerVersion("7").major, 2);
    EXPECT_THROW(API::Detail::ParseServerVersion("2.x.0"), std::invalid_argument);
    // Every entry of `kKnownServerSeries` is recognised, but "Simulated", the test server's
    // series, is not.
    for (const char* series : API::Detail::kKnownServerSeries) EXPECT_TRUE(API::Detail::IsKnownServerSeries(series));
    EXPECT_FALSE(API::Detail::IsKnownServerSeries("Simulated"));
}

}  // namespace
