// Sending to an interface monitor without waiting, and the sampling
// settings held by the monitor and by its history (each keeps its own).
//
// A command the server does not list raises UnsupportedFeature, as a
// waited call would, and sends and holds nothing; so does a request longer
// than the server inflates (std::runtime_error "Message is too long:
// <length>"); any other failure of a command sent without waiting is
// dropped and the value is held all the same. A setting not held is asked (waiting) and held once answered. One
// thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>

#include "communication/InterfaceMonitorTypes.h"
#include "rpc/ClientObject.h"

namespace API {
namespace Detail {

template <class Cmd, class... Args>
void SendListed(const Orvanta::RPC::AbstractClientObject& monitor, Args&&... args) {
    const Orvanta::RPC::Client& client = monitor.getClient();
    client.requireCommand<Cmd>();
    client.send_no_return_checked<Cmd>(monitor.getRemoteId(), std::forward<Args>(args)...);
}

class MonitorSampling {
public:
    // Nanoseconds.
    std::int64_t IntervalDurationGet(const Orvanta::RPC::AbstractClientObject& monitor) {
        return Held<Orvanta::Communication::InterfaceMonitor::GetIntervalDuration>(monitor, intervalDuration_);
    }
    void IntervalDurationSet(const Orvanta::RPC::AbstractClientObject& monitor, std::int64_t duration) {
        SendListed<Orvanta::Communication::InterfaceMonitor::SetIntervalDuration>(monitor,
                                                                                  static_cast<long long>(duration));
        intervalDuration_ = duration;
    }
    // A number of samples.
    std::int64_t BufferLengthGet(const Orvanta::RPC::AbstractClientObject& monitor) {
        return Held<Orvanta::Communication::InterfaceMonitor::GetIntervalBufferLength>(monitor, bufferLength_);
    }
    void BufferLengthSet(const Orvanta::RPC::AbstractClientObject& monitor, std::int64_t length) {
        SendListed<Orvanta::Communication::InterfaceMonitor::SetIntervalBufferLength>(monitor,
                                                                                      static_cast<long long>(length));
        bufferLength_ = length;
    }

private:
    template <class Get>
    static std::int64_t Held(const Orvanta::RPC::AbstractClientObject& monitor, std::optional<std::int64_t>& held) {
        if (!held) held = monitor.getClient().do_send<Get>(std::make_tuple(monitor.getRemoteId()));
        return *held;
    }

    std::optional<std::int64_t> intervalDuration_;
    std::optional<std::int64_t> bufferLength_;
};

}  // namespace Detail
}  // namespace API
