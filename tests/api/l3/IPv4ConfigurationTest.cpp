// The IPv4 configuration of a port end to end against the simulated
// server: the address forms of IpSet with the netmask taken from the
// prefix, gateway checks, address resolution (blocking and deferred),
// gratuitous ARP, the protocol children and the description.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/dhcp/DHCPv4Protocol.h"
#include "api/icmp/ICMPProtocol.h"
#include "api/igmp/IGMPProtocol.h"
#include "api/l3/IPv4Configuration.h"
#include "tests/api/l3/Layer3TestSupport.h"

namespace {

using API::IPv4Configuration;
using l3test::InProcessServer;
using l3test::BadAddressMessage;
using l3test::Json;
using l3test::Sent;
namespace PE = API::PrivateExceptions;

class IPv4Test : public l3test::Layer3Test {
protected:
    // A port with an IPv4 layer 3 and, unless empty, the address `ip`.
    IPv4Configuration* ipv4(const std::string& mac, const std::string& ip = "") {
        // When ip is not empty it goes through IpSet, so a prefix form also sets the netmask.
        IPv4Configuration* c = port(mac)->Layer3IPv4Set();
        if (!ip.empty()) c->IpSet(ip);
        return c;
    }
    // The id in the form used as a request argument.
    std::string id(const IPv4Configuration* c) { return c->getRemoteId().toString(); }
};

TEST_F(IPv4Test, CreationSendsThePortIdAndARefusalLeavesNoLayer3) {
    // The first AddIPv4Protocol is refused once with ProtocolInUse.
    InProcessServer& s = start(R"({"replies": {"IPv4.AddIPv4Protocol": {"error": "ProtocolInUse", "message": "busy",
                                                                        "once": true}}})");
    API::KestrixPort* p = connect(s)->PortCreate("trunk-1-1");
    p->Layer2EthIISet();
    // The refusal leaves no layer 3 behind: Get throws Layer3NotSet, and a second Set succeeds.
    EXPECT_THROW(p->Layer3IPv4Set(), PE::ProtocolInUse);
    EXPECT_THROW(p->Layer3IPv4Get(), PE::Layer3NotSet);
    IPv4Configuration* c = p->Layer3IPv4Set();
    EXPECT_EQ(p->Layer3IPv4Get(), c);
    EXPECT_EQ(&c->GetKestrixPort(), p);
    EXPECT_EQ(c->ServerGet(), p->ServerGet());
    // The journal holds two creations, the refused one and the accepted one, and the accepted one
    // carries only the port's id.
    const auto creates = s.journal("IPv4.AddIPv4Protocol");
    ASSERT_EQ(creates.size(), 2u);
    EXPECT_EQ(l3test::ReadSent(creates[1]).second, std::vector<std::string>{p->getRemoteId().toString()});
}

