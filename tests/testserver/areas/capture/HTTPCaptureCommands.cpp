// "HTTP.Client.GetCapture" [client id]: the HTTP data the client's last
// request has received by now, as one STRING, while its capture is
// enabled ("HTTP.Client.SetCaptureEnabled"); empty while it is not. The
// bytes follow the session counters (HTTPSessionModel.h): the 180-byte
// response header once connected, then the payload received (none for
// PUT, which sends it), payload byte i being i modulo 256. At most
// kHTTPCaptureLimit bytes are kept, the first ones. An id of another kind
// answers InvalidConfig.
#include <algorithm>
#include <memory>
#include <string>

#include "areas/http/HTTPObjects.h"
#include "areas/http/results/HTTPResultObjects.h"
#include "areas/http/results/HTTPSessionModel.h"
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;

constexpr long long kHTTPCaptureLimit = 1048576;

// A response header of exactly `size` bytes.
std::string CapturedResponseHeader(long long size) {
    std::string header =
        "HTTP/1.1 200 OK\r\nServer: kestrix-testserver\r\nContent-Type: application/octet-stream\r\nX-Padding: ";
    const std::string end = "\r\n\r\n";
    header.resize(std::max<std::size_t>(header.size(), static_cast<std::size_t>(size) - end.size()), 'x');
    return header + end;
}

RecursiveAttribute HTTPGetCapture(Request& request) {
    SettleHTTPSchedules(request.state);
    auto client = Target<HTTPClient>(request, 1);
    const long long now = ServerState::Now();
    client->status(now);
    if (!client->capture) return wire::Text("");
    const HTTPSessionCounts counts = HTTPSessionCountsAt(HTTPSessionRecord(client, false), now);
    std::string bytes = counts.receivedHeader > 0 ? CapturedResponseHeader(counts.receivedHeader) : "";
    const long long payload = std::min(counts.receivedPayload, kHTTPCaptureLimit - static_cast<long long>(bytes.size()));
    for (long long i = 0; i < payload; ++i) bytes.push_back(static_cast<char>(i % 256));
    return wire::Text(std::move(bytes));
}

const CommandEntry kHTTPCaptureCommands[] = {
    {"HTTP.Client.GetCapture", HTTPGetCapture},
};

}  // namespace

void RegisterHTTPCaptureCommands(TestServer& server) { server.registerCommands(kHTTPCaptureCommands); }

}  // namespace testserver
}  // namespace kestrix
