// The statistics of one RTCP session as one snapshot: one inbound result
// per remote source (its sender-report values, its source description
// items and the reception report blocks it sent) and the outbound result
// (what the session sent).
//
// RTCPSessionInfo is made by RTCPProtocol::SessionInfo (or its refresh);
// its constructor and every refresh send "RTCP.GetInboundResults", then
// "RTCP.GetOutboundResult", and replace the result objects: pointers from
// before a refresh are invalid after it. The result objects are read-only
// copies of one record each and never talk to the server. None of them
// takes part in Kestrix::ResultsRefresh. One thread at a time.
#pragma once

#include <string>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/PrivateImpl.h"
#include "communication/RTCPTypes.h"

namespace API {

class RTCPInboundResult;
class RTCPProtocol;
class RTCPSessionInfo;

// One reception report block of an inbound source.
class RTCPInboundReceiverDetails : public AbstractObject {
public:
    RTCPInboundReceiverDetails(RTCPInboundResult& result, const Orvanta::Communication::RTCP::ReceiverDetails& record);
    ~RTCPInboundReceiverDetails() override;

    bool Initialize() override;
    bool Finalize() override;

    long long SSRCGet() const;
    long long RemoteJitterGet() const;
    long long RemotePacketLossGet() const;
    double RemoteFractionLossGet() const;
    long long RemoteExtendedHighestSequenceGet() const;
    long long RemoteLastSenderReportGet() const;
    long long RemoteDelaySinceLastSenderReportGet() const;
    double RemoteAverageTransmissionDelayGet() const;

private:
    const Orvanta::Communication::RTCP::ReceiverDetails record_;
};

// One remote source, with one child per reception report block it sent.
class RTCPInboundResult : public AbstractObject {
public:
    RTCPInboundResult(RTCPSessionInfo& info, const Orvanta::Communication::RTCP::InboundResult& record);
    ~RTCPInboundResult() override;

    bool Initialize() override;
    bool Finalize() override;

    long long SSRCGet() const;
    long long PacketsReceivedGet() const;
    long long RemotePacketsSentGet() const;
    long long RemoteOctetsSentGet() const;
    long long LastSenderReportGet() const;
    long long LastSenderReportTimevalSecGet() const;
    long long LastSenderReportTimevalUsecGet() const;
    double RemoteRtpTimeStampIncrementGet() const;
    std::string RemoteCNameGet() const;
    std::string RemoteNameGet() const;
    std::string RemoteEmailGet() const;
    std::string RemotePhoneGet() const;
    std::string RemoteLocationGet() const;
    std::string RemoteToolGet() const;
    std::string RemoteNoteGet() const;
    std::string RemotePrivGet() const;
    // The blocks in record order; owned by this result.
    std::vector<RTCPInboundReceiverDetails*> ReceiverDetailsGet() const;

private:
    class Impl;
    const Impl& impl() const { return impl_.Get(); }
    PrivateImpl<RTCPInboundResult, Impl> impl_;
};

// What the session sent.
class RTCPOutboundResult : public AbstractObject {
public:
    RTCPOutboundResult(RTCPSessionInfo& info, const Orvanta::Communication::RTCP::OutboundResult& record);
    ~RTCPOutboundResult() override;

    bool Initialize() override;
    bool Finalize() override;

    long long NumberOfPacketsSentGet() const;

private:
    const Orvanta::Communication::RTCP::OutboundResult record_;
};

class RTCPSessionInfo : public AbstractObject {
public:
    // Fetches the results once (waiting); a failure leaves the constructor.
    explicit RTCPSessionInfo(RTCPProtocol& session);
    ~RTCPSessionInfo() override;

    bool Initialize() override;
    bool Finalize() override;
    // Fetches again. When the inbound fetch fails no inbound result is
    // left; when the outbound fetch fails the previous outbound result
    // stays.
    void RefreshImpl() override;

    // In reply order; owned by the session information.
    std::vector<RTCPInboundResult*> InboundResultsGet();
    // Owned by the session information.
    RTCPOutboundResult* OutboundResultsGet();
    RTCPProtocol* GetRTCPProtocol();
    const RTCPProtocol* GetRTCPProtocol() const;

private:
    class Impl;
    Impl& impl() const { return impl_.Get(); }
    PrivateImpl<RTCPSessionInfo, Impl> impl_;
};

}  // namespace API