// Each text IpSet is given, with what it sends or the error it raises
// before sending anything.
TEST_F(IPv4Test, IpSetFormsAndTheNetmaskOfThePrefix) {
    IPv4Configuration* c = ipv4("00:11:22:33:44:55");
    const std::string me = id(c);
    struct Row {
        std::string text;
        std::vector<Sent> sent;  // empty: BadIPAddress, nothing sent
    };
    // The requests a prefix form sends: SetIP with the bare address, then SetNetmask with the mask
    // of the prefix.
    auto both = [&](const std::string& ip, const std::string& mask) {
        return std::vector<Sent>{{"IPv4.SetIP", {me, ip}}, {"IPv4.SetNetmask", {me, mask}}};
    };
    const std::vector<Row> rows = {
        {"10.1.1.2/24", both("10.1.1.2", "255.255.255.0")},
        {"192.168.1.10/24", both("192.168.1.10", "255.255.255.0")},
        {"10.1.1.2/0", both("10.1.1.2", "0.0.0.0")},
        {"10.1.1.2/9", both("10.1.1.2", "255.128.0.0")},
        {"10.1.1.2/08", both("10.1.1.2", "255.0.0.0")},
        {"10.1.1.2/05", both("10.1.1.2", "248.0.0.0")},
        {"10.1.1.2/31", both("10.1.1.2", "255.255.255.254")},
        {"10.1.1.2/32", both("10.1.1.2", "255.255.255.255")},
        {"10.255.0.7/16", both("10.255.0.7", "255.255.0.0")},
        // A plain address goes unchanged and leaves the netmask alone.
        {"10.1.1.2", {{"IPv4.SetIP", {me, "10.1.1.2"}}}},
        {"10.1.1.02", {{"IPv4.SetIP", {me, "10.1.1.02"}}}},
        {"10.1.1.2/33", {}},
        {"10.1.1.2/024", {}},
        {"10.1.1.2/", {}},
        {"10.1.1.02/24", {}},
        {"010.0.0.1/8", {}},
        {"10.0.0.256/8", {}},
        {" 10.0.0.1/8", {}},
        {"10.0.0.1/8 ", {}},
        {"10.0.0/8", {}},
        {"fe80::1/64", {}},
        {"", {}},
        {"not an address", {}},
        {std::string("10.0.0.1/8\0junk", 15), {}},
        {std::string(60, '0') + "1.2.3.4", {}},
        {std::string(1 << 20, '7'), {}},
    };
    // All rows run against one configuration. Each text is either sent or refused before anything
    // is sent.
    for (const Row& row : rows) {
        mark();
        const std::string error = messageOf<PE::BadIPAddress>([&] { c->IpSet(row.text); });
        // A refused text raises BadIPAddress carrying the text's BadAddressMessage, and an
        // accepted text raises nothing. Failures are labelled with only the first 40 characters
        // because one row holds a megabyte of text.
        EXPECT_EQ(error, row.sent.empty() ? BadAddressMessage(row.text) : "") << row.text.substr(0, 40);
        EXPECT_EQ(sentSinceMark(), row.sent) << row.text.substr(0, 40);
    }
    EXPECT_EQ(c->IpGet(), "10.1.1.2");
    EXPECT_EQ(c->NetmaskGet(), "255.255.0.0");
}

TEST_F(IPv4Test, PrefixFormStopsAtARefusedAddressAndKeepsItWhenTheNetmaskIsRefused) {
    // SetIP is refused once with BadIPAddress, and SetNetmask is refused once with ConfigError.
    InProcessServer& s = start(R"({"replies": {
        "IPv4.SetIP": {"error": "BadIPAddress", "message": "10.9.9.9", "once": true},
        "IPv4.SetNetmask": {"error": "ConfigError", "message": "mask refused", "once": true}}})");
    API::KestrixPort* p = connect(s)->PortCreate("trunk-1-1");
    p->Layer2EthIISet();
    IPv4Configuration* c = p->Layer3IPv4Set();
    // A refused address stops the prefix form before SetNetmask is sent.
    EXPECT_EQ(messageOf<PE::BadIPAddress>([&] { c->IpSet("10.9.9.9/8"); }), "Bad IP address: 10.9.9.9");
    EXPECT_TRUE(s.journal("IPv4.SetNetmask").empty());
    EXPECT_EQ(messageOf<API::ConfigError>([&] { c->IpSet("10.1.1.2/24"); }), "Config error: mask refused");
    EXPECT_EQ(c->IpGet(), "10.1.1.2");
    EXPECT_EQ(c->NetmaskGet(), "0.0.0.0");
}

TEST_F(IPv4Test, NetmaskGoesUnchangedAndTheServerJudgesIt) {
    IPv4Configuration* c = ipv4("00:11:22:33:44:55");
    const std::string me = id(c);
    struct Row {
        std::string text;
        std::string error;
    };
    // Every row sends exactly one SetNetmask with the text as given, "24" and "" included, so each
    // error comes from the server.
    const std::vector<Row> rows = {
        {"255.255.255.0", ""},
        {"24", "Bad IP address: 24"},
        {"", "Bad IP address"},
        {"255.0.255.0", "Config error: 255.0.255.0 is not a netmask"},
    };
    for (const Row& row : rows) {
        mark();
        EXPECT_EQ(messageOf<API::ConfigError>([&] { c->NetmaskSet(row.text); }), row.error) << row.text;
        EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IPv4.SetNetmask", {me, row.text}}})) << row.text;
    }
    // Only the first row was accepted, so its mask remains.
    EXPECT_EQ(c->NetmaskGet(), "255.255.255.0");
}

