// The traffic-server connection end to end against the simulated server:
// connecting and its failures, service information, inventory and naming,
// error translation, server-wide operations, users and teardown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "api/capture/PacketDump.h"
#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "api/monitor/InterfaceMonitor.h"
#include "api/port/KestrixPort.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixServer.h"
#include "api/server/KestrixServerServiceInfo.h"
#include "api/server/PhysicalInterface.h"
#include "api/server/User.h"
#include "communication/Exceptions.h"
#include "support/FixedPortLock.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"

namespace {

using namespace srvtest;
using API::KestrixServer;
using API::LinkStatus;
using API::LinkType;
using API::PhysicalInterfaceType;
using kestrix::testserver::Options;
using kestrix::testserver::TestServer;
using Orvanta::Logging::LogLine;

// Keeps only the lines logged at the given level, in the order in which they were logged.
std::vector<std::string> Lines(const omtest::LogCapture& log, Orvanta::Logging::LogLevel level) {
    std::vector<std::string> lines;
    for (const LogLine& line : log.lines()) {
        if (line.first == level) lines.push_back(line.second);
    }
    return lines;
}

// Every command that destroys a server-side object.
bool IsDestroyCommand(const std::string& command) {
    const std::string suffix = ".Destroy";
    // The name must be longer than the suffix, so ".Destroy" alone does not count; "Port.Destroy"
    // does.
    return command.size() > suffix.size() && command.compare(command.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// ---- Connecting ---------------------------------------------------------------

TEST_F(ConnectionTest, ConnectsWithTheDefaultPortAndTimeout) {
    Options options;
    options.host = "127.0.0.1";
    // The test owns port 9002 and expects ConnectionPortNumberGet to report 9002, so it relies on
    // the default being that port.
    options.port = API::Kestrix::kDefaultServerPort;
    options.keepJournal = true;
    fixedport::Lock lock(9002);
    // If another run holds the lock, the test reports the port as unavailable and does not fail.
    if (!lock.held()) FIXED_PORT_UNAVAILABLE(lock.failure());
    std::unique_ptr<TestServer> server;
    try {
        // The server's constructor throws when it cannot take the port; the report names whoever
        // holds it.
        server = std::make_unique<TestServer>(options);
    } catch (const std::exception& e) {
        FIXED_PORT_UNAVAILABLE(fixedport::HeldElsewhere(9002) + ": " + e.what());
    }
    // The run loop has its own thread; it ends only through stop, and it is joined at the end of
    // the test.
    std::thread loop([&] { server->run(); });

    // With only a host given, the add uses the default port and time-out.
    KestrixServer* connection = root().ServerAdd("127.0.0.1");
    EXPECT_EQ(root().ServerCount(), 1);
    EXPECT_EQ(root().ServerGet(), std::vector<KestrixServer*>{connection});
    EXPECT_EQ(connection->ServiceInfoGet()->ConnectionPortNumberGet(), 9002);
    EXPECT_EQ(connection->InterfaceNamesGet(),
              (std::vector<std::string>{"trunk-1-1", "trunk-1-2", "trunk-1-3", "trunk-1-4", "nontrunk-1"}));
    std::vector<std::string> commands;
    for (const Json& entry : server->journal()) commands.push_back(entry["command"].asString());
    // The set-up sends exactly two requests: the command list, then the interface inventory.
    EXPECT_EQ(commands, (std::vector<std::string>{"RPC.Server.GetCommands", "Server.GetInterfaces"}));

    // The root is released while the server still runs, then the loop is stopped and joined.
    releaseRoot();
    server->stop();
    loop.join();
}

// A port outside 0-65535 or a host text with a zero byte would reach
// another address than the one given; both are refused before connecting.
TEST_F(ConnectionTest, BadConnectionArgumentsAreRefusedBeforeConnecting) {
    InProcessServer& s = server();
    const std::string host = s.host();
    // A zero byte is placed inside the host text; a what() read as a C string ends at it, which is
    // why the expected message shows only the host.
    const std::string cutHost = host + std::string(1, '\0') + "junk";
    struct Case {
        std::string host;
        long long port;
        const char* type;  // the exception's public name
        std::string what;
    };
    // Ports at s.port() ± 65536 would wrap to s.port() if cut to 16 bits; for example 40000 +
    // 65536 = 105536, which leaves remainder 40000.
    const Case cases[] = {
        {host, s.port() + 65536LL, "InvalidPortNumber", "Invalid port number " + std::to_string(s.port() + 65536)},
        {host, 65536, "InvalidPortNumber", "Invalid port number 65536"},
        {host, -1, "InvalidPortNumber", "Invalid port number -1"},
        {host, -65536LL + s.port(), "InvalidPortNumber", "Invalid port number " + std::to_string(s.port() - 65536)},
        {cutHost, s.port(), "InvalidArgumentException", "Invalid argument: " + host},
    };
    for (const Case& c : cases) {
        for (bool rendezvous : {false, true}) {
            SCOPED_TRACE(std::to_string(c.port) + (rendezvous ? " RallexAdd" : " ServerAdd"));
            try {
                if (rendezvous) {
                    // The values are narrowed to int, which every case fits, before being handed
                    // to the add.
                    root().RallexAdd(c.host, static_cast<int>(c.port), kTimeout);
                } else {
                    root().ServerAdd(c.host, static_cast<int>(c.port), kTimeout);
                }
                ADD_FAILURE() << "accepted";
            } catch (const API::ConfigError& e) {
                // GetCode yields the public name listed in the case.
                EXPECT_EQ(e.GetCode(), c.type);
                EXPECT_EQ(std::string(e.what()), c.what);
            }
        }
    }
    EXPECT_EQ(root().ServerCount(), 0);
    EXPECT_EQ(root().RallexGet().size(), 0u);
    // None of the refused adds reached the server.
    EXPECT_EQ(s.journal().size(), 0u) << "nothing connected";
    // The bounds themselves are ports: 0 reaches the connect (and fails there).
    try {
        // Port 0 passes validation and fails only at the connect, as KestrixServerUnreachable.
        root().ServerAdd(host, 0, kTimeout);
        FAIL() << "connected to port 0";
    } catch (const API::KestrixServerUnreachable& e) {
        EXPECT_EQ(std::string(e.what()), "Failed to connect with the Kestrix server: " + host + ":0");
    }
}

// The time-out covers the whole set-up: a server that accepts and then
// never answers fails the call once it has passed, whichever request it
// leaves unanswered.
TEST_F(ConnectionTest, SetUpTimeOutCoversEveryRequestUntilTheCallReturns) {
    // One second, as named, passed as the call's time-out.
    constexpr long long kOneSecond = 1000000000LL;
    // A rendezvous server's set-up is its command list alone.
    for (int answered : {0, 1}) {
        for (bool rendezvous : {false, true}) {
            // A rendezvous set-up has a single request, so it has no case that answers one.
            if (rendezvous && answered > 0) continue;
            SCOPED_TRACE(std::to_string(answered) + (rendezvous ? " RallexAdd" : " ServerAdd"));
            InProcessServer& s = start(R"({"silent_after": )" + std::to_string(answered) + "}");
            const std::string address = "127.0.0.1:" + std::to_string(s.port());
            // The call runs on its own thread, so a set-up that ignores its time-out shows up as a
            // timed wait rather than a hung test.
            std::future<std::string> failure = std::async(std::launch::async, [&]() -> std::string {
                try {
                    if (rendezvous) {
                        root().RallexAdd(s.host(), s.port(), kOneSecond);
                    } else {
                        root().ServerAdd(s.host(), s.port(), kOneSecond);
                    }
                    return "connected";
                } catch (const API::Exception& e) {
                    return e.GetCode() + ": " + e.what();
                }
            });
            if (failure.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
                // Stopping the server ends the wait, so failure.get() below returns.
                s.stop();  // ends the wait that the time-out did not
                ADD_FAILURE() << "the set-up waited past its time-out";
            }
            const std::string expected =
                rendezvous ? "RallexUnreachable: Failed to connect with the Rallex: " + address
                           : "KestrixServerUnreachable: Failed to connect with the Kestrix server: " + address;
            EXPECT_EQ(failure.get(), expected);
            // A timed-out set-up leaves neither list with an entry.
            EXPECT_EQ(root().ServerCount(), 0);
            EXPECT_EQ(root().RallexGet().size(), 0u);
        }
    }
}

TEST_F(ConnectionTest, ClosedPortIsUnreachableWithoutProbing) {
    fixedport::Lock lock(9001);
    if (!lock.held()) FIXED_PORT_UNAVAILABLE(lock.failure());
    // Listens on 9001 and records any contact, so a probe of that port can be detected.
    Listener old(9001);
    if (!old.ok()) FIXED_PORT_UNAVAILABLE(fixedport::HeldElsewhere(9001));
    // The add targets a port with nothing on it, so the connect itself is refused.
    const unsigned short closed = ClosedPort();
    try {
        root().ServerAdd("127.0.0.1", closed, kTimeout);
        FAIL() << "connected to a closed port";
    } catch (const API::KestrixServerUnreachable& e) {
        EXPECT_EQ(e.getInfo(), "127.0.0.1:" + std::to_string(closed));
    }
    // A refused connect is reported as unreachable at once, with no probe of 9001.
    EXPECT_FALSE(old.contacted()) << "port 9001 was probed";
    EXPECT_EQ(root().ServerCount(), 0);
}

// A server that closes the connection during the set-up, at the command
// list or right after it (at the inventory), leaves it unusable: a traffic
// server's set-up then asks port 9001 whether an older server runs there,
// a rendezvous server's asks nothing.
TEST_F(ConnectionTest, ServerClosingTheConnectionDuringSetUpIsAnOlderServerOrUnreachable) {
    struct Case {
        int closeAfter;
        bool rendezvous;
        bool olderServer;   // something takes connections on port 9001
        std::string error;  // class, what() and [info]; PORT stands for the server's port
        bool probed;
    };
    const std::string unreachable =
        "API::KestrixServerUnreachable: Failed to connect with the Kestrix server: 127.0.0.1:PORT [127.0.0.1:PORT]";
    const std::string older =
        "API::KestrixServerIncompatible: Kestrix server 1.x is not compatible with 2.x client. Please update your "
        "server to 2.x.. Info: 127.0.0.1 [127.0.0.1]";
    const std::string rendezvous =
        "API::RallexUnreachable: Failed to connect with the Rallex: 127.0.0.1:PORT [127.0.0.1:PORT]";
    // Traffic server with a listener on 9001: incompatible, and the listener is probed. Without
    // it: unreachable, no probe. Rendezvous: always unreachable and never probed.
    const std::vector<Case> cases = {
        {0, false, true, older, true},          {1, false, true, older, true},
        {0, false, false, unreachable, false},  {1, false, false, unreachable, false},
        {0, true, true, rendezvous, false},     {0, true, false, rendezvous, false},
    };
    fixedport::Lock lock(9001);
    if (!lock.held()) FIXED_PORT_UNAVAILABLE(lock.failure());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.closeAfter) + (c.rendezvous ? " RallexAdd" : " ServerAdd") +
                     (c.olderServer ? " beside an older server" : ""));
        Listener old(9001);
        if (!old.ok()) FIXED_PORT_UNAVAILABLE(fixedport::HeldElsewhere(9001));
        // Closing the listener makes 9001 refuse connections for the cases without an older
        // server.
        if (!c.olderServer) old.close();  // refuses connections now
        // close_after 0 closes at the command list; close_after 1 closes at the inventory.
        InProcessServer& s = start(R"({"close_after": )" + std::to_string(c.closeAfter) + "}");
        std::string failure = "connected";
        try {
            if (c.rendezvous) {
                root().RallexAdd(s.host(), s.port(), kTimeout);
            } else {
                root().ServerAdd(s.host(), s.port(), kTimeout);
            }
        } catch (const API::Exception& e) {
            // API exceptions add their info in brackets, while other exceptions show only their
            // text.
            failure = API::Demangle(typeid(e).name()) + ": " + e.what() + " [" + e.getInfo() + "]";
        } catch (const std::exception& e) {
            failure = API::Demangle(typeid(e).name()) + ": " + e.what();
        }
        std::string expected = c.error;
        // Every PORT placeholder is replaced, because the expected texts contain two of them.
        for (std::size_t at; (at = expected.find("PORT")) != std::string::npos;) {
            expected.replace(at, 4, std::to_string(s.port()));
        }
        EXPECT_EQ(failure, expected);
        // Contact is checked only while the listener still accepts connections.
        if (c.olderServer) EXPECT_EQ(old.contacted(), c.probed);
        std::vector<std::string> commands;
        for (const Json& entry : s.journal()) commands.push_back(entry["command"].asString());
        const std::vector<std::string> setUp = {"RPC.Server.GetCommands", "Server.GetInterfaces"};
        // The journal holds the set-up requests up to and including the one at which the server
        // closed: one for close_after 0, both for close_after 1.
        EXPECT_EQ(commands, std::vector<std::string>(setUp.begin(), setUp.begin() + c.closeAfter + 1));
        EXPECT_EQ(root().ServerCount(), 0);
        EXPECT_EQ(root().RallexGet().size(), 0u);
    }
}

