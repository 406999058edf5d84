/*
 * Checks the exception classes in api/core/Exception.h against a table of expected messages. A
 * parameterized suite builds each class listed in AllClasses through the factory lambdas held in a
 * ClassCase. It then compares the object's demangled dynamic type, code, public name, server, info
 * and message with the CatalogueCases row found by the class's key. The plain tests pin the bare
 * API::Exception text forms, message rebuilding by setters, copying, RemoteException's
 * tab-separated form, the text made from numbers and enum values, InvalidEnumException texts, and
 * how try_instantiate hands an out-of-range value to a connection's HandleError.
 */
#include "api/core/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "CatalogueCases.h"
#include "api/core/Helpers.h"
#include "api/http/HTTPRequestStatus.h"
#include "api/units/TimeUnit.h"
#include "communication/Exceptions.h"
#include "communication/HTTPSessionTypes.h"
#include "communication/RTPTypes.h"
#include "communication/Records.h"

namespace PE = API::PrivateExceptions;
namespace Comm = Orvanta::Communication;

namespace {

// Searches CatalogueCases::kRows one row at a time for the key. A class added to AllClasses
// without a catalogue row throws std::logic_error, so the test fails with that key in the message.
const CatalogueCases::Row& CatalogueRow(const std::string& key) {
    for (const auto& row : CatalogueCases::kRows) {
        if (key == row.key) return row;
    }
    throw std::logic_error("no expected catalogue row for " + key);
}

// One class of the tree with the facts a script can observe.
struct ClassCase {
    // Full name that API::Demangle must give for the object's dynamic type, e.g.
    // "API::PrivateExceptions::BadFilter"; key is the expected GetCode, the catalogue lookup key
    // and the test-name suffix.
    std::string qualifiedName;
    std::string key;
    std::string publicName;
    // Each factory returns a base-class pointer, so one test body covers every class; the lambdas
    // capture nothing and only forward to E's constructors.
    std::function<std::unique_ptr<API::Exception>()> makeDefault;
    std::function<std::unique_ptr<API::Exception>(const std::string&)> makeFromText;
    std::function<std::unique_ptr<API::Exception>(int64_t)> makeFromNumber;
    // Throws an E object, not a pointer, so catching by API::Exception& checks that a derived
    // object is caught through the base.
    std::function<void(const std::string&)> throwByValue;
};

template <class E, class Base>
ClassCase Case(const char* qualifiedName, const char* key, const char* publicName) {
    // std::is_base_of is also true for indirect bases, so this checks ancestry, not the direct
    // parent; naming E itself as its own base fails to compile.
    static_assert(std::is_base_of<Base, E>::value && !std::is_same<Base, E>::value, "wrong base class");
    ClassCase c;
    c.qualifiedName = qualifiedName;
    c.key = key;
    c.publicName = publicName;
    // These four lambdas need E to have a default constructor, a std::string constructor and an
    // int64_t constructor.
    c.makeDefault = [] { return std::unique_ptr<API::Exception>(new E()); };
    c.makeFromText = [](const std::string& text) { return std::unique_ptr<API::Exception>(new E(text)); };
    c.makeFromNumber = [](int64_t n) { return std::unique_ptr<API::Exception>(new E(n)); };
    c.throwByValue = [](const std::string& text) { throw E(text); };
    return c;
}

// Stringizing gives key and public name equal to the bare class name: PUBLIC(DHCPFailed, ...)
// yields "API::DHCPFailed", "DHCPFailed", "DHCPFailed".
#define PUBLIC(Name, Base) Case<API::Name, Base>("API::" #Name, #Name, #Name)
// The key is the private class name and the public name is passed in: PRIVATE(BadFilter,
// API::ConfigError, "ConfigError") expects code "BadFilter" and public name "ConfigError".
#define PRIVATE(Name, Base, Public) Case<PE::Name, Base>("API::PrivateExceptions::" #Name, #Name, Public)

// BadIPv4Address and BadIPv6Address derive from the private BadIPAddress, yet the table expects
// "ConfigError", the public name of BadIPAddress's public base.
std::vector<ClassCase> AllClasses() {
    return {
        PUBLIC(TechnicalError, API::Exception),
        PUBLIC(DomainError, API::Exception),
        PUBLIC(ConfigError, API::DomainError),
        PUBLIC(InitializationError, API::DomainError),
        PUBLIC(InProgressError, API::DomainError),
        PUBLIC(KestrixServerUnreachable, API::DomainError),
        PUBLIC(KestrixServerIncompatible, API::DomainError),
        PUBLIC(RallexUnreachable, API::DomainError),
        PUBLIC(UnsupportedFeature, API::DomainError),
        PUBLIC(ResponseTimeout, API::DomainError),
        PUBLIC(TCPConnectionResetByPeer, API::DomainError),
        PUBLIC(TCPConnectionAborted, API::DomainError),
        PUBLIC(AddressResolutionFailed, API::InitializationError),
        PUBLIC(DHCPFailed, API::InitializationError),
        PUBLIC(RouterRequired, API::InitializationError),
        PUBLIC(RouterSolicitationFailed, API::InitializationError),
        PUBLIC(TCPAlreadyConnected, API::InitializationError),
        PUBLIC(TCPConnectionRefused, API::InitializationError),
        PUBLIC(TCPConnectionTimeout, API::InitializationError),
        PUBLIC(PortNumberAlreadyUsed, API::ConfigError),

        PRIVATE(BadCastException, API::TechnicalError, "TechnicalError"),
        PRIVATE(NotImplemented, API::TechnicalError, "TechnicalError"),
        PRIVATE(CounterUnavailable, API::DomainError, "DomainError"),
        PRIVATE(PPPoEDiscoveryTimeout, API::InitializationError, "InitializationError"),
        PRIVATE(ConfigAttemptedDuringRun, API::InProgressError, "InProgressError"),
        PRIVATE(BadFilter, API::ConfigError, "ConfigError"),
        PRIVATE(BadFrameLength, API::ConfigError, "ConfigError"),
        PRIVATE(BadIPAddress, API::ConfigError, "ConfigError"),
        PRIVATE(BadMACAddress, API::ConfigError, "ConfigError"),
        PRIVATE(DeviceAlreadyLocked, API::ConfigError, "ConfigError"),
        PRIVATE(DeviceNotLocked, API::ConfigError, "ConfigError"),
        PRIVATE(DeviceUnavailable, API::ConfigError, "ConfigError"),
        PRIVATE(DuplicateAddressDetected, API::ConfigError, "ConfigError"),
        PRIVATE(FrameSizeExceedsMDL, API::ConfigError, "ConfigError"),
        PRIVATE(FrameTooSmall, API::ConfigError, "ConfigError"),
        PRIVATE(HTTPRestartNotAllowed, API::ConfigError, "ConfigError"),
        PRIVATE(IncompleteConfig, API::ConfigError, "ConfigError"),
        PRIVATE(InvalidActionForState, API::ConfigError, "ConfigError"),
        PRIVATE(InvalidArgumentException, API::ConfigError, "ConfigError"),
        PRIVATE(InvalidConfig, API::ConfigError, "ConfigError"),
        PRIVATE(InvalidCongestionAvoider, API::ConfigError, "ConfigError"),
        PRIVATE(InvalidDestination, API::ConfigError, "ConfigError"),
        PRIVATE(InvalidPortNumber, API::ConfigError, "ConfigError"),
        PRIVATE(InvalidRangeBoundaries, API::ConfigError, "ConfigError"),
        PRIVATE(InvalidRequestSize, API::ConfigError, "ConfigError"),
        PRIVATE(InvalidRequestURI, API::ConfigError, "ConfigError"),
        PRIVATE(InvalidWindowScaleFactor, API::ConfigError, "ConfigError"),
        PRIVATE(Layer2AlreadySet, API::ConfigError, "ConfigError"),
        PRIVATE(Layer2EthIINotSet, API::ConfigError, "ConfigError"),
        PRIVATE(Layer2NotSet, API::ConfigError, "ConfigError"),
        PRIVATE(Layer3AlreadySet, API::ConfigError, "ConfigError"),
        PRIVATE(Layer3NotSet, API::ConfigError, "ConfigError"),
        PRIVATE(MaxNumberOfDevicesLocked, API::ConfigError, "ConfigError"),
        PRIVATE(MaxVLANCountExceeded, API::ConfigError, "ConfigError"),
        PRIVATE(NotAllowed, API::ConfigError, "ConfigError"),
        PRIVATE(NullPointerException, API::ConfigError, "ConfigError"),
        PRIVATE(OnlyOneFrameAllowed, API::ConfigError, "ConfigError"),
        PRIVATE(OutOfRange, API::ConfigError, "ConfigError"),
        PRIVATE(ParseEnumException, API::ConfigError, "ConfigError"),
        PRIVATE(PPPoEServiceNameError, API::ConfigError, "ConfigError"),
        PRIVATE(ProtocolInUse, API::ConfigError, "ConfigError"),
        PRIVATE(ScheduleNotPrepared, API::ConfigError, "ConfigError"),
        PRIVATE(SessionAlreadyExists, API::ConfigError, "ConfigError"),
        PRIVATE(SessionUnavailable, API::ConfigError, "ConfigError"),
        PRIVATE(SystemError, API::ConfigError, "ConfigError"),
        PRIVATE(UnknownKestrixInterface, API::ConfigError, "ConfigError"),
        PRIVATE(UnknownMobileDevice, API::ConfigError, "ConfigError"),
        PRIVATE(UnsupportedConfig, API::ConfigError, "ConfigError"),
        PRIVATE(UnsupportedOSError, API::ConfigError, "ConfigError"),
        PRIVATE(UnsupportedRxCounter, API::ConfigError, "ConfigError"),
        PRIVATE(BadIPv4Address, PE::BadIPAddress, "ConfigError"),
        PRIVATE(BadIPv6Address, PE::BadIPAddress, "ConfigError"),
    };
}

#undef PUBLIC
#undef PRIVATE

// Lets gtest name a failing case by its qualified class name instead of dumping the struct's
// bytes.
void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.qualifiedName; }