TEST_F(IPv4Test, GatewayIsCheckedOnTheClientThenByTheServer) {
    IPv4Configuration* c = ipv4("00:11:22:33:44:55", "10.1.1.2/24");
    const std::string me = id(c);
    // A new configuration reports the gateway 0.0.0.0.
    EXPECT_EQ(c->GatewayGet(), "0.0.0.0");
    // The client refuses a prefix form, an empty text, a short address, an IPv6 address and an
    // over-long text, sending nothing for any of them.
    for (const std::string& bad : {std::string("10.1.1.1/24"), std::string(""), std::string("10.1.1"),
                                   std::string("fe80::1"), std::string(70, '1')}) {
        mark();
        EXPECT_EQ(messageOf<PE::BadIPAddress>([&] { c->GatewaySet(bad); }), BadAddressMessage(bad));
        EXPECT_EQ(sentSinceMark(), std::vector<Sent>{}) << bad;
    }
    mark();
    c->GatewaySet("10.1.1.1");
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IPv4.SetGateway", {me, "10.1.1.1"}}}));
    // A well-formed address is sent and judged by the server, which refuses the port's own
    // address. The earlier gateway is kept.
    EXPECT_EQ(messageOf<API::ConfigError>([&] { c->GatewaySet("10.1.1.2"); }), "Config error: 10.1.1.2 is the port's own address");
    EXPECT_EQ(c->GatewayGet(), "10.1.1.1");
}

TEST_F(IPv4Test, GettersAndTheDescriptionAskTheServerEveryTime) {
    IPv4Configuration* c = ipv4("00:11:22:33:44:55", "10.1.1.2/24");
    c->GatewaySet("10.1.1.1");
    mark();
    // Each getter call sends a request, and nothing is cached between calls.
    EXPECT_EQ(c->IpGet(), "10.1.1.2");
    EXPECT_EQ(c->IpGet(), "10.1.1.2");
    // The description asks for the gateway, the IP and the netmask in that order, as the journal
    // shows.
    EXPECT_EQ(c->DescriptionGet(),
              "IPv4Configuration: {\n  Gateway: 10.1.1.1\n  IP: 10.1.1.2\n  Netmask: 255.255.255.0\n}\n");
    const std::string me = id(c);
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IPv4.GetIP", {me}},
                                                   {"IPv4.GetIP", {me}},
                                                   {"IPv4.GetGateway", {me}},
                                                   {"IPv4.GetIP", {me}},
                                                   {"IPv4.GetNetmask", {me}}}));
}

class IPv4ResolveTest : public IPv4Test {
protected:
    void SetUp() override {
        IPv4Test::SetUp();
        a = ipv4("00:11:22:33:44:55", "10.1.1.2/24");
        b = ipv4("00:11:22:33:44:66", "10.1.1.3/24");
        other = ipv4("00:11:22:33:44:77", "10.2.0.5/16");
    }
    IPv4Configuration* a = nullptr;
    IPv4Configuration* b = nullptr;
    IPv4Configuration* other = nullptr;
};

