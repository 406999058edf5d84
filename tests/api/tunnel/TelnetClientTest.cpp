// Telnet clients against the simulated server: what each operation sends,
// what the proxy caches, and how refusals and odd answers reach the
// caller.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "api/port/KestrixPort.h"
#include "api/server/KestrixServer.h"
#include "api/tunnel/TelnetClient.h"
#include "support/ServerTestSupport.h"

namespace {

using namespace srvtest;
using API::TelnetClient;

// Each test builds its client through client(), which also stores the port that sentSince needs,
// so client() must come before sentSince.
class TelnetClientTest : public ConnectionTest {
protected:
    // A telnet client on a new IPv4 port of the current server.
    TelnetClient* client() {
        API::KestrixPort* port = connect(server())->PortCreate("trunk-1-1");
        port->Layer2EthIISet();
        port->Layer3IPv4Set();
        port_ = port;
        return port->ProtocolTelnetClientAdd();
    }
    // The journal's size as an index: the commands the server logs from this point on are the ones
    // CommandsSince returns for it.
    std::size_t mark() { return server().journal().size(); }
    // The commands since `from`, after a port command that the server
    // answers after anything sent before it.
    std::vector<std::string> sentSince(std::size_t from) {
        // Port.GetMDL acts as a barrier: once its reply is in, every command sent before it is in
        // the journal.
        port_->MDLGet();
        std::vector<std::string> names = CommandsSince(server(), from);
        // Drops the Port.GetMDL just sent, the last entry; a journal of [Telnet.Client.Destroy,
        // Port.GetMDL] gives [Telnet.Client.Destroy].
        names.pop_back();
        return names;
    }

    API::KestrixPort* port_ = nullptr;
};

// Three one-time replies give 0, 12 and 5 as they stand, 12 included, so the state is not
// range-checked; the fourth read, with those used up, gets 1 from the server's remaining reply.
TEST_F(TelnetClientTest, TheStateIsTheServersNumberUnchecked) {
    start(R"({"replies": {"Telnet.Client.GetConnectionState": [
        {"payload": {"INT32": [0]}, "once": true}, {"payload": {"INT32": [12]}, "once": true},
        {"payload": {"INT32": [5]}, "once": true}]}})");
    TelnetClient* telnet = client();
    std::vector<int> states;
    for (int i = 0; i < 4; ++i) states.push_back(static_cast<int>(telnet->ConnectionStateGet()));
    EXPECT_EQ(states, (std::vector<int>{0, 12, 5, 1}));
}

// The first set is accepted and cached; the refused second set leaves 2323 in the cache, and the
// following get answers from it without any command.
TEST_F(TelnetClientTest, ARefusedPortKeepsTheCachedOneAndAsksNothing) {
    start(R"({"replies": {"Telnet.Client.SetRemotePort": [{"code": 100, "once": true},
        {"error": "ConfigAttemptedDuringRun", "message": "open", "once": true}]}})");
    TelnetClient* telnet = client();
    telnet->RemotePortSet(2323);
    EXPECT_EQ(Raised([&] { telnet->RemotePortSet(24); }),
              "InProgressError: Config attempted during run. Info: open");
    const std::size_t from = mark();
    EXPECT_EQ(telnet->RemotePortGet(), 2323);
    EXPECT_EQ(sentSince(from), std::vector<std::string>{});
}

// An empty address is not cached, so each get asks the server again; after a set the value is
// cached and the third get sends nothing, leaving two gets and one set in the journal.
TEST_F(TelnetClientTest, AnEmptyAddressAnswerIsAskedForAgain) {
    start(R"({"replies": {"Telnet.Client.GetRemoteAddress": {"payload": {"STRING": [""]}}}})");
    TelnetClient* telnet = client();
    const std::string id = Id(*telnet);
    const std::size_t from = mark();
    EXPECT_EQ(telnet->RemoteAddressGet(), "");
    EXPECT_EQ(telnet->RemoteAddressGet(), "");
    telnet->RemoteAddressSet("127.0.0.1");
    EXPECT_EQ(telnet->RemoteAddressGet(), "127.0.0.1");
    EXPECT_EQ(sentSince(from), (std::vector<std::string>{"Telnet.Client.GetRemoteAddress [" + id + "]",
                                                         "Telnet.Client.GetRemoteAddress [" + id + "]",
                                                         "Telnet.Client.SetRemoteAddress [" + id + "] [127.0.0.1]"}));
}

