/*
 * Fetches an HTTP client's captured data into a string once, when the object is made, and then
 * serves its size, its bytes and saving it to a local file. HTTPClient's capture helpers create
 * this child and drop it.
 */
#include "api/capture/CapturedHTTPData.h"

#include <tuple>

#include "api/capture/LocalFile.h"
#include "api/core/ChildObject.h"
#include "api/http/HTTPClient.h"
#include "api/units/DataSize.h"
#include "communication/HTTPClientCommands.h"

namespace API {

// The fetch runs in the member initializer, so a failing command throws and no object is made.
CapturedHTTPData::CapturedHTTPData(HTTPClient& client)
    : AbstractObject(client, "CapturedHTTPData"),
      bytes_(client.getClient().do_send<Orvanta::Communication::HTTP::Client::GetCapture>(
          std::make_tuple(client.getRemoteId()))) {}

CapturedHTTPData::~CapturedHTTPData() = default;

bool CapturedHTTPData::Initialize() {
    RegisterAttribute("Size", [this] { return DataSize(static_cast<std::int64_t>(HttpSizeGet())); });
    return AbstractObject::Initialize();
}

bool CapturedHTTPData::Finalize() {
    // Swapping with an empty string frees the buffer, not just its contents.
    std::string().swap(bytes_);
    return AbstractObject::Finalize();
}

std::size_t CapturedHTTPData::HttpSizeGet() const { return bytes_.size(); }
const std::string& CapturedHTTPData::HttpBytesGet() const { return bytes_; }

void CapturedHTTPData::HttpBytesSave(const std::string& fileName) {
    Detail::WriteLocalFile(fileName, bytes_.data(), bytes_.size());
}

// SetChild stores the new object in `capture_` in place of the earlier one.
CapturedHTTPData* HTTPClient::CaptureGet() { return SetChild(capture_, new CapturedHTTPData(*this)); }

// Dropping the child leaves the next CaptureGet to fetch again.
void HTTPClient::CaptureClear() { capture_.reset(); }

}  // namespace API
