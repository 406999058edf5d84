/*
 * Models an HTTP session's bytes over time from its client's connection time, transfer end,
 * request kind, value and rate limit. PayloadBy gives the payload moved by a time, growing evenly
 * from the connection. HTTPPayloadReachedAt inverts it with an estimate and a binary search.
 * HTTPSessionCountsAt adds fixed header sizes and puts the payload on the side that sends or
 * receives it, swapping the directions for a server-side record.
 */
#include "areas/http/results/HTTPSessionModel.h"

#include <algorithm>
#include <utility>

namespace kestrix {
namespace testserver {

namespace {

constexpr long long kRequestHeaderBytes = 120;
constexpr long long kResponseHeaderBytes = 180;
constexpr long long kDefaultDurationRate = 1000000;  // bytes per second

// Payload bytes the session moved by `now`, and when the last moved.
std::pair<long long, long long> PayloadBy(const HTTPClient& client, long long now) {
    const long long from = client.connectedAt();
    const long long until = std::min(now, client.transferEnd());
    // Nothing has moved yet, unless a size request's transfer ended by its connection, which then
    // counts its whole value at once.
    if (until <= from) return {client.sizeRequest && client.transferEnd() <= from ? client.requestValue : 0, from};
    const long double elapsed = static_cast<long double>(until - from);
    if (client.sizeRequest) {
        const long double span = static_cast<long double>(client.transferEnd() - from);
        // A size request moves its value evenly, e.g. 1000000 bytes over a 2 s transfer give
        // 250000 bytes after 0.5 s.
        return {static_cast<long long>(static_cast<long double>(client.requestValue) * elapsed / span), until};
    }
    const long long rate = client.rateLimit > 0 ? client.rateLimit : kDefaultDurationRate;
    // Without a rate limit, 1.5 s of a duration request gives 1500000 bytes.
    return {static_cast<long long>(static_cast<long double>(rate) * elapsed / 1e9L), until};
}

}  // namespace

long long HTTPPayloadReachedAt(const HTTPClient& client, long long bytes) {
    const long long from = client.connectedAt();
    if (from == 0) return kHTTPNever;
    if (bytes <= 0) return from;
    const long long end = std::max(from, client.transferEnd());
    // If even the transfer's end falls short of `bytes`, no later time reaches them.
    if (PayloadBy(client, end).first < bytes) return kHTTPNever;
    // The payload grows evenly: start next to the even estimate, then find
    // the first nanosecond exactly (the payload only grows with time).
    long double estimate = static_cast<long double>(end);
    if (client.sizeRequest && client.requestValue > 0) {
        estimate = from + static_cast<long double>(bytes) * static_cast<long double>(end - from) /
                              static_cast<long double>(client.requestValue);
    } else if (!client.sizeRequest) {
        const long long rate = client.rateLimit > 0 ? client.rateLimit : kDefaultDurationRate;
        estimate = from + static_cast<long double>(bytes) * 1e9L / static_cast<long double>(rate);
    }
    const long long guess = static_cast<long long>(std::min(estimate, static_cast<long double>(end)));
    // A window of 16 ns on either side of the rounded estimate; it widens to the whole transfer
    // when its edges miss the answer, and the search then finds the first nanosecond at which
    // PayloadBy reaches `bytes`.
    long long low = std::max(from, guess - 16);
    long long high = std::min(end, guess + 16);
    if (PayloadBy(client, low).first >= bytes) low = from;
    if (PayloadBy(client, high).first < bytes) high = end;
    while (low < high) {
        const long long middle = low + (high - low) / 2;
        if (PayloadBy(client, middle).first >= bytes) high = middle;
        else low = middle + 1;
    }
    return low;
}

HTTPSessionCounts HTTPSessionCountsAt(const HTTPSessionRecord& record, long long now) {
    const HTTPClient& client = *record.client;
    HTTPSessionCounts c;
    const long long at = client.connectedAt();
    if (at == 0 || at > now) return c;
    const auto [payload, last] = PayloadBy(client, now);
    c.sentHeader = kRequestHeaderBytes;
    c.receivedHeader = kResponseHeaderBytes;
    const bool put = client.method == "PUT";
    (put ? c.sentPayload : c.receivedPayload) = payload;
    c.firstSent = c.firstReceived = at;
    // A direction without payload keeps the connection time as its last time.
    c.lastSent = put && payload > 0 ? last : at;
    c.lastReceived = !put && payload > 0 ? last : at;
    // One latency sample per whole millisecond of transfer up to `now`, e.g. 2.5 ms give 2.
    c.latencySamples = std::max(0LL, std::min(now, client.transferEnd()) - at) / 1000000;
    // A server sees the client's sent bytes as received; the latency samples stay the same on both
    // sides.
    if (record.serverSide) {
        std::swap(c.sentHeader, c.receivedHeader);
        std::swap(c.sentPayload, c.receivedPayload);
        std::swap(c.firstSent, c.firstReceived);
        std::swap(c.lastSent, c.lastReceived);
    }
    return c;
}

}  // namespace testserver
}  // namespace kestrix
