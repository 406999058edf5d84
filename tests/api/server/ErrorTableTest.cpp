// The error table of a connection: every entry's translation, the lookup by
// the most specific known name, and the fallback for unknown names.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <typeindex>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "api/core/ErrorMessages.h"
#include "api/server/ErrorTable.h"
#include "communication/Exceptions.h"
#include "support/ObjectModelSupport.h"

namespace {

namespace C = Orvanta::Communication;
namespace P = API::PrivateExceptions;
using Orvanta::RPC::Exception;

// What an entry must throw.
struct Row {
    std::vector<std::string> names;  // the server's type names, most general first
    std::type_index thrown;           // exact class
    std::function<bool(const API::Exception&)> hasBase;
    std::string publicName;
    std::string code;  // message key
};

template <class ServerError>
std::vector<std::string> NamesOf() {
    return ServerError().getTypeNames();
}

template <class Base>
bool IsA(const API::Exception& e) {
    if constexpr (std::is_same<Base, API::Exception>::value) {
        return true;
    } else {
        return dynamic_cast<const Base*>(&e) != nullptr;
    }
}

#define ROW(ServerName, Client, Base, Public, Code) \
    Row { NamesOf<C::ServerName>(), typeid(Client), IsA<Base>, Public, Code }
#define PUBLIC_ROW(Name, Base) ROW(Name, API::Name, Base, #Name, #Name)
#define PRIVATE_ROW(Name, Base, Public) ROW(Name, P::Name, Base, Public, #Name)

const std::vector<Row>& ServerErrorRows() {
    static const std::vector<Row> rows = {
        PUBLIC_ROW(TechnicalError, API::Exception),
        PUBLIC_ROW(DomainError, API::Exception),
        PUBLIC_ROW(ConfigError, API::DomainError),
        PUBLIC_ROW(InitializationError, API::DomainError),
        PUBLIC_ROW(InProgressError, API::DomainError),
        PUBLIC_ROW(AddressResolutionFailed, API::InitializationError),
        PUBLIC_ROW(DHCPFailed, API::InitializationError),
        PUBLIC_ROW(RouterRequired, API::InitializationError),
        PUBLIC_ROW(RouterSolicitationFailed, API::InitializationError),
        PUBLIC_ROW(TCPAlreadyConnected, API::InitializationError),
        PUBLIC_ROW(TCPConnectionRefused, API::InitializationError),
        PUBLIC_ROW(TCPConnectionTimeout, API::InitializationError),
        PUBLIC_ROW(TCPConnectionResetByPeer, API::DomainError),
        PUBLIC_ROW(TCPConnectionAborted, API::DomainError),
        PUBLIC_ROW(PortNumberAlreadyUsed, API::ConfigError),
        PRIVATE_ROW(BadIPAddress, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(BadIPv4Address, P::BadIPAddress, "ConfigError"),
        PRIVATE_ROW(BadIPv6Address, P::BadIPAddress, "ConfigError"),
        PRIVATE_ROW(BadMACAddress, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(IncompleteConfig, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(InvalidConfig, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(UnsupportedConfig, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(NotAllowed, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(ProtocolInUse, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(SessionAlreadyExists, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(ConfigAttemptedDuringRun, API::InProgressError, "InProgressError"),
        PRIVATE_ROW(HTTPRestartNotAllowed, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(DuplicateAddressDetected, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(SessionUnavailable, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(InvalidWindowScaleFactor, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(InvalidRequestSize, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(InvalidRequestURI, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(InvalidPortNumber, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(InvalidCongestionAvoider, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(InvalidRangeBoundaries, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(BadFilter, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(UnsupportedRxCounter, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(FrameSizeExceedsMDL, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(FrameTooSmall, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(BadFrameLength, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(InvalidDestination, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(MaxVLANCountExceeded, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(PPPoEDiscoveryTimeout, API::InitializationError, "InitializationError"),
        PRIVATE_ROW(PPPoEServiceNameError, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(UnknownMobileDevice, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(OnlyOneFrameAllowed, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(DeviceAlreadyLocked, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(DeviceNotLocked, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(DeviceUnavailable, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(MaxNumberOfDevicesLocked, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(UnsupportedOSError, API::ConfigError, "ConfigError"),
        PRIVATE_ROW(SystemError, API::ConfigError, "ConfigError"),
    };
    return rows;
}

// Translates `error` and returns the client exception as thrown; fails the
// test when something else (or nothing) comes out.
template <class Table>
void TranslateAndCheck(const Table& table, const Exception& error,
                       const std::function<void(const API::Exception&)>& check) {
    try {
        table.Translate(error);
        ADD_FAILURE() << "Translate returned";
    } catch (const API::Exception& e) {
        check(e);
    }
}

class ServerErrorTable : public ::testing::Test {
protected:
    ServerErrorTable() : table_("traffic.example") { table_.Fill(); }
    API::ErrorTable<API::KestrixServerUnreachable> table_;
};

TEST_F(ServerErrorTable, EveryEntryThrowsItsClassWithTheServersMessageAndHost) {
    std::set<std::string> expectedKeys{"ConnectionError", "UnknownCommand"};
    for (const Row& row : ServerErrorRows()) {
        const std::string key = row.names.back();
        SCOPED_TRACE(key);
        expectedKeys.insert(key);
        TranslateAndCheck(table_, Exception(row.names, "message of " + key), [&](const API::Exception& e) {
            EXPECT_EQ(std::type_index(typeid(e)), row.thrown);
            EXPECT_TRUE(row.hasBase(e));
            EXPECT_EQ(e.GetPublicName(), row.publicName);
            EXPECT_EQ(e.GetCode(), row.code);
            EXPECT_EQ(e.getInfo(), "message of " + key);
            EXPECT_EQ(e.GetServer(), "traffic.example");
            EXPECT_EQ(e.getMessage(), API::GetErrorMessage(row.code, "message of " + key));
        });
    }
    EXPECT_EQ(table_.Names(), std::vector<std::string>(expectedKeys.begin(), expectedKeys.end()));
}

TEST_F(ServerErrorTable, ClientConnectionErrorMeansTheServerIsUnreachable) {
    for (const Exception& error : {Exception(Orvanta::RPC::Client::ConnectionError("10.9.8.7", 9002)),
                                   Exception(Orvanta::RPC::Client::ConnectionTimeout("10.9.8.7", 9002))}) {
        TranslateAndCheck(table_, error, [](const API::Exception& e) {
            EXPECT_EQ(std::type_index(typeid(e)), std::type_index(typeid(API::KestrixServerUnreachable)));
            EXPECT_EQ(e.GetPublicName(), "KestrixServerUnreachable");
            EXPECT_EQ(e.getInfo(), "10.9.8.7:9002");
            EXPECT_EQ(e.GetServer(), "traffic.example");
        });
    }
}

TEST_F(ServerErrorTable, UnknownCommandAsksForANewerServer) {
    TranslateAndCheck(table_, Orvanta::RPC::UnknownCommand("Server.GetUsers"), [](const API::Exception& e) {
        EXPECT_EQ(std::type_index(typeid(e)), std::type_index(typeid(API::UnsupportedFeature)));
        EXPECT_EQ(e.GetPublicName(), "UnsupportedFeature");
        EXPECT_EQ(e.GetCode(), "UnsupportedFeature");
        EXPECT_EQ(e.getInfo(), "Server.GetUsers. Please update your server.");
    });
}

struct FallbackCase {
    const char* label;
    std::vector<std::string> names;
    std::type_index thrown;
    std::string info;
    bool warns;
};

TEST_F(ServerErrorTable, UnknownNamesFallBackToTheNearestKnownOneElseTechnicalError) {
    const std::vector<FallbackCase> cases = {
        {"newer config error", {"DomainError", "ConfigError", "BrandNewError"}, typeid(API::ConfigError), "m", false},
        {"only the root known", {"DomainError", "Newer", "Newest"}, typeid(API::DomainError), "m", false},
        {"nothing known", {"Alien", "AlienChild"}, typeid(API::TechnicalError), "AlienChild (m)", true},
        {"reply code", {"BadResultCode"}, typeid(API::TechnicalError), "BadResultCode (m)", true},
        {"empty list", {}, typeid(API::TechnicalError), "Exception (m)", true},
        {"technical", {"TechnicalError"}, typeid(API::TechnicalError), "m", false},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.label);
        omtest::LogCapture log(Orvanta::Logging::WARNING);
        TranslateAndCheck(table_, Exception(c.names, "m"), [&](const API::Exception& e) {
            EXPECT_EQ(std::type_index(typeid(e)), c.thrown);
            EXPECT_EQ(e.getInfo(), c.info);
            EXPECT_EQ(e.GetServer(), "traffic.example");
        });
        if (c.warns) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0].second,
                      "No exception dispatcher for name=" + (c.names.empty() ? std::string("Exception") : c.names.back()) +
                          " value=m");
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST_F(ServerErrorTable, ClientSideRangeErrorSurfacesAsTheServersWould) {
    TranslateAndCheck(table_, C::InvalidConfig(0), [](const API::Exception& e) {
        EXPECT_EQ(std::type_index(typeid(e)), std::type_index(typeid(P::InvalidConfig)));
        EXPECT_EQ(e.getInfo(), "0");
        EXPECT_EQ(e.GetPublicName(), "ConfigError");
        EXPECT_EQ(e.GetServer(), "traffic.example");
    });
}

TEST(RallexErrorTable, DiffersOnlyInTheConnectionErrorEntry) {
    API::ErrorTable<API::RallexUnreachable> rallex("rendezvous.example");
    API::ErrorTable<API::KestrixServerUnreachable> server("rendezvous.example");
    rallex.Fill();
    server.Fill();
    EXPECT_EQ(rallex.Names(), server.Names());

    TranslateAndCheck(rallex, Orvanta::RPC::Client::ConnectionError("h", 9101), [](const API::Exception& e) {
        EXPECT_EQ(std::type_index(typeid(e)), std::type_index(typeid(API::RallexUnreachable)));
        EXPECT_EQ(e.GetPublicName(), "RallexUnreachable");
        EXPECT_EQ(e.getInfo(), "h:9101");
        EXPECT_EQ(e.GetServer(), "rendezvous.example");
    });
    for (const Row& row : ServerErrorRows()) {
        TranslateAndCheck(rallex, Exception(row.names, "x"), [&](const API::Exception& e) {
            EXPECT_EQ(std::type_index(typeid(e)), row.thrown) << row.names.back();
        });
    }
}

}  // namespace