class ExceptionClassTest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ExceptionClassTest, DefaultConstructed) {
    const ClassCase& c = GetParam();
    const auto e = c.makeDefault();
    const API::Exception& made = *e;
    // typeid on a reference to a polymorphic object reports the dynamic type, so this checks that
    // the factory built E and not the base.
    EXPECT_EQ(API::Demangle(typeid(made).name()), c.qualifiedName);
    EXPECT_EQ(e->GetCode(), c.key);
    EXPECT_EQ(e->GetPublicName(), c.publicName);
    EXPECT_EQ(e->GetServer(), "localhost");
    EXPECT_EQ(e->getInfo(), "");
    // With no info, the message is the catalogue's withoutInfo text; getMessage must return the
    // same text.
    EXPECT_STREQ(e->what(), CatalogueRow(c.key).withoutInfo);
    EXPECT_EQ(e->getMessage(), e->what());
}

TEST_P(ExceptionClassTest, BuiltFromTextAndFromNumber) {
    const ClassCase& c = GetParam();
    // Text passed to the constructor becomes the info, read back by both getInfo and
    // GetAdditionalInfo, and the message switches to the catalogue's withInfo form.
    const auto fromText = c.makeFromText("X");
    EXPECT_EQ(fromText->GetCode(), c.key);
    EXPECT_EQ(fromText->GetPublicName(), c.publicName);
    EXPECT_EQ(fromText->getInfo(), "X");
    EXPECT_EQ(fromText->GetAdditionalInfo(), "X");
    EXPECT_STREQ(fromText->what(), CatalogueRow(c.key).withInfo);

    // Numbers are stored as decimal text: -42 gives info "-42".
    const auto fromNumber = c.makeFromNumber(-42);
    EXPECT_EQ(fromNumber->getInfo(), "-42");
    EXPECT_EQ(fromNumber->GetCode(), c.key);
}

