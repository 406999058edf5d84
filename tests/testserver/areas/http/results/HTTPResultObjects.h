// The session information objects of HTTP sessions. The counter rule is
// told in HTTPResultCommands.cpp. Loop thread only.
#pragma once

#include <memory>
#include <utility>

#include "areas/http/HTTPObjects.h"
#include "core/ObjectStore.h"
#include "core/Sampling.h"

namespace kestrix {
namespace testserver {

// One HTTP session seen from its client or from the server that served
// it; belongs to the client either way. Its first snapshot fixes the
// session's time origin; its samples start when it is made.
class HTTPSessionRecord : public Object {
public:
    static constexpr const char* kKind = "HTTPSessionInfo";
    const char* kind() const override { return kKind; }

    HTTPSessionRecord(std::shared_ptr<HTTPClient> client, bool serverSide)
        : client(std::move(client)), serverSide(serverSide) {}

    std::shared_ptr<HTTPClient> client;
    bool serverSide;
    long long firstSnapshot = 0;
    SamplingWindow window;
};

}  // namespace testserver
}  // namespace kestrix
