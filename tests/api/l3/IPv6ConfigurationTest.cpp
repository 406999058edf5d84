// The IPv6 configuration of a port end to end against the simulated
// server: manual addresses split from their prefix length, the gateway and
// its check, stateless autoconfiguration (blocking and deferred), neighbour
// resolution, source selection, the protocol children and the description.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/dhcp/DHCPv6Protocol.h"
#include "api/icmp/ICMPProtocol.h"
#include "api/l3/IPv6Configuration.h"
#include "api/mld/MLDProtocol.h"
#include "tests/api/l3/Layer3TestSupport.h"

namespace {

using API::IPv6Configuration;
using l3test::InProcessServer;
using l3test::BadAddressMessage;
using l3test::Json;
using l3test::Sent;
namespace PE6 = API::PrivateExceptions;

// Fixture for the IPv6 tests; every port made through port() is created on interface trunk-1-1 of
// one connection that is opened on first use.
class IPv6Test : public l3test::Layer3Test {
protected:
    // Creates a new port with the given MAC on every call and sets its IPv6 layer, so two calls
    // give two distinct configurations.
    IPv6Configuration* ipv6(const std::string& mac) { return port(mac)->Layer3IPv6Set(); }
    // The remote id text is the first argument of every IPv6 request, so the expected journal
    // entries are built from it.
    std::string id(const IPv6Configuration* c) { return c->getRemoteId().toString(); }
};

// Each text IpManualAdd is given, with the address and prefix length it
// sends and the server's answer ("" for success), or the client's refusal.
TEST_F(IPv6Test, ManualAddressesAreSplitFromTheirPrefixLength) {
    IPv6Configuration* c = ipv6("00:11:22:33:44:55");
    const std::string me = id(c);
    struct Row {
        std::string text;
        std::string address;  // sent
        std::string prefix;   // sent; empty: refused on the client
        std::string error;
    };
    // Twelve bytes with an embedded NUL after the prefix length. The explicit length keeps the
    // characters after it, and the client sends the whole text as the address with the default
    // length 64, so the server names it back in full.
    const std::string nul("fe80::1/64\0x", 12);
    // Traced rows: "2001:db8::5" gets the default 64, and "/064" is sent as "64". "/200" and
    // "/999" are split off, but the server refuses the length. "/1280", a trailing slash, a zone
    // index and the IPv4-mapped text are sent whole with 64 and refused as addresses. Only the
    // 65-digit and 1 MiB texts are stopped before any request.
    const std::vector<Row> rows = {
        {"2001:db8::5", "2001:db8::5", "64", ""},
        {"2001:db8::5/48", "2001:db8::5", "48", ""},
        {"2001:DB8::6/064", "2001:DB8::6", "64", ""},
        {"2001:db8::7/128", "2001:db8::7", "128", ""},
        {"2001:db8::5/200", "2001:db8::5", "200", "Invalid config: 200"},
        {"fe80::1/999", "fe80::1", "999", "Invalid config: 999"},
        {"2001:db8::5/1280", "2001:db8::5/1280", "64", "Bad IP address: 2001:db8::5/1280"},
        {"::ffff:10.0.0.1/96", "::ffff:10.0.0.1/96", "64", "Bad IP address: ::ffff:10.0.0.1/96"},
        {"fe80::1/", "fe80::1/", "64", "Bad IP address: fe80::1/"},
        {"fe80::1%eth0/64", "fe80::1%eth0/64", "64", "Bad IP address: fe80::1%eth0/64"},
        {"/64", "", "64", "Bad IP address"},
        {"ff02::1", "ff02::1", "64", "Bad IP address: ff02::1 is not a unicast address"},
        {nul, nul, "64", "Bad IP address: " + nul},
        {std::string(65, '1'), "", "", "Bad IP address: " + std::string(65, '1')},
        {std::string(1 << 20, ':') + "/64", "", "", "Bad IP address: " + std::string(1 << 20, ':') + "/64"},
    };
    for (const Row& row : rows) {
        // Moves the journal mark so each row compares only its own requests.
        mark();
        // The label is cut to 40 characters so the 1 MiB row doesn't flood the failure output; an
        // empty error means IpManualAdd returned normally.
        EXPECT_EQ(messageOf<API::ConfigError>([&] { c->IpManualAdd(row.text); }), row.error) << row.text.substr(0, 40);
        // An empty prefix marks the two rows the client refuses itself, for which no request at
        // all is expected.
        const std::vector<Sent> expected =
            row.prefix.empty() ? std::vector<Sent>{}
                               : std::vector<Sent>{{"IPv6.AddManualIP", {me, row.address, row.prefix}}};
        EXPECT_EQ(sentSinceMark(), expected) << row.text.substr(0, 40);
    }
    // Re-adding 2001:db8::5 with /48 replaced its /64 entry instead of adding a second one.
    // Addresses come back fully expanded and lower-cased (DB8 becomes 0db8), and the refused rows
    // left no trace.
    EXPECT_EQ(c->IpManualGet(), (std::vector<std::string>{"2001:0db8:0000:0000:0000:0000:0000:0005/48",
                                                          "2001:0db8:0000:0000:0000:0000:0000:0006/64",
                                                          "2001:0db8:0000:0000:0000:0000:0000:0007/128"}));
}

TEST_F(IPv6Test, RemoveSendsTheTextUnchangedAndClearEmptiesTheList) {
    IPv6Configuration* c = ipv6("00:11:22:33:44:55");
    c->IpManualAdd("3000:3128::23/64");
    c->IpManualAdd("3000:3128::24/64");
    mark();
    // The text, prefix length included, is sent as given rather than split as IpManualAdd does.
    c->IpManualRemove("3000:3128::23/64");
    c->IpManualRemove("3000:3128::99");  // not listed: left alone
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IPv6.RemoveManualIP", {id(c), "3000:3128::23/64"}},
                                                   {"IPv6.RemoveManualIP", {id(c), "3000:3128::99"}}}));
    // Only the ::24 entry remains; removing the unlisted ::99 changed nothing and raised nothing.
    EXPECT_EQ(c->IpManualGet(), std::vector<std::string>{"3000:3128:0000:0000:0000:0000:0000:0024/64"});
    // A text that isn't an address is refused with a ConfigError.
    EXPECT_EQ(messageOf<API::ConfigError>([&] { c->IpManualRemove("nonsense"); }), "Bad IP address: nonsense");
    c->IpManualClear();
    EXPECT_EQ(c->IpManualGet(), std::vector<std::string>{});
}