TEST_P(ExceptionClassTest, CaughtAsApiExceptionKeepsEveryField) {
    const ClassCase& c = GetParam();
    try {
        c.throwByValue("info");
        // Reached only if throwByValue returns normally.
        FAIL() << "nothing thrown";
    } catch (const API::Exception& e) {
        EXPECT_EQ(e.GetCode(), c.key);
        EXPECT_EQ(e.GetPublicName(), c.publicName);
        EXPECT_EQ(e.getInfo(), "info");
    }
}

// The name generator uses the key, giving names like
// AllClasses/ExceptionClassTest.DefaultConstructed/BadFilter; gtest rejects duplicate names, so
// keys must be unique.
INSTANTIATE_TEST_SUITE_P(AllClasses, ExceptionClassTest, ::testing::ValuesIn(AllClasses()),
                         [](const ::testing::TestParamInfo<ClassCase>& info) { return info.param.key; });

// A bare API::Exception has no code and no public name, so its message is the server alone.
TEST(ApiException, BareDefaultIsLocalhostOnly) {
    const API::Exception e;
    EXPECT_STREQ(e.what(), "localhost");
    EXPECT_EQ(e.GetServer(), "localhost");
    EXPECT_EQ(e.GetCode(), "");
    EXPECT_EQ(e.getInfo(), "");
    EXPECT_EQ(e.GetPublicName(), "");
}

