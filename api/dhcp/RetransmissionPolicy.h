// How the server times the retransmission of an outstanding DHCP message,
// the same for every message type of a client, with its texts and wire
// codes. The texts exist once, in RetransmissionPolicy.cpp. Stateless; any
// thread.
#pragma once

#include <cstdint>
#include <string>

namespace API {

enum class RetransmissionPolicy : std::int32_t { Unknown = 0, RfcSuggested = 1, FixedTiming = 2 };

// "Unknown", "RfcSuggested", "FixedTiming"; InvalidEnumException<
// RetransmissionPolicy> for any other value.
std::string ConvertRetransmissionPolicyToString(RetransmissionPolicy policy);
// The value whose text equals `text` ignoring letter case (nothing else is
// normalised); PrivateExceptions::ParseEnumException
// "RetransmissionPolicy: <text>" otherwise.
RetransmissionPolicy ConvertRetransmissionPolicyFromString(const std::string& text);

namespace RetransmissionPolicyWire {
// 110 for RfcSuggested, 120 for FixedTiming; false for every other value,
// which has no code.
bool ToCode(RetransmissionPolicy policy, std::int32_t& code);
// RfcSuggested for 110, FixedTiming for 120, Unknown for any other code.
RetransmissionPolicy FromCode(std::int32_t code);
}  // namespace RetransmissionPolicyWire

}  // namespace API
