/*
 * Converts RetransmissionPolicy values to and from their display texts, and to and from the
 * integer codes the DHCP commands carry. Both text directions go through
 * ConvertRetransmissionPolicyToString, so the three string constants are the only spelling of each
 * name. Wire conversion uses the DHCPv4 constants for both clients, which the static assertion
 * makes valid for DHCPv6 as well.
 */
#include "api/dhcp/RetransmissionPolicy.h"

#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "communication/DHCPCommands.h"

namespace API {

namespace {

const std::string retransmissionTimingPolicy_Unknown = "Unknown";
const std::string retransmissionTimingPolicy_RfcSuggested = "RfcSuggested";
const std::string retransmissionTimingPolicy_FixedTiming = "FixedTiming";

// Fails the build if the two command sets use different codes, because ToCode and FromCode serve
// DHCPv6 with the DHCPv4 constants.
static_assert(static_cast<std::int32_t>(Orvanta::Communication::DHCPv4::RfcSuggested) ==
                      static_cast<std::int32_t>(Orvanta::Communication::DHCPv6::RfcSuggested) &&
                  static_cast<std::int32_t>(Orvanta::Communication::DHCPv4::FixedTiming) ==
                      static_cast<std::int32_t>(Orvanta::Communication::DHCPv6::FixedTiming),
              "both DHCP clients share the policy codes");

}  // namespace

std::string ConvertRetransmissionPolicyToString(RetransmissionPolicy policy) {
    switch (policy) {
        case RetransmissionPolicy::Unknown:
            return retransmissionTimingPolicy_Unknown;
        case RetransmissionPolicy::RfcSuggested:
            return retransmissionTimingPolicy_RfcSuggested;
        case RetransmissionPolicy::FixedTiming:
            return retransmissionTimingPolicy_FixedTiming;
    }
    // Reached only for a value outside the three enumerators, such as one cast from another
    // integer.
    throw InvalidEnumException<RetransmissionPolicy>(policy);
}

RetransmissionPolicy ConvertRetransmissionPolicyFromString(const std::string& text) {
    // Both sides are lowercased, so "fixedtiming" and "FIXEDTIMING" both give FixedTiming.
    // Surrounding spaces are not removed, so " FixedTiming" throws.
    const std::string wanted = StringToLower(text);
    // Unknown is in the list, so the text "unknown" parses rather than throws.
    for (RetransmissionPolicy policy :
         {RetransmissionPolicy::Unknown, RetransmissionPolicy::RfcSuggested, RetransmissionPolicy::FixedTiming}) {
        if (StringToLower(ConvertRetransmissionPolicyToString(policy)) == wanted) return policy;
    }
    throw PrivateExceptions::ParseEnumException("RetransmissionPolicy: " + text);
}

namespace RetransmissionPolicyWire {

bool ToCode(RetransmissionPolicy policy, std::int32_t& code) {
    switch (policy) {
        case RetransmissionPolicy::RfcSuggested:
            code = Orvanta::Communication::DHCPv4::RfcSuggested;
            return true;
        case RetransmissionPolicy::FixedTiming:
            code = Orvanta::Communication::DHCPv4::FixedTiming;
            return true;
        // Unknown and out-of-range values return false and leave `code` as the caller set it.
        default:
            return false;
    }
}

RetransmissionPolicy FromCode(std::int32_t code) {
    if (code == Orvanta::Communication::DHCPv4::RfcSuggested) return RetransmissionPolicy::RfcSuggested;
    if (code == Orvanta::Communication::DHCPv4::FixedTiming) return RetransmissionPolicy::FixedTiming;
    // Codes the server sends that match neither policy become Unknown rather than an error.
    return RetransmissionPolicy::Unknown;
}

}  // namespace RetransmissionPolicyWire

}  // namespace API