TEST_F(IPv6Test, GatewayIsCheckedOnTheClientAndTheServerRefusesOwnAddresses) {
    IPv6Configuration* c = ipv6("00:11:22:33:44:55");
    c->IpManualAdd("2001:db8::5/64");
    // While unset, the manual gateway reads as the expanded all-zero address, whereas the
    // advertised list holds the compact form ::.
    EXPECT_EQ(c->GatewayManualGet(), "0000:0000:0000:0000:0000:0000:0000:0000");
    EXPECT_EQ(c->GatewayGet(), "0000:0000:0000:0000:0000:0000:0000:0000");
    EXPECT_EQ(c->GatewayAdvertisedGet(), std::vector<std::string>{"::"});
    // For empty, IPv4, prefixed, zoned and overlong texts, both setters throw BadIPAddress on the
    // client with the message BadAddressMessage builds, and nothing reaches the server.
    for (const std::string& bad : {std::string(""), std::string("10.1.1.1"), std::string("fe80::1/64"),
                                   std::string("fe80::1%eth0"), std::string(70, '1')}) {
        mark();
        EXPECT_EQ(messageOf<PE6::BadIPAddress>([&] { c->GatewayManualSet(bad); }), BadAddressMessage(bad));
        EXPECT_EQ(messageOf<PE6::BadIPAddress>([&] { c->GatewaySet(bad); }), BadAddressMessage(bad));
        EXPECT_EQ(sentSinceMark(), std::vector<Sent>{}) << bad;
    }
    // The manual address and the link-local address formed from the MAC are refused as gateways
    // with a ConfigError. For 00:11:22:33:44:55, flipping bit 0x02 of the first byte and inserting
    // ff:fe gives fe80::211:22ff:fe33:4455.
    for (const char* own : {"2001:db8::5", "fe80::211:22ff:fe33:4455"}) {
        EXPECT_EQ(messageOf<API::ConfigError>([&] { c->GatewayManualSet(own); }),
                  "Config error: " + std::string(own) + " is an address of the port");
    }
    mark();
    // GatewaySet sends IPv6.SetGateway. The manual gateway then reads it back expanded, and it
    // replaces :: in the advertised list.
    c->GatewaySet("2001:db8::1");
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IPv6.SetGateway", {id(c), "2001:db8::1"}}}));
    EXPECT_EQ(c->GatewayManualGet(), "2001:0db8:0000:0000:0000:0000:0000:0001");
    EXPECT_EQ(c->GatewayAdvertisedGet(), std::vector<std::string>{"2001:0db8:0000:0000:0000:0000:0000:0001"});
}