// With a value but no code, the message is server, tab, value, the same shape as the
// RemoteException form with an empty code.
TEST(ApiException, BareWithValueUsesTheBaseForm) {
    EXPECT_STREQ(API::Exception(std::string("x")).what(), "localhost\tx");
    EXPECT_STREQ(API::Exception(7).what(), "localhost\t7");
}

// After setInfo, the message is taken from the catalogue row for the empty code, not from the
// server-and-tab form.
TEST(ApiException, BareWithInfoSetFromCatalogueOfEmptyCode) {
    API::Exception e;
    e.setInfo("x");
    EXPECT_STREQ(e.what(), ". Info: x");
}

// Known messages for single classes, including a private class whose code stays its own name while
// its public name is "ConfigError".
TEST(ApiException, Examples) {
    const API::DomainError boom("boom");
    EXPECT_STREQ(boom.what(), "Domain error: boom");
    EXPECT_EQ(boom.GetPublicName(), "DomainError");

    EXPECT_STREQ(PE::Layer2EthIINotSet().what(), "Layer 2 set, but is not EthII");
    EXPECT_STREQ(API::RouterRequired().what(), "A router is required to reach (null)");
    EXPECT_STREQ(API::TCPConnectionRefused("x").what(), "TCP connection refused. Info: x");
    EXPECT_STREQ(API::KestrixServerUnreachable("h:9002").what(), "Failed to connect with the Kestrix server: h:9002");

    const PE::BadIPv4Address bad("1.2.3");
    EXPECT_EQ(bad.GetPublicName(), "ConfigError");
    EXPECT_EQ(bad.GetCode(), "BadIPv4Address");
    EXPECT_STREQ(bad.what(), "Bad IPv4 address: 1.2.3");
}

// setServer changes GetServer but not the message; setInfo replaces the info in the text;
// setPrivateName switches code and catalogue row but keeps the public name; setPublicName sets
// both code and public name.
TEST(ApiException, SettersRebuildTheMessage) {
    PE::InvalidConfig e("7");
    e.setServer("10.1.1.1");
    EXPECT_EQ(e.GetServer(), "10.1.1.1");
    EXPECT_STREQ(e.what(), "Invalid config: 7");

    e.setInfo("8");
    EXPECT_STREQ(e.what(), "Invalid config: 8");

    e.setPrivateName("OutOfRange");
    EXPECT_EQ(e.GetCode(), "OutOfRange");
    EXPECT_EQ(e.GetPublicName(), "ConfigError");
    EXPECT_STREQ(e.what(), "Value outside of allowed range: 8");

    e.setPublicName("DomainError");
    EXPECT_EQ(e.GetCode(), "DomainError");
    EXPECT_EQ(e.GetPublicName(), "DomainError");
    EXPECT_STREQ(e.what(), "Domain error: 8");
}

// The copy is a plain API::Exception, so virtual calls cannot reach BadMACAddress. All five fields
// surviving the copy shows they are held as data of the base.
TEST(ApiException, CopyKeepsEveryField) {
    try {
        PE::BadMACAddress original("zz");
        original.setServer("srv");
        throw original;
    } catch (const API::Exception& thrown) {
        const API::Exception copy(thrown);
        EXPECT_EQ(copy.getMessage(), "Bad MAC address: zz");
        EXPECT_EQ(copy.GetCode(), "BadMACAddress");
        EXPECT_EQ(copy.GetPublicName(), "ConfigError");
        EXPECT_EQ(copy.GetServer(), "srv");
        EXPECT_EQ(copy.getInfo(), "zz");
    }
}

