// Wire types of RTP session results.
#pragma once

#include <cstdint>
#include <ostream>

namespace Orvanta {
namespace Communication {
namespace RTP {

// Counter ids of an inbound RTP result, dense from 0.
enum class InboundResultId : int32_t {
    ssrc = 0,
    max_seq = 1,
    seq_cycles = 2,
    base_seq = 3,
    bad_seq = 4,
    probation = 5,
    received = 6,
    payload_bytes_received = 7,
    bad_packets_received = 8,
    misordered = 9,
    expected_prior = 10,
    received_prior = 11,
    inter_arrival_jitter = 12,
    transit = 13,
    timestamp_wraparounds = 14,
    timestamp_prior = 15,
};

// The id's name ("ssrc" ...); "InboundResultId(<n>)" for any other value.
inline std::ostream& operator<<(std::ostream& os, InboundResultId id) {
    static const char* const kNames[] = {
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
    const auto value = static_cast<int32_t>(id);
    if (value >= 0 && value < static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0]))) return os << kNames[value];
    return os << "InboundResultId(" << value << ")";
}

}  // namespace RTP
}  // namespace Communication
}  // namespace Orvanta
