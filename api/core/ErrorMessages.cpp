/*
 * Turns a fixed table of key and template rows into a map on first use, and builds finished error
 * messages from it. GetAllErrorMessages creates the map once through GenerateErrorMessages and
 * keeps it for the rest of the process; both GetErrorMessage overloads only read that map. The
 * keys are the class names that API::Exception passes as codes, and a template may hold "%s" for
 * the information. The two-argument overload chooses between three cases: filling the placeholder,
 * appending the information, or blanking the placeholder when there is no information.
 */
#include "api/core/ErrorMessages.h"

#include "api/core/Helpers.h"

namespace API {

namespace {

// Both the presence test and the filling look for this exact two-character text, so a template
// with "%d" counts as having no placeholder.
const char kPlaceholder[] = "%s";

// One catalogue entry: the lookup key and its template, both string literals that last for the
// whole process.
struct CatalogueRow {
    const char* key;
    const char* messageTemplate;
};

// Rows in insertion order.
const CatalogueRow kCatalogue[] = {
    {"TechnicalError", "Technical error: %s"},
    {"DomainError", "Domain error: %s"},
    {"ConfigError", "Config error: %s"},
    {"InitializationError", "Initialization error: %s"},
    {"InProgressError", "In Progress error: %s"},
    {"AddressResolutionFailed", "Address resolution failed: %s"},
    {"DHCPFailed", "DHCP failed: %s"},
    {"RouterRequired", "A router is required to reach %s"},
    {"RouterSolicitationFailed", "Router solicitation failed"},
    {"TCPAlreadyConnected", "TCP connection already exists"},
    {"TCPConnectionRefused", "TCP connection refused"},
    {"TCPConnectionTimeout", "TCP connection attempt timed out"},
    {"TCPConnectionResetByPeer", "TCP connection was reset by peer"},
    {"TCPConnectionAborted", "TCP connection was aborted"},
    {"PortNumberAlreadyUsed", "Port number already in use: %s"},
    {"BadIPAddress", "Bad IP address: %s"},
    {"BadIPv4Address", "Bad IPv4 address: %s"},
    {"BadIPv6Address", "Bad IPv6 address: %s"},
    {"BadMACAddress", "Bad MAC address: %s"},
    {"IncompleteConfig", "Incomplete config: %s"},
    {"InvalidConfig", "Invalid config: %s"},
    {"UnsupportedConfig", "Unsupported config: %s"},
    {"NotAllowed", "Not allowed: %s"},
    {"ProtocolInUse", "Not allowed: Protocol %s is in use"},
    {"SessionAlreadyExists", "Session already exists"},
    {"ConfigAttemptedDuringRun", "Config attempted during run"},
    {"HTTPRestartNotAllowed", "HTTP restart is not allowed"},
    {"DuplicateAddressDetected", "Duplicate address detected: %s"},
    {"SessionUnavailable", "Session is not available: %s"},
    {"InvalidWindowScaleFactor", "Invalid TCP receive window scale factor: %s"},
    {"InvalidRequestSize", "Invalid request size. Minimum request size is %s."},
    {"InvalidRequestURI", "Invalid request URI: %s"},
    {"InvalidPortNumber", "Invalid port number %s"},
    {"InvalidCongestionAvoider", "Invalid TCP congestion avoidance algorithm: %s"},
    {"InvalidRangeBoundaries", "Invalid range boundaries."},
    {"BadFilter", "Bad filter: %s"},
    {"UnsupportedRxCounter", "Unsupported RX Counter: %s"},
    {"FrameSizeExceedsMDL", "Frame size exceeds MDL of %s"},
    {"FrameTooSmall", "Frame too small: %s"},
    {"BadFrameLength", "Bad frame length: %s"},
    {"InvalidDestination", "Invalid destination: %s"},
    {"MaxVLANCountExceeded", "Too many VLAN tags. Maximum allowed number of VLAN tags is %s."},
    {"PPPoEDiscoveryTimeout", "PPPoE discovery timed out"},
    {"PPPoEServiceNameError", "PPPoE service name error: %s"},
    {"UnknownMobileDevice", "No mobile device known by the identifier %s"},
    {"OnlyOneFrameAllowed", "Only one frame per stream is supported on a mobile device"},
    {"DeviceAlreadyLocked", "Mobile device already locked by %s"},
    {"DeviceNotLocked", "Mobile device not locked"},
    {"DeviceUnavailable", "Mobile Device is unavailable, check if it is registered"},
    {"MaxNumberOfDevicesLocked", "Maximum number of devices locked already"},
    {"UnsupportedOSError", "Unsupported OS on device: %s"},
    {"SystemError", "System error: %s"},
    {"KestrixServerUnreachable", "Failed to connect with the Kestrix server: %s"},
    {"RallexUnreachable", "Failed to connect with the Rallex: %s"},
    {"KestrixServerIncompatible",
     "Kestrix server 1.x is not compatible with 2.x client. Please update your server to 2.x."},
    {"UnsupportedFeature", "Feature not supported by Kestrix server: %s"},
    {"ResponseTimeout", "Timeout exceeded while waiting for client response: %s"},
    {"NotImplemented", "Not implemented: %s"},
    {"BadCastException", "BadCastException: %s"},
    {"UnknownKestrixInterface", "Kestrix interface not found: %s"},
    {"Layer2NotSet", "Layer 2 not set: %s"},
    {"Layer2EthIINotSet", "Layer 2 set, but is not EthII"},
    {"Layer2AlreadySet", "Layer 2 already set: %s"},
    {"Layer3NotSet", "Layer 3 not set: %s"},
    {"Layer3AlreadySet", "Layer 3 already set: %s"},
    {"InvalidArgumentException", "Invalid argument: %s"},
    {"InvalidActionForState", "Invalid action for state: %s"},
    {"NullPointerException", "NullPointerException: %s"},
    {"OutOfRange", "Value outside of allowed range: %s"},
    {"ParseEnumException", "Failed to parse enum string: %s"},
    {"CounterUnavailable", "The counter %s is unavailable"},
    {"Unrefreshable", "This object cannot be refreshed"},
    {"ScheduleNotPrepared", "You must prepare the ScheduleGroup before trying to start it"},
    {"ScheduleNotRunning", "ScheduleGroup is not scheduled at the moment and can't thus be stopped"},
    {"ScheduleAlreadyRunning", "ScheduleGroup is already running, can't add a scheduleObject"},
};

}  // namespace

// A plain substring search: a template counts as having an argument wherever "%s" sits, not only
// after ": ".
bool ErrorMessageHasArgument(const std::string& messageTemplate) {
    return messageTemplate.find(kPlaceholder) != std::string::npos;
}

// Exact, case-sensitive lookup in the std::map. An unknown key comes back unchanged, so
// GetErrorMessage("Foo") yields "Foo" and the caller still gets a readable message.
std::string GetErrorMessage(const std::string& key) {
    const Detail::ErrorMessages& messages = Detail::GetAllErrorMessages();
    const auto found = messages.find(key);
    return found != messages.end() ? found->second : key;
}

// Worked cases: ("BadFilter", "vlan 5") gives "Bad filter: vlan 5"; ("TCPConnectionRefused", "port
// busy") has no placeholder and gives "TCP connection refused. Info: port busy"; the unknown key
// "Foo" with "bar" gives "Foo. Info: bar".
std::string GetErrorMessage(const std::string& key, const std::string& info) {
    std::string message = GetErrorMessage(key);
    if (!info.empty()) {
        if (ErrorMessageHasArgument(message)) {
            SearchAndReplace(message, kPlaceholder, info);
            return message;
        }
        // Without a placeholder the information is still kept: it follows the template after a
        // full stop.
        return message + ". Info: " + info;
    }
    // Order matters: ": %s" is removed first, so "Bad filter: %s" with no information ends as "Bad
    // filter" rather than "Bad filter: (null)".
    SearchAndReplace(message, Detail::OptionalArg, "");
    // A placeholder not preceded by ": " stays and reads "(null)": "A router is required to reach
    // %s" becomes "A router is required to reach (null)", and "Not allowed: Protocol %s is in use"
    // keeps its words around "(null)".
    SearchAndReplace(message, kPlaceholder, "(null)");
    return message;
}

namespace Detail {

// A function-local static is initialised once even when several threads arrive together; later
// calls only read the map.
const ErrorMessages& GetAllErrorMessages() {
    // Never destroyed: exceptions may be built by other static destructors.
    static const ErrorMessages* const fErrorMessages = new ErrorMessages(GenerateErrorMessages());
    return *fErrorMessages;
}

// Builds a fresh map on every call; only GetAllErrorMessages keeps one.
ErrorMessages GenerateErrorMessages() {
    ErrorMessages messages;
    // The map copies keys and templates into std::string and orders them by key, not by table
    // order.
    for (const CatalogueRow& row : kCatalogue) messages.emplace(row.key, row.messageTemplate);
    return messages;
}

}  // namespace Detail
}  // namespace API
