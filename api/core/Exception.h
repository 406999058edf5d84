// The client exception tree.
//
// RemoteException is the root of every exception the library reports. It
// carries the host of the server the failure comes from ("localhost" for
// failures found on the client), a code (the most specific class name), free
// additional information and the finished message that what() returns.
//
// API::Exception adds the public name: the nearest class in namespace API.
// Every class below it names itself after its base did, and each naming
// rebuilds the message from the error message catalogue, so the message is
// the catalogue text of the most specific class with the information filled
// in. Classes in API::PrivateExceptions set only the code and keep their
// public ancestor's public name.
//
// Exceptions are values: thrown by value, copied field by field.
#pragma once

#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "api/core/Helpers.h"
#include "rpc/Exception.h"

class RemoteException : public std::runtime_error {
public:
    RemoteException(const std::string& server, const std::string& code, const std::string& additionalInfo);
    // `codeAndInfo` is split at its first tab: code before it, information after it.
    RemoteException(const std::string& server, const std::string& codeAndInfo);
    ~RemoteException() override;

    // The server, then a tab and the code when there is one, then a tab and
    // the information when there is some.
    static std::string CreateExceptionString(const std::string& server, const std::string& code,
                                             const std::string& additionalInfo);

    const std::string& GetServer() const { return server_; }
    const std::string& GetCode() const { return code_; }
    const std::string& GetAdditionalInfo() const { return additionalInfo_; }

    const char* what() const noexcept override;

protected:
    std::string server_;
    std::string code_;
    std::string additionalInfo_;
    std::string message_;
};

namespace API {

namespace Detail {

template <class T, class = void>
struct IsStreamable : std::false_type {};
template <class T>
struct IsStreamable<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

// Values an exception can be built from: anything with a text-stream form
// that is not itself an exception (those are copied, not streamed).
template <class T>
using EnableIfExceptionValue =
    std::enable_if_t<IsStreamable<T>::value && !std::is_base_of<RemoteException, T>::value>;

template <class T>
std::string ToText(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

}  // namespace Detail

class Exception : public RemoteException {
public:
    // Server "localhost", no code, no information: the message is "localhost".
    Exception();
    explicit Exception(const std::string& info);
    // The information is the value's text-stream form.
    template <class T, class = Detail::EnableIfExceptionValue<T>>
    explicit Exception(const T& value) : Exception(Detail::ToText(value)) {}
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override;

    const char* what() const noexcept override;
    std::string getMessage() const { return message_; }
    std::string getInfo() const { return additionalInfo_; }
    const std::string& GetPublicName() const { return publicName_; }