TEST_F(IPv6Test, FreshDescriptionThenOneWithAddresses) {
    IPv6Configuration* c = ipv6("00:11:22:33:44:55");
    mark();
    // Reading the description issues one request per field, in the order checked below. Fields are
    // printed alphabetically, with (empty) for an empty list.
    EXPECT_EQ(c->DescriptionGet(),
              "IPv6Configuration: {\n"
              "  AdvertisedGateways: ::\n"
              "  DHCPIP: (empty)\n"
              "  LinkLocalIP: fe80:0000:0000:0000:0211:22ff:fe33:4455\n"
              "  ManualGateway: 0000:0000:0000:0000:0000:0000:0000:0000\n"
              "  ManualIP: (empty)\n"
              "  StatelessIP: (empty)\n"
              "}\n");
    const std::string me = id(c);
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IPv6.GetRouters", {me}},
                                                   {"IPv6.GetDHCPIPs", {me}},
                                                   {"IPv6.GetLinkLocalIP", {me}},
                                                   {"IPv6.GetGateway", {me}},
                                                   {"IPv6.GetManualIPs", {me}},
                                                   {"IPv6.GetStatelessIPs", {me}}}));
    // The address given without a length gets /64 and the other keeps /56; ManualIP lists them
    // comma-joined in the order they were added.
    c->IpManualAdd("2001:db8::5");
    c->IpManualAdd("2001:db8:1::5/56");
    c->GatewaySet("2001:db8::1");
    EXPECT_EQ(c->DescriptionGet(),
              "IPv6Configuration: {\n"
              "  AdvertisedGateways: 2001:0db8:0000:0000:0000:0000:0000:0001\n"
              "  DHCPIP: (empty)\n"
              "  LinkLocalIP: fe80:0000:0000:0000:0211:22ff:fe33:4455\n"
              "  ManualGateway: 2001:0db8:0000:0000:0000:0000:0000:0001\n"
              "  ManualIP: 2001:0db8:0000:0000:0000:0000:0000:0005/64, 2001:0db8:0001:0000:0000:0000:0000:0005/56\n"
              "  StatelessIP: (empty)\n"
              "}\n");
}

TEST_F(IPv6Test, EmptyGatewayReplyReadsAsTheUnspecifiedAddress) {
    // The first IPv6.GetGateway reply is an empty string, given once; later requests are answered
    // with fe80::9.
    InProcessServer& s = start(R"({"replies": {"IPv6.GetGateway": [{"payload": {"STRING": [""]}, "once": true},
                                                                  {"payload": {"STRING": ["fe80::9"]}}]}})");
    API::KestrixPort* p = connect(s)->PortCreate("trunk-1-1");
    p->Layer2EthIISet();
    IPv6Configuration* c = p->Layer3IPv6Set();
    // The empty reply is shown as the expanded unspecified address.
    EXPECT_EQ(c->GatewayManualGet(), "0000:0000:0000:0000:0000:0000:0000:0000");
    // GatewayGet returns the server's text as it arrives, without expanding it.
    EXPECT_EQ(c->GatewayGet(), "fe80::9");
}

// Two ports on the same default interface, so they share a link: a is the host, and router is the
// neighbour whose /64 addresses are advertised.
class IPv6LinkTest : public IPv6Test {
protected:
    void SetUp() override {
        IPv6Test::SetUp();
        a = ipv6("00:11:22:33:44:55");
        router = ipv6("00:11:22:33:44:66");
    }
    IPv6Configuration* a = nullptr;
    IPv6Configuration* router = nullptr;
};

