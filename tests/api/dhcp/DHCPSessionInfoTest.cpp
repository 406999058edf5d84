// The session informations of both DHCP clients end to end: one object per
// client, statistics answered from the last refresh and replaced whole,
// a failed refresh that keeps the old ones, the lease getters that ask
// every time, and the descriptions.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "api/dhcp/DHCPv4SessionInfo.h"
#include "api/dhcp/DHCPv6SessionInfo.h"
#include "tests/api/dhcp/DHCPTestSupport.h"

namespace {

using API::DHCPv4SessionInfo;
using API::DHCPv6SessionInfo;
using dhcptest::Sent;
namespace PE = API::PrivateExceptions;

// start() scripts the server's replies, mark() and sentSinceMark() give the messages sent since
// the last mark, and id() gives an object's remote id, as the tests below use them.
class DHCPSessionInfoTest : public dhcptest::DHCPTest {
protected:
    // The whole message of CounterUnavailable from `call`.
    std::string unavailable(const std::function<void()>& call) { return messageOf<PE::CounterUnavailable>(call); }
    // The text of the std::runtime_error `call` throws; "no error" when it
    // throws none.
    static std::string runtimeErrorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const std::runtime_error& e) {
            // Any std::runtime_error counts, including the deserialization failure checked against
            // kMapMismatch.
            return e.what();
        }
        return "no error";
    }
    // The error expected when a statistics reply carries a different number of names and values.
    const std::string kMapMismatch = "Deserialization failed for std::map: number of keys != number of values.";
};

TEST_F(DHCPSessionInfoTest, DHCPv4StatisticsComeFromTheLastRefreshAndLeaseDetailsFromTheServer) {
    API::DHCPv4Protocol* d = dhcpv4();
    const std::string client = id(d);
    mark();
    // The first call creates the session info on the server, then fetches its statistics once.
    DHCPv4SessionInfo* info = d->DHCPv4SessionInfoGet();
    // A second call returns the same object and sends nothing, as the message list below shows.
    EXPECT_EQ(d->DHCPv4SessionInfoGet(), info);
    const std::string me = id(info);
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"DHCPv4.SessionInfo.CreateSessionInfo", {client}},
                                                   {"DHCPv4.SessionInfo.GetCurrentStats", {me}}}));
    EXPECT_GT(info->RefreshTimestampGet(), 0);
    // A counter that the first reply did contain reads as 0.
    EXPECT_EQ(info->TxGet(), 0);
    // A counter absent from the last reply throws instead of reading as 0.
    EXPECT_EQ(unavailable([&] { info->DiscoverTimestampLastGet(); }),
              "The counter Discover.Timestamp.Last is unavailable");

    d->Perform();
    // Nothing moves before a refresh.
    EXPECT_EQ(info->TxGet(), 0);
    const std::int64_t before = info->RefreshTimestampGet();
    // Refreshing the protocol also refreshes the session info below it.
    d->Refresh();
    EXPECT_GE(info->RefreshTimestampGet(), before);
    EXPECT_EQ(std::vector<std::int64_t>({info->TxGet(), info->RxGet()}), (std::vector<std::int64_t>{2, 2}));
    const std::vector<std::int64_t> times = {info->DiscoverTimestampLastGet(), info->OfferTimestampLastGet(),
                                             info->RequestTimestampLastGet(), info->AckTimestampLastGet()};
    for (std::int64_t t : times) EXPECT_GE(t, before);

    mark();
    // Each lease getter sends its own request on every call, as the message list below shows.
    EXPECT_EQ(info->LeaseTimeGet(), 3600000000000LL);
    EXPECT_EQ(info->DHCPServerAddrGet(), "10.20.0.1");
    EXPECT_EQ(info->GiAddrGet(), "0.0.0.0");
    EXPECT_EQ(info->SiAddrGet(), "0.0.0.0");
    // 0xC0DE0000 is 3235774464, above the int32 maximum, so it wraps to 3235774464 − 4294967296 =
    // −1059192832, the value the next line checks literally.
    EXPECT_EQ(info->TransactionIDGet(), static_cast<std::int64_t>(static_cast<std::int32_t>(0xC0DE0000u)));
    EXPECT_EQ(info->TransactionIDGet(), -1059192832LL);
    // The options come back as a map keyed by option number.
    EXPECT_EQ(info->DHCPOptionGet(), (std::map<std::int64_t, std::string>{
                                         {1, "255.255.255.0"}, {3, "10.20.0.1"}, {51, "3600"}, {54, "10.20.0.1"}}));
    // TransactionIDGet was called twice and sent two requests.
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"DHCPv4.SessionInfo.GetLeaseTime", {me}},
                                                   {"DHCPv4.SessionInfo.GetDHCPServerAddr", {me}},
                                                   {"DHCPv4.SessionInfo.GetGiAddr", {me}},
                                                   {"DHCPv4.SessionInfo.GetSiAddr", {me}},
                                                   {"DHCPv4.SessionInfo.GetTransactionID", {me}},
                                                   {"DHCPv4.SessionInfo.GetTransactionID", {me}},
                                                   {"DHCPv4.SessionInfo.GetDHCPOptions", {me}}}));
}