TEST_F(ConnectionTest, RemoteErrorWhileReadingTheInventoryIsNotTranslated) {
    // The inventory request fails with a remote error name and message.
    InProcessServer& s = start(R"({"replies": {"Server.GetInterfaces": {"error": "BadFilter", "message": "no"}}})");
    try {
        connect(s);
        FAIL();
    } catch (const API::Exception&) {
        FAIL() << "translated before the error table was installed";
    } catch (const Orvanta::RPC::Exception& e) {
        // The raw RPC exception carries the remote name as what() and the message separately.
        EXPECT_STREQ(e.what(), "BadFilter");
        EXPECT_EQ(e.getMessage(), "no");
    }
    // A failed set-up leaves the server list empty.
    EXPECT_EQ(root().ServerCount(), 0);
}

// ---- Service information --------------------------------------------------------

struct IdentityCase {
    const char* label;
    std::string scenario;
    std::string type, series, machineId, serviceId;
    // Maps each command to the number of times the server should have received it across both
    // rounds.
    std::map<std::string, size_t> sent;  // journal count per identity command
    // The exact WARNING lines expected, in order.
    std::vector<std::string> warnings;
};

TEST_F(ConnectionTest, ServiceInformationFallsBackAndAsksEachQueryAtMostOnce) {
    // A newer server answers service type and series and is never sent GetType; without either
    // command the set-up falls back to one GetType, whose text is split at the first blank.
    const std::vector<IdentityCase> cases = {
        {"newer server", "{}", "KestrixServer", "Simulated", "simulated-machine-1", "simulated-service-1",
         {{"Server.GetServiceType", 1}, {"Server.GetSeries", 1}, {"Server.GetType", 0}, {"Server.GetMachineId", 1},
          {"Server.GetServiceID", 1}},
         {}},
        {"no series command", R"({"remove_commands": ["Server.GetSeries"]})", "KestrixServer", "Simulated",
         "simulated-machine-1", "simulated-service-1",
         {{"Server.GetServiceType", 0}, {"Server.GetSeries", 0}, {"Server.GetType", 1}},
         {}},
        {"no service type command", R"({"remove_commands": ["Server.GetServiceType"]})", "KestrixServer",
         "Simulated", "simulated-machine-1", "simulated-service-1",
         {{"Server.GetServiceType", 0}, {"Server.GetSeries", 0}, {"Server.GetType", 1}},
         {}},
        {"no identity commands", R"({"remove_commands": ["Server.GetMachineId", "Server.GetServiceID"]})",
         "KestrixServer", "Simulated", "127.0.0.1", "KestrixServer:127.0.0.1",
         {{"Server.GetMachineId", 0}, {"Server.GetServiceID", 0}, {"Server.GetServiceType", 1}},
         {}},
        {"one word", R"({"remove_commands": ["Server.GetSeries"], "identity": {"type_text": "Solo"}})", "Solo",
         "Solo", "simulated-machine-1", "simulated-service-1", {{"Server.GetType", 1}},
         {"Unable to parse Server type and series 'Solo'"}},
        {"trailing blanks", R"({"remove_commands": ["Server.GetSeries"], "identity": {"type_text": "Kx   "}})",
         "Kx", "UNKNOWN", "simulated-machine-1", "simulated-service-1", {{"Server.GetType", 1}},
         {"Server series unavailable in type string 'Kx   '"}},
        {"blanks inside", R"({"remove_commands": ["Server.GetSeries"], "identity": {"type_text": "Kx  Big  Box "}})",
         "Kx", "Big  Box ", "simulated-machine-1", "simulated-service-1", {{"Server.GetType", 1}},
         {}},
        {"leading blank", R"({"remove_commands": ["Server.GetSeries"], "identity": {"type_text": " Lone"}})", "",
         "Lone", "simulated-machine-1", "simulated-service-1", {{"Server.GetType", 1}},
         {}},
    };
    // Each case starts its own server, so its journal counts only that case's requests.
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(c.label);
        InProcessServer& s = start(c.scenario);
        API::KestrixServerServiceInfo* info = connect(s)->ServiceInfoGet();
        omtest::LogCapture log(Orvanta::Logging::WARNING);
        // The second round must be answered from the values already read; the counts below check
        // that each query was sent at most once.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(info->TypeGet(), c.type);
            EXPECT_EQ(info->SeriesGet(), c.series);
            EXPECT_EQ(info->MachineIDGet(), c.machineId);
            EXPECT_EQ(info->ServiceIDGet(), c.serviceId);
            EXPECT_EQ(info->VersionGet(), "2.24.0");
        }
        EXPECT_EQ(Lines(log, Orvanta::Logging::WARNING), c.warnings);
        for (const auto& expected : c.sent) EXPECT_EQ(s.journal(expected.first).size(), expected.second) << expected.first;
        // The version is asked once in every case, whatever the fallbacks.
        EXPECT_EQ(s.journal("Server.GetVersion").size(), 1u);
        EXPECT_EQ(info->ConnectionHostGet(), "127.0.0.1");
        EXPECT_EQ(info->ManagementIPAddressGet(), std::vector<std::string>{"127.0.0.1"});
        // Each case removes its connection, so the next one starts with an empty list.
        root().ServerRemoveAll();
    }
}

