// The rendezvous connection end to end: its users, the refusal of port 0,
// the service information's fallbacks, its description, the release order
// and the calls after the connection is lost.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "api/core/Exception.h"
#include "api/rendezvous/UserMobile.h"
#include "api/server/Rallex.h"
#include "api/server/RallexServiceInfo.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"

namespace {

using namespace srvtest;
using kestrix::testserver::Role;

class RallexTest : public ConnectionTest {
protected:
    // Adds a rendezvous connection to the server's host and port with the shared time-out.
    API::Rallex* add(InProcessServer& s) { return root().RallexAdd(s.host(), s.port(), kTimeout); }
};

// "<uuid> <name>" per user, in list order.
std::vector<std::string> UserLines(const std::vector<API::UserMobile*>& users) {
    std::vector<std::string> lines;
    for (const API::UserMobile* user : users) lines.push_back(user->UUIDGet() + " " + user->NameGet());
    return lines;
}

// The user children of `rallex`, as UserLines.
std::vector<std::string> UserChildren(API::Rallex& rallex) {
    // Reads the object-model children rather than a call's result, to check UsersGet also replaces
    // the children.
    return UserLines(rallex.GetChildrenByType<API::UserMobile>());
}

// What a call raises, as "<class>: <message>".
std::string RallexCallError(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return API::Detail::ExceptionTypeName(e) + ": " + e.what();
    }
    return "no error";
}

// Users come by device id, then in the server's order; a failed call keeps
// the previous users, a successful one replaces them.
TEST_F(RallexTest, UsersAreListedByDeviceAndReplacedOnlyWhenTheReplyIsIn) {
    // Five replies, used once each in order: a list of devices with a parallel list of user lists,
    // a refusal, two devices with one user list, one device, and an empty list.
    InProcessServer& s = start(R"({"replies": {"RLDaemon.GetUsers": [
        {"payload": {"LIST": [{"STRING": ["dev-b", "dev-a", "dev-c"]},
                              {"LIST": [{"STRING": ["x@h", "y@h"]}, {"STRING": ["z@h"]}, {"STRING": []}]}]},
         "once": true},
        {"error": "SystemError", "message": "busy", "once": true},
        {"payload": {"LIST": [{"STRING": ["dev-a", "dev-b"]}, {"LIST": [{"STRING": ["z@h"]}]}]}, "once": true},
        {"payload": {"LIST": [{"STRING": ["dev-d"]}, {"LIST": [{"STRING": ["w@h"]}]}]}, "once": true},
        {"payload": {"LIST": [{"STRING": []}, {"LIST": []}]}, "once": true}]}})",
                               Role::Rendezvous);
    API::Rallex* rallex = add(s);
    const std::vector<API::UserMobile*> first = rallex->UsersGet();
    // Sorted by device id: dev-a before dev-b; dev-c has an empty user list and gives no user.
    const std::vector<std::string> firstLines{"dev-a z@h", "dev-b x@h", "dev-b y@h"};
    EXPECT_EQ(UserLines(first), firstLines);
    // The device id appears in the line but not in the description.
    EXPECT_EQ(first.at(1)->DescriptionGet().find("dev-b"), std::string::npos) << "no UUID attribute";
    EXPECT_NE(first.at(1)->DescriptionGet().find("Name: x@h"), std::string::npos);

    EXPECT_EQ(RallexCallError([&] { rallex->UsersGet(); }), "API::PrivateExceptions::SystemError: System error: busy");
    // The pointers from the first call stay valid after the refused call.
    EXPECT_EQ(UserLines(first), firstLines) << "the previous users are kept";
    EXPECT_EQ(UserChildren(*rallex), firstLines);

    // Two devices but one user list fail in deserialization as a std::runtime_error, not an API
    // exception, and again the children are kept.
    EXPECT_EQ(RallexCallError([&] { rallex->UsersGet(); }),
              "std::runtime_error: Deserialization failed for std::map: number of keys != number of values.");
    EXPECT_EQ(UserChildren(*rallex), firstLines);

    const std::vector<API::UserMobile*> second = rallex->UsersGet();
    EXPECT_EQ(UserLines(second), std::vector<std::string>{"dev-d w@h"});
    EXPECT_EQ(UserChildren(*rallex), std::vector<std::string>{"dev-d w@h"});
    // An empty reply empties both the result and the children.
    EXPECT_TRUE(rallex->UsersGet().empty());
    EXPECT_TRUE(rallex->GetChildrenByType<API::UserMobile>().empty());
    // All five calls reached the server, the failing ones included.
    EXPECT_EQ(s.journal("RLDaemon.GetUsers").size(), 5u);
}

