// The filter of an endpoint receiver: a source address, a UDP source port
// and a UDP destination port, with the time the receiver listens. Each is
// set and read by its own command of the receiver's command family; the
// filter text is composed from them and never sent.
//
// A setter sends first and caches only once the server accepted; a port or
// duration below 1 raises Orvanta::Communication::InvalidConfig before
// anything is sent. A getter answers from its cache, or asks the server
// while the cache holds its marker (empty address, port -1, duration 0);
// a port or duration reply below 1 raises the same error and is not kept.
// One thread at a time, as the object model.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "api/core/AbstractObject.h"
#include "communication/EndpointTrafficCommands.h"

// The eight filter commands of a receiver family whose namespace is NS.
#define KESTRIX_ENDPOINT_FILTER_FAMILY(Name, NS)                       \
    struct Name {                                                      \
        using SetAddress = NS::SetFilterSourceAddress;                 \
        using GetAddress = NS::GetFilterSourceAddress;                 \
        using SetSourcePort = NS::SetFilterSourceUdpPort;              \
        using GetSourcePort = NS::GetFilterSourceUdpPort;              \
        using SetDestinationPort = NS::SetFilterDestinationUdpPort;    \
        using GetDestinationPort = NS::GetFilterDestinationUdpPort;    \
        using SetDuration = NS::SetDuration;                           \
        using GetDuration = NS::GetDuration;                           \
    }

namespace API {
namespace Detail {

// Self: the receiver (a remote object); Family: its filter commands.
template <class Self, class Family>
class EndpointReceiverFilter {
public:
    void FilterSourceAddressSet(const std::string& address) {
        send<typename Family::SetAddress>(address);
        address_ = address;
    }
    std::string FilterSourceAddressGet() const {
        if (address_.empty()) address_ = ask<typename Family::GetAddress>();
        return address_;
    }
    void FilterUdpSourcePortSet(std::int32_t port) {
        send<typename Family::SetSourcePort>(Orvanta::Communication::EndpointPort(port));
        sourcePort_ = port;
    }
    std::int32_t FilterUdpSourcePortGet() const {
        if (sourcePort_ == -1) sourcePort_ = ask<typename Family::GetSourcePort>().get();
        return sourcePort_;
    }
    void FilterUdpDestinationPortSet(std::int32_t port) {
        send<typename Family::SetDestinationPort>(Orvanta::Communication::EndpointPort(port));
        destinationPort_ = port;
    }
    std::int32_t FilterUdpDestinationPortGet() const {
        if (destinationPort_ == -1) destinationPort_ = ask<typename Family::GetDestinationPort>().get();
        return destinationPort_;
    }
    // Nanoseconds.
    void DurationSet(std::int64_t duration) {
        send<typename Family::SetDuration>(Orvanta::Communication::EndpointDuration(duration));
        duration_ = duration;
    }
    std::int64_t DurationGet() const {
        if (duration_ == 0) duration_ = ask<typename Family::GetDuration>().get();
        return duration_;
    }

protected:
    EndpointReceiverFilter() = default;
    ~EndpointReceiverFilter() = default;

    // " ip src <address> && udp src <port> && udp dst <port>", reading the
    // three fields in that order.
    std::string ComposedFilter() const {
        std::string text = " ip src " + FilterSourceAddressGet();
        text += " && udp src " + std::to_string(FilterUdpSourcePortGet());
        text += " && udp dst " + std::to_string(FilterUdpDestinationPortGet());
        return text;
    }
    // "Duration", "Filter.SourceAddress", "Filter.Udp.SourcePort" and
    // "Filter.Udp.DestinationPort", each read through its getter.
    void RegisterFilterAttributes() {
        AbstractObject& object = static_cast<Self&>(*this);
        object.RegisterAttribute("Duration", [this] { return DurationGet(); });
        object.RegisterAttribute("Filter.SourceAddress", [this] { return FilterSourceAddressGet(); });
        object.RegisterAttribute("Filter.Udp.SourcePort", [this] { return FilterUdpSourcePortGet(); });
        object.RegisterAttribute("Filter.Udp.DestinationPort", [this] { return FilterUdpDestinationPortGet(); });
    }

private:
    template <class Cmd, class Value>
    void send(const Value& value) {
        const Self& self = static_cast<const Self&>(*this);
        self.getClient().template do_send<Cmd>(std::make_tuple(self.getRemoteId(), value));
    }
    template <class Cmd>
    typename Cmd::result_type ask() const {
        const Self& self = static_cast<const Self&>(*this);
        return self.getClient().template do_send<Cmd>(std::make_tuple(self.getRemoteId()));
    }

    mutable std::string address_;
    mutable std::int32_t sourcePort_ = -1;
    mutable std::int32_t destinationPort_ = -1;
    mutable std::int64_t duration_ = 0;
};

}  // namespace Detail
}  // namespace API