// what() reached through std::exception& gives the same text as through the derived type.
TEST(ApiException, WhatThroughStandardBase) {
    const API::ConfigError e("x");
    const std::exception& base = e;
    EXPECT_STREQ(base.what(), "Config error: x");
}

// Server first, then code and info, each added after a tab only when not empty: ("", "x") gives
// "srv\tx" and ("Code", "x") gives "srv\tCode\tx". CreateExceptionString builds the same string
// without an object.
TEST(RemoteException, ThreeTextForm) {
    struct Row {
        const char* code;
        const char* info;
        const char* message;
    };
    for (const Row& row : {Row{"", "", "srv"}, Row{"", "x", "srv\tx"}, Row{"Code", "", "srv\tCode"},
                           Row{"Code", "x", "srv\tCode\tx"}}) {
        const RemoteException e("srv", row.code, row.info);
        EXPECT_STREQ(e.what(), row.message);
        EXPECT_EQ(RemoteException::CreateExceptionString("srv", row.code, row.info), row.message);
        EXPECT_EQ(e.GetCode(), row.code);
        EXPECT_EQ(e.GetAdditionalInfo(), row.info);
    }
}

// The second text is split at its first tab only: "Code\tinfo\tmore" gives code "Code" and info
// "info\tmore". No tab makes it all code. A leading tab gives an empty code, which the message
// then leaves out.
TEST(RemoteException, TwoTextFormSplitsAtFirstTab) {
    const RemoteException split("srv", "Code\tinfo\tmore");
    EXPECT_EQ(split.GetServer(), "srv");
    EXPECT_EQ(split.GetCode(), "Code");
    EXPECT_EQ(split.GetAdditionalInfo(), "info\tmore");
    EXPECT_STREQ(split.what(), "srv\tCode\tinfo\tmore");

    const RemoteException whole("srv", "Code");
    EXPECT_EQ(whole.GetCode(), "Code");
    EXPECT_EQ(whole.GetAdditionalInfo(), "");

    const RemoteException leadingTab("srv", "\tinfo");
    EXPECT_EQ(leadingTab.GetCode(), "");
    EXPECT_STREQ(leadingTab.what(), "srv\tinfo");
}

TEST(ExceptionValues, TextFormsOfValues) {
    // Both extremes of 64-bit integers appear in full decimal. A string literal and a char pointer
    // are taken as text, and an HTTPRequestStatus value by its name.
    EXPECT_EQ(API::DomainError(std::numeric_limits<uint64_t>::max()).getInfo(), "18446744073709551615");
    EXPECT_EQ(API::DomainError(std::numeric_limits<int64_t>::min()).getInfo(), "-9223372036854775808");
    EXPECT_EQ(API::DomainError(-5).getInfo(), "-5");
    EXPECT_EQ(API::TechnicalError("literal").getInfo(), "literal");
    const char* pointer = "pointer";
    EXPECT_EQ(API::TechnicalError(pointer).getInfo(), "pointer");
    EXPECT_EQ(API::TechnicalError(API::HTTPRequestStatus::Running).getInfo(), "Running");
}

TEST(ExceptionValues, CounterIdsByNameOrFallback) {
    using HttpId = Comm::HTTP::SessionInfo::CounterId;
    using RtpId = Comm::RTP::InboundResultId;
    // A counter id with a name prints that name. An id without one prints as "TypeName(number)":
    // 1234 gives "CounterId(1234)".
    EXPECT_STREQ(PE::CounterUnavailable(HttpId::Jitter).what(), "The counter Jitter is unavailable");
    EXPECT_EQ(PE::CounterUnavailable(HttpId::TimeFirstSnapshotCreated).getInfo(), "TimeFirstSnapshotCreated");
    EXPECT_EQ(PE::CounterUnavailable(HttpId::SessionsStarted).getInfo(), "SessionsStarted");
    EXPECT_EQ(PE::CounterUnavailable(static_cast<HttpId>(1234)).getInfo(), "CounterId(1234)");
    EXPECT_EQ(PE::CounterUnavailable(static_cast<HttpId>(-1)).getInfo(), "CounterId(-1)");
    EXPECT_EQ(PE::CounterUnavailable(RtpId::ssrc).getInfo(), "ssrc");
    EXPECT_EQ(PE::CounterUnavailable(RtpId::timestamp_prior).getInfo(), "timestamp_prior");
    EXPECT_EQ(PE::CounterUnavailable(static_cast<RtpId>(99)).getInfo(), "InboundResultId(99)");
    // RtpInboundNames lists 16 names for the values 0 to 15, so 16 is the first value without a
    // name.
    EXPECT_EQ(PE::CounterUnavailable(static_cast<RtpId>(16)).getInfo(), "InboundResultId(16)");
    EXPECT_EQ(PE::CounterUnavailable(static_cast<RtpId>(-1)).getInfo(), "InboundResultId(-1)");
    EXPECT_EQ(PE::CounterUnavailable("rx_bytes").getInfo(), "rx_bytes");
}