TEST_F(IPv6LinkTest, AutoconfigurationFormsAddressesFromAdvertisedPrefixes) {
    // With no /64 prefix on the router there is no advertisement, so the blocking call throws and
    // forms no address.
    EXPECT_EQ(messageOf<API::RouterSolicitationFailed>([&] { a->StatelessAutoconfiguration(); }),
              "Router solicitation failed. Info: no router advertisement");
    EXPECT_EQ(a->IpStatelessGet(), std::vector<std::string>{});

    router->IpManualAdd("2001:db8:1::1");
    router->IpManualAdd("2001:db8:2::1/48");  // not a /64: not advertised
    a->StatelessAutoconfiguration();
    // a forms an address in the advertised 2001:db8:1::/64, using the interface id from its own
    // MAC; /64 is the default length of the router's first address.
    EXPECT_EQ(a->IpStatelessGet(), std::vector<std::string>{"2001:0db8:0001:0000:0211:22ff:fe33:4455/64"});
    // The router's link-local address, not its global one, is advertised as the gateway.
    EXPECT_EQ(a->GatewayAdvertisedGet(), std::vector<std::string>{"fe80:0000:0000:0000:0211:22ff:fe33:4466"});
    EXPECT_EQ(a->IpLinkLocalGet(), "fe80:0000:0000:0000:0211:22ff:fe33:4455");
    // A manually set gateway comes first.
    a->GatewayManualSet("2001:db8:1::1");
    EXPECT_EQ(a->GatewayAdvertisedGet(), (std::vector<std::string>{"2001:0db8:0001:0000:0000:0000:0000:0001",
                                                                   "fe80:0000:0000:0000:0211:22ff:fe33:4466"}));
}

TEST_F(IPv6LinkTest, DeferredAutoconfigurationIsSentOnceAndItsErrorRaisedWhenCollected) {
    const std::string me = id(a);
    mark();
    // The second Async call sends nothing while one is pending; the blocking call then collects
    // the pending result and raises its error instead of sending again.
    a->StatelessAutoconfigurationAsync();
    a->StatelessAutoconfigurationAsync();
    EXPECT_EQ(messageOf<API::RouterSolicitationFailed>([&] { a->StatelessAutoconfiguration(); }),
              "Router solicitation failed. Info: no router advertisement");
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IPv6.StatelessAutoconfiguration", {me}}}));

    router->IpManualAdd("2001:db8:1::1/64");
    mark();
    a->StatelessAutoconfiguration();  // nothing pending: sends anew
    // Of the four calls, the first sends and this Async sends. The next blocking call collects
    // this one without sending. The last finds nothing pending and sends again, so three requests
    // in all.
    a->StatelessAutoconfigurationAsync();
    a->StatelessAutoconfiguration();
    a->StatelessAutoconfiguration();
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IPv6.StatelessAutoconfiguration", {me}},
                                                   {"IPv6.StatelessAutoconfiguration", {me}},
                                                   {"IPv6.StatelessAutoconfiguration", {me}}}));
}

TEST_F(IPv6Test, DeferredAutoconfigurationFailsAtTheCallOnceTheConnectionIsGone) {
    expectDeferredFailsOnceTheConnectionIsGone(
        {{"StatelessAutoconfigurationAsync", "IPv6.StatelessAutoconfiguration", [](API::KestrixPort& p) {
              // On the port's IPv6 configuration, start is the deferred autoconfiguration and
              // collect is the blocking call that takes its result.
              IPv6Configuration* c = p.Layer3IPv6Set();
              return l3test::Deferred{[c] { c->StatelessAutoconfigurationAsync(); },
                                      [c] { c->StatelessAutoconfiguration(); }};
          }}});
}

TEST_F(IPv6LinkTest, NeighboursOnTheLinkResolveAndOthersFail) {
    router->IpManualAdd("2001:db8:1::1/64");
    a->IpManualAdd("2001:db8:1::2/64");
    const std::string me = id(a);
    mark();
    // Both lookups, one by global and one by link-local address, send a request and return the
    // router's MAC.
    EXPECT_EQ(a->NeighborDiscovery("2001:db8:1::1"), "00:11:22:33:44:66");
    EXPECT_EQ(a->Resolve("fe80::211:22ff:fe33:4466"), "00:11:22:33:44:66");
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IPv6.NeighborDiscovery", {me, "2001:db8:1::1"}},
                                                   {"IPv6.Resolve", {me, "fe80::211:22ff:fe33:4466"}}}));
    struct Row {
        std::string text;
        std::string error;
    };
    // An address outside the port's /64 and an absent address on the link fail with different
    // messages, the same for both calls.
    const std::vector<Row> refused = {
        {"2001:db8:9::1", "Address resolution failed: 2001:db8:9::1 is off the port's link"},
        {"2001:db8:1::9", "Address resolution failed: 2001:db8:1::9"},
    };
    for (const Row& row : refused) {
        EXPECT_EQ(messageOf<API::AddressResolutionFailed>([&] { a->NeighborDiscovery(row.text); }), row.error);
        EXPECT_EQ(messageOf<API::AddressResolutionFailed>([&] { a->Resolve(row.text); }), row.error);
    }
    // A text with a prefix length is refused as a bad address, not as a failed resolution.
    EXPECT_EQ(messageOf<API::ConfigError>([&] { a->Resolve("2001:db8:1::1/64"); }),
              "Bad IP address: 2001:db8:1::1/64");

    // The neighbour cache answers Resolve after the neighbour is gone.
    EXPECT_EQ(a->Resolve("2001:db8:1::1"), "00:11:22:33:44:66");
    API::KestrixPort& gone = router->OwnerGet();
    gone.ServerGet()->PortDestroy(gone);
    // Waiting for Port.Destroy in the journal makes sure the router is gone on the server before
    // the next lookups.
    ASSERT_TRUE(server().waitJournal("Port.Destroy"));
    EXPECT_EQ(a->Resolve("2001:db8:1::1"), "00:11:22:33:44:66");
    // Resolve still answers from the cache, while NeighborDiscovery asks the link again and fails.
    EXPECT_EQ(messageOf<API::AddressResolutionFailed>([&] { a->NeighborDiscovery("2001:db8:1::1"); }),
              "Address resolution failed: 2001:db8:1::1");
}