TEST_F(ConnectionTest, DescribingServiceInformationAsksOnceAndShowsEveryFact) {
    InProcessServer& s = server();
    API::KestrixServerServiceInfo* info = connect(s)->ServiceInfoGet();
    const std::string first = info->DescriptionGet();
    // The number of requests after the first description, used to show the second one sends none.
    const size_t sent = s.journal().size();
    EXPECT_EQ(info->DescriptionGet(), first);
    EXPECT_EQ(s.journal().size(), sent);
    for (const char* line : {"Connection.Host: 127.0.0.1", "Connection.IPAddress: 127.0.0.1", "MachineID: simulated-machine-1",
                             "Management.IPAddress: 127.0.0.1", "Series: Simulated", "ServiceID: simulated-service-1",
                             "Type: KestrixServer", "Version: 2.24.0"}) {
        // Each fact is checked as a substring, so the line order and any other lines do not
        // matter.
        EXPECT_NE(first.find(line), std::string::npos) << line << " in\n" << first;
    }
}

TEST_F(ConnectionTest, MissingVersionCommandIsAnUnsupportedFeature) {
    InProcessServer& s = start(R"({"remove_commands": ["Server.GetVersion"]})");
    API::KestrixServerServiceInfo* info = connect(s)->ServiceInfoGet();
    try {
        // With GetVersion removed, the version query fails without sending a request.
        info->VersionGet();
        FAIL();
    } catch (const API::UnsupportedFeature& e) {
        // The info names the missing command and asks for a server update.
        EXPECT_EQ(e.getInfo(), "Server.GetVersion. Please update your server.");
        EXPECT_EQ(e.GetServer(), "127.0.0.1");
    }
}

