// The statistics of one RTP session: one outbound result (what the session
// sent) and one inbound result per source the session receives from.
//
// RTPSessionInfo is made by its session's Initialize and owned by it. The
// results are plain children, refreshed by the object-model refresh only
// (never by Kestrix::ResultsRefresh). InboundResultGet asks the server on
// every call ("RTP.GetInboundResults") and replaces every inbound result:
// pointers from an earlier call are invalid afterwards. OutboundResultGet
// asks once ("RTP.GetOutboundResult") and keeps the object; its refresh
// asks again. A result getter whose counter the server left out raises
// CounterUnavailable naming the counter. One thread at a time.
#pragma once

#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/PrivateImpl.h"
#include "communication/RTPTypes.h"

namespace API {

class RTPProtocol;
class RTPSessionInfo;

// The counters of one received source, as one fetch found them; never
// changes.
class RTPInboundResult : public AbstractObject {
public:
    RTPInboundResult(RTPSessionInfo& info, const Orvanta::Communication::RTP::InboundCounterMap& counters);
    ~RTPInboundResult() override;

    bool Initialize() override;
    bool Finalize() override;

    long long SSRCGet() const;
    int MaxSequenceNumberGet() const;
    long long NumberOfSequenceCyclesGet() const;
    int BaseSequenceNumberGet() const;
    int LastBadSequenceNumberGet() const;
    int ProbationGet() const;
    // The low 32 bits of the counter.
    int PacketsReceivedGet() const;
    long long PayloadBytesReceivedGet() const;
    long long BadPacketsReceivedGet() const;
    long long MisorderedPacketsReceivedGet() const;
    int PriorExpectedGet() const;
    int PriorRecievedGet() const;
    // The counter divided by 1e9.
    double InterArrivalJitterGet() const;
    long long TransitGet() const;
    long long TimestampWrapAroundsGet() const;
    long long TimestampPriorGet() const;

private:
    class Impl;
    const Impl& impl() const { return impl_.Get(); }
    PrivateImpl<RTPInboundResult, Impl> impl_;
};

// The sending counters of the session; the constructor and every refresh
// read them from the server.
class RTPOutboundResult : public AbstractObject {
public:
    // Sends "RTP.GetOutboundResult" and waits; a failure leaves the
    // constructor.
    explicit RTPOutboundResult(RTPSessionInfo& info);
    ~RTPOutboundResult() override;

    bool Initialize() override;
    bool Finalize() override;
    // Reads the counters again; a failure keeps the previous ones.
    void RefreshImpl() override;

    long long TimestampWrapAroundsGet() const;
    long long SequenceNumberWrapAroundsGet() const;
    long long NumberOfPacketsSentGet() const;
    long long NumberOfOctetsSentGet() const;
    long long NumberOfPacketsLostGet() const;

private:
    class Impl;
    Impl& impl() const { return impl_.Get(); }
    PrivateImpl<RTPOutboundResult, Impl> impl_;
};

class RTPSessionInfo : public AbstractObject {
public:
    explicit RTPSessionInfo(RTPProtocol& session);
    ~RTPSessionInfo() override;

    bool Initialize() override;
    // Releases the inbound results in order, then the outbound result.
    bool Finalize() override;
    // Fetches the inbound results again.
    void RefreshImpl() override;

    // Made on the first call; owned by the session information.
    RTPOutboundResult* OutboundResultGet();
    // New objects on every call, in the server's order; owned by the
    // session information until the next call.
    std::vector<RTPInboundResult*> InboundResultGet();
    RTPProtocol* GetRTPProtocol() const;

private:
    class Impl;
    Impl& impl() const { return impl_.Get(); }
    PrivateImpl<RTPSessionInfo, Impl> impl_;
};

}  // namespace API