TEST_F(IPv6LinkTest, SourceAddressSharesTheLongestPrefix) {
    a->IpManualAdd("2001:db8:1::2/64");
    a->IpManualAdd("2001:db9::2/64");
    struct Row {
        const char* destination;
        const char* source;
    };
    // Each destination picks the manual address that shares the longest prefix with it; a
    // link-local destination gets the link-local address.
    const std::vector<Row> rows = {
        {"2001:db8:1::77", "2001:0db8:0001:0000:0000:0000:0000:0002"},
        {"2001:db9:5::1", "2001:0db9:0000:0000:0000:0000:0000:0002"},
        {"fe80::1", "fe80:0000:0000:0000:0211:22ff:fe33:4455"},
    };
    for (const Row& row : rows) EXPECT_EQ(a->SelectSourceAddressFor(row.destination), row.source) << row.destination;
    // A port with no global address falls back to its link-local address, even for a global
    // destination.
    EXPECT_EQ(router->SelectSourceAddressFor("2001:db8:1::77"), "fe80:0000:0000:0000:0211:22ff:fe33:4466");
}

TEST_F(IPv6Test, ProtocolChildrenAreMadeOnceAndReleasedMldDhcpIcmp) {
    API::KestrixPort* p = port("00:11:22:33:44:55");
    IPv6Configuration* c = p->Layer3IPv6Set();
    const std::string portId = p->getRemoteId().toString(), me = id(c);
    // Each protocol getter creates its child on the first call and returns the same pointer
    // afterwards.
    API::DHCPv6Protocol* dhcp = c->ProtocolDhcpGet();
    EXPECT_EQ(c->ProtocolDhcpGet(), dhcp);
    API::ICMPv6Protocol* icmp = c->ProtocolIcmpGet();
    EXPECT_EQ(c->ProtocolIcmpGet(), icmp);
    API::MLDProtocol* mld = c->ProtocolMldGet();
    EXPECT_EQ(c->ProtocolMldGet(), mld);
    std::vector<Sent> creates;
    // Only the DHCPv6 and MLD creates are read from the journal. DHCPv6 is created on the port's
    // id, MLD on the IPv6 configuration's.
    for (const char* name : {"DHCPv6.Create", "MLD.Create"}) {
        for (const Json& entry : server().journal(name)) creates.push_back(l3test::ReadSent(entry));
    }
    EXPECT_EQ(creates, (std::vector<Sent>{{"DHCPv6.Create", {portId}}, {"MLD.Create", {me}}}));
    // The description nests each child in its own block after the fields. DHCPv6 prints its timing
    // defaults, while the ICMPv6 and MLD blocks are empty.
    EXPECT_EQ(c->DescriptionGet(),
              "IPv6Configuration: {\n"
              "  AdvertisedGateways: ::\n"
              "  DHCPIP: (empty)\n"
              "  LinkLocalIP: fe80:0000:0000:0000:0211:22ff:fe33:4455\n"
              "  ManualGateway: 0000:0000:0000:0000:0000:0000:0000:0000\n"
              "  ManualIP: (empty)\n"
              "  StatelessIP: (empty)\n"
              "  DHCPv6: {\n"
              "    ConfirmInitialTimeout: 1.00s\n    ConfirmMaxDuration: 10.00s\n    ConfirmMaxRetries: 0\n"
              "    ConfirmMaxTimeout: 4.00s\n    InformInitialTimeout: 1.00s\n    InformMaxDuration: 0.00ns\n"
              "    InformMaxRetries: 0\n    InformMaxTimeout: 120.00s\n    RenewInitialTimeout: 10.00s\n"
              "    RenewMaxDuration: 0.00ns\n    RenewMaxRetries: 0\n    RenewMaxTimeout: 600.00s\n"
              "    RequestInitialTimeout: 1.00s\n    RequestMaxDuration: 0.00ns\n    RequestMaxRetries: 10\n"
              "    RequestMaxTimeout: 30.00s\n    RetransmissionPolicy: RfcSuggested\n"
              "    SolicitInitialTimeout: 1.00s\n    SolicitMaxDuration: 0.00ns\n    SolicitMaxRetries: 0\n"
              "    SolicitMaxTimeout: 120.00s\n"
              "  }\n"
              "  ICMPv6Protocol: {\n  }\n"
              "  MLDProtocol: {\n  }\n"
              "}\n");

    c->StatelessAutoconfigurationAsync();
    // An autoconfiguration is left pending. Waiting for its request before taking `before` keeps
    // that request out of the entries compared below.
    ASSERT_TRUE(server().waitJournal("IPv6.StatelessAutoconfiguration"));
    std::vector<std::string> finalized;
    const std::size_t before = server().journal().size();
    {
        // Captures trace logging during the destroy to see the order in which the client objects
        // are finalized.
        omtest::LogCapture log(Orvanta::Logging::TRACE);
        p->ServerGet()->PortDestroy(*p);
        for (const auto& line : log.lines()) {
            const std::string prefix = "Finalizing API::ChildObject<API::";
            if (line.second.rfind(prefix, 0) != 0) continue;
            // Keeps the class name between the prefix and the first '>'; the rfind at position 0
            // above is a starts-with test.
            finalized.push_back(line.second.substr(prefix.size(), line.second.find('>') - prefix.size()));
        }
    }
    // The port is finalized first, then its layer-3 configuration and the MLD, DHCPv6 and ICMPv6
    // children, with the layer-2 configuration last.
    EXPECT_EQ(finalized, (std::vector<std::string>{"KestrixPort", "Layer3Configuration", "MLDProtocol",
                                                   "DHCPv6Protocol", "ICMPv6Protocol", "Layer2Configuration"}));
    ASSERT_TRUE(server().waitJournal("Port.Destroy"));
    std::vector<std::string> after;
    // Collects only the requests sent by the destroy. The pending autoconfiguration adds none, and
    // DHCPv6 and ICMPv6 send no destroy of their own.
    for (std::size_t i = before; i < server().journal().size(); ++i) {
        after.push_back(server().journal()[i]["command"].asString());
    }
    // The MLD protocol's destroy is awaited; the port's goes last.
    EXPECT_EQ(after, (std::vector<std::string>{"MLD.Destroy", "Port.Destroy"}));
}