// Streaming InboundResultId must give exactly these names in this order for the values 0 to 15.
TEST(ExceptionValues, RtpInboundNames) {
    const char* const names[] = {
        "ssrc",
        "max_seq",
        "seq_cycles",
        "base_seq",
        "bad_seq",
        "probation",
        "received",
        "payload_bytes_received",
        "bad_packets_received",
        "misordered",
        "expected_prior",
        "received_prior",
        "inter_arrival_jitter",
        "transit",
        "timestamp_wraparounds",
        "timestamp_prior",
    };
    for (int32_t i = 0; i < 16; ++i) {
        std::ostringstream os;
        os << static_cast<Comm::RTP::InboundResultId>(i);
        EXPECT_EQ(os.str(), names[i]);
    }
}

// Values 0 to 6 print their names.
TEST(HttpRequestStatus, NamesAndInvalidValue) {
    const char* const names[] = {"Configuration", "Scheduled", "Connecting", "Running",
                                 "Finished",      "Stopped",   "Error"};
    for (int32_t i = 0; i < 7; ++i) {
        std::ostringstream os;
        os << static_cast<API::HTTPRequestStatus>(i);
        EXPECT_EQ(os.str(), names[i]);
    }
    // 7 and -1 lie outside the seven named values.
    for (int32_t bad : {7, -1}) {
        std::ostringstream os;
        try {
            os << static_cast<API::HTTPRequestStatus>(bad);
            FAIL() << bad;
        } catch (const API::InvalidEnumException<API::HTTPRequestStatus>& e) {
            // The info is the enum's qualified name, a colon and the value.
            EXPECT_EQ(e.GetAdditionalInfo(), "API::HTTPRequestStatus: " + std::to_string(bad));
        }
        // The throw happens before anything is written, so the stream stays empty.
        EXPECT_EQ(os.str(), "");
    }
}

}  // namespace

namespace kestrix_test {
// With an 8-bit underlying type, a value streamed as a plain character type would print as a
// character; these check that 65, -2 and 200 come out as numbers. PlainEnum covers an unscoped
// enum.
enum class ByteEnum : int8_t { A = 65 };
enum class UnsignedByteEnum : uint8_t { B = 200 };
enum PlainEnum { PlainValue = 3 };
}  // namespace kestrix_test