// ---- Inventory ------------------------------------------------------------------

TEST_F(ConnectionTest, InterfacesAreNamedPerTypeInReplyOrder) {
    // Naming is per type in reply order: the unknown "bogus" and the case-differing "Trunk" get no
    // name, so the later trunk becomes trunk-2-1 and the usb entry usb-1.
    InProcessServer& s = start(R"({"inventory": [
        {"type": "trunk", "interfaces": 2, "mac": "m1"},
        {"type": "nontrunk", "mac": "m2", "link_status": "unplugged"},
        {"type": "bogus", "mac": "m3"},
        {"type": "Trunk", "interfaces": 1, "mac": "m4"},
        {"type": "trunk", "interfaces": 1, "mac": "m5"},
        {"type": "usb", "mac": "m6", "vendor": "V", "product": "P"}]})");
    omtest::LogCapture log(Orvanta::Logging::ERROR);
    KestrixServer* connection = connect(s);

    EXPECT_EQ(connection->InterfaceNamesGet(),
              (std::vector<std::string>{"trunk-1-1", "trunk-1-2", "nontrunk-1", "trunk-2-1", "usb-1"}));
    // Each unnamed entry logs two ERROR lines: its type and address, then a request to update the
    // client.
    EXPECT_EQ(Lines(log, Orvanta::Logging::ERROR),
              (std::vector<std::string>{"Failed to generate name for interface of type bogus. Interface address: m3",
                                        "Please update your client to use this interface.",
                                        "Failed to generate name for interface of type Trunk. Interface address: m4",
                                        "Please update your client to use this interface."}));

    const std::vector<API::PhysicalInterface*> physical = connection->PhysicalInterfacesGet();
    // The two unnamed entries are left out, so four physical interfaces remain, with ids 0 to 3 in
    // list order.
    ASSERT_EQ(physical.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(physical[i]->IdGet(), i);
    EXPECT_EQ(physical[1]->LinkStatusGet(), LinkStatus::Unplugged);
    EXPECT_EQ(physical[3]->LinkTypeGet(), LinkType::USB);
    EXPECT_EQ(physical[3]->VendorNameGet(), "V");
    EXPECT_EQ(physical[3]->ProductNameGet(), "P");
    EXPECT_EQ(connection->PhysicalInterfacesGetByType(PhysicalInterfaceType::Trunk),
              (std::vector<API::PhysicalInterface*>{physical[0], physical[2]}));
    // A type value outside the listed kinds matches nothing and yields an empty list.
    EXPECT_TRUE(connection->PhysicalInterfacesGetByType(static_cast<PhysicalInterfaceType>(7)).empty());
    EXPECT_EQ(physical[0]->KestrixInterfaceCountGet(), 2u);

    API::KestrixInterface* second = connection->InterfaceGetByName("trunk-1-2");
    EXPECT_EQ(second->PortIdGet(), 2);
    EXPECT_EQ(second->GetPhysicalInterface(), physical[0]);
    EXPECT_EQ(connection->InterfaceGetByName("nontrunk-1")->PortIdGet(), 0);
    try {
        // "trunk-1" names no logical interface, so the lookup throws with the requested name as
        // info.
        connection->InterfaceGetByName("trunk-1");
        FAIL();
    } catch (const API::PrivateExceptions::UnknownKestrixInterface& e) {
        EXPECT_EQ(e.getInfo(), "trunk-1");
    }
    const std::string description = physical[0]->DescriptionGet();
    EXPECT_NE(description.find("NumberOfInterfaces: 2"), std::string::npos) << description;
    EXPECT_NE(description.find("Type: trunk"), std::string::npos) << description;
}