TEST_F(IPv6Test, DhcpCreationNeedsTheIPv6StackOfThePort) {
    // The first DHCPv6.Create fails with IncompleteConfig, once; later creates succeed.
    InProcessServer& s =
        start(R"({"replies": {"DHCPv6.Create": {"error": "IncompleteConfig", "message": "later", "once": true}}})");
    API::KestrixPort* p = connect(s)->PortCreate("trunk-1-1");
    p->Layer2EthIISet();
    IPv6Configuration* c = p->Layer3IPv6Set();
    // The failure is passed on as IncompleteConfig and no child is kept. The next getter call
    // creates again and succeeds, which leaves two creates in the journal.
    EXPECT_EQ(messageOf<PE6::IncompleteConfig>([&] { c->ProtocolDhcpGet(); }), "Incomplete config: later");
    EXPECT_NE(c->ProtocolDhcpGet(), nullptr);
    EXPECT_EQ(s.journal("DHCPv6.Create").size(), 2u);
}

TEST(IPv6AddressCheck, AcceptsIPv6Only) {
    // The static check accepts IPv4-mapped IPv6 and the unspecified ::. It refuses IPv4, a prefix
    // length, an empty text and a 70-character text.
    for (const char* good : {"fe80::1", "::", "2001:db8::5", "::ffff:10.0.0.1"}) {
        EXPECT_TRUE(IPv6Configuration::IsValidLayer3Address(good)) << good;
    }
    for (const std::string& bad : {std::string("10.1.1.2"), std::string("fe80::1/64"), std::string(""),
                                   std::string(70, '1')}) {
        EXPECT_FALSE(IPv6Configuration::IsValidLayer3Address(bad)) << bad;
    }
}

}  // namespace