namespace {

TEST(InvalidEnumException, Texts) {
    const API::InvalidEnumException<API::TimeUnit> unit(static_cast<API::TimeUnit>(7));
    // Uses the RemoteException form: server "localhost", code "InvalidEnumException", info "Type:
    // value".
    EXPECT_STREQ(unit.what(), "localhost\tInvalidEnumException\tAPI::TimeUnit: 7");
    EXPECT_EQ(unit.GetServer(), "localhost");
    EXPECT_EQ(unit.GetCode(), "InvalidEnumException");
    EXPECT_EQ(unit.GetAdditionalInfo(), "API::TimeUnit: 7");

    EXPECT_STREQ(API::InvalidEnumException<API::TimeUnit>(static_cast<API::TimeUnit>(-3)).what(),
                 "localhost\tInvalidEnumException\tAPI::TimeUnit: -3");
    EXPECT_EQ(API::InvalidEnumException<kestrix_test::ByteEnum>(kestrix_test::ByteEnum::A).GetAdditionalInfo(),
              "kestrix_test::ByteEnum: 65");
    EXPECT_EQ(API::InvalidEnumException<kestrix_test::ByteEnum>(static_cast<kestrix_test::ByteEnum>(-2))
                  .GetAdditionalInfo(),
              "kestrix_test::ByteEnum: -2");
    EXPECT_EQ(API::InvalidEnumException<kestrix_test::UnsignedByteEnum>(kestrix_test::UnsignedByteEnum::B)
                  .GetAdditionalInfo(),
              "kestrix_test::UnsignedByteEnum: 200");
    EXPECT_EQ(API::InvalidEnumException<kestrix_test::PlainEnum>(kestrix_test::PlainValue).GetAdditionalInfo(),
              "kestrix_test::PlainEnum: 3");
}

// The API::Exception handler comes first, so the test fails if InvalidEnumException were an
// API::Exception; it must instead be caught as a RemoteException.
TEST(InvalidEnumException, IsNotAnApiException) {
    try {
        throw API::InvalidEnumException<API::TimeUnit>(static_cast<API::TimeUnit>(9));
    } catch (const API::Exception&) {
        FAIL() << "caught as API::Exception";
    } catch (const RemoteException& e) {
        EXPECT_EQ(e.GetCode(), "InvalidEnumException");
    }
}

// A connection whose error handling mirrors the server error table for the
// one name that a bounded value raises.
struct FakeConnection {
    // Server set on the translated error, so the test can tell that the translated error came from
    // here.
    std::string host = "10.0.0.9";
    // When false, HandleError returns without throwing, and try_instantiate lets the original
    // error pass.
    bool translate = true;
    // Counts calls, so the tests can check that in-range values never reach the handler.
    int handled = 0;

    // Translates the error only when its last type name is "InvalidConfig". That case becomes the
    // client PE::InvalidConfig, with the error's message as info and the host as server; any other
    // error becomes a TechnicalError.
    void HandleError(Orvanta::RPC::Exception& error) {
        ++handled;
        if (!translate) return;
        const auto& names = error.getTypeNames();
        if (!names.empty() && names.back() == "InvalidConfig") {
            PE::InvalidConfig translated(error.getMessage());
            translated.setServer(host);
            throw translated;
        }
        throw API::TechnicalError(std::string(error.what()) + " (" + error.getMessage() + ")");
    }
};

using PortNumber = Comm::RangedValue<int, 1, 2147483647>;

// Both bounds of the range are inclusive: 1 and 2147483647 build a value without calling
// HandleError.
TEST(TryInstantiate, InRangeValueSendsNothing) {
    FakeConnection connection;
    EXPECT_EQ(API::try_instantiate<PortNumber>(connection, 1).get(), 1);
    EXPECT_EQ(API::try_instantiate<PortNumber>(connection, 2147483647).get(), 2147483647);
    EXPECT_EQ(connection.handled, 0);
}

// 0 and -5 lie below the lower bound of 1. Each reaches HandleError once and leaves as a client
// InvalidConfig carrying the value as text.
TEST(TryInstantiate, OutOfRangeValueBecomesClientInvalidConfig) {
    FakeConnection connection;
    for (int value : {0, -5}) {
        try {
            API::try_instantiate<PortNumber>(connection, value);
            FAIL() << value;
        } catch (const PE::InvalidConfig& e) {
            EXPECT_EQ(e.getInfo(), std::to_string(value));
            EXPECT_EQ(e.GetPublicName(), "ConfigError");
            EXPECT_EQ(e.GetServer(), "10.0.0.9");
            EXPECT_EQ(e.getMessage(), "Invalid config: " + std::to_string(value));
        }
    }
    EXPECT_EQ(connection.handled, 2);
}

// With the handler returning, the original Comm::InvalidConfig escapes, and its message is the
// rejected value, "0".
TEST(TryInstantiate, ErrorPassesUnchangedWhenHandlerReturns) {
    FakeConnection connection;
    connection.translate = false;
    try {
        API::try_instantiate<PortNumber>(connection, 0);
        FAIL();
    } catch (const Comm::InvalidConfig& e) {
        EXPECT_EQ(e.getMessage(), "0");
    }
    EXPECT_EQ(connection.handled, 1);
}

}  // namespace