TEST_F(IPv4ResolveTest, ResolvesAddressesOfOtherPortsOnTheSubnet) {
    const std::string me = id(a);
    mark();
    // Resolve and ProtocolArp both send IPv4.ResolveIP. They differ only in the third argument,
    // "1" and "0".
    EXPECT_EQ(a->Resolve("10.1.1.3"), "00:11:22:33:44:66");
    EXPECT_EQ(a->ProtocolArp("10.1.1.3"), "00:11:22:33:44:66");
    EXPECT_EQ(b->Resolve("10.1.1.2"), "00:11:22:33:44:55");
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IPv4.ResolveIP", {me, "10.1.1.3", "1"}},
                                                   {"IPv4.ResolveIP", {me, "10.1.1.3", "0"}},
                                                   {"IPv4.ResolveIP", {id(b), "10.1.1.2", "1"}}}));
    struct Row {
        std::string text;
        std::string error;
    };
    // An address off the subnet gets its own message. An unused address on the subnet and the
    // port's own address fail with just the address.
    const std::vector<Row> refused = {
        {"10.2.0.5", "Address resolution failed: 10.2.0.5 is off the port's subnet"},
        {"10.1.1.9", "Address resolution failed: 10.1.1.9"},
        {"10.1.1.2", "Address resolution failed: 10.1.1.2"},
    };
    for (const Row& row : refused) {
        EXPECT_EQ(messageOf<API::AddressResolutionFailed>([&] { a->Resolve(row.text); }), row.error);
        EXPECT_EQ(messageOf<API::AddressResolutionFailed>([&] { a->ProtocolArp(row.text); }), row.error);
    }
    // Texts that are no IPv4 address never leave the client.
    mark();
    const std::vector<std::function<void(const std::string&)>> calls = {
        [&](const std::string& t) { a->Resolve(t); },
        [&](const std::string& t) { a->ProtocolArp(t); },
        [&](const std::string& t) { a->ResolveAsync(t); },
        [&](const std::string& t) { a->ProtocolArpAsync(t); },
    };
    // All four forms, blocking and deferred, refuse each bad text before sending.
    for (const std::string& bad : {std::string("10.1.1.3/24"), std::string("fe80::1"), std::string(""),
                                   std::string(70, '0')}) {
        for (const auto& call : calls) {
            EXPECT_EQ(messageOf<PE::BadIPAddress>([&] { call(bad); }), BadAddressMessage(bad));
        }
    }
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
}

TEST_F(IPv4ResolveTest, ResolveMayAnswerFromTheCacheWhileArpAsksTheNetwork) {
    EXPECT_EQ(a->Resolve("10.1.1.3"), "00:11:22:33:44:66");
    API::KestrixPort& gone = b->GetKestrixPort();
    // Port b is destroyed, and the test waits until the server has recorded it.
    gone.ServerGet()->PortDestroy(gone);
    ASSERT_TRUE(server().waitJournal("Port.Destroy"));
    // Resolve still returns b's MAC for this address after b is gone, while ProtocolArp fails for
    // it.
    EXPECT_EQ(a->Resolve("10.1.1.3"), "00:11:22:33:44:66");
    EXPECT_EQ(messageOf<API::AddressResolutionFailed>([&] { a->ProtocolArp("10.1.1.3"); }),
              "Address resolution failed: 10.1.1.3");
    // The failed request emptied the cache entry.
    EXPECT_EQ(messageOf<API::AddressResolutionFailed>([&] { a->Resolve("10.1.1.3"); }),
              "Address resolution failed: 10.1.1.3");
}

TEST_F(IPv4ResolveTest, EachDeferredStartIsCollectedOnceByItsOwnBlockingTwin) {
    const std::string me = id(a);
    mark();
    // The second ResolveAsync of the same text sends nothing more. ProtocolArpAsync keeps its own
    // key and sends with "0".
    a->ResolveAsync("10.1.1.3");
    a->ResolveAsync("10.1.1.3");
    a->ProtocolArpAsync("10.1.1.3");
    a->ResolveAsync("10.1.1.03");  // another text: another key
    // Collecting sends nothing: the three starts are all that was sent.
    EXPECT_EQ(a->Resolve("10.1.1.3"), "00:11:22:33:44:66");
    EXPECT_EQ(a->ProtocolArp("10.1.1.3"), "00:11:22:33:44:66");
    EXPECT_EQ(a->Resolve("10.1.1.03"), "00:11:22:33:44:66");
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IPv4.ResolveIP", {me, "10.1.1.3", "1"}},
                                                   {"IPv4.ResolveIP", {me, "10.1.1.3", "0"}},
                                                   {"IPv4.ResolveIP", {me, "10.1.1.03", "1"}}}));
    // Collected: the next blocking call asks again.
    EXPECT_EQ(a->Resolve("10.1.1.3"), "00:11:22:33:44:66");
    // Once collected, a blocking call sends a fresh request.
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IPv4.ResolveIP", {me, "10.1.1.3", "1"}}}));

    // A failed deferred resolution raises once, in the collecting call.
    a->ResolveAsync("10.1.1.9");
    EXPECT_EQ(messageOf<API::AddressResolutionFailed>([&] { a->Resolve("10.1.1.9"); }),
              "Address resolution failed: 10.1.1.9");
    mark();
    // The failure was raised once when collected, so this call sends a new request and fails on
    // its own.
    EXPECT_THROW(a->Resolve("10.1.1.9"), API::AddressResolutionFailed);
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IPv4.ResolveIP", {me, "10.1.1.9", "1"}}}));
}

