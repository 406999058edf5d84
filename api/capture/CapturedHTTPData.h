// A local copy of the HTTP data (headers, then payload, as received) that
// the server captured for an HTTP client: fetched once by the constructor
// ("HTTP.Client.GetCapture", waiting), then only read; a refresh leaves it
// as fetched. A server without the command raises UnsupportedFeature.
//
// Made by HTTPClient::CaptureGet, which keeps one in place of the one
// before, and owned by the client; it has no remote object of its own.
// One thread at a time.
#pragma once

#include <cstddef>
#include <string>

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"

namespace API {

class HTTPClient;

class CapturedHTTPData : public AbstractObject, public proxy::Proxiable<CapturedHTTPData> {
public:
    explicit CapturedHTTPData(HTTPClient& client);
    ~CapturedHTTPData() override;

    // Registers "Size".
    bool Initialize() override;
    // Discards the bytes; sends nothing.
    bool Finalize() override;

    // The number of bytes, headers and payload together.
    std::size_t HttpSizeGet() const;
    const std::string& HttpBytesGet() const;
    // Writes the bytes, unchanged, to the file (truncated or created); a
    // file that cannot be opened or written raises
    // PrivateExceptions::SystemError naming it, a name with a NUL byte
    // PrivateExceptions::InvalidArgumentException "File name with a NUL
    // character".
    void HttpBytesSave(const std::string& fileName);

private:
    std::string bytes_;
};

}  // namespace API
