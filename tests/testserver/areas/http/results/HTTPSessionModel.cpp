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
    if (until <= from) return {client.sizeRequest && client.transferEnd() <= from ? client.requestValue : 0, from};
    const long double elapsed = static_cast<long double>(until - from);
    if (client.sizeRequest) {
        const long double span = static_cast<long double>(client.transferEnd() - from);
        return {static_cast<long long>(static_cast<long double>(client.requestValue) * elapsed / span), until};
    }
    const long long rate = client.rateLimit > 0 ? client.rateLimit : kDefaultDurationRate;
    return {static_cast<long long>(static_cast<long double>(rate) * elapsed / 1e9L), until};
}

}  // namespace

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
    c.lastSent = put && payload > 0 ? last : at;
    c.lastReceived = !put && payload > 0 ? last : at;
    c.latencySamples = std::max(0LL, std::min(now, client.transferEnd()) - at) / 1000000;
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
