/*
 * Builds the server errors the simulated server raises. OutOfRange throws InvalidConfig
 * constructed from the value, and CheckRange applies it to inclusive bounds. RefusalMessage
 * shortens long refusal text without splitting a UTF-8 sequence. ErrorTypeNames answers from a
 * table built once.
 */
#include "core/Errors.h"

#include <map>

namespace kestrix {
namespace testserver {

namespace {

// Each listed class is constructed twice, once for its what() key and once for its type names;
// when two classes share a what(), emplace keeps the first.
template <class... E>
std::map<std::string, std::vector<std::string>> Table() {
    std::map<std::string, std::vector<std::string>> table;
    (table.emplace(E().what(), E().getTypeNames()), ...);
    return table;
}

}  // namespace

void OutOfRange(long long value) { throw Orvanta::Communication::InvalidConfig(value); }

// Both bounds are allowed: CheckRange(5, 1, 5) passes and CheckRange(6, 1, 5) throws.
void CheckRange(long long value, long long low, long long high) {
    if (value < low || value > high) OutOfRange(value);
}

std::string RefusalMessage(const std::string& message) {
    if (message.size() <= kRefusalQuoteBytes) return message;
    // message[cut] is the first byte dropped; if it is a continuation byte, the kept part would
    // end inside a sequence. For a 300-byte message whose byte 256 is a continuation byte, cut
    // steps back to the sequence's lead byte, and the result ends "... (300 bytes)".
    std::size_t cut = kRefusalQuoteBytes;
    // Back to a byte that is no UTF-8 continuation byte, at most three steps.
    for (int step = 0; step < 3 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80; ++step) --cut;
    return message.substr(0, cut) + "... (" + std::to_string(message.size()) + " bytes)";
}

std::vector<std::string> ErrorTypeNames(const std::string& shortName) {
    namespace C = Orvanta::Communication;
    // The table is built on the first call only; later calls just look a name up.
    static const auto* table = new std::map<std::string, std::vector<std::string>>(Table<
        C::TechnicalError, C::DomainError, C::ConfigError, C::InitializationError, C::InProgressError,
        C::TCPConnectionResetByPeer, C::TCPConnectionAborted, C::AddressResolutionFailed, C::DHCPFailed,
        C::RouterRequired, C::RouterSolicitationFailed, C::TCPAlreadyConnected, C::TCPConnectionRefused,
        C::TCPConnectionTimeout, C::PPPoEDiscoveryTimeout, C::ConfigAttemptedDuringRun, C::BadFilter,
        C::BadFrameLength, C::BadIPAddress, C::BadMACAddress, C::DeviceAlreadyLocked, C::DeviceNotLocked,
        C::DeviceUnavailable, C::DuplicateAddressDetected, C::FrameSizeExceedsMDL, C::FrameTooSmall,
        C::HTTPRestartNotAllowed, C::IncompleteConfig, C::InvalidCongestionAvoider, C::InvalidDestination,
        C::InvalidPortNumber, C::InvalidRangeBoundaries, C::InvalidRequestSize, C::InvalidRequestURI,
        C::InvalidWindowScaleFactor, C::MaxNumberOfDevicesLocked, C::MaxVLANCountExceeded, C::NotAllowed,
        C::OnlyOneFrameAllowed, C::PPPoEServiceNameError, C::PortNumberAlreadyUsed, C::ProtocolInUse,
        C::SessionAlreadyExists, C::SessionUnavailable, C::SystemError, C::UnknownMobileDevice,
        C::UnsupportedConfig, C::UnsupportedOSError, C::UnsupportedRxCounter, C::BadIPv4Address,
        C::BadIPv6Address, C::InvalidConfig>());
    // An unknown name gives an empty list rather than an error.
    auto it = table->find(shortName);
    return it == table->end() ? std::vector<std::string>() : it->second;
}

}  // namespace testserver
}  // namespace kestrix