// A rendezvous server has no port 0; it is refused like the other ports
// outside 1-65535, before anything connects.
TEST_F(RallexTest, PortZeroIsRefusedBeforeConnecting) {
    InProcessServer& s = start("{}", Role::Rendezvous);
    try {
        // Port 0 raises a ConfigError whose key is InvalidPortNumber.
        root().RallexAdd(s.host(), 0, kTimeout);
        FAIL() << "accepted";
    } catch (const API::ConfigError& e) {
        EXPECT_EQ(e.GetCode(), "InvalidPortNumber");
        EXPECT_EQ(std::string(e.what()), "Invalid port number 0");
    }
    EXPECT_TRUE(root().RallexGet().empty());
    // The journal is empty: not even a connection command was sent.
    EXPECT_TRUE(s.journal().empty());
}

// The values the three getters must return, the identity commands they send, and the warnings
// logged while doing so.
struct RallexIdentityCase {
    const char* label;
    std::string scenario;
    std::string type, series, serviceId;
    std::vector<std::string> sent;  // identity commands, in order
    std::vector<std::string> warnings;
};

TEST_F(RallexTest, ServiceInformationFallsBackWhenCommandsAreMissing) {
    // An older server's "RLDaemon.GetType" answer.
    const auto older = [](const std::string& typeText, const std::string& removed) {
        // Removes GetSeries, plus any extra command in `removed`, and makes GetType return the
        // combined text.
        return R"({"remove_commands": ["RLDaemon.GetSeries")" + removed +
               R"(], "replies": {"RLDaemon.GetType": {"payload": {"STRING": [")" + typeText + R"("]}}}})";
    };
    const std::vector<RallexIdentityCase> cases = {
        {"newer server", R"({"identity": {"type": "Rendezvous Hub", "series": "S9", "service_id": "sid"}})",
         "Rendezvous Hub", "S9", "sid", {"RLDaemon.GetType", "RLDaemon.GetSeries", "RLDaemon.GetServiceID"}, {}},
        {"no service id", R"({"identity": {"type": "Hub"}, "remove_commands": ["RLDaemon.GetServiceID"]})", "Hub",
         "Simulated", "Hub:127.0.0.1", {"RLDaemon.GetType", "RLDaemon.GetSeries"}, {}},
        {"older server", older("S7  Big Hub ", ""), "Big Hub ", "4000", "simulated-service-1",
         {"RLDaemon.GetType", "RLDaemon.GetServiceID"}, {}},
        {"one word", older("Solo", ""), "Solo", "4000", "simulated-service-1",
         {"RLDaemon.GetType", "RLDaemon.GetServiceID"}, {"Unable to parse Server type and series 'Solo'"}},
        {"trailing blanks", older("S7   ", ""), "S7   ", "4000", "simulated-service-1",
         {"RLDaemon.GetType", "RLDaemon.GetServiceID"}, {"Rallex type unavailable in type string 'S7   '"}},
        {"older server without service id", older("S7 Hub", R"(, "RLDaemon.GetServiceID")"), "Hub", "4000",
         "Hub:127.0.0.1", {"RLDaemon.GetType"}, {}},
    };
    for (const RallexIdentityCase& c : cases) {
        SCOPED_TRACE(c.label);
        InProcessServer& s = start(c.scenario, Role::Rendezvous);
        API::RallexServiceInfo* info = add(s)->ServiceInfoGet();
        // Commands sent while adding the connection are left out of the comparison.
        const std::size_t mark = s.journal().size();
        omtest::LogCapture log(Orvanta::Logging::WARNING);
        // Two rounds but each command appears at most once in sent, so the values are kept after
        // the first call.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(info->TypeGet(), c.type);
            EXPECT_EQ(info->SeriesGet(), c.series);
            EXPECT_EQ(info->ServiceIDGet(), c.serviceId);
        }
        std::vector<std::string> warnings;
        for (const auto& line : log.lines()) {
            if (line.first == Orvanta::Logging::WARNING) warnings.push_back(line.second);
        }
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(CommandNamesSince(s, mark), c.sent);
        EXPECT_EQ(info->ConnectionHostGet(), "127.0.0.1");
        EXPECT_EQ(info->ConnectionIPAddressGet(), "127.0.0.1");
        EXPECT_EQ(info->ConnectionPortNumberGet(), s.port());
        // Removes the connection so the next case starts with none listed.
        root().RallexRemoveAll();
    }
}