TEST_F(IPv4Test, DeferredResolutionsFailAtTheCallOnceTheConnectionIsGone) {
    // For each form the helper gets a label, the request it expects, and a factory that, given a
    // port, returns the deferred start and its blocking twin on the same text.
    const auto form = [](const std::string& label, bool resolve) {
        return l3test::DeferredForm{label, "IPv4.ResolveIP", [resolve](API::KestrixPort& p) {
                                        IPv4Configuration* c = p.Layer3IPv4Set();
                                        const std::string text = "10.1.1.3";
                                        if (resolve) {
                                            return l3test::Deferred{[c, text] { c->ResolveAsync(text); },
                                                                    [c, text] { c->Resolve(text); }};
                                        }
                                        return l3test::Deferred{[c, text] { c->ProtocolArpAsync(text); },
                                                                [c, text] { c->ProtocolArp(text); }};
                                    }};
    };
    expectDeferredFailsOnceTheConnectionIsGone({form("ResolveAsync", true), form("ProtocolArpAsync", false)});
}

TEST_F(IPv4ResolveTest, GratuitousArpNeedsAnAddress) {
    // Port a has an address: one request and two replies are sent.
    a->ProtocolGratuitousArpRequest();
    a->ProtocolGratuitousArpReply();
    a->ProtocolGratuitousArpReply();
    // bare has an IPv4 layer 3 but no address, and both gratuitous forms raise IncompleteConfig
    // for it.
    IPv4Configuration* bare = ipv4("00:11:22:33:44:88");
    EXPECT_EQ(messageOf<PE::IncompleteConfig>([&] { bare->ProtocolGratuitousArpRequest(); }),
              "Incomplete config: the port has no IPv4 address");
    EXPECT_EQ(messageOf<PE::IncompleteConfig>([&] { bare->ProtocolGratuitousArpReply(); }),
              "Incomplete config: the port has no IPv4 address");
    // Each count is one higher than a's own calls, two requests against one and three replies
    // against two. So each call on bare was also sent, and the error came back from the server.
    EXPECT_EQ(server().journal("IPv4.SendGratuitousARPRequest").size(), 2u);
    EXPECT_EQ(server().journal("IPv4.SendGratuitousARPReply").size(), 3u);
}