TEST_F(ConnectionTest, UpdateRefreshesKnownInterfacesAndAddsChangedOnes) {
    InProcessServer& s = server();  // trunk of four, then a non-trunk
    KestrixServer* connection = connect(s);
    API::PhysicalInterface* nontrunk = connection->PhysicalInterfacesGet().at(1);
    API::KestrixInterface* logical = connection->InterfaceGetByName("nontrunk-1");

    // The lambda runs on the server's loop, so it changes the simulated state between requests.
    s.onLoop([&] {
        auto& inventory = s.server().state().inventory;
        inventory[0]->linkStatus = "Offline";
        inventory[0]->interfaces.pop_back();
        inventory[1]->mac = "02:00:00:00:00:99";
    });
    // Update reads the inventory again and applies it to the objects already made.
    connection->Update();

    const std::vector<API::PhysicalInterface*> physical = connection->PhysicalInterfacesGet();
    ASSERT_EQ(physical.size(), 3u);
    EXPECT_EQ(physical[0]->LinkStatusGet(), LinkStatus::Offline);
    // A logical interface removed on the server stays known to the client after the update.
    EXPECT_EQ(physical[0]->KestrixInterfaceCountGet(), 4u);  // logical interfaces stay
    // The physical interface whose address changed keeps its object, and a new one is added after
    // it.
    EXPECT_EQ(physical[1], nontrunk);
    EXPECT_EQ(connection->InterfaceGetByName("nontrunk-1"), logical);
    // The new entry is named nontrunk-2 and takes the next id, 2.
    EXPECT_EQ(physical[2]->NameGet(), "nontrunk-2");
    EXPECT_EQ(physical[2]->IdGet(), 2);
}

TEST_F(ConnectionTest, NonTrunkWithoutInterfaceIdsFailsTheConnection) {
    // A non-trunk with no interface ids makes the set-up throw std::out_of_range, and nothing is
    // listed.
    InProcessServer& s = start(R"({"inventory": [{"type": "nontrunk", "interfaces": []}]})");
    EXPECT_THROW(connect(s), std::out_of_range);
    EXPECT_EQ(root().ServerCount(), 0);
}

TEST_F(ConnectionTest, SwitchIdAndSpeedFallBackWithoutTheirCommands) {
    // One non-trunk interface with a speed above 2^31 and a switch id of 2^31.
    InProcessServer& s = start(R"({"inventory": [{"speed": 2500000000, "switch_id": 2147483648}]})");
    API::KestrixInterface* interface = connect(s)->InterfaceGetByName("nontrunk-1");
    EXPECT_EQ(interface->SpeedGet(), 2500000000LL);
    EXPECT_EQ(interface->SwitchIdGet(), -2147483648LL);  // a 32-bit value on the server
    // Speed is asked once; the test does not count GetSwitchId here.
    EXPECT_EQ(s.journal("Interface.GetSpeed").size(), 1u);

    InProcessServer& old = start(R"({"remove_commands": ["Interface.GetSwitchId", "Interface.GetSpeed"]})");
    API::KestrixInterface* plain = connect(old)->InterfaceGetByName("nontrunk-1");
    // Without their commands, the switch id falls back to 1 and the speed to 1000000000, and no
    // request is sent.
    EXPECT_EQ(plain->SwitchIdGet(), 1);
    EXPECT_EQ(plain->SpeedGet(), 1000000000LL);
    EXPECT_TRUE(old.journal("Interface.GetSwitchId").empty());
    EXPECT_TRUE(old.journal("Interface.GetSpeed").empty());
}

// ---- Error translation ------------------------------------------------------------

TEST_F(ConnectionTest, RemoteErrorsBecomeApiExceptionsStampedWithTheHost) {
    // GetUsers is removed; the timestamp fails first with one name, then with a list of three
    // names, and then answers normally.
    InProcessServer& s = start(R"({"remove_commands": ["Server.GetUsers"], "replies": {
        "Server.GetCurrentTimestamp": [
            {"error": "BadIPv4Address", "message": "1.2.3", "once": true},
            {"error": ["DomainError", "ConfigError", "FromTheFuture"], "message": "later", "once": true}]}})");
    KestrixServer* connection = connect(s);
    try {
        connection->TimestampGet();
        FAIL();
    } catch (const API::PrivateExceptions::BadIPv4Address& e) {
        EXPECT_EQ(e.getInfo(), "1.2.3");
        EXPECT_EQ(e.GetPublicName(), "ConfigError");
        EXPECT_EQ(e.GetCode(), "BadIPv4Address");
        EXPECT_EQ(e.GetServer(), "127.0.0.1");
    }
    try {
        connection->TimestampGet();
        FAIL();
    } catch (const API::PrivateExceptions::NotAllowed&) {
        FAIL() << "wrong class";
    } catch (const API::ConfigError& e) {
        // The name list yields exactly API::ConfigError, not a subclass, and the message becomes
        // its info.
        EXPECT_EQ(typeid(e), typeid(API::ConfigError));
        EXPECT_EQ(e.getInfo(), "later");
    }
    // With GetUsers removed, the query fails as UnsupportedFeature.
    EXPECT_THROW(connection->UsersGet(), API::UnsupportedFeature);
    // Both once-only errors are used up, so the connection answers again.
    EXPECT_GT(connection->TimestampGet(), 0);

    // A local communication error handed to HandleError is translated like a remote one, with its
    // value 0 as info and the host stamped on it.
    Orvanta::Communication::InvalidConfig zero(0);
    try {
        connection->HandleError(zero);
        FAIL();
    } catch (const API::PrivateExceptions::InvalidConfig& e) {
        EXPECT_EQ(e.getInfo(), "0");
        EXPECT_EQ(e.GetServer(), "127.0.0.1");
    }
}

