// The runtime status of a transmit stream: whether the server sends it,
// and why it stopped on an error, with the texts of these states.
//
// A child of its stream, made by Stream::StatusGet; the constructor asks
// the server once ("Stream.GetRuntimeStatus", waiting) and its errors
// leave it. Refresh asks again; API::Kestrix::ResultsRefresh refreshes
// many with one "Stream.GetRuntimeStatus/Batch" request per server when
// the server offers it. Getters read the last reply, never fail, and give
// UNKNOWN for a server value they do not know. One thread at a time.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/results/RefreshableResult.h"
#include "communication/StreamTypes.h"

namespace API {

class Stream;

class StreamRuntimeStatus
    : public OwnerRefreshedResult<StreamRuntimeStatus, Orvanta::Communication::Stream::GetRuntimeStatus>,
      public proxy::Proxiable<StreamRuntimeStatus> {
public:
    enum class transmit_status : int32_t { UNKNOWN = -1, INACTIVE = 0, ACTIVE = 1 };
    enum class transmit_error_status : int32_t { UNKNOWN = -1, NONE = 0, OUT_OF_RESOURCES = 1 };
    enum class transmit_error_source : int32_t {
        UNKNOWN = -1,
        NONE = 0,
        INTERFACE_HARDWARE = 1,
        SCHEDULING_CONFLICT = 2,
        TXUSER = 3,
    };

    explicit StreamRuntimeStatus(Stream& stream);
    ~StreamRuntimeStatus() override;

    // Registers "Refresh timestamp", "Status", "ErrorStatus" and "ErrorSource".
    bool Initialize() override;
    // Releases the cached status; sends nothing.
    bool Finalize() override;

    // Server value 1 INACTIVE, 2 ACTIVE, any other UNKNOWN.
    transmit_status StatusGet() const;
    // Server values 0 and 1 as they are, any other UNKNOWN.
    transmit_error_status ErrorStatusGet() const;
    // Server values 0 to 3 as they are, any other UNKNOWN.
    transmit_error_source ErrorSourceGet() const;
    // When the server queried the stream, ns since the epoch.
    std::int64_t RefreshTimestampGet() const;

    // Stores one decoded reply whole.
    void AcceptResult(const Orvanta::Communication::Stream::RuntimeStatusResult& result);

private:
    struct Impl;
    PrivateImpl<StreamRuntimeStatus, Impl> impl_;
};

// A value without a text throws API::InvalidEnumException<E>.
std::string ConvertRuntimeTransmitStatus(StreamRuntimeStatus::transmit_status status);
std::string ConvertRuntimeTransmitErrorStatus(StreamRuntimeStatus::transmit_error_status status);
std::string ConvertRuntimeTransmitErrorSource(StreamRuntimeStatus::transmit_error_source source);
std::ostream& operator<<(std::ostream& os, StreamRuntimeStatus::transmit_status status);
std::ostream& operator<<(std::ostream& os, StreamRuntimeStatus::transmit_error_status status);
std::ostream& operator<<(std::ostream& os, StreamRuntimeStatus::transmit_error_source source);

}  // namespace API