TEST_F(IPv4Test, ProtocolChildrenAreMadeOnceAndReleasedIgmpDhcpIcmp) {
    // The first DHCPv4.Create is refused once with NotAllowed.
    InProcessServer& s =
        start(R"({"replies": {"DHCPv4.Create": {"error": "NotAllowed", "message": "no DHCP", "once": true}}})");
    API::KestrixPort* p = connect(s)->PortCreate("trunk-1-1");
    p->Layer2EthIISet();
    IPv4Configuration* c = p->Layer3IPv4Set();
    const std::string portId = p->getRemoteId().toString(), me = c->getRemoteId().toString();

    // The refusal caches nothing. The next call sends DHCPv4.Create again, and from then on the
    // same object is returned.
    EXPECT_THROW(c->ProtocolDhcpGet(), PE::NotAllowed);
    API::DHCPv4Protocol* dhcp = c->ProtocolDhcpGet();
    EXPECT_EQ(c->ProtocolDhcpGet(), dhcp);
    API::ICMPProtocol* icmp = c->ProtocolIcmpGet();
    EXPECT_EQ(c->ProtocolIcmpGet(), icmp);
    EXPECT_EQ(&icmp->ConfigurationGet(), c);
    API::IGMPProtocol* igmp = c->ProtocolIgmpGet();
    EXPECT_EQ(c->ProtocolIgmpGet(), igmp);
    EXPECT_EQ(dhcp->ParentGet(), c);
    EXPECT_EQ(igmp->ParentGet(), c);

    std::vector<Sent> creates;
    for (const char* name : {"DHCPv4.Create", "IGMP.Create"}) {
        for (const Json& entry : s.journal(name)) creates.push_back(l3test::ReadSent(entry));
    }
    // DHCP's creation carries the port's id, while IGMP's carries the IPv4 configuration's id.
    EXPECT_EQ(creates, (std::vector<Sent>{{"DHCPv4.Create", {portId}},
                                          {"DHCPv4.Create", {portId}},
                                          {"IGMP.Create", {me}}}));
    const std::string igmpId = igmp->getRemoteId().toString();

    std::vector<std::string> finalized;
    {
        // TRACE lines are captured during the port's destruction so that the finalisation order
        // can be read from the "Finalizing" lines.
        omtest::LogCapture log(Orvanta::Logging::TRACE);
        p->ServerGet()->PortDestroy(*p);
        for (const auto& line : log.lines()) {
            const std::string prefix = "Finalizing API::ChildObject<API::";
            if (line.second.rfind(prefix, 0) != 0) continue;
            // The type name is the text between the prefix and the first '>'.
            finalized.push_back(line.second.substr(prefix.size(), line.second.find('>') - prefix.size()));
        }
    }
    // The port and then its layer 3 are finalised first, then the protocols IGMP, DHCP and ICMP,
    // and the layer 2 last.
    EXPECT_EQ(finalized, (std::vector<std::string>{"KestrixPort", "Layer3Configuration", "IGMPProtocol",
                                                   "DHCPv4Protocol", "ICMPProtocol", "Layer2Configuration"}));
    ASSERT_TRUE(s.waitJournal("Port.Destroy"));
    std::vector<std::string> last;
    for (const Json& entry : s.journal()) last.push_back(entry["command"].asString());
    // IGMP.Destroy is the last request before Port.Destroy.
    EXPECT_EQ(std::vector<std::string>(last.end() - 2, last.end()),
              (std::vector<std::string>{"IGMP.Destroy", "Port.Destroy"}));
    EXPECT_EQ(l3test::ReadSent(s.journal("IGMP.Destroy").at(0)).second, std::vector<std::string>{igmpId});
}

TEST_F(IPv4ResolveTest, FinalizeDropsPendingResolutionsWithoutSending) {
    a->ResolveAsync("10.1.1.3");
    a->ProtocolArpAsync("10.1.1.9");
    // Both deferred starts reached the server and are left uncollected.
    ASSERT_TRUE(server().waitJournal("IPv4.ResolveIP", 2));
    API::KestrixPort& p = a->GetKestrixPort();
    const std::size_t before = server().journal().size();
    p.ServerGet()->PortDestroy(p);
    ASSERT_TRUE(server().waitJournal("Port.Destroy"));
    const std::vector<Json> journal = server().journal();
    // Exactly one entry, Port.Destroy, follows the destroy, so the pending resolutions are dropped
    // without any request.
    ASSERT_EQ(journal.size(), before + 1);
    EXPECT_EQ(journal.back()["command"].asString(), "Port.Destroy");
}

TEST(IPv4AddressCheck, AcceptsIPv4Only) {
    // Leading zeros are accepted in the plain form. Prefix forms, IPv6, empty, incomplete and
    // over-long texts are rejected.
    for (const char* good : {"10.1.1.2", "10.1.1.02", "0.0.0.0", "255.255.255.255"}) {
        EXPECT_TRUE(IPv4Configuration::IsValidLayer3Address(good)) << good;
    }
    for (const std::string& bad : {std::string("fe80::1"), std::string("10.1.1.2/24"), std::string(""),
                                   std::string("10.1.1"), std::string(60, '0') + "1.2.3.4"}) {
        EXPECT_FALSE(IPv4Configuration::IsValidLayer3Address(bad)) << bad;
    }
}

}  // namespace