// Replies a server should never send: each fails its call with the class
// and text below, and the connection serves the next call as before.
TEST_F(ConnectionTest, OddRepliesFailTheirCallAndLeaveTheConnectionUsable) {
    struct Case {
        const char* label;
        std::string reply;  // one fixed reply of "Server.GetCurrentTimestamp"
        std::string error;  // class and text
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"code 102", R"({"code": 102})", "API::TechnicalError: Technical error: BadResultCode (102)",
         {"No exception dispatcher for name=BadResultCode value=102"}},
        {"code -1", R"({"code": -1, "payload": {"INT64": [5]}})",
         "API::TechnicalError: Technical error: BadResultCode (4294967295)",
         {"No exception dispatcher for name=BadResultCode value=4294967295"}},
        {"missing payload", R"({"code": 100, "payload": null})", "std::out_of_range: vector::_M_range_check: __n "
                                                                  "(which is 1) >= this->size() (which is 1)",
         {}},
        {"payload of another kind", R"({"code": 100, "payload": {"STRING": ["7"]}})", "std::bad_cast: std::bad_cast",
         {}},
        {"payload without elements", R"({"code": 100, "payload": {"INT64": []}})",
         "std::out_of_range: vector::_M_range_check: __n (which is 0) >= this->size() (which is 0)", {}},
        {"error payload of another kind", R"({"code": 101, "payload": {"INT32": [1]}})",
         "std::bad_cast: std::bad_cast", {}},
        {"error payload without a message", R"({"code": 101, "payload": {"LIST": [{"STRING": ["X"]}]}})",
         "std::out_of_range: vector::_M_range_check: __n (which is 1) >= this->size() (which is 1)", {}},
        {"empty name list", R"({"error": [], "message": "m"})", "API::TechnicalError: Technical error: Exception (m)",
         {"No exception dispatcher for name=Exception value=m"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The reply's closing brace is dropped and a once flag added; for example {"code": 102}
        // becomes {"code": 102, "once": true}. This only works because every reply ends with "}".
        const std::string once = c.reply.substr(0, c.reply.size() - 1) + R"(, "once": true})";
        // After the single odd reply the server falls back to its normal timestamp, which the
        // check below relies on.
        InProcessServer& s = start(R"({"replies": {"Server.GetCurrentTimestamp": )" + once + "}}");
        KestrixServer* connection = connect(s);
        omtest::LogCapture log(Orvanta::Logging::WARNING);
        std::string error = "no error";
        try {
            connection->TimestampGet();
        } catch (const std::exception& e) {
            // The demangled class name plus what() gives one string to compare; the out_of_range
            // texts are the standard library's range-check messages.
            error = API::Demangle(typeid(e).name()) + ": " + e.what();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Lines(log, Orvanta::Logging::WARNING), c.warnings);
        // Code -1 is reported as 4294967295, its unsigned 32-bit value; whatever the failure, the
        // next call succeeds on the same open connection.
        EXPECT_GT(connection->TimestampGet(), 0);
        EXPECT_TRUE(connection->getClient().isConnected());
        // Each case removes its connection before the next case starts.
        root().ServerRemove(*connection);
    }
}

TEST_F(ConnectionTest, LostConnectionIsReportedAsUnreachableServer) {
    InProcessServer& s = server();
    KestrixServer* connection = connect(s);
    s.stop();
    // The first call may find the connection open and lose it while waiting.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            connection->TimestampGet();
        } catch (const API::KestrixServerUnreachable& e) {
            EXPECT_EQ(e.getInfo(), "127.0.0.1:" + std::to_string(s.port()));
            // A single unreachable report with host:port as info is enough to pass.
            return;
        } catch (const std::exception&) {
        }
        // Waits up to 500 × 10 ms = 5 s for the client to notice the loss before the second
        // attempt.
        for (int i = 0; i < 500 && connection->getClient().isConnected(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    FAIL() << "no KestrixServerUnreachable";
}

// ---- Server-wide operations -----------------------------------------------------------

TEST_F(ConnectionTest, PortsStartSendsTheIdsInOrderAndRefusesOtherServersPorts) {
    // The expectations below show the three creates handing out 501, 502 and 503 in creation
    // order.
    InProcessServer& s = start("{\"replies\": {" + PortReplies(3) + "}}");
    KestrixServer* connection = connect(s);
    API::KestrixPort* p1 = connection->PortCreate("trunk-1-2");
    API::KestrixPort* p2 = connection->PortCreate("nontrunk-1");
    API::KestrixPort* p3 = connection->PortCreate("trunk-1-1");
    // The port list follows inventory order (trunk-1-1, trunk-1-2, nontrunk-1), not creation
    // order.
    EXPECT_EQ(connection->PortGet(), (std::vector<API::KestrixPort*>{p3, p1, p2}));  // inventory order

    // The ids go out as given, duplicate included: 502, 501, 502.
    connection->PortsStart({p2, p1, p2});
    // An empty stop on a connection still sends a request with an empty list, which the journal
    // shows below.
    connection->PortsStop({});
    // Starting all sends the port list in inventory order: 503, 501, 502.
    connection->PortsStartAll();
    ASSERT_EQ(s.journal("Server.StartPorts").size(), 2u);
    EXPECT_EQ(FirstArgumentInts(s.journal("Server.StartPorts")[0]), (std::vector<long long>{502, 501, 502}));
    EXPECT_EQ(FirstArgumentInts(s.journal("Server.StartPorts")[1]), (std::vector<long long>{503, 501, 502}));
    EXPECT_EQ(FirstArgumentInts(s.journal("Server.StopPorts").at(0)), std::vector<long long>{});
    const Json create = s.journal("Port.Create").at(0);
    // The second argument of Port.Create is the identified user's name.
    EXPECT_EQ(create["args"]["LIST"].asArray().at(1)["STRING"].asArray().at(0).asString(), API::IdentifyUser());

    // A second connection to another server must not start these ports.
    InProcessServer other(kestrix::testserver::ScenarioOptions("{\"replies\": {" + PortReplies(1, 900) + "}}"));
    KestrixServer* second = root().ServerAdd(other.host(), other.port(), kTimeout);
    API::KestrixPort* foreign = second->PortCreate("nontrunk-1");
    // A port from another connection is refused with ConfigError before any request, by both the
    // start and the stop method.
    for (auto call : {&KestrixServer::PortsStart, &KestrixServer::PortsStop}) {
        EXPECT_THROW((connection->*call)({p1, foreign}), API::ConfigError);
    }
    // A null entry is refused before any request, so the counts below stay unchanged.
    EXPECT_THROW(connection->PortsStart({p1, nullptr}), API::PrivateExceptions::NullPointerException);
    EXPECT_EQ(s.journal("Server.StartPorts").size(), 2u);
    EXPECT_EQ(s.journal("Server.StopPorts").size(), 1u);
    EXPECT_TRUE(other.journal("Server.StartPorts").empty());

    // Destroying through the wrong connection still removes the port from its own.
    connection->PortDestroy(*foreign);
    EXPECT_TRUE(second->PortGet().empty());
    EXPECT_TRUE(other.waitJournal("Port.Destroy"));
    // The destroy is sent to the port's own server with that port's id, 900.
    EXPECT_EQ(FirstArgumentInts(other.journal("Port.Destroy").at(0)), std::vector<long long>{900});
    // The second connection is removed before its server, local to this test, is destroyed.
    root().ServerRemove(*second);
}

TEST_F(ConnectionTest, PortsAreCreatedByInterfaceObjectNameOrPhysicalInterfaceAndIndex) {
    InProcessServer& s = start("{\"replies\": {" + PortReplies(3) + "}}");
    KestrixServer* connection = connect(s);
    const std::vector<API::PhysicalInterface*> physical = connection->PhysicalInterfacesGet();
    // A trunk index picks that logical interface: index 3 on the first trunk is trunk-1-3.
    API::KestrixPort* onTrunk = connection->PortCreate(*physical.at(0), 3);
    // The non-trunk has one interface, so the index given here still yields nontrunk-1.
    API::KestrixPort* onNonTrunk = connection->PortCreate(*physical.at(1), 9);
    EXPECT_EQ(onTrunk->InterfaceNameGet(), "trunk-1-3");
    EXPECT_EQ(onNonTrunk->InterfaceNameGet(), "nontrunk-1");
    EXPECT_EQ(onTrunk->ServerGet(), connection);
    // Index 5 on a trunk of four names no interface and throws.
    EXPECT_THROW(connection->PortCreate(*physical.at(0), 5), API::PrivateExceptions::UnknownKestrixInterface);

    API::KestrixInterface* trunk3 = connection->InterfaceGetByName("trunk-1-3");
    API::KestrixPort* second = connection->PortCreate(*trunk3);
    // Two ports on one logical interface are both counted.
    EXPECT_EQ(trunk3->PortCountGet(), 2u);
    connection->InterfaceGetByName("trunk-1-1")->PortDestroy(*second);  // not its interface: nothing
    EXPECT_EQ(trunk3->PortCountGet(), 2u);
    // Destroying through the connection removes 501 from its interface's list and sends
    // Port.Destroy.
    connection->PortDestroy(*onTrunk);
    EXPECT_EQ(trunk3->PortGet(), std::vector<API::KestrixPort*>{second});
    EXPECT_TRUE(s.waitJournal("Port.Destroy"));
    EXPECT_EQ(FirstArgumentInts(s.journal("Port.Destroy").at(0)), std::vector<long long>{501});
}

TEST_F(ConnectionTest, DumpsAndMonitorsNeedTheirCreateCommands) {
    InProcessServer& s = start(R"({"remove_commands": ["PacketDump.Create", "InterfaceMonitor.Create"]})");
    KestrixServer* connection = connect(s);
    // Without their create commands, both objects are refused as UnsupportedFeature and no create
    // request is sent.
    EXPECT_THROW(connection->InterfaceMonitorCreate("nontrunk-1"), API::UnsupportedFeature);
    EXPECT_THROW(connection->PacketDumpCreate("nontrunk-1"), API::UnsupportedFeature);
    EXPECT_TRUE(s.journal("InterfaceMonitor.Create").empty());
}

TEST_F(ConnectionTest, DescriptionReadsTheServerClock) {
    InProcessServer& s = server();
    KestrixServer* connection = connect(s);
    const std::string description = connection->DescriptionGet();
    EXPECT_NE(description.find("Timestamp: "), std::string::npos) << description;
    // The description asks the server's clock exactly once.
    EXPECT_EQ(s.journal("Server.GetCurrentTimestamp").size(), 1u);
}

// ---- Users --------------------------------------------------------------------------

TEST_F(ConnectionTest, UsersAreOrderedByInterfaceIdAndRebuiltByEveryCall) {
    // The trunk's interfaces carry ids 7, 3 and 5, named trunk-1-1, -2 and -3 in that order.
    InProcessServer& s = start(R"({"inventory": [{"type": "trunk", "interfaces": [7, 3, 5],
        "users": [["alice@a"], ["bob@b", "carol@c"], []]}]})");
    KestrixServer* connection = connect(s);
    // Users are ordered by interface id: id 3 gives bob and carol, id 5 none, id 7 alice.
    const std::vector<API::User*> users = connection->UsersGet();
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[0]->NameGet(), "bob@b");
    EXPECT_EQ(users[1]->NameGet(), "carol@c");
    EXPECT_EQ(users[2]->NameGet(), "alice@a");
    EXPECT_EQ(users[0]->InterfaceGet(), connection->InterfaceGetByName("trunk-1-2"));
    EXPECT_EQ(users[2]->InterfaceGet(), connection->InterfaceGetByName("trunk-1-1"));
    const std::string description = connection->InterfaceGetByName("trunk-1-1")->DescriptionGet();
    EXPECT_NE(description.find("Name: alice@a"), std::string::npos) << description;

    // The proxy watches the first user; after the next call it reads null, so every call releases
    // the previous users and builds new ones.
    proxy::Proxy<API::User> first(users[0]);
    const std::vector<API::User*> again = connection->UsersGet();
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(again.size(), 3u);
}

