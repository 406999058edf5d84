// The simulated server's DHCP commands, driven by the library's RPC
// client: leases from the pool that become the port's address, statistics
// that move with each message, a silent server that lets the exchange run
// out of retransmissions, and the settings a real server refuses.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "areas/dhcp/DHCPObjects.h"
#include "areas/port/PortClientFixture.h"
#include "communication/DHCPCommands.h"
#include "communication/Layer3Commands.h"
#include "core/Errors.h"
#include "rpc/Client.h"

namespace kestrix {
namespace testserver {
namespace {

namespace C = Orvanta::Communication;
using DHCPCommands = PortClientFixture;
using Counters = std::map<std::string, long long>;

// Helpers for a DHCPv4 client on its own port. Each newClient call takes a fresh port, so no two
// clients share a stack.
class DHCPv4Commands : public PortClientFixture {
protected:
    // A new port with an IPv4 stack, its DHCPv4 client and that client's
    // session information.
    struct Client4 {
        // The IPv4 stack, the DHCPv4 client and the client's session information record.
        RemoteId stack, client, info;
    };
    Client4 newClient() {
        const RemoteId port = newPort();
        Client4 c;
        // The stack gives the lease a port address to land on, which GetIP can then read.
        c.stack = client().do_send<C::IPv4::AddIPv4Protocol>(std::make_tuple(port));
        c.client = client().do_send<C::DHCPv4::Create>(std::make_tuple(port));
        c.info = client().do_send<C::DHCPv4::SessionInfo::CreateSessionInfo>(std::make_tuple(c.client));
        return c;
    }
    // The statistics without their time stamps' values: each time stamp
    // present reads 1.
    Counters counters(const Client4& c) {
        // std::get<1> drops the reply's time stamp and keeps the name/value part. It is collected
        // into a map, so the order of entries does not matter.
        Counters out = std::get<1>(client().do_send<C::DHCPv4::SessionInfo::GetCurrentStats>(std::make_tuple(c.info)));
        for (auto& entry : out) {
            // Time stamps depend on the clock, so each is reduced to 1 if set and 0 otherwise,
            // which lets the expectations be fixed.
            if (entry.first.find(".Timestamp.Last") != std::string::npos) entry.second = entry.second > 0 ? 1 : 0;
        }
        return out;
    }
    std::string ip(const Client4& c) { return client().do_send<C::IPv4::GetIP>(std::make_tuple(c.stack)); }
    void perform(const Client4& c) { client().do_send<C::DHCPv4::Perform>(std::make_tuple(c.client)); }
};

TEST_F(DHCPv4Commands, LeasesComeFromThePoolAndBecomeThePortsAddress) {
    const Client4 first = newClient();
    const Client4 second = newClient();
    // A new client reports only the two counters.
    EXPECT_EQ(counters(first), (Counters{{"Rx", 0}, {"Tx", 0}}));
    perform(first);
    perform(second);
    // The pool is handed out lowest first, so the first client gets .10 and the second .11.
    EXPECT_EQ(ip(first), "10.20.0.10");
    EXPECT_EQ(ip(second), "10.20.0.11");
    EXPECT_EQ(client().do_send<C::IPv4::GetNetmask>(std::make_tuple(first.stack)), "255.255.255.0");
    EXPECT_EQ(client().do_send<C::IPv4::GetGateway>(std::make_tuple(first.stack)), "10.20.0.1");
    // Tx 2 is the Discover and the Request, Rx 2 is the Offer and the Ack, with one time stamp per
    // kind.
    EXPECT_EQ(counters(first), (Counters{{"Ack.Timestamp.Last", 1},
                                         {"Discover.Timestamp.Last", 1},
                                         {"Offer.Timestamp.Last", 1},
                                         {"Request.Timestamp.Last", 1},
                                         {"Rx", 2},
                                         {"Tx", 2}}));
    // One hour in nanoseconds.
    EXPECT_EQ(client().do_send<C::DHCPv4::SessionInfo::GetLeaseTime>(std::make_tuple(first.info)), 3600000000000LL);
    EXPECT_EQ(client().do_send<C::DHCPv4::SessionInfo::GetDHCPServerAddr>(std::make_tuple(first.info)), "10.20.0.1");
    EXPECT_EQ(client().do_send<C::DHCPv4::SessionInfo::GetDHCPOptions>(std::make_tuple(first.info)),
              (std::map<std::int64_t, std::string>{
                  {1, "255.255.255.0"}, {3, "10.20.0.1"}, {51, "3600"}, {54, "10.20.0.1"}}));
    // Transaction ids are numbered from 0xC0DE0000, read as signed.
    EXPECT_EQ(client().do_send<C::DHCPv4::SessionInfo::GetTransactionID>(std::make_tuple(second.info)),
              static_cast<int>(0xC0DE0001u));

    // A renewal keeps the address and sends only the request.
    perform(first);
    // A renewal keeps the same address and raises Tx from 2 to 3.
    EXPECT_EQ(ip(first), "10.20.0.10");
    EXPECT_EQ(counters(first).at("Tx"), 3);

    // A released address goes back to the pool and off the port.
    client().do_send<C::DHCPv4::Release>(std::make_tuple(first.client));
    EXPECT_EQ(ip(first), "0.0.0.0");
    // The release adds one Tx, giving 4.
    EXPECT_EQ(counters(first).at("Tx"), 4);
    const Client4 third = newClient();
    perform(third);
    // The freed .10 is again the lowest free address, so the third client takes it.
    EXPECT_EQ(ip(third), "10.20.0.10");

    // Ten addresses in all: the eleventh client gets no offer.
    for (int i = 0; i < 8; ++i) perform(newClient());
    // With second on .11, third on .10 and the eight new clients, all ten addresses are leased, so
    // this client finds the pool empty.
    const Client4 late = newClient();
    std::string message;
    EXPECT_EQ(ErrorOf([&] { perform(late); }, &message), ErrorTypeNames("DHCPFailed"));
    // The default of 3 discover retries gives 4 Discovers.
    EXPECT_EQ(message, "no offer after 4 discover messages");
    // The failure leaves only Discover stamped and nothing received.
    EXPECT_EQ(counters(late), (Counters{{"Discover.Timestamp.Last", 1}, {"Rx", 0}, {"Tx", 4}}));
}

TEST_F(DHCPv4Commands, ASilentServerLetsTheExchangeRunOutOfRetransmissions) {
    // Silence is set in the server state before any client exists, so every exchange in this test
    // fails.
    server().onLoop([this] { state().dhcpSilent = true; });
    const Client4 c = newClient();
    // 1 retry means 2 Discovers.
    client().do_send<C::DHCPv4::SetMaximumDiscoverRetries>(std::make_tuple(c.client, 1));
    std::string message;
    EXPECT_EQ(ErrorOf([&] { perform(c); }, &message), ErrorTypeNames("DHCPFailed"));
    EXPECT_EQ(message, "no offer after 2 discover messages");
    EXPECT_EQ(counters(c), (Counters{{"Discover.Timestamp.Last", 1}, {"Rx", 0}, {"Tx", 2}}));
    // No address reaches the port.
    EXPECT_EQ(ip(c), "0.0.0.0");

    // DHCPv6 the same, counting solicits.
    const RemoteId port = newPort();
    // DHCPv6 runs on a second port under the same silence.
    client().do_send<C::IPv6::AddIPv6Protocol>(std::make_tuple(port));
    const RemoteId v6 = client().do_send<C::DHCPv6::Create>(std::make_tuple(port));
    // 2 retries mean 3 Solicits.
    client().do_send<C::DHCPv6::SetSolicitMaxRetries>(std::make_tuple(v6, 2));
    EXPECT_EQ(ErrorOf([&] { client().do_send<C::DHCPv6::Perform>(std::make_tuple(v6)); }, &message),
              ErrorTypeNames("DHCPFailed"));
    EXPECT_EQ(message, "no advertise after 3 solicit messages");
}

TEST_F(DHCPCommands, DHCPv6TimingDefaultsAndRoundTripsForEveryExchangeAndParameter) {
    client().do_send<C::IPv6::AddIPv6Protocol>(std::make_tuple(port_));
    // This DHCPv6 client sits on the fixture's own port.
    const RemoteId v6 = client().do_send<C::DHCPv6::Create>(std::make_tuple(port_));
    std::vector<std::string> defaults, roundTrips;
    // Each setter gets the next number, counting from 7, so the 20 round trips read 7 to 26 in the
    // list's order.
    long long next = 7;
#define KESTRIX_DHCPV6_TIMING_CASE(Exchange, Parameter, Type)                                                  \
    defaults.push_back(#Exchange #Parameter " " +                                                             \
                       std::to_string(client().do_send<C::DHCPv6::Get##Exchange##Parameter>(std::make_tuple(v6)))); \
    client().do_send<C::DHCPv6::Set##Exchange##Parameter>(std::make_tuple(v6, static_cast<Type>(next)));      \
    roundTrips.push_back(std::to_string(client().do_send<C::DHCPv6::Get##Exchange##Parameter>(std::make_tuple(v6)))); \
    ++next;
    // Expands one case per exchange and parameter: read the default, set the next value, then read
    // it back. Each default is read before that pair's setter runs.
    KESTRIX_DHCPV6_TIMINGS(KESTRIX_DHCPV6_TIMING_CASE)
#undef KESTRIX_DHCPV6_TIMING_CASE
    EXPECT_EQ(defaults, (std::vector<std::string>{
                            "SolicitInitialTimeout 1000000000", "SolicitMaxTimeout 120000000000",
                            "SolicitMaxRetries 0", "SolicitMaxDuration 0",
                            "RequestInitialTimeout 1000000000", "RequestMaxTimeout 30000000000",
                            "RequestMaxRetries 10", "RequestMaxDuration 0",
                            "ConfirmInitialTimeout 1000000000", "ConfirmMaxTimeout 4000000000",
                            "ConfirmMaxRetries 0", "ConfirmMaxDuration 10000000000",
                            "RenewInitialTimeout 10000000000", "RenewMaxTimeout 600000000000",
                            "RenewMaxRetries 0", "RenewMaxDuration 0",
                            "InformInitialTimeout 1000000000", "InformMaxTimeout 120000000000",
                            "InformMaxRetries 0", "InformMaxDuration 0"}));
    // Every value from 7 up passes the checks, since time-outs only need to be positive.
    EXPECT_EQ(roundTrips, (std::vector<std::string>{"7",  "8",  "9",  "10", "11", "12", "13", "14", "15", "16",
                                                    "17", "18", "19", "20", "21", "22", "23", "24", "25", "26"}));
}

TEST_F(DHCPCommands, SettingsARealServerRefuses) {
    client().do_send<C::IPv4::AddIPv4Protocol>(std::make_tuple(port_));
    const RemoteId v4 = client().do_send<C::DHCPv4::Create>(std::make_tuple(port_));
    const RemoteId port6 = newPort();
    client().do_send<C::IPv6::AddIPv6Protocol>(std::make_tuple(port6));
    const RemoteId v6 = client().do_send<C::DHCPv6::Create>(std::make_tuple(port6));
    // One refused call, and the message it must fail with under InvalidConfig.
    struct Row {
        std::function<void()> call;
        std::string message;
    };
    // Four DHCPv4 bounds, one unknown policy code and three DHCPv6 bounds, each with the message
    // the server gives.
    const std::vector<Row> rows = {
        {[&] { client().do_send<C::DHCPv4::SetInitialDiscoverTimeout>(std::make_tuple(v4, 0LL)); }, "0"},
        {[&] { client().do_send<C::DHCPv4::SetInitialRequestTimeout>(std::make_tuple(v4, -5LL)); }, "-5"},
        {[&] { client().do_send<C::DHCPv4::SetMaximumDiscoverRetries>(std::make_tuple(v4, -1)); }, "-1"},
        {[&] { client().do_send<C::DHCPv4::SetMaximumRequestRetries>(std::make_tuple(v4, -2)); }, "-2"},
        {[&] {
             client().do_send<C::DHCPv4::SetRetransmissionPolicy>(
                 std::make_tuple(v4, static_cast<C::DHCPv4::RetransmissionPolicy>(115)));
         },
         "retransmission policy 115"},
        {[&] { client().do_send<C::DHCPv6::SetSolicitMaxTimeout>(std::make_tuple(v6, 0LL)); }, "0"},
        {[&] { client().do_send<C::DHCPv6::SetRenewMaxRetries>(std::make_tuple(v6, -1)); }, "-1"},
        {[&] { client().do_send<C::DHCPv6::SetInformMaxDuration>(std::make_tuple(v6, -1LL)); }, "-1"},
    };
    // All rows act on the same two clients, so the checks after the loop see every refused call
    // together.
    for (const Row& row : rows) {
        std::string message;
        // Streaming row.message names the failing row when an expectation fails.
        EXPECT_EQ(ErrorOf(row.call, &message), ErrorTypeNames("InvalidConfig")) << row.message;
        EXPECT_EQ(message, row.message);
    }
    // Refused values leave the settings as they were.
    EXPECT_EQ(client().do_send<C::DHCPv4::GetInitialDiscoverTimeout>(std::make_tuple(v4)), 4000000000LL);
    EXPECT_EQ(client().do_send<C::DHCPv4::GetMaximumDiscoverRetries>(std::make_tuple(v4)), 3);
    // The refused 115 left DHCPv4 at its default of 120; DHCPv6 keeps its default of 110.
    EXPECT_EQ(client().do_send<C::DHCPv4::GetRetransmissionPolicy>(std::make_tuple(v4)), 120);
    EXPECT_EQ(client().do_send<C::DHCPv6::GetRetransmissionPolicy>(std::make_tuple(v6)), 110);
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