// Each description asks the server's clock once; the connection releases
// its users before its service information.
TEST_F(RallexTest, DescriptionAsksTheClockAndReleaseTakesUsersBeforeServiceInformation) {
    InProcessServer& s = start(R"({"replies": {"RLDaemon.GetCurrentTimestamp": {"payload": {"INT64": [1234567890123]}},
        "RLDaemon.GetUsers": {"payload": {"LIST": [{"STRING": ["dev-a"]}, {"LIST": [{"STRING": ["z@h"]}]}]}}}})",
                               Role::Rendezvous);
    API::Rallex* rallex = add(s);
    rallex->UsersGet();
    // Users and results are loaded first, so the description's clock requests are the only ones
    // counted.
    rallex->ResultsRefreshAll();
    for (std::size_t round = 1; round <= 2; ++round) {
        const std::string description = rallex->DescriptionGet();
        EXPECT_NE(description.find("Timestamp: 1234567890123"), std::string::npos) << description;
        // The count grows by one each round: the timestamp is asked on every description, not
        // kept.
        EXPECT_EQ(s.journal("RLDaemon.GetCurrentTimestamp").size(), round);
    }

    omtest::LogCapture log(Orvanta::Logging::TRACE);
    root().RallexRemove(*rallex);
    std::vector<std::string> order;
    for (const auto& line : log.lines()) {
        // rfind at position 0 is a prefix test on each traced line.
        if (line.second.rfind("Finalizing API::ChildObject<API::", 0) == 0) order.push_back(line.second);
    }
    // The connection is finalized first, then its users, then its service information.
    EXPECT_EQ(order, (std::vector<std::string>{"Finalizing API::ChildObject<API::Rallex>*",
                                               "Finalizing API::ChildObject<API::UserMobile>*",
                                               "Finalizing API::ChildObject<API::RallexServiceInfo>*"}));
}

// Once the connection is lost, every call on it fails at once with
// RallexUnreachable and nothing is sent.
TEST_F(RallexTest, EveryCallAfterTheConnectionIsLostIsUnreachable) {
    InProcessServer& s = start("{}", Role::Rendezvous);
    API::Rallex* rallex = add(s);
    API::RallexServiceInfo* info = rallex->ServiceInfoGet();
    const std::string port = std::to_string(s.port());
    s.stop();
    // Waits at most 10 s for the client to see the stopped server.
    for (int i = 0; i < 1000 && rallex->getClient().isConnected(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(rallex->getClient().isConnected());
    const std::string unreachable = "API::RallexUnreachable: Failed to connect with the Rallex: 127.0.0.1:" + port;
    // Covers calls on the connection and on its service information alike.
    const std::vector<std::function<void()>> calls = {
        [&] { rallex->TimestampGet(); },
        [&] { rallex->UsersGet(); },
        [&] { info->ManagementIPAddressGet(); },
        [&] { info->VersionGet(); },
    };
    // A second round fails the same way, with no reconnection.
    for (int round = 0; round < 2; ++round) {
        for (const auto& call : calls) EXPECT_EQ(RallexCallError(call), unreachable);
    }
    root().RallexRemove(*rallex);
    EXPECT_TRUE(root().RallexGet().empty());
}

// A server that never answers, not even the command list, is unreachable
// once the time-out (whole seconds, see TimeoutSeconds) has passed.
TEST_F(RallexTest, ASilentServerIsUnreachableAndNotListed) {
    InProcessServer& s = start(R"({"silent_after": 0})", Role::Rendezvous);
    // RallexAdd itself throws, so no connection is listed.
    EXPECT_EQ(RallexCallError([&] { root().RallexAdd(s.host(), s.port(), 1999999999LL); }),
              "API::RallexUnreachable: Failed to connect with the Rallex: 127.0.0.1:" + std::to_string(s.port()));
    EXPECT_TRUE(root().RallexGet().empty());
}

}  // namespace
