// The tagged receiver base of the endpoint latency receivers: the nine tag
// operations of API::TaggedRx, each one command of the receiver's family
// (Tags names its namespace's tag commands), sent with the receiver's id
// and awaited; nothing is cached. One thread at a time.
#pragma once

#include <string>
#include <tuple>

#include "api/frametag/FrameTagFormat.h"
#include "api/latency/Latency.h"
#include "rpc/ClientObject.h"

// The tag commands of the receiver family whose namespace is NS.
#define KESTRIX_ENDPOINT_TAG_FAMILY(Name, NS)                      \
    struct Name {                                                  \
        using SetFormat = NS::SetTagFormat;                        \
        using SetMetrics = NS::SetTagMetrics;                      \
        using SetPosition = NS::SetTagPosition;                    \
        using SetDefaultFormat = NS::SetDefaultTagFormat;          \
        using SetDefaultMetrics = NS::SetDefaultTagMetrics;        \
        using SetDefaultPosition = NS::SetDefaultTagPosition;      \
        using GetFormat = NS::GetTagFormat;                        \
        using GetMetrics = NS::GetTagMetrics;                      \
        using GetPosition = NS::GetTagPosition;                    \
    }

namespace API {
namespace Detail {

template <class Tags>
class EndpointLatency : public Latency,
                        public virtual Orvanta::RPC::ClientGetter,
                        public virtual Orvanta::RPC::RemoteIdGetter {
public:
    EndpointLatency(AbstractObject& parent, const std::string& name) : Latency(parent, name) {}

    void SetTagFormat(const packet::TagFormat& format) override { send<typename Tags::SetFormat>(format); }
    void SetTagMetrics(const packet::TagMetrics& metrics) override { send<typename Tags::SetMetrics>(metrics); }
    void SetTagPosition(FrameTag::frame_position_type position) override {
        send<typename Tags::SetPosition>(static_cast<int>(position));
    }
    void SetDefaultTagFormat() override { ask<typename Tags::SetDefaultFormat>(); }
    void SetDefaultTagMetrics() override { ask<typename Tags::SetDefaultMetrics>(); }
    void SetDefaultTagPosition() override { ask<typename Tags::SetDefaultPosition>(); }
    packet::TagFormat GetTagFormat() const override { return TagFormatFromReply(ask<typename Tags::GetFormat>()); }
    packet::TagMetrics GetTagMetrics() const override { return ask<typename Tags::GetMetrics>(); }
    FrameTag::frame_position_type GetTagPosition() const override {
        return static_cast<FrameTag::frame_position_type>(ask<typename Tags::GetPosition>());
    }

private:
    template <class Cmd, class Value>
    void send(const Value& value) {
        getClient().template do_send<Cmd>(std::make_tuple(getRemoteId(), value));
    }
    template <class Cmd>
    typename Cmd::result_type ask() const {
        return getClient().template do_send<Cmd>(std::make_tuple(getRemoteId()));
    }
};

}  // namespace Detail
}  // namespace API
