/*
 * Caches the last runtime-status reply of a stream and maps its raw server values onto three
 * enums. The constructor fills the cache once through RefreshImpl. AcceptResult replaces that
 * cache whole, and each getter reads one entry of it by RuntimeStatusId, range-checks it and falls
 * back to UNKNOWN. The converter functions and stream operators turn each enum into text from
 * fixed tables.
 */
#include "api/stream/StreamRuntimeStatus.h"

#include "api/core/EnumText.h"
#include "api/stream/Stream.h"

namespace API {

namespace {
// Texts run in the enums' order with UNKNOWN (-1) first, and the converters below pass -1 with
// each table.
const char* const kTransmitStatus[] = {"UnknownTransmitStatus", "Inactive", "Active"};
const char* const kTransmitErrorStatus[] = {"UnknownErrorStatus", "None", "OutOfResources"};
const char* const kTransmitErrorSource[] = {"UnknownErrorSource", "None", "Interface", "SchedulingConflict", "TxUser"};
}  // namespace

using Orvanta::Communication::Stream::RuntimeStatusId;
using Orvanta::Communication::Stream::RuntimeStatusResult;

struct StreamRuntimeStatus::Impl {
    RuntimeStatusResult cache;

    // Gives the raw server value stored for one status id in the last reply.
    int32_t value(RuntimeStatusId id) { return cache.status[id]; }
};

StreamRuntimeStatus::StreamRuntimeStatus(Stream& stream)
    : OwnerRefreshedResult(stream, "StreamRuntimeStatus"), impl_(new Impl) {
    // Fetches at once so the getters have a reply before their first use, and an error thrown here
    // leaves the constructor.
    RefreshImpl();
}

StreamRuntimeStatus::~StreamRuntimeStatus() = default;

bool StreamRuntimeStatus::Initialize() {
    RegisterAttribute("Refresh timestamp", &StreamRuntimeStatus::RefreshTimestampGet);
    // The status attributes give the texts from the converters, not the enum numbers.
    RegisterAttribute("Status", [this] { return ConvertRuntimeTransmitStatus(StatusGet()); });
    RegisterAttribute("ErrorStatus", [this] { return ConvertRuntimeTransmitErrorStatus(ErrorStatusGet()); });
    RegisterAttribute("ErrorSource", [this] { return ConvertRuntimeTransmitErrorSource(ErrorSourceGet()); });
    return AbstractObject::Initialize();
}

bool StreamRuntimeStatus::Finalize() {
    impl_.Release();
    return AbstractObject::Finalize();
}

StreamRuntimeStatus::transmit_status StreamRuntimeStatus::StatusGet() const {
    // Server values sit one above the enum's: server 1 gives INACTIVE (0) and server 2 gives
    // ACTIVE (1), while 0 or 3 give UNKNOWN.
    switch (impl_->value(RuntimeStatusId::TransmitState)) {
        case 1: return transmit_status::INACTIVE;
        case 2: return transmit_status::ACTIVE;
        default: return transmit_status::UNKNOWN;
    }
}

StreamRuntimeStatus::transmit_error_status StreamRuntimeStatus::ErrorStatusGet() const {
    const int32_t v = impl_->value(RuntimeStatusId::ErrorStatus);
    // Here server and enum values coincide: 1 gives OUT_OF_RESOURCES, while 2 or -5 give UNKNOWN.
    return v == 0 || v == 1 ? static_cast<transmit_error_status>(v) : transmit_error_status::UNKNOWN;
}

StreamRuntimeStatus::transmit_error_source StreamRuntimeStatus::ErrorSourceGet() const {
    const int32_t v = impl_->value(RuntimeStatusId::ErrorSource);
    // The same check over 0 to 3: 2 gives SCHEDULING_CONFLICT, and 4 gives UNKNOWN.
    return v >= 0 && v <= 3 ? static_cast<transmit_error_source>(v) : transmit_error_source::UNKNOWN;
}

std::int64_t StreamRuntimeStatus::RefreshTimestampGet() const { return impl_->cache.refreshTimestamp; }

// The new reply, timestamp included, replaces the old one without any merging.
void StreamRuntimeStatus::AcceptResult(const RuntimeStatusResult& result) { impl_->cache = result; }

std::string ConvertRuntimeTransmitStatus(StreamRuntimeStatus::transmit_status status) {
    // For example, ACTIVE reads "Active" and UNKNOWN reads "UnknownTransmitStatus".
    return EnumText::Of(kTransmitStatus, status, -1);
}
std::string ConvertRuntimeTransmitErrorStatus(StreamRuntimeStatus::transmit_error_status status) {
    return EnumText::Of(kTransmitErrorStatus, status, -1);
}
std::string ConvertRuntimeTransmitErrorSource(StreamRuntimeStatus::transmit_error_source source) {
    return EnumText::Of(kTransmitErrorSource, source, -1);
}

// Writes the converter's text, so a value without a text throws here as well.
std::ostream& operator<<(std::ostream& os, StreamRuntimeStatus::transmit_status status) {
    return os << ConvertRuntimeTransmitStatus(status);
}
std::ostream& operator<<(std::ostream& os, StreamRuntimeStatus::transmit_error_status status) {
    return os << ConvertRuntimeTransmitErrorStatus(status);
}
std::ostream& operator<<(std::ostream& os, StreamRuntimeStatus::transmit_error_source source) {
    return os << ConvertRuntimeTransmitErrorSource(source);
}

}  // namespace API
