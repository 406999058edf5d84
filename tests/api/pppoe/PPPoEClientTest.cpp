// PPPoE clients on a port end to end against the simulated server: the
// layer-2 guard, what is sent (and not sent) over the client's life, its
// PPP protocol child and the server's refusals.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Proxy.h"
#include "api/port/KestrixPort.h"
#include "api/pppoe/PPPProtocol.h"
#include "api/pppoe/PPPoEClient.h"
#include "api/server/KestrixServer.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"

namespace {

using namespace srvtest;
using API::KestrixPort;
using API::PPPoEClient;
namespace PE = API::PrivateExceptions;

class PPPoEClientTest : public ConnectionTest {
protected:
    // Creates the port "trunk-1-1" on the first call and caches it in port_, so every later call
    // in the same test returns the same port without sending anything.
    KestrixPort* port() {
        if (!port_) port_ = connect(server())->PortCreate("trunk-1-1");
        return port_;
    }
    // The names of the commands journaled from entry `from` on.
    std::vector<std::string> commandsFrom(std::size_t from) {
        // Reads the whole journal on each call and keeps only the names from index `from` on. A
        // `from` at or past the end gives an empty list.
        std::vector<std::string> names;
        const std::vector<Json> entries = server().journal();
        for (std::size_t i = from; i < entries.size(); ++i) names.push_back(entries[i]["command"].asString());
        return names;
    }

private:
    // Stays null until port() is first called.
    KestrixPort* port_ = nullptr;
};

TEST_F(PPPoEClientTest, WithoutALayerTwoNothingIsCreatedNorSent) {
    KestrixPort* p = port();
    // Taking the journal size here means the final check sees only what the failed adds and the
    // probe below sent.
    const std::size_t before = server().journal().size();
    // With no layer 2 set, the add fails on the client side with the public name ConfigError.
    EXPECT_EQ(Raised([&] { p->Layer25PPPoEAdd(); }), "ConfigError: Layer 2 not set");
    // The same refusal is also catchable as its private class Layer2NotSet.
    EXPECT_THROW(p->Layer25PPPoEAdd(), PE::Layer2NotSet);
    EXPECT_TRUE(p->Layer25PPPoEGet().empty());
    p->MDLGet();  // answered after anything sent before it
    // The only entry is the probe, so neither refused add sent a command.
    EXPECT_EQ(commandsFrom(before), std::vector<std::string>{"Port.GetMDL"});
}

TEST_F(PPPoEClientTest, AddGetRemoveSendOnlyTheCreatesAndTheClientsGoWithThePort) {
    KestrixPort* p = port();
    // The port's remote id is what each create must carry as its only argument.
    const std::string portId = p->getRemoteId().toString();
    p->Layer2EthIISet();
    // The mark is taken after Layer2EthIISet, so the layer-2 command is left out of the final
    // comparison.
    const std::size_t before = server().journal().size();

    PPPoEClient* a = p->Layer25PPPoEAdd();
    PPPoEClient* b = p->Layer25PPPoEAdd();
    PPPoEClient* c = p->Layer25PPPoEAdd();
    // Clients are listed in the order they were added.
    EXPECT_EQ(p->Layer25PPPoEGet(), (std::vector<PPPoEClient*>{a, b, c}));
    EXPECT_EQ(&a->PortGet(), p);
    EXPECT_NE(a->getRemoteId().toString(), b->getRemoteId().toString());
    for (const Json& create : server().journal("PPPoE.Client.Create")) {
        EXPECT_EQ(JournalArgs(create), std::vector<std::string>{portId});
    }

    // Removing a client sends nothing: the final journal holds only the three creates and the
    // port's destroy.
    p->Layer25PPPoERemove(*b);
    EXPECT_EQ(p->Layer25PPPoEGet(), (std::vector<PPPoEClient*>{a, c}));
    p->Layer25PPPoERemove(*b);  // no longer listed: nothing happens
    EXPECT_EQ(p->Layer25PPPoEGet(), (std::vector<PPPoEClient*>{a, c}));

    // Destroying the port takes its clients with it, and no per-client destroy command is
    // journaled.
    p->ServerGet()->PortDestroy(*p);
    // The comparison below needs Port.Destroy in the journal, so the test waits for it first.
    ASSERT_TRUE(server().waitJournal("Port.Destroy"));
    EXPECT_EQ(commandsFrom(before), (std::vector<std::string>{"PPPoE.Client.Create", "PPPoE.Client.Create",
                                                              "PPPoE.Client.Create", "Port.Destroy"}));
}

TEST_F(PPPoEClientTest, ThePPPProtocolChildLivesAsLongAsItsClient) {
    KestrixPort* p = port();
    p->Layer2EthIISet();
    PPPoEClient* client = p->Layer25PPPoEAdd();
    // Each client gets exactly one PPPProtocol child when it is added.
    const std::vector<API::PPPProtocol*> children = client->GetChildrenByType<API::PPPProtocol>();
    ASSERT_EQ(children.size(), 1u);
    API::PPPProtocol* ppp = children[0];
    EXPECT_EQ(ppp->ParentGet(), client);
    EXPECT_EQ(&ppp->ClientGet(), client);
    EXPECT_EQ(&ppp->PortGet(), p);
    // The description nests the child's block inside the client's block.
    EXPECT_EQ(client->DescriptionGet(), "PPPoEClient: {\n  PPPProtocol: {\n  }\n}\n");

    // The proxy handle outlives the child, so its get() turning null shows the child was released
    // with its client.
    const proxy::Proxy<API::PPPProtocol> handle(ppp);
    const std::size_t before = server().journal().size();
    // Removing the client releases its child as well, and the probe below shows nothing was sent
    // for either.
    p->Layer25PPPoERemove(*client);
    EXPECT_EQ(handle.get(), nullptr);
    p->MDLGet();  // answered after anything sent before it
    EXPECT_EQ(commandsFrom(before), std::vector<std::string>{"Port.GetMDL"});
}

TEST_F(PPPoEClientTest, ThePortReleasesItsClientsAfterLayerThreeAndBeforeItsVlanTags) {
    KestrixPort* p = port();
    p->Layer2EthIISet();
    p->Layer25VlanAdd();
    p->Layer25PPPoEAdd();
    p->Layer3IPv4Set();
    std::vector<std::string> finalized;
    {
        // Captures TRACE lines only while PortDestroy runs. The scope ends before the checks.
        omtest::LogCapture log(Orvanta::Logging::TRACE);
        p->ServerGet()->PortDestroy(*p);
        const std::string prefix = "Finalizing API::ChildObject<API::";
        for (const auto& line : log.lines()) {
            // rfind(prefix, 0) == 0 is a starts-with test, so only finalization lines are kept.
            if (line.second.rfind(prefix, 0) != 0) continue;
            // Cuts out the type between the prefix and the first '>'. For example, "Finalizing
            // API::ChildObject<API::VLANTag>…" yields "VLANTag".
            finalized.push_back(line.second.substr(prefix.size(), line.second.find('>') - prefix.size()));
        }
    }
    // The port finalizes first, then layer 3, then the client followed by its PPP child, then the
    // VLAN tag, and layer 2 last.
    EXPECT_EQ(finalized, (std::vector<std::string>{"KestrixPort", "Layer3Configuration", "PPPoEClient", "PPPProtocol",
                                                   "VLANTag", "Layer2Configuration"}));
}

TEST_F(PPPoEClientTest, TheServersRefusalsArriveAsTheirClassesAndLeaveTheListUnchanged) {
    // The three one-time error replies are used up in order by the first three creates. The fourth
    // create gets the server's normal reply.
    start(R"({"replies": {"PPPoE.Client.Create": [
        {"error": "PPPoEServiceNameError", "message": "isp-a", "once": true},
        {"error": "PPPoEDiscoveryTimeout", "message": "no offer", "once": true},
        {"error": "MaxVLANCountExceeded", "message": "2", "once": true}]}})");
    // Pairs a check of the private exception class with the expected "<public name>: <message>"
    // text.
    struct Refusal {
        std::function<bool(const API::Exception&)> isExpectedClass;
        std::string text;  // "<public name>: <message>"
    };
    const std::vector<Refusal> refusals = {
        {[](const API::Exception& e) { return dynamic_cast<const PE::PPPoEServiceNameError*>(&e) != nullptr; },
         "ConfigError: PPPoE service name error: isp-a"},
        {[](const API::Exception& e) { return dynamic_cast<const PE::PPPoEDiscoveryTimeout*>(&e) != nullptr; },
         "InitializationError: PPPoE discovery timed out. Info: no offer"},
        {[](const API::Exception& e) { return dynamic_cast<const PE::MaxVLANCountExceeded*>(&e) != nullptr; },
         "ConfigError: Too many VLAN tags. Maximum allowed number of VLAN tags is 2."},
    };
    KestrixPort* p = port();
    p->Layer2EthIISet();
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.text);
        try {
            p->Layer25PPPoEAdd();
            ADD_FAILURE() << "no exception";
        } catch (const API::Exception& e) {
            EXPECT_TRUE(refusal.isExpectedClass(e));
            // The public name and the message are derived from the server's error name and its
            // message text.
            EXPECT_EQ(e.GetPublicName() + ": " + e.getMessage(), refusal.text);
            // Each refusal records the host of the server that raised it.
            EXPECT_EQ(e.GetServer(), server().host());
        }
        // A refused create leaves the port's client list unchanged.
        EXPECT_TRUE(p->Layer25PPPoEGet().empty());
    }
    EXPECT_NE(p->Layer25PPPoEAdd(), nullptr);
    EXPECT_EQ(p->Layer25PPPoEGet().size(), 1u);
    // Four creates are journaled, three refused and one accepted, so each refusal came from the
    // server rather than from a check before sending.
    EXPECT_EQ(server().journal("PPPoE.Client.Create").size(), 4u);
}

}  // namespace