TEST_F(DHCPSessionInfoTest, ARefreshReplacesTheStatisticsWholeAndAFailedOneKeepsThem) {
    // Each statistics reply is used once, in order: creation takes the first, and each later
    // Refresh takes the next. A reply holds a timestamp and a list of names paired with a list of
    // values.
    start(R"({"replies": {"DHCPv6.SessionInfo.GetCurrentStats": [
        {"payload": {"LIST": [{"INT64": [50]}, {"LIST": [{"STRING": ["Rx", "Tx", "Reply.Timestamp.Last", "New"]},
                                                         {"INT64": [1, 2, 40, 9]}]}]}, "once": true},
        {"payload": {"LIST": [{"INT64": [60]}, {"LIST": [{"STRING": ["Tx"]}, {"INT64": [3]}]}]}, "once": true},
        {"payload": {"LIST": [{"INT64": [70]}, {"LIST": [{"STRING": ["Tx", "Rx"]}, {"INT64": [4]}]}]},
         "once": true},
        {"error": "TechnicalError", "message": "busy", "once": true}]}})");
    API::DHCPv6Protocol* d = dhcpv6();
    DHCPv6SessionInfo* info = d->DHCPv6SessionInfoGet();
    // The values from the reply consumed at creation.
    EXPECT_EQ(info->RefreshTimestampGet(), 50);
    EXPECT_EQ(std::vector<std::int64_t>({info->RxGet(), info->TxGet(), info->ReplyTimestampLastGet()}),
              (std::vector<std::int64_t>{1, 2, 40}));
    info->Refresh();
    EXPECT_EQ(info->RefreshTimestampGet(), 60);
    EXPECT_EQ(info->TxGet(), 3);
    // Rx is missing from the second reply and now throws; the old value of 1 is not kept.
    EXPECT_EQ(unavailable([&] { info->RxGet(); }), "The counter Rx is unavailable");
    EXPECT_EQ(unavailable([&] { info->ReplyTimestampLastGet(); }), "The counter Reply.Timestamp.Last is unavailable");
    // Names and values of unequal length, then a remote error: both fail and
    // leave the statistics of the last good refresh.
    EXPECT_EQ(runtimeErrorOf([&] { info->Refresh(); }), kMapMismatch);
    // The fourth reply is a remote TechnicalError.
    EXPECT_THROW(info->Refresh(), API::TechnicalError);
    EXPECT_EQ(info->RefreshTimestampGet(), 60);
    // Both failed refreshes left the statistics of the second reply in place.
    EXPECT_EQ(info->TxGet(), 3);
}

TEST_F(DHCPSessionInfoTest, DHCPv4RepeatedNameKeepsItsFirstValue) {
    start(R"({"replies": {"DHCPv4.SessionInfo.GetCurrentStats": [
        {"payload": {"LIST": [{"INT64": [50]}, {"LIST": [{"STRING": ["Tx", "Rx", "Tx", "Tx"]},
                                                         {"INT64": [1, 2, 3, 4]}]}]}, "once": true},
        {"payload": {"LIST": [{"INT64": [60]}, {"LIST": [{"STRING": ["Rx", "Rx", "Ack.Timestamp.Last"]},
                                                         {"INT64": [7, 8, 9]}]}]}, "once": true},
        {"payload": {"LIST": [{"INT64": [70]}, {"LIST": [{"STRING": ["Tx", "Tx"]}, {"INT64": [5]}]}]},
         "once": true}]}})");
    DHCPv4SessionInfo* info = dhcpv4()->DHCPv4SessionInfoGet();
    EXPECT_EQ(info->RefreshTimestampGet(), 50);
    // Tx appears three times with 1, 3 and 4; the first value, 1, wins.
    EXPECT_EQ(std::vector<std::int64_t>({info->TxGet(), info->RxGet()}), (std::vector<std::int64_t>{1, 2}));
    info->Refresh();
    EXPECT_EQ(info->RefreshTimestampGet(), 60);
    // Rx keeps 7 over the later 8.
    EXPECT_EQ(std::vector<std::int64_t>({info->RxGet(), info->AckTimestampLastGet()}),
              (std::vector<std::int64_t>{7, 9}));
    // Tx is absent from this reply, so it is not carried over from the last one.
    EXPECT_EQ(unavailable([&] { info->TxGet(); }), "The counter Tx is unavailable");
    // Names and values of unequal length still fail whole.
    EXPECT_EQ(runtimeErrorOf([&] { info->Refresh(); }), kMapMismatch);
    EXPECT_EQ(info->RefreshTimestampGet(), 60);
    EXPECT_EQ(info->RxGet(), 7);
}