// The first refresh stores 7 and 9; the second answer has one element, so reading the second
// throws std::out_of_range and the stored counters stay 7 and 9.
TEST_F(TelnetClientTest, AShortCounterAnswerFailsAndKeepsTheCounters) {
    start(R"({"replies": {"Telnet.Client.GetByteCounters": [
        {"payload": {"LIST": [{"INT64": [7]}, {"INT64": [9]}]}, "once": true},
        {"payload": {"LIST": [{"INT64": [8]}]}, "once": true}]}})");
    TelnetClient* telnet = client();
    telnet->Refresh();
    EXPECT_THROW(telnet->Refresh(), std::out_of_range);
    EXPECT_EQ(std::make_pair(telnet->RxBytesGet(), telnet->TxBytesGet()), std::make_pair(7LL, 9LL));
}

// A NUL and a 0xff byte pass both ways: Receive yields the three bytes x, NUL, y, and the refused
// Send still reaches the journal with its bytes unchanged as argument 1.
TEST_F(TelnetClientTest, ByteDataTravelsUnchangedBothWays) {
    const std::string bytes("a\0b\xff\n", 5);
    start(R"({"replies": {"Telnet.Client.Receive": {"payload": {"STRING": ["x\u0000y"]}}}})");
    TelnetClient* telnet = client();
    EXPECT_EQ(telnet->Receive(), std::string("x\0y", 3));
    EXPECT_EQ(Raised([&] { telnet->Send(bytes); }),
              "ConfigError: Session is not available: telnet client " + Id(*telnet) + " has no session open");
    const std::vector<Json> sent = server().journal("Telnet.Client.Send");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(JournalArgs(sent[0]).at(1), bytes);
}

// With both commands removed, Open throws UnsupportedFeature, while Close neither throws nor sends
// anything.
TEST_F(TelnetClientTest, MissingCommandsFailAsUnsupportedAndCloseStaysQuiet) {
    start(R"({"remove_commands": ["Telnet.Client.Open", "Telnet.Client.Close"]})");
    TelnetClient* telnet = client();
    const std::size_t from = mark();
    EXPECT_EQ(Raised([&] { telnet->Open(); }),
              "UnsupportedFeature: Feature not supported by Kestrix server: Telnet.Client.Open. Please update your "
              "server.");
    telnet->Close();
    EXPECT_EQ(sentSince(from), std::vector<std::string>{});
}

// The client belongs to the first server, which start() replaces; Close returns without throwing,
// and the new server's journal does not grow.
TEST_F(TelnetClientTest, CloseOverAFailedConnectionReturns) {
    TelnetClient* telnet = client();
    start();  // the first server goes away
    const std::size_t before = server().journal().size();
    telnet->Close();
    EXPECT_EQ(server().journal().size(), before);
}

// Removal sends exactly one Telnet.Client.Destroy and empties the port's list of telnet clients.
TEST_F(TelnetClientTest, RemovingSendsOneDestroy) {
    TelnetClient* telnet = client();
    const std::string id = Id(*telnet);
    const std::size_t from = mark();
    port_->ProtocolTelnetClientRemove(*telnet);
    EXPECT_TRUE(port_->ProtocolTelnetClientGet().empty());
    EXPECT_EQ(sentSince(from), std::vector<std::string>{"Telnet.Client.Destroy [" + id + "]"});
}

}  // namespace
