// The bytes of an HTTP session as the session information commands count
// them (the rule is told in HTTPResultCommands.cpp), for the counters of
// this area and of the TCP connection beneath it. Loop thread only.
#pragma once

#include <limits>

#include "areas/http/results/HTTPResultObjects.h"

namespace kestrix {
namespace testserver {

// What one session moved by a time, seen from its side.
struct HTTPSessionCounts {
    long long sentHeader = 0, receivedHeader = 0, sentPayload = 0, receivedPayload = 0;
    long long firstSent = 0, lastSent = 0, firstReceived = 0, lastReceived = 0;
    long long latencySamples = 0;
};

// The counts of `record` at `now`; all 0 before its client connected.
HTTPSessionCounts HTTPSessionCountsAt(const HTTPSessionRecord& record, long long now);

// The first time by which the session of `client` has moved `bytes`
// payload bytes; kHTTPNever when it does not by its transfer's end (or
// never connected).
constexpr long long kHTTPNever = std::numeric_limits<long long>::max();
long long HTTPPayloadReachedAt(const HTTPClient& client, long long bytes);

}  // namespace testserver
}  // namespace kestrix