TEST_F(DHCPSessionInfoTest, AFailedCreationKeepsNothingAndTheNextCallTriesAgain) {
    start(R"({"replies": {"DHCPv4.SessionInfo.CreateSessionInfo": {"error": "ConfigError", "message": "no",
                                                                  "once": true}}})");
    API::DHCPv4Protocol* d = dhcpv4();
    // The remote "ConfigError" arrives as API::ConfigError, and no session info is kept.
    EXPECT_THROW(d->DHCPv4SessionInfoGet(), API::ConfigError);
    mark();
    // The scripted error was used once, so this call creates the object anew.
    DHCPv4SessionInfo* info = d->DHCPv4SessionInfoGet();
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"DHCPv4.SessionInfo.CreateSessionInfo", {id(d)}},
                                                   {"DHCPv4.SessionInfo.GetCurrentStats", {id(info)}}}));
}

TEST_F(DHCPSessionInfoTest, TheDescriptionsNestUnderTheirClients) {
    start(R"({"replies": {
        "DHCPv4.SessionInfo.GetCurrentStats": {"payload": {"LIST": [{"INT64": [77]}, {"LIST": [
            {"STRING": ["Rx", "Tx", "Ack.Timestamp.Last"]}, {"INT64": [1, 2, 30]}]}]}},
        "DHCPv4.SessionInfo.GetSiAddr": {"payload": {"STRING": [""]}},
        "DHCPv4.SessionInfo.GetLeaseTime": {"payload": {"INT64": [90000000000]}},
        "DHCPv6.SessionInfo.GetCurrentStats": {"payload": {"LIST": [{"INT64": [88]}, {"LIST": [
            {"STRING": ["Rx", "Tx", "Solicit.Timestamp.Last"]}, {"INT64": [5, 6, 40]}]}]}}}})");
    API::DHCPv4Protocol* d4 = dhcpv4();
    DHCPv4SessionInfo* info4 = d4->DHCPv4SessionInfoGet();
    const std::string me = id(info4);
    mark();
    // The attributes print sorted by name. The empty SiAddr shows "(empty)", the lease time
    // 90000000000 prints as "90.00s", and counters missing from the reply show "(unavailable)".
    EXPECT_EQ(info4->DescriptionGet(),
              "DHCPv4SessionInfo: {\n  Ack.Timestamp.Last: 30\n  DHCPServer: (empty)\n"
              "  Discover.Timestamp.Last: (unavailable)\n  GiAddr: 0.0.0.0\n  LeaseTime: 90.00s\n"
              "  Offer.Timestamp.Last: (unavailable)\n  Refresh timestamp: 77\n"
              "  Request.Timestamp.Last: (unavailable)\n  Rx: 1\n  SiAddr: (empty)\n"
              "  TransactionID: 0\n  Tx: 2\n}\n");
    // The description refreshes first, then calls each lease getter once, in attribute name order;
    // GetDHCPOptions is never sent, as the options are not part of the description.
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"DHCPv4.SessionInfo.GetCurrentStats", {me}},
                                                   {"DHCPv4.SessionInfo.GetDHCPServerAddr", {me}},
                                                   {"DHCPv4.SessionInfo.GetGiAddr", {me}},
                                                   {"DHCPv4.SessionInfo.GetLeaseTime", {me}},
                                                   {"DHCPv4.SessionInfo.GetSiAddr", {me}},
                                                   {"DHCPv4.SessionInfo.GetTransactionID", {me}}}));

    DHCPv6SessionInfo* info6 = dhcpv6()->DHCPv6SessionInfoGet();
    // The DHCPv6 description shows statistics only and sends no lease requests.
    EXPECT_EQ(info6->DescriptionGet(),
              "DHCPv6SessionInfo: {\n  Advertise.Timestamp.Last: (unavailable)\n  Refresh timestamp: 88\n"
              "  Reply.Timestamp.Last: (unavailable)\n  Request.Timestamp.Last: (unavailable)\n  Rx: 5\n"
              "  Solicit.Timestamp.Last: 40\n  Tx: 6\n}\n");
}

TEST_F(DHCPSessionInfoTest, DestroyingThePortSendsNothingForTheDHCPObjects) {
    API::KestrixPort* p = port("00:11:22:33:44:55");
    const std::string portId = p->getRemoteId().toString();
    // Creates the DHCPv4 session info through the port's IPv4 layer, so there are DHCP objects
    // below the port when it is destroyed.
    p->Layer3IPv4Set()->ProtocolDhcpGet()->DHCPv4SessionInfoGet();
    mark();
    p->ServerGet()->PortDestroy(*p);
    // Waits until the server has logged the Port.Destroy message before the messages are compared.
    ASSERT_TRUE(server().waitJournal("Port.Destroy"));
    // Only the port's own destroy message goes out; the DHCP objects below it send nothing.
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"Port.Destroy", {portId}}}));
}

}  // namespace