TEST_F(ConnectionTest, UsersOfUnknownInterfacesAreDroppedAndMalformedRepliesLeaveNone) {
    // The first reply pairs key 99 with ghost and key 3 with bob and late; the second reply has
    // three keys but only two names.
    InProcessServer& s = start(R"({"inventory": [{"interfaces": [3]}], "replies": {"Server.GetUsers": [
        {"payload": {"LIST": [{"INT64": [99, 3, 3]}, {"LIST": [{"STRING": ["ghost"]}, {"STRING": ["bob"]},
                                                                 {"STRING": ["late"]}]}]}, "once": true},
        {"payload": {"LIST": [{"INT64": [3, 4, 5]}, {"LIST": [{"STRING": ["x"]}, {"STRING": ["y"]}]}]}}]}})");
    KestrixServer* connection = connect(s);
    omtest::LogCapture log(Orvanta::Logging::WARNING);
    const std::vector<API::User*> users = connection->UsersGet();
    ASSERT_EQ(users.size(), 1u);
    // Key 99 has no interface and is dropped without a log line.
    EXPECT_EQ(users[0]->NameGet(), "bob");  // a repeated id keeps its first names
    EXPECT_TRUE(log.lines().empty());
    try {
        connection->UsersGet();
        FAIL();
    } catch (const std::runtime_error& e) {
        // Mismatched key and value counts fail the whole reply.
        EXPECT_STREQ(e.what(), "Deserialization failed for std::map: number of keys != number of values.");
    }
    // After the failed call no User children remain, including those from the previous call.
    EXPECT_TRUE(connection->GetChildrenByType<API::User>().empty());
}

