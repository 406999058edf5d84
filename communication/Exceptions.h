// Names of the errors a server raises, mirrored on the client.
//
// Each class's default constructor appends its own name after its base's,
// so an object's type-name list runs from the first class below Exception
// down to itself: BadIPv4Address has
// "DomainError", "ConfigError", "BadIPAddress", "BadIPv4Address".
// Error tables build one object of a class to learn its last name.
#pragma once

#include <sstream>
#include <type_traits>

#include "rpc/Exception.h"

namespace Orvanta {
namespace Communication {

class Exception : public RPC::Exception {
public:
    Exception() = default;
};

#define ORVANTA_COMMUNICATION_ERROR(Name, Base) \
    class Name : public Base {                  \
    public:                                     \
        Name() { addTypeName(#Name); }          \
    }

ORVANTA_COMMUNICATION_ERROR(TechnicalError, Exception);
ORVANTA_COMMUNICATION_ERROR(DomainError, Exception);

ORVANTA_COMMUNICATION_ERROR(ConfigError, DomainError);
ORVANTA_COMMUNICATION_ERROR(InitializationError, DomainError);
ORVANTA_COMMUNICATION_ERROR(InProgressError, DomainError);
ORVANTA_COMMUNICATION_ERROR(TCPConnectionResetByPeer, DomainError);
ORVANTA_COMMUNICATION_ERROR(TCPConnectionAborted, DomainError);

ORVANTA_COMMUNICATION_ERROR(AddressResolutionFailed, InitializationError);
ORVANTA_COMMUNICATION_ERROR(DHCPFailed, InitializationError);
ORVANTA_COMMUNICATION_ERROR(RouterRequired, InitializationError);
ORVANTA_COMMUNICATION_ERROR(RouterSolicitationFailed, InitializationError);
ORVANTA_COMMUNICATION_ERROR(TCPAlreadyConnected, InitializationError);
ORVANTA_COMMUNICATION_ERROR(TCPConnectionRefused, InitializationError);
ORVANTA_COMMUNICATION_ERROR(TCPConnectionTimeout, InitializationError);
ORVANTA_COMMUNICATION_ERROR(PPPoEDiscoveryTimeout, InitializationError);

ORVANTA_COMMUNICATION_ERROR(ConfigAttemptedDuringRun, InProgressError);

ORVANTA_COMMUNICATION_ERROR(BadFilter, ConfigError);
ORVANTA_COMMUNICATION_ERROR(BadFrameLength, ConfigError);
ORVANTA_COMMUNICATION_ERROR(BadIPAddress, ConfigError);
ORVANTA_COMMUNICATION_ERROR(BadMACAddress, ConfigError);
ORVANTA_COMMUNICATION_ERROR(DeviceAlreadyLocked, ConfigError);
ORVANTA_COMMUNICATION_ERROR(DeviceNotLocked, ConfigError);
ORVANTA_COMMUNICATION_ERROR(DeviceUnavailable, ConfigError);
ORVANTA_COMMUNICATION_ERROR(DuplicateAddressDetected, ConfigError);
ORVANTA_COMMUNICATION_ERROR(FrameSizeExceedsMDL, ConfigError);
ORVANTA_COMMUNICATION_ERROR(FrameTooSmall, ConfigError);
ORVANTA_COMMUNICATION_ERROR(HTTPRestartNotAllowed, ConfigError);
ORVANTA_COMMUNICATION_ERROR(IncompleteConfig, ConfigError);
ORVANTA_COMMUNICATION_ERROR(InvalidCongestionAvoider, ConfigError);
ORVANTA_COMMUNICATION_ERROR(InvalidDestination, ConfigError);
ORVANTA_COMMUNICATION_ERROR(InvalidPortNumber, ConfigError);
ORVANTA_COMMUNICATION_ERROR(InvalidRangeBoundaries, ConfigError);
ORVANTA_COMMUNICATION_ERROR(InvalidRequestSize, ConfigError);
ORVANTA_COMMUNICATION_ERROR(InvalidRequestURI, ConfigError);
ORVANTA_COMMUNICATION_ERROR(InvalidWindowScaleFactor, ConfigError);
ORVANTA_COMMUNICATION_ERROR(MaxNumberOfDevicesLocked, ConfigError);
ORVANTA_COMMUNICATION_ERROR(MaxVLANCountExceeded, ConfigError);
ORVANTA_COMMUNICATION_ERROR(NotAllowed, ConfigError);
ORVANTA_COMMUNICATION_ERROR(OnlyOneFrameAllowed, ConfigError);
ORVANTA_COMMUNICATION_ERROR(PPPoEServiceNameError, ConfigError);
ORVANTA_COMMUNICATION_ERROR(PortNumberAlreadyUsed, ConfigError);
ORVANTA_COMMUNICATION_ERROR(ProtocolInUse, ConfigError);
ORVANTA_COMMUNICATION_ERROR(SessionAlreadyExists, ConfigError);
ORVANTA_COMMUNICATION_ERROR(SessionUnavailable, ConfigError);
ORVANTA_COMMUNICATION_ERROR(SystemError, ConfigError);
ORVANTA_COMMUNICATION_ERROR(UnknownMobileDevice, ConfigError);
ORVANTA_COMMUNICATION_ERROR(UnsupportedConfig, ConfigError);
ORVANTA_COMMUNICATION_ERROR(UnsupportedOSError, ConfigError);
ORVANTA_COMMUNICATION_ERROR(UnsupportedRxCounter, ConfigError);

ORVANTA_COMMUNICATION_ERROR(BadIPv4Address, BadIPAddress);
ORVANTA_COMMUNICATION_ERROR(BadIPv6Address, BadIPAddress);

#undef ORVANTA_COMMUNICATION_ERROR

// Also raised by the client itself, for a number outside its permitted
// range; the message is the value as a stream writes it.
class InvalidConfig : public ConfigError {
public:
    InvalidConfig() { addTypeName("InvalidConfig"); }

    template <class T, class = std::enable_if_t<std::is_arithmetic<T>::value>>
    explicit InvalidConfig(const T& value) : InvalidConfig() {
        std::ostringstream os;
        os << +value;
        setMessage(os.str());
    }
};

}  // namespace Communication
}  // namespace Orvanta
