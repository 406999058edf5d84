// The error table of a connection: every entry's translation, the lookup by
// the most specific known name, and the fallback for unknown names.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <typeindex>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "api/server/ErrorTable.h"
#include "api/server/KestrixServer.h"
#include "api/server/Rallex.h"
#include "api/server/RallexServiceInfo.h"
#include "communication/Exceptions.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"

namespace {

namespace C = Orvanta::Communication;
namespace P = API::PrivateExceptions;
using Orvanta::RPC::Exception;

// What an entry must throw.
struct Row {
    // The last entry is the most specific name; it is the key the test expects in the table's
    // Names(), and the whole list is handed to Exception as the server would send it.
    std::vector<std::string> names;  // the server's type names, most general first
    // Read from the communication library's own class, so the spelled-out chain in each row is
    // checked against that library's hierarchy; a reordered or renamed base there fails the first
    // test.
    std::vector<std::string> namesOfClass;  // those of the library's class of that name
    // Compared with typeid of the caught object, so a subclass or base of the expected class does
    // not pass.
    std::type_index thrown;           // exact class
    // Set to IsA<Base>, so besides the exact class the test also asserts the thrown object derives
    // from the row's stated base.
    std::function<bool(const API::Exception&)> hasBase;
    // PUBLIC_ROW fills this with the class name itself; PRIVATE_ROW takes it as an argument, the
    // name of the public class the private one is reported as.
    std::string publicName;
    // Both row macros stringize the class name here, so the message key is always the entry's own
    // name, also for private classes whose public name differs.
    std::string code;     // message key
    // Text expected from getMessage() when the information is "m"; the position of "m" differs per
    // entry, e.g. "A router is required to reach m".
    std::string message;  // with the information "m"
};

// Requires the communication class to be default-constructible; the returned names come from that
// object's getTypeNames().
template <class ServerError>
std::vector<std::string> NamesOf() {
    return ServerError().getTypeNames();
}

template <class Base>
bool IsA(const API::Exception& e) {
    // Every caught value is already an API::Exception, so the answer for that base is true without
    // a cast.
    if constexpr (std::is_same<Base, API::Exception>::value) {
        return true;
    } else {
        // Checks the dynamic type: a null result means the thrown object is not derived from Base.
        return dynamic_cast<const Base*>(&e) != nullptr;
    }
}

// The server's name chain comes last, spelled out.
#define ROW(ServerName, Client, Base, Public, Code, Message, ...) \
    Row { {__VA_ARGS__}, NamesOf<C::ServerName>(), typeid(Client), IsA<Base>, Public, Code, Message }
// Example: PUBLIC_ROW(ConfigError, API::DomainError, ...) expects an exact API::ConfigError that
// is also an API::DomainError, with public name and key both "ConfigError".
#define PUBLIC_ROW(Name, Base, Message, ...) ROW(Name, API::Name, Base, #Name, #Name, Message, __VA_ARGS__)
// Example: PRIVATE_ROW(BadIPv4Address, P::BadIPAddress, "ConfigError", ...) expects
// P::BadIPv4Address, derived from P::BadIPAddress, public name "ConfigError" and key
// "BadIPv4Address".
#define PRIVATE_ROW(Name, Base, Public, Message, ...) ROW(Name, P::Name, Base, Public, #Name, Message, __VA_ARGS__)

// Built once on first call and shared by four tests; 15 public and 37 private rows, 52 in all. The
// order matters to the end-to-end test, which replays the rows in this order.
const std::vector<Row>& ServerErrorRows() {
    static const std::vector<Row> rows = {
        PUBLIC_ROW(TechnicalError, API::Exception, "Technical error: m",
                   "TechnicalError"),
        PUBLIC_ROW(DomainError, API::Exception, "Domain error: m",
                   "DomainError"),
        PUBLIC_ROW(ConfigError, API::DomainError, "Config error: m",
                   "DomainError", "ConfigError"),
        PUBLIC_ROW(InitializationError, API::DomainError, "Initialization error: m",
                   "DomainError", "InitializationError"),
        PUBLIC_ROW(InProgressError, API::DomainError, "In Progress error: m",
                   "DomainError", "InProgressError"),
        PUBLIC_ROW(AddressResolutionFailed, API::InitializationError, "Address resolution failed: m",
                   "DomainError", "InitializationError", "AddressResolutionFailed"),
        PUBLIC_ROW(DHCPFailed, API::InitializationError, "DHCP failed: m",
                   "DomainError", "InitializationError", "DHCPFailed"),
        PUBLIC_ROW(RouterRequired, API::InitializationError, "A router is required to reach m",
                   "DomainError", "InitializationError", "RouterRequired"),
        PUBLIC_ROW(RouterSolicitationFailed, API::InitializationError, "Router solicitation failed. Info: m",
                   "DomainError", "InitializationError", "RouterSolicitationFailed"),
        PUBLIC_ROW(TCPAlreadyConnected, API::InitializationError, "TCP connection already exists. Info: m",
                   "DomainError", "InitializationError", "TCPAlreadyConnected"),
        PUBLIC_ROW(TCPConnectionRefused, API::InitializationError, "TCP connection refused. Info: m",
                   "DomainError", "InitializationError", "TCPConnectionRefused"),
        PUBLIC_ROW(TCPConnectionTimeout, API::InitializationError, "TCP connection attempt timed out. Info: m",
                   "DomainError", "InitializationError", "TCPConnectionTimeout"),
        PUBLIC_ROW(TCPConnectionResetByPeer, API::DomainError, "TCP connection was reset by peer. Info: m",
                   "DomainError", "TCPConnectionResetByPeer"),
        PUBLIC_ROW(TCPConnectionAborted, API::DomainError, "TCP connection was aborted. Info: m",
                   "DomainError", "TCPConnectionAborted"),
        PUBLIC_ROW(PortNumberAlreadyUsed, API::ConfigError, "Port number already in use: m",
                   "DomainError", "ConfigError", "PortNumberAlreadyUsed"),
        PRIVATE_ROW(BadIPAddress, API::ConfigError, "ConfigError", "Bad IP address: m",
                    "DomainError", "ConfigError", "BadIPAddress"),
        PRIVATE_ROW(BadIPv4Address, P::BadIPAddress, "ConfigError", "Bad IPv4 address: m",
                    "DomainError", "ConfigError", "BadIPAddress", "BadIPv4Address"),
        PRIVATE_ROW(BadIPv6Address, P::BadIPAddress, "ConfigError", "Bad IPv6 address: m",
                    "DomainError", "ConfigError", "BadIPAddress", "BadIPv6Address"),
        PRIVATE_ROW(BadMACAddress, API::ConfigError, "ConfigError", "Bad MAC address: m",
                    "DomainError", "ConfigError", "BadMACAddress"),
        PRIVATE_ROW(IncompleteConfig, API::ConfigError, "ConfigError", "Incomplete config: m",
                    "DomainError", "ConfigError", "IncompleteConfig"),
        PRIVATE_ROW(InvalidConfig, API::ConfigError, "ConfigError", "Invalid config: m",
                    "DomainError", "ConfigError", "InvalidConfig"),
        PRIVATE_ROW(UnsupportedConfig, API::ConfigError, "ConfigError", "Unsupported config: m",
                    "DomainError", "ConfigError", "UnsupportedConfig"),
        PRIVATE_ROW(NotAllowed, API::ConfigError, "ConfigError", "Not allowed: m",
                    "DomainError", "ConfigError", "NotAllowed"),
        PRIVATE_ROW(ProtocolInUse, API::ConfigError, "ConfigError", "Not allowed: Protocol m is in use",
                    "DomainError", "ConfigError", "ProtocolInUse"),
        PRIVATE_ROW(SessionAlreadyExists, API::ConfigError, "ConfigError", "Session already exists. Info: m",
                    "DomainError", "ConfigError", "SessionAlreadyExists"),
        PRIVATE_ROW(ConfigAttemptedDuringRun, API::InProgressError, "InProgressError", "Config attempted during run. Info: m",
                    "DomainError", "InProgressError", "ConfigAttemptedDuringRun"),
        PRIVATE_ROW(HTTPRestartNotAllowed, API::ConfigError, "ConfigError", "HTTP restart is not allowed. Info: m",
                    "DomainError", "ConfigError", "HTTPRestartNotAllowed"),
        PRIVATE_ROW(DuplicateAddressDetected, API::ConfigError, "ConfigError", "Duplicate address detected: m",
                    "DomainError", "ConfigError", "DuplicateAddressDetected"),
        PRIVATE_ROW(SessionUnavailable, API::ConfigError, "ConfigError", "Session is not available: m",
                    "DomainError", "ConfigError", "SessionUnavailable"),
        PRIVATE_ROW(InvalidWindowScaleFactor, API::ConfigError, "ConfigError", "Invalid TCP receive window scale factor: m",
                    "DomainError", "ConfigError", "InvalidWindowScaleFactor"),
        PRIVATE_ROW(InvalidRequestSize, API::ConfigError, "ConfigError", "Invalid request size. Minimum request size is m.",
                    "DomainError", "ConfigError", "InvalidRequestSize"),
        PRIVATE_ROW(InvalidRequestURI, API::ConfigError, "ConfigError", "Invalid request URI: m",
                    "DomainError", "ConfigError", "InvalidRequestURI"),
        PRIVATE_ROW(InvalidPortNumber, API::ConfigError, "ConfigError", "Invalid port number m",
                    "DomainError", "ConfigError", "InvalidPortNumber"),
        PRIVATE_ROW(InvalidCongestionAvoider, API::ConfigError, "ConfigError", "Invalid TCP congestion avoidance algorithm: m",
                    "DomainError", "ConfigError", "InvalidCongestionAvoider"),
        PRIVATE_ROW(InvalidRangeBoundaries, API::ConfigError, "ConfigError", "Invalid range boundaries.. Info: m",
                    "DomainError", "ConfigError", "InvalidRangeBoundaries"),
        PRIVATE_ROW(BadFilter, API::ConfigError, "ConfigError", "Bad filter: m",
                    "DomainError", "ConfigError", "BadFilter"),
        PRIVATE_ROW(UnsupportedRxCounter, API::ConfigError, "ConfigError", "Unsupported RX Counter: m",
                    "DomainError", "ConfigError", "UnsupportedRxCounter"),
        PRIVATE_ROW(FrameSizeExceedsMDL, API::ConfigError, "ConfigError", "Frame size exceeds MDL of m",
                    "DomainError", "ConfigError", "FrameSizeExceedsMDL"),
        PRIVATE_ROW(FrameTooSmall, API::ConfigError, "ConfigError", "Frame too small: m",
                    "DomainError", "ConfigError", "FrameTooSmall"),
        PRIVATE_ROW(BadFrameLength, API::ConfigError, "ConfigError", "Bad frame length: m",
                    "DomainError", "ConfigError", "BadFrameLength"),
        PRIVATE_ROW(InvalidDestination, API::ConfigError, "ConfigError", "Invalid destination: m",
                    "DomainError", "ConfigError", "InvalidDestination"),
        PRIVATE_ROW(MaxVLANCountExceeded, API::ConfigError, "ConfigError", "Too many VLAN tags. Maximum allowed number of VLAN tags is m.",
                    "DomainError", "ConfigError", "MaxVLANCountExceeded"),
        PRIVATE_ROW(PPPoEDiscoveryTimeout, API::InitializationError, "InitializationError", "PPPoE discovery timed out. Info: m",
                    "DomainError", "InitializationError", "PPPoEDiscoveryTimeout"),
        PRIVATE_ROW(PPPoEServiceNameError, API::ConfigError, "ConfigError", "PPPoE service name error: m",
                    "DomainError", "ConfigError", "PPPoEServiceNameError"),
        PRIVATE_ROW(UnknownMobileDevice, API::ConfigError, "ConfigError", "No mobile device known by the identifier m",
                    "DomainError", "ConfigError", "UnknownMobileDevice"),
        PRIVATE_ROW(OnlyOneFrameAllowed, API::ConfigError, "ConfigError", "Only one frame per stream is supported on a mobile device. Info: m",
                    "DomainError", "ConfigError", "OnlyOneFrameAllowed"),
        PRIVATE_ROW(DeviceAlreadyLocked, API::ConfigError, "ConfigError", "Mobile device already locked by m",
                    "DomainError", "ConfigError", "DeviceAlreadyLocked"),
        PRIVATE_ROW(DeviceNotLocked, API::ConfigError, "ConfigError", "Mobile device not locked. Info: m",
                    "DomainError", "ConfigError", "DeviceNotLocked"),
        PRIVATE_ROW(DeviceUnavailable, API::ConfigError, "ConfigError", "Mobile Device is unavailable, check if it is registered. Info: m",
                    "DomainError", "ConfigError", "DeviceUnavailable"),
        PRIVATE_ROW(MaxNumberOfDevicesLocked, API::ConfigError, "ConfigError", "Maximum number of devices locked already. Info: m",
                    "DomainError", "ConfigError", "MaxNumberOfDevicesLocked"),
        PRIVATE_ROW(UnsupportedOSError, API::ConfigError, "ConfigError", "Unsupported OS on device: m",
                    "DomainError", "ConfigError", "UnsupportedOSError"),
        PRIVATE_ROW(SystemError, API::ConfigError, "ConfigError", "System error: m",
                    "DomainError", "ConfigError", "SystemError"),
    };
    // A reference to the function-local static, valid for the rest of the program.
    return rows;
}

// Translates `error` and returns the client exception as thrown; fails the
// test when something else (or nothing) comes out.
template <class Table>
void TranslateAndCheck(const Table& table, const Exception& error,
                       const std::function<void(const API::Exception&)>& check) {
    // Translate is expected to throw on every input; returning normally is itself a failure.
    try {
        table.Translate(error);
        // Non-fatal, so a loop over rows goes on and reports every failing entry.
        ADD_FAILURE() << "Translate returned";
    } catch (const API::Exception& e) {
        // Only API::Exception is caught here; any other exception type leaves the test uncaught
        // and fails it.
        check(e);
    }
}

// Each test gets a fresh table. Its template argument is the class thrown for a lost connection;
// this fixture uses the Kestrix server's.
class ServerErrorTable : public ::testing::Test {
protected:
    // The host given here is what every translated exception must report through GetServer();
    // Fill() loads the entries before any Translate.
    ServerErrorTable() : table_("traffic.example") { table_.Fill(); }
    API::ErrorTable<API::KestrixServerUnreachable> table_;
};

TEST_F(ServerErrorTable, EveryEntryThrowsItsClassWithTheServersMessageAndHost) {
    // The two entries with no row: the connection error and the unknown command, each checked by
    // its own test below.
    std::set<std::string> expectedKeys{"ConnectionError", "UnknownCommand"};
    for (const Row& row : ServerErrorRows()) {
        // The set also removes duplicates, so a row repeated by mistake lowers the final count.
        const std::string key = row.names.back();
        SCOPED_TRACE(key);
        expectedKeys.insert(key);
        // Guards the hand-written chain: a mismatch means the row no longer describes what the
        // library sends.
        EXPECT_EQ(row.namesOfClass, row.names);
        // Information "m" is what the expected texts in the rows are written around.
        TranslateAndCheck(table_, Exception(row.names, "m"), [&](const API::Exception& e) {
            EXPECT_EQ(std::type_index(typeid(e)), row.thrown);
            EXPECT_TRUE(row.hasBase(e));
            EXPECT_EQ(e.GetPublicName(), row.publicName);
            EXPECT_EQ(e.GetCode(), row.code);
            EXPECT_EQ(e.getInfo(), "m");
            EXPECT_EQ(e.GetServer(), "traffic.example");
            EXPECT_EQ(e.getMessage(), row.message);
        });
    }
    // 52 rows plus the two seeded keys give 54.
    EXPECT_EQ(expectedKeys.size(), 54u);
    // The set iterates in ascending order, so Names() must return exactly these keys, sorted, with
    // no duplicates and nothing extra.
    EXPECT_EQ(table_.Names(), std::vector<std::string>(expectedKeys.begin(), expectedKeys.end()));
}

// Both a refused connection and a timed-out one map to the same unreachable class, with
// "host:port" as the information.
TEST_F(ServerErrorTable, ClientConnectionErrorMeansTheServerIsUnreachable) {
    // Both client errors are wrapped in a generic Exception, as Translate receives them.
    for (const Exception& error : {Exception(Orvanta::RPC::Client::ConnectionError("10.9.8.7", 9002)),
                                   Exception(Orvanta::RPC::Client::ConnectionTimeout("10.9.8.7", 9002))}) {
        TranslateAndCheck(table_, error, [](const API::Exception& e) {
            EXPECT_EQ(std::type_index(typeid(e)), std::type_index(typeid(API::KestrixServerUnreachable)));
            EXPECT_EQ(e.GetPublicName(), "KestrixServerUnreachable");
            EXPECT_EQ(e.getInfo(), "10.9.8.7:9002");
            EXPECT_EQ(e.getMessage(), "Failed to connect with the Kestrix server: 10.9.8.7:9002");
            EXPECT_EQ(e.GetServer(), "traffic.example");
        });
    }
}

// The command name becomes the information with ". Please update your server." appended, and the
// message prefixes that information.
TEST_F(ServerErrorTable, UnknownCommandAsksForANewerServer) {
    TranslateAndCheck(table_, Orvanta::RPC::UnknownCommand("Server.GetUsers"), [](const API::Exception& e) {
        EXPECT_EQ(std::type_index(typeid(e)), std::type_index(typeid(API::UnsupportedFeature)));
        EXPECT_EQ(e.GetPublicName(), "UnsupportedFeature");
        EXPECT_EQ(e.GetCode(), "UnsupportedFeature");
        EXPECT_EQ(e.getInfo(), "Server.GetUsers. Please update your server.");
        EXPECT_EQ(e.getMessage(), "Feature not supported by Kestrix server: Server.GetUsers. Please update your server.");
    });
}

// One lookup scenario: the name chain sent, the class expected, its information and message, and
// the WARNING lines expected in order.
struct FallbackCase {
    const char* label;
    std::vector<std::string> names;
    std::type_index thrown;
    std::string info;
    std::string message;
    std::vector<std::string> warnings;
};

// The lookup walks from the most specific name backwards and uses the first it knows; with none
// known it throws TechnicalError and logs one warning.
TEST_F(ServerErrorTable, UnknownNamesFallBackToTheNearestKnownOneElseTechnicalError) {
    // Example "newer config error": BrandNewError is unknown, ConfigError is known, so
    // API::ConfigError with information "m". Example "nothing known": only the last name enters
    // the information, "AlienChild (m)". An empty list is reported under the name "Exception".
    const std::vector<FallbackCase> cases = {
        {"newer config error", {"DomainError", "ConfigError", "BrandNewError"}, typeid(API::ConfigError), "m",
         "Config error: m", {}},
        {"only the root known", {"DomainError", "Newer", "Newest"}, typeid(API::DomainError), "m", "Domain error: m",
         {}},
        {"nothing known", {"Alien", "AlienChild"}, typeid(API::TechnicalError), "AlienChild (m)",
         "Technical error: AlienChild (m)", {"No exception dispatcher for name=AlienChild value=m"}},
        {"reply code", {"BadResultCode"}, typeid(API::TechnicalError), "BadResultCode (m)",
         "Technical error: BadResultCode (m)", {"No exception dispatcher for name=BadResultCode value=m"}},
        {"empty list", {}, typeid(API::TechnicalError), "Exception (m)", "Technical error: Exception (m)",
         {"No exception dispatcher for name=Exception value=m"}},
        {"technical", {"TechnicalError"}, typeid(API::TechnicalError), "m", "Technical error: m", {}},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Created inside the loop, so each case compares only the lines of its own capture.
        omtest::LogCapture log(Orvanta::Logging::WARNING);
        TranslateAndCheck(table_, Exception(c.names, "m"), [&](const API::Exception& e) {
            EXPECT_EQ(std::type_index(typeid(e)), c.thrown);
            EXPECT_EQ(e.getInfo(), c.info);
            EXPECT_EQ(e.getMessage(), c.message);
            EXPECT_EQ(e.GetServer(), "traffic.example");
        });
        std::vector<std::string> warnings;
        // All captured lines are kept regardless of level; the second element of each pair is the
        // text.
        for (const auto& line : log.lines()) warnings.push_back(line.second);
        EXPECT_EQ(warnings, c.warnings);
    }
}

// A communication-library exception built on the client with the value 0 is translated like a
// server reply: private InvalidConfig, information "0", public name "ConfigError".
TEST_F(ServerErrorTable, ClientSideRangeErrorSurfacesAsTheServersWould) {
    TranslateAndCheck(table_, C::InvalidConfig(0), [](const API::Exception& e) {
        EXPECT_EQ(std::type_index(typeid(e)), std::type_index(typeid(P::InvalidConfig)));
        EXPECT_EQ(e.getInfo(), "0");
        EXPECT_EQ(e.getMessage(), "Invalid config: 0");
        EXPECT_EQ(e.GetPublicName(), "ConfigError");
        EXPECT_EQ(e.GetServer(), "traffic.example");
    });
}

// Two tables of the same host, differing only in the unreachable class they are instantiated with.
TEST(RallexErrorTable, DiffersOnlyInTheConnectionErrorEntry) {
    API::ErrorTable<API::RallexUnreachable> rallex("rendezvous.example");
    API::ErrorTable<API::KestrixServerUnreachable> server("rendezvous.example");
    rallex.Fill();
    server.Fill();
    // Both carry the same set of keys, ConnectionError included.
    EXPECT_EQ(rallex.Names(), server.Names());

    // For the rendezvous table the lost connection gives RallexUnreachable, with "h:9101" as the
    // information.
    TranslateAndCheck(rallex, Orvanta::RPC::Client::ConnectionError("h", 9101), [](const API::Exception& e) {
        EXPECT_EQ(std::type_index(typeid(e)), std::type_index(typeid(API::RallexUnreachable)));
        EXPECT_EQ(e.GetPublicName(), "RallexUnreachable");
        EXPECT_EQ(e.getInfo(), "h:9101");
        EXPECT_EQ(e.getMessage(), "Failed to connect with the Rallex: h:9101");
        EXPECT_EQ(e.GetServer(), "rendezvous.example");
    });
    // Every row also translates to the same exact class in the rendezvous table; only the class is
    // checked, and the failure message names the row's key.
    for (const Row& row : ServerErrorRows()) {
        TranslateAndCheck(rallex, Exception(row.names, "x"), [&](const API::Exception& e) {
            EXPECT_EQ(std::type_index(typeid(e)), row.thrown) << row.names.back();
        });
    }
}

// The whole table over a rendezvous connection: rows 1-52 as refusals of
// "RLDaemon.GetCurrentTimestamp", 54 as a command the server does not
// offer, 53 as the lost connection. Each as "<class> | <public name> |
// <message key> | <information> | <message> | <server>".
class RallexErrorTableEndToEnd : public srvtest::ConnectionTest {};

// The six fields in the order of the class comment above, joined by " | ".
std::string RallexErrorLine(const API::Exception& e) {
    return API::Detail::ExceptionTypeName(e) + " | " + e.GetPublicName() + " | " + e.GetCode() + " | " + e.getInfo() +
           " | " + e.getMessage() + " | " + e.GetServer();
}

// Turns a call's outcome into one line: API exceptions as the six-field line, other standard
// exceptions marked "unexpected", and "no error" when the call returns.
std::string RallexErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const API::Exception& e) {
        return RallexErrorLine(e);
    } catch (const std::exception& e) {
        return "unexpected " + API::Detail::ExceptionTypeName(e) + ": " + e.what();
    }
    return "no error";
}

