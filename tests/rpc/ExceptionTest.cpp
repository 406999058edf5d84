#include "rpc/Exception.h"

#include <gtest/gtest.h>

#include "communication/Exceptions.h"

namespace RPC = Orvanta::RPC;
namespace Comm = Orvanta::Communication;
using Names = std::vector<std::string>;

namespace {

RPC::RecursiveAttribute ErrorPayload(Names names, std::string message) {
    return RPC::RecursiveAttribute(std::vector<RPC::RecursiveAttribute>{RPC::Pack(std::move(names)), RPC::Pack(std::move(message))});
}

TEST(RpcErrors, RemoteErrorKeepsNamesAndMessage) {
    RPC::Exception e = RPC::Extract<RPC::Exception>(ErrorPayload({"DomainError", "ConfigError", "InvalidConfig"}, "bad value"));
    EXPECT_STREQ(e.what(), "InvalidConfig");
    EXPECT_EQ(e.getMessage(), "bad value");
    EXPECT_EQ(e.getTypeNames(), (Names{"DomainError", "ConfigError", "InvalidConfig"}));
    EXPECT_EQ(typeid(e), typeid(RPC::Exception));

    EXPECT_STREQ(RPC::Extract<RPC::Exception>(ErrorPayload({"TechnicalError"}, "")).what(), "TechnicalError");
}

TEST(RpcErrors, MalformedErrorPayload) {
    const RPC::RecursiveAttribute oneChild(std::vector<RPC::RecursiveAttribute>{RPC::Pack(Names{"X"})});
    EXPECT_THROW(RPC::Extract<RPC::Exception>(oneChild), std::out_of_range);
    EXPECT_THROW(RPC::Extract<RPC::Exception>(RPC::Pack(1)), std::bad_cast);
    const RPC::RecursiveAttribute wrongKind(std::vector<RPC::RecursiveAttribute>{RPC::Pack(1), RPC::Pack("m")});
    EXPECT_THROW(RPC::Extract<RPC::Exception>(wrongKind), std::bad_cast);
    EXPECT_STREQ(RPC::Extract<RPC::Exception>(ErrorPayload({}, "m")).what(), "Exception");
}

TEST(RpcErrors, LibraryErrors) {
    struct Case {
        const char* name;
        RPC::Exception error;
        Names names;
        std::string message;
    };
    const Case cases[] = {
        {"connection error", RPC::ClientConnectionError("host", 9002), {"ConnectionError"}, "host:9002"},
        {"connection timeout", RPC::ClientConnectionTimeout("10.0.0.1", 1), {"ConnectionError", "ConnectionTimeout"}, "10.0.0.1:1"},
        {"bad result code", RPC::BadResultCode(static_cast<RPC::ResultCode>(102)), {"BadResultCode"}, "102"},
        {"negative result code", RPC::BadResultCode(static_cast<RPC::ResultCode>(-1)), {"BadResultCode"}, "4294967295"},
        {"unknown command", RPC::UnknownCommand("Port.Start"), {"UnknownCommand"}, "Port.Start"},
        {"technical error", Comm::TechnicalError(), {"TechnicalError"}, ""},
        {"bad ipv4", Comm::BadIPv4Address(), {"DomainError", "ConfigError", "BadIPAddress", "BadIPv4Address"}, ""},
        {"config during run", Comm::ConfigAttemptedDuringRun(), {"DomainError", "InProgressError", "ConfigAttemptedDuringRun"}, ""},
        {"invalid config 0", Comm::InvalidConfig(0), {"DomainError", "ConfigError", "InvalidConfig"}, "0"},
        {"invalid config -5", Comm::InvalidConfig(-5LL), {"DomainError", "ConfigError", "InvalidConfig"}, "-5"},
        {"root", Comm::Exception(), {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.getTypeNames(), c.names);
        EXPECT_EQ(c.error.getMessage(), c.message);
        if (!c.names.empty()) {
            EXPECT_EQ(c.error.what(), c.names.back());
        }
    }
}

TEST(RpcErrors, TimeoutIsCaughtAsConnectionError) {
    try {
        throw RPC::ClientConnectionTimeout("h", 1);
    } catch (const RPC::ClientConnectionError& e) {
        EXPECT_STREQ(e.what(), "ConnectionTimeout");
    }
    try {
        throw RPC::TransportConnectionTimeout("h", 1);
    } catch (const RPC::TransportConnectionError& e) {
        EXPECT_STREQ(e.what(), "ConnectionTimeout");
        EXPECT_EQ(e.host(), "h");
    }
    EXPECT_STREQ(RPC::TransportConnectionError("any", 5).what(), "ConnectionError");
}

}  // namespace
