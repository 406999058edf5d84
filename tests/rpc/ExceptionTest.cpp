/*
 * Checks the RPC exception types: how a remote error payload of type names plus a message becomes
 * an RPC::Exception, which names and message each library error carries, that timeouts are caught
 * through their connection-error base, and that demangled class names come out as expected. Each
 * error keeps a chain of type names from general to specific, and what() reports the last one.
 * Payloads are built with RPC::Pack into a RecursiveAttribute list, so these tests depend on Pack
 * and Extract agreeing on that layout.
 */
#include "rpc/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "communication/Exceptions.h"
#include "rpc/Client.h"
#include "rpc/Connection.h"
#include "rpc/Demangle.h"

namespace RPC = Orvanta::RPC;
namespace Comm = Orvanta::Communication;
using Names = std::vector<std::string>;
using RPC::Client;
using RPC::MessageProtocol::MessageClient;

namespace {

// Builds the two-element list that Extract reads: first the chain of type names, then the message
// text.
RPC::RecursiveAttribute ErrorPayload(Names names, std::string message) {
    return RPC::RecursiveAttribute(std::vector<RPC::RecursiveAttribute>{RPC::Pack(std::move(names)), RPC::Pack(std::move(message))});
}

TEST(RpcErrors, RemoteErrorKeepsNamesAndMessage) {
    RPC::Exception e = RPC::Extract<RPC::Exception>(ErrorPayload({"DomainError", "ConfigError", "InvalidConfig"}, "bad value"));
    // what() gives the last, most specific name, not the message.
    EXPECT_STREQ(e.what(), "InvalidConfig");
    EXPECT_EQ(e.getMessage(), "bad value");
    EXPECT_EQ(e.getTypeNames(), (Names{"DomainError", "ConfigError", "InvalidConfig"}));
    // Extraction yields a plain RPC::Exception whatever the names say: the names are kept as data
    // and choose no dynamic type.
    EXPECT_EQ(typeid(e), typeid(RPC::Exception));

    // An empty message is accepted, and what() still comes from the single name.
    EXPECT_STREQ(RPC::Extract<RPC::Exception>(ErrorPayload({"TechnicalError"}, "")).what(), "TechnicalError");
}

TEST(RpcErrors, MalformedErrorPayload) {
    // A list holding only the names child fails with std::out_of_range because the message child
    // is missing.
    const RPC::RecursiveAttribute oneChild(std::vector<RPC::RecursiveAttribute>{RPC::Pack(Names{"X"})});
    EXPECT_THROW(RPC::Extract<RPC::Exception>(oneChild), std::out_of_range);
    // A payload that is not a list fails with std::bad_cast, as does a list whose first child is
    // an integer rather than names.
    EXPECT_THROW(RPC::Extract<RPC::Exception>(RPC::Pack(1)), std::bad_cast);
    const RPC::RecursiveAttribute wrongKind(std::vector<RPC::RecursiveAttribute>{RPC::Pack(1), RPC::Pack("m")});
    EXPECT_THROW(RPC::Extract<RPC::Exception>(wrongKind), std::bad_cast);
    // With no names at all, what() falls back to the text "Exception".
    EXPECT_STREQ(RPC::Extract<RPC::Exception>(ErrorPayload({}, "m")).what(), "Exception");
}

TEST(RpcErrors, LibraryErrors) {
    // error is stored by value as an RPC::Exception, so the name chain and message checked below
    // must be held in the base object itself.
    struct Case {
        const char* name;
        RPC::Exception error;
        Names names;
        std::string message;
    };
    // Messages come from the constructor arguments. Host and port are joined as "host:9002", and a
    // result code is printed in decimal, where -1 appears as 4294967295, its unsigned 32-bit
    // reading. InvalidConfig's number keeps its sign, so -5 stays "-5". Errors built without
    // arguments have an empty message, and the root Comm::Exception has no names.
    const Case cases[] = {
        {"connection error", Client::ConnectionError("host", 9002), {"ConnectionError"}, "host:9002"},
        {"connection timeout", Client::ConnectionTimeout("10.0.0.1", 1), {"ConnectionError", "ConnectionTimeout"}, "10.0.0.1:1"},
        {"bad result code", Client::BadResultCode(static_cast<RPC::ResultCode>(102)), {"BadResultCode"}, "102"},
        {"negative result code", Client::BadResultCode(static_cast<RPC::ResultCode>(-1)), {"BadResultCode"}, "4294967295"},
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
        // what() is checked only when there is a last name, which excludes the root case.
        if (!c.names.empty()) {
            EXPECT_EQ(c.error.what(), c.names.back());
        }
    }
}

TEST(RpcErrors, TimeoutIsCaughtAsConnectionError) {
    try {
        // ConnectionTimeout derives from ConnectionError, yet what() names the thrown class, not
        // the type named in the catch clause.
        throw Client::ConnectionTimeout("h", 1);
    } catch (const Client::ConnectionError& e) {
        EXPECT_STREQ(e.what(), "ConnectionTimeout");
    }
    try {
        throw MessageClient::ConnectionTimeout("h", 1);
    } catch (const MessageClient::ConnectionError& e) {
        EXPECT_STREQ(e.what(), "ConnectionTimeout");
        // The MessageClient error also keeps the host it was given.
        EXPECT_EQ(e.host(), "h");
    }
    // A plain ConnectionError reports its own name.
    EXPECT_STREQ(MessageClient::ConnectionError("any", 5).what(), "ConnectionError");
}

// The class names that logs and a script's RuntimeError texts show.
TEST(RpcErrors, ReadableClassNames) {
    struct Case {
        std::function<void()> raise;
        const char* name;
        const char* what;
    };
    const Case cases[] = {
        {[] { throw Client::ConnectionError("h", 1); }, "Orvanta::RPC::Client::ConnectionError", "ConnectionError"},
        {[] { throw Client::ConnectionTimeout("h", 1); }, "Orvanta::RPC::Client::ConnectionTimeout",
         "ConnectionTimeout"},
        {[] { throw Client::BadResultCode(static_cast<RPC::ResultCode>(102)); }, "Orvanta::RPC::Client::BadResultCode",
         "BadResultCode"},
        {[] { throw RPC::UnknownCommand("X.Y"); }, "Orvanta::RPC::UnknownCommand", "UnknownCommand"},
        {[] { throw MessageClient::ConnectionError("h", 1); },
         "Orvanta::RPC::MessageProtocol::MessageClient::ConnectionError", "ConnectionError"},
        {[] { throw MessageClient::ConnectionTimeout("h", 1); },
         "Orvanta::RPC::MessageProtocol::MessageClient::ConnectionTimeout", "ConnectionTimeout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Every raise throws, so ADD_FAILURE only runs if a case returns normally.
            c.raise();
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception& e) {
            // typeid on the std::exception reference gives the dynamic type, so Demangle sees the
            // full namespaced class. The test compares the joined form "Class: what".
            EXPECT_EQ(RPC::Demangle(typeid(e).name()) + ": " + e.what(), std::string(c.name) + ": " + c.what);
        }
    }
}

}  // namespace
