// Expected catalogue texts: key, message with the information "X", message without information.
#pragma once

#include <ostream>

namespace CatalogueCases {

// Row is one catalogue entry as ErrorMessagesTest expects it, and each row is run through
// GetErrorMessage once with the information "X" and once with "". Adding or removing a catalogue
// key needs a matching row in kRows, because HoldsExactlyTheKnownRows compares the two key sets in
// both directions. A key listed twice would collapse into one in that set. It would also give two
// parameterized tests the same name, which gtest refuses.
struct Row {
    // The catalogue key, matched case-sensitively, so "domainerror" finds no row. The
    // INSTANTIATE_TEST_SUITE_P name generator also makes it the test name suffix, so it must hold
    // only letters, digits and underscores, as gtest requires of parameter names.
    const char* key;
    // The whole message for the information "X". The expected texts take three shapes. A template
    // ending in ": %s" gets ": X", as in "Domain error: X". A template with the placeholder
    // mid-sentence gets X in its place, as in "A router is required to reach X". A template with
    // no placeholder gets ". Info: X" appended, so one already ending in a full stop shows "..",
    // as in the InvalidRangeBoundaries row.
    const char* withInfo;
    // The whole message for empty information. A trailing ": %s" and the ". Info: " suffix are
    // both dropped, leaving the bare text "Domain error". A placeholder not preceded by ": " stays
    // in the sentence as "(null)", as in "Invalid port number (null)" or "Frame size exceeds MDL
    // of (null)".
    const char* withoutInfo;
};

// gtest finds this printer hook by argument-dependent lookup in this namespace. Without it a
// failing parameterized test would print the Row as raw bytes; with it the failure shows only the
// row's key.
inline void PrintTo(const Row& row, std::ostream* os) { *os << row.key; }

// Every catalogue row, in insertion order.
const Row kRows[] = {
    {"TechnicalError", "Technical error: X", "Technical error"},
    {"DomainError", "Domain error: X", "Domain error"},
    {"ConfigError", "Config error: X", "Config error"},
    {"InitializationError", "Initialization error: X", "Initialization error"},
    {"InProgressError", "In Progress error: X", "In Progress error"},
    {"AddressResolutionFailed", "Address resolution failed: X", "Address resolution failed"},
    {"DHCPFailed", "DHCP failed: X", "DHCP failed"},
    {"RouterRequired", "A router is required to reach X", "A router is required to reach (null)"},
    {"RouterSolicitationFailed", "Router solicitation failed. Info: X", "Router solicitation failed"},
    {"TCPAlreadyConnected", "TCP connection already exists. Info: X", "TCP connection already exists"},
    {"TCPConnectionRefused", "TCP connection refused. Info: X", "TCP connection refused"},
    {"TCPConnectionTimeout", "TCP connection attempt timed out. Info: X", "TCP connection attempt timed out"},
    {"TCPConnectionResetByPeer", "TCP connection was reset by peer. Info: X", "TCP connection was reset by peer"},
    {"TCPConnectionAborted", "TCP connection was aborted. Info: X", "TCP connection was aborted"},
    {"PortNumberAlreadyUsed", "Port number already in use: X", "Port number already in use"},
    {"BadIPAddress", "Bad IP address: X", "Bad IP address"},
    {"BadIPv4Address", "Bad IPv4 address: X", "Bad IPv4 address"},
    {"BadIPv6Address", "Bad IPv6 address: X", "Bad IPv6 address"},
    {"BadMACAddress", "Bad MAC address: X", "Bad MAC address"},
    {"IncompleteConfig", "Incomplete config: X", "Incomplete config"},
    {"InvalidConfig", "Invalid config: X", "Invalid config"},
    {"UnsupportedConfig", "Unsupported config: X", "Unsupported config"},
    {"NotAllowed", "Not allowed: X", "Not allowed"},
    {"ProtocolInUse", "Not allowed: Protocol X is in use", "Not allowed: Protocol (null) is in use"},
    {"SessionAlreadyExists", "Session already exists. Info: X", "Session already exists"},
    {"ConfigAttemptedDuringRun", "Config attempted during run. Info: X", "Config attempted during run"},
    {"HTTPRestartNotAllowed", "HTTP restart is not allowed. Info: X", "HTTP restart is not allowed"},
    {"DuplicateAddressDetected", "Duplicate address detected: X", "Duplicate address detected"},
    {"SessionUnavailable", "Session is not available: X", "Session is not available"},
    {"InvalidWindowScaleFactor", "Invalid TCP receive window scale factor: X", "Invalid TCP receive window scale factor"},
    {"InvalidRequestSize", "Invalid request size. Minimum request size is X.", "Invalid request size. Minimum request size is (null)."},
    {"InvalidRequestURI", "Invalid request URI: X", "Invalid request URI"},
    {"InvalidPortNumber", "Invalid port number X", "Invalid port number (null)"},
    {"InvalidCongestionAvoider", "Invalid TCP congestion avoidance algorithm: X", "Invalid TCP congestion avoidance algorithm"},
    {"InvalidRangeBoundaries", "Invalid range boundaries.. Info: X", "Invalid range boundaries."},
    {"BadFilter", "Bad filter: X", "Bad filter"},
    {"UnsupportedRxCounter", "Unsupported RX Counter: X", "Unsupported RX Counter"},
    {"FrameSizeExceedsMDL", "Frame size exceeds MDL of X", "Frame size exceeds MDL of (null)"},
    {"FrameTooSmall", "Frame too small: X", "Frame too small"},
    {"BadFrameLength", "Bad frame length: X", "Bad frame length"},
    {"InvalidDestination", "Invalid destination: X", "Invalid destination"},
    {"MaxVLANCountExceeded", "Too many VLAN tags. Maximum allowed number of VLAN tags is X.", "Too many VLAN tags. Maximum allowed number of VLAN tags is (null)."},
    {"PPPoEDiscoveryTimeout", "PPPoE discovery timed out. Info: X", "PPPoE discovery timed out"},
    {"PPPoEServiceNameError", "PPPoE service name error: X", "PPPoE service name error"},
    {"UnknownMobileDevice", "No mobile device known by the identifier X", "No mobile device known by the identifier (null)"},
    {"OnlyOneFrameAllowed", "Only one frame per stream is supported on a mobile device. Info: X", "Only one frame per stream is supported on a mobile device"},
    {"DeviceAlreadyLocked", "Mobile device already locked by X", "Mobile device already locked by (null)"},
    {"DeviceNotLocked", "Mobile device not locked. Info: X", "Mobile device not locked"},
    {"DeviceUnavailable", "Mobile Device is unavailable, check if it is registered. Info: X", "Mobile Device is unavailable, check if it is registered"},
    {"MaxNumberOfDevicesLocked", "Maximum number of devices locked already. Info: X", "Maximum number of devices locked already"},
    {"UnsupportedOSError", "Unsupported OS on device: X", "Unsupported OS on device"},
    {"SystemError", "System error: X", "System error"},
    {"KestrixServerUnreachable", "Failed to connect with the Kestrix server: X", "Failed to connect with the Kestrix server"},
    {"RallexUnreachable", "Failed to connect with the Rallex: X", "Failed to connect with the Rallex"},
    {"KestrixServerIncompatible", "Kestrix server 1.x is not compatible with 2.x client. Please update your server to 2.x.. Info: X", "Kestrix server 1.x is not compatible with 2.x client. Please update your server to 2.x."},
    {"UnsupportedFeature", "Feature not supported by Kestrix server: X", "Feature not supported by Kestrix server"},
    {"ResponseTimeout", "Timeout exceeded while waiting for client response: X", "Timeout exceeded while waiting for client response"},
    {"NotImplemented", "Not implemented: X", "Not implemented"},
    {"BadCastException", "BadCastException: X", "BadCastException"},
    {"UnknownKestrixInterface", "Kestrix interface not found: X", "Kestrix interface not found"},
    {"Layer2NotSet", "Layer 2 not set: X", "Layer 2 not set"},
    {"Layer2EthIINotSet", "Layer 2 set, but is not EthII. Info: X", "Layer 2 set, but is not EthII"},
    {"Layer2AlreadySet", "Layer 2 already set: X", "Layer 2 already set"},
    {"Layer3NotSet", "Layer 3 not set: X", "Layer 3 not set"},
    {"Layer3AlreadySet", "Layer 3 already set: X", "Layer 3 already set"},
    {"InvalidArgumentException", "Invalid argument: X", "Invalid argument"},
    {"InvalidActionForState", "Invalid action for state: X", "Invalid action for state"},
    {"NullPointerException", "NullPointerException: X", "NullPointerException"},
    {"OutOfRange", "Value outside of allowed range: X", "Value outside of allowed range"},
    {"ParseEnumException", "Failed to parse enum string: X", "Failed to parse enum string"},
    {"CounterUnavailable", "The counter X is unavailable", "The counter (null) is unavailable"},
    {"Unrefreshable", "This object cannot be refreshed. Info: X", "This object cannot be refreshed"},
    {"ScheduleNotPrepared", "You must prepare the ScheduleGroup before trying to start it. Info: X", "You must prepare the ScheduleGroup before trying to start it"},
    {"ScheduleNotRunning", "ScheduleGroup is not scheduled at the moment and can't thus be stopped. Info: X", "ScheduleGroup is not scheduled at the moment and can't thus be stopped"},
    {"ScheduleAlreadyRunning", "ScheduleGroup is already running, can't add a scheduleObject. Info: X", "ScheduleGroup is already running, can't add a scheduleObject"},
};

}  // namespace CatalogueCases