// ---- Teardown ------------------------------------------------------------------------

TEST_F(ConnectionTest, TeardownReleasesUsersInterfacesAndChildrenInOrder) {
    // Ports are created for nontrunk-1, trunk-1-2 and trunk-1-1, which the destroys below show as
    // 501, 502 and 503; the dump answers 700 and the monitor 800.
    InProcessServer& s = start(R"({"inventory": [{"type": "trunk", "interfaces": 2, "users": [["u@h"], []]},
        {"type": "nontrunk"}], "replies": {)" + PortReplies(3) +
                               R"(, "PacketDump.Create": {"payload": {"INT64": [700]}}, "PacketDump.Destroy": {},
        "PacketDump.GetFilter": {"payload": {"STRING": [""]}}, "PacketDump.GetSnapshotLength": {"payload": {"INT32": [0]}},
        "InterfaceMonitor.Create": {"payload": {"INT64": [800]}}}})");
    KestrixServer* connection = connect(s);
    connection->PortCreate("nontrunk-1");
    connection->InterfaceMonitorCreate("trunk-1-2");
    connection->PacketDumpCreate("trunk-1-2");
    connection->PortCreate("trunk-1-2");
    connection->PortCreate("trunk-1-1");
    connection->UsersGet();

    // The trace capture begins right before the removal, so only teardown lines are collected.
    omtest::LogCapture log(Orvanta::Logging::TRACE);
    root().ServerRemove(*connection);
    EXPECT_EQ(root().ServerCount(), 0);

    std::vector<std::string> released;
    for (const std::string& line : Lines(log, Orvanta::Logging::TRACE)) {
        // The prefix is 33 characters long ("Finalizing " 11, "API::" 5, "ChildObject<" 12,
        // "API::" 5), leaving only the kind.
        if (line.rfind("Finalizing API::ChildObject<API::", 0) == 0) released.push_back(line.substr(33));
    }
    // After the server come its users, then each physical interface with its logical interfaces
    // and their ports, dump and monitor, and finally the service information.
    EXPECT_EQ(released, (std::vector<std::string>{
                            "KestrixServer>*", "User>*", "PhysicalInterface>*", "KestrixInterface>*",
                            "KestrixPort>*", "KestrixInterface>*", "KestrixPort>*", "PacketDump>*",
                            "InterfaceMonitor>*", "PhysicalInterface>*", "KestrixInterface>*", "KestrixPort>*",
                            "KestrixServerServiceInfo>*"}));
    // Destroy commands go out in release order; the removal returns once
    // each has its reply, so the server has seen them all by then.
    const std::vector<std::string> expected = {"Port.Destroy 503", "Port.Destroy 502", "PacketDump.Destroy 700",
                                               "Port.Destroy 501"};
    std::vector<std::string> destroyed;
    for (const Json& entry : s.journal()) {
        const std::string command = entry["command"].asString();
        // Only destroy commands are kept, each with its first argument as the id.
        if (IsDestroyCommand(command)) {
            destroyed.push_back(command + " " + std::to_string(FirstArgumentInts(entry).at(0)));
        }
    }
    EXPECT_EQ(destroyed, expected);
}

TEST_F(ConnectionTest, TeardownOfAServerThatNoLongerAnswersEnds) {
    InProcessServer& s = start("{\"replies\": {" + PortReplies(2) + "}}");
    KestrixServer* connection = connect(s);
    connection->PortCreate("nontrunk-1");
    connection->PortCreate("trunk-1-1");

    // The server's loop stops serving until released (at most 30 s).
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // A task posted to the server's loop blocks it until the promise is set, or for at most 30 s,
    // so no request is answered meanwhile.
    s.server().post([released] { released.wait_for(std::chrono::seconds(30)); });

    // The removal runs on its own thread and is given 20 s, less than the 30 s block, so a removal
    // that waits for the server shows up as not ready.
    std::future<void> removal = std::async(std::launch::async, [&] { root().ServerRemove(*connection); });
    const bool ended = removal.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // The server is released in every outcome, so the removal thread and the loop can finish
    // before the test checks the result.
    release.set_value();
    removal.wait();
    EXPECT_TRUE(ended) << "teardown waited for a silent server";
    EXPECT_EQ(root().ServerCount(), 0);
}

}  // namespace