TEST_F(RallexErrorTableEndToEnd, EveryRowReachesTheScriptWithItsClassTextAndHost) {
    std::string refusals;
    std::vector<std::string> expected;
    // One refusal per row in row order, joined into one JSON array, and the line each is expected
    // to produce.
    for (const Row& row : ServerErrorRows()) {
        // The separator is added only before the second and later entries, so the array has no
        // leading comma.
        refusals += std::string(refusals.empty() ? "" : ", ") + R"({"error": ")" + row.names.back() +
                    R"(", "message": "m", "once": true})";
        // The class is the demangled name of the row's type; the server reported is the address
        // the connection was added with.
        expected.push_back(API::Demangle(row.thrown.name()) + " | " + row.publicName + " | " + row.code + " | m | " +
                           row.message + " | 127.0.0.1");
    }
    // GetVersion is removed so that the version call below meets an unknown command.
    srvtest::InProcessServer& s = start(R"({"replies": {"RLDaemon.GetCurrentTimestamp": [)" + refusals +
                                   R"(]}, "remove_commands": ["RLDaemon.GetVersion"]})",
                               kestrix::testserver::Role::Rendezvous);
    API::Rallex* rallex = root().RallexAdd("127.0.0.1", s.port(), srvtest::kTimeout);
    const std::string address = "127.0.0.1:" + std::to_string(s.port());
    const std::string update = "RLDaemon.GetVersion. Please update your server.";
    // Pushed in the order seen is filled below: the lost connection before the unknown command.
    expected.push_back("API::RallexUnreachable | RallexUnreachable | RallexUnreachable | " + address +
                       " | Failed to connect with the Rallex: " + address + " | 127.0.0.1");
    expected.push_back("API::UnsupportedFeature | UnsupportedFeature | UnsupportedFeature | " + update +
                       " | Feature not supported by Kestrix server: " + update + " | 127.0.0.1");

    std::vector<std::string> seen;
    // One call per row, each expected to meet the next refusal in the array.
    for (std::size_t i = 0; i < ServerErrorRows().size(); ++i) {
        seen.push_back(RallexErrorOf([&] { rallex->TimestampGet(); }));
    }
    // Taken before stop(): once the connection is lost, this call would also come back
    // unreachable.
    const std::string missing = RallexErrorOf([&] { rallex->ServiceInfoGet()->VersionGet(); });
    s.stop();
    // Waits at most 1000 × 10 ms = 10 s for the client to notice the server is gone.
    for (int i = 0; i < 1000 && rallex->getClient().isConnected(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    seen.push_back(RallexErrorOf([&] { rallex->TimestampGet(); }));
    seen.push_back(missing);
    EXPECT_EQ(seen, expected);
    // 52 refusals plus the lost connection and the unknown command.
    EXPECT_EQ(seen.size(), 54u);
}

}  // namespace