    // Each setter rebuilds the message from the catalogue.
    void setServer(const std::string& server);
    // Sets both the public name and the code.
    void setPublicName(const std::string& name);
    // Sets the code only.
    void setPrivateName(const std::string& name);
    void setInfo(const std::string& info);
    // message = GetErrorMessage(code, additional information).
    void updateMessage();

private:
    std::string publicName_;
};

}  // namespace API

// One class of the tree: the default, text and value constructors build the
// base the same way, then name the class.
#define KESTRIX_API_EXCEPTION_CLASS(Name, Base, NameSetter)                          \
    class Name : public Base {                                                       \
    public:                                                                          \
        Name() : Base() { NameSetter(#Name); }                                       \
        explicit Name(const std::string& info) : Base(info) { NameSetter(#Name); }   \
        template <class T, class = ::API::Detail::EnableIfExceptionValue<T>>         \
        explicit Name(const T& value) : Base(value) { NameSetter(#Name); }           \
    };

// Public classes (namespace API), bases first.
#define KESTRIX_API_PUBLIC_EXCEPTIONS(X)               \
    X(TechnicalError, Exception)                       \
    X(DomainError, Exception)                          \
    X(ConfigError, DomainError)                        \
    X(InitializationError, DomainError)                \
    X(InProgressError, DomainError)                    \
    X(KestrixServerUnreachable, DomainError)           \
    X(KestrixServerIncompatible, DomainError)          \
    X(RallexUnreachable, DomainError)                  \
    X(UnsupportedFeature, DomainError)                 \
    X(ResponseTimeout, DomainError)                    \
    X(TCPConnectionResetByPeer, DomainError)           \
    X(TCPConnectionAborted, DomainError)               \
    X(AddressResolutionFailed, InitializationError)    \
    X(DHCPFailed, InitializationError)                 \
    X(RouterRequired, InitializationError)             \
    X(RouterSolicitationFailed, InitializationError)   \
    X(TCPAlreadyConnected, InitializationError)        \
    X(TCPConnectionRefused, InitializationError)       \
    X(TCPConnectionTimeout, InitializationError)       \
    X(PortNumberAlreadyUsed, ConfigError)

// Specific classes (namespace API::PrivateExceptions), bases first.
#define KESTRIX_API_PRIVATE_EXCEPTIONS(X)                      \
    X(BadCastException, ::API::TechnicalError)                 \
    X(NotImplemented, ::API::TechnicalError)                   \
    X(CounterUnavailable, ::API::DomainError)                  \
    X(PPPoEDiscoveryTimeout, ::API::InitializationError)       \
    X(ConfigAttemptedDuringRun, ::API::InProgressError)        \
    X(BadFilter, ::API::ConfigError)                           \
    X(BadFrameLength, ::API::ConfigError)                      \
    X(BadIPAddress, ::API::ConfigError)                        \
    X(BadMACAddress, ::API::ConfigError)                       \
    X(DeviceAlreadyLocked, ::API::ConfigError)                 \
    X(DeviceNotLocked, ::API::ConfigError)                     \
    X(DeviceUnavailable, ::API::ConfigError)                   \
    X(DuplicateAddressDetected, ::API::ConfigError)            \
    X(FrameSizeExceedsMDL, ::API::ConfigError)                 \
    X(FrameTooSmall, ::API::ConfigError)                       \
    X(HTTPRestartNotAllowed, ::API::ConfigError)               \
    X(IncompleteConfig, ::API::ConfigError)                    \
    X(InvalidActionForState, ::API::ConfigError)               \
    X(InvalidArgumentException, ::API::ConfigError)            \
    X(InvalidConfig, ::API::ConfigError)                       \
    X(InvalidCongestionAvoider, ::API::ConfigError)            \
    X(InvalidDestination, ::API::ConfigError)                  \
    X(InvalidPortNumber, ::API::ConfigError)                   \
    X(InvalidRangeBoundaries, ::API::ConfigError)              \
    X(InvalidRequestSize, ::API::ConfigError)                  \
    X(InvalidRequestURI, ::API::ConfigError)                   \
    X(InvalidWindowScaleFactor, ::API::ConfigError)            \
    X(Layer2AlreadySet, ::API::ConfigError)                    \
    X(Layer2EthIINotSet, ::API::ConfigError)                   \
    X(Layer2NotSet, ::API::ConfigError)                        \
    X(Layer3AlreadySet, ::API::ConfigError)                    \
    X(Layer3NotSet, ::API::ConfigError)                        \
    X(MaxNumberOfDevicesLocked, ::API::ConfigError)            \
    X(MaxVLANCountExceeded, ::API::ConfigError)                \
    X(NotAllowed, ::API::ConfigError)                          \
    X(NullPointerException, ::API::ConfigError)                \
    X(OnlyOneFrameAllowed, ::API::ConfigError)                 \
    X(OutOfRange, ::API::ConfigError)                          \
    X(ParseEnumException, ::API::ConfigError)                  \
    X(PPPoEServiceNameError, ::API::ConfigError)               \
    X(ProtocolInUse, ::API::ConfigError)                       \
    X(ScheduleNotPrepared, ::API::ConfigError)                 \
    X(SessionAlreadyExists, ::API::ConfigError)                \
    X(SessionUnavailable, ::API::ConfigError)                  \
    X(SystemError, ::API::ConfigError)                         \
    X(UnknownKestrixInterface, ::API::ConfigError)             \
    X(UnknownMobileDevice, ::API::ConfigError)                 \
    X(UnsupportedConfig, ::API::ConfigError)                   \
    X(UnsupportedOSError, ::API::ConfigError)                  \
    X(UnsupportedRxCounter, ::API::ConfigError)                \
    X(BadIPv4Address, BadIPAddress)                            \
    X(BadIPv6Address, BadIPAddress)

#define KESTRIX_API_PUBLIC_EXCEPTION(Name, Base) KESTRIX_API_EXCEPTION_CLASS(Name, Base, setPublicName)
#define KESTRIX_API_PRIVATE_EXCEPTION(Name, Base) KESTRIX_API_EXCEPTION_CLASS(Name, Base, setPrivateName)

namespace API {

KESTRIX_API_PUBLIC_EXCEPTIONS(KESTRIX_API_PUBLIC_EXCEPTION)

namespace PrivateExceptions {
KESTRIX_API_PRIVATE_EXCEPTIONS(KESTRIX_API_PRIVATE_EXCEPTION)
}  // namespace PrivateExceptions

// Whether InvalidEnumException<E> prints its number as unsigned (for wire
// codes read back as unsigned); specialised next to such enumerations.
template <class E>
struct InvalidEnumPrintsUnsigned : std::false_type {};

// An enumeration value without meaning. Not an API::Exception: no public
// name and no catalogue message; what() is
// "localhost\tInvalidEnumException\t<qualified enum name>: <number>".
template <class E>
class InvalidEnumException : public RemoteException {
    static_assert(std::is_enum<E>::value, "InvalidEnumException needs an enumeration");

public:
    explicit InvalidEnumException(E value) : RemoteException("localhost", "InvalidEnumException", Info(value)) {}

private:
    static std::string Info(E value) {
        std::ostringstream os;
        // Unary plus prints one-byte underlying types as numbers.
        using Number = std::underlying_type_t<E>;
        os << Demangle(typeid(E).name()) << ": ";
        if constexpr (InvalidEnumPrintsUnsigned<E>::value) {
            os << +static_cast<std::make_unsigned_t<Number>>(value);
        } else {
            os << +static_cast<Number>(value);
        }
        return os.str();
    }
};

// Makes a T from `value`. An Orvanta::RPC::Exception raised by T's
// constructor (such as the range check of a bounded wire value) is handed to
// `server.HandleError`, which throws the matching client exception; should it
// return, the error is rethrown unchanged.
template <class T, class V, class Connection>
T try_instantiate(Connection& server, const V& value) {
    try {
        return T(value);
    } catch (Orvanta::RPC::Exception& error) {
        server.HandleError(error);
        throw;
    }
}

}  // namespace API

#undef KESTRIX_API_PUBLIC_EXCEPTION
#undef KESTRIX_API_PRIVATE_EXCEPTION
#undef KESTRIX_API_EXCEPTION_CLASS
