/*
 * Turns the two replies the server gives for an RTCP session into a tree of read-only objects. The
 * session information owns one inbound result per inbound record and one outbound result, and each
 * inbound result owns one receiver-details object per block in its record. Every object keeps its
 * own copy of the record it was built from, so its getters and attributes read only that copy.
 * RefreshImpl tears the tree down and rebuilds it, and the constructor of the session information
 * runs it too, so building one already costs two waiting round trips.
 */
#include "api/rtp/RTCPSessionInfo.h"

#include <memory>
#include <tuple>
#include <utility>

#include "api/core/ChildObject.h"
#include "api/rtp/RTCPProtocol.h"
#include "api/units/DataSize.h"

namespace API {

namespace RtcpRecords = Orvanta::Communication::RTCP;

// ---- RTCPInboundReceiverDetails ---------------------------------------------

RTCPInboundReceiverDetails::RTCPInboundReceiverDetails(RTCPInboundResult& result,
                                                       const RtcpRecords::ReceiverDetails& record)
    : AbstractObject(result, "ReceiverDetails"), record_(record) {}

RTCPInboundReceiverDetails::~RTCPInboundReceiverDetails() = default;

// Registers eight attributes, each bound to the getter of the same name, before the base
// initialisation runs.
bool RTCPInboundReceiverDetails::Initialize() {
    using D = RTCPInboundReceiverDetails;
    RegisterAttribute("SSRC", &D::SSRCGet);
    RegisterAttribute("RemoteJitter", &D::RemoteJitterGet);
    RegisterAttribute("RemotePacketLoss", &D::RemotePacketLossGet);
    RegisterAttribute("RemoteFractionLoss", &D::RemoteFractionLossGet);
    RegisterAttribute("RemoteExtendedHighestSequence", &D::RemoteExtendedHighestSequenceGet);
    RegisterAttribute("RemoteLastSenderReport", &D::RemoteLastSenderReportGet);
    RegisterAttribute("RemoteDelaySinceLastSenderReport", &D::RemoteDelaySinceLastSenderReportGet);
    RegisterAttribute("RemoteAverageTransmissionDelay", &D::RemoteAverageTransmissionDelayGet);
    return AbstractObject::Initialize();
}

bool RTCPInboundReceiverDetails::Finalize() { return AbstractObject::Finalize(); }

// Each getter returns a field of the copied record unchanged, with no unit conversion and no
// server call.
long long RTCPInboundReceiverDetails::SSRCGet() const { return record_.SSRC; }
long long RTCPInboundReceiverDetails::RemoteJitterGet() const { return record_.RemoteJitter; }
long long RTCPInboundReceiverDetails::RemotePacketLossGet() const { return record_.RemotePacketLoss; }
double RTCPInboundReceiverDetails::RemoteFractionLossGet() const { return record_.RemoteFractionLoss; }
long long RTCPInboundReceiverDetails::RemoteExtendedHighestSequenceGet() const {
    return record_.RemoteExtendedHighestSequence;
}
long long RTCPInboundReceiverDetails::RemoteLastSenderReportGet() const { return record_.RemoteLastSenderReport; }
long long RTCPInboundReceiverDetails::RemoteDelaySinceLastSenderReportGet() const {
    return record_.RemoteDelaySinceLastSenderReport;
}
double RTCPInboundReceiverDetails::RemoteAverageTransmissionDelayGet() const {
    return record_.RemoteAverageTransmissionDelay;
}

// ---- RTCPInboundResult ---------------------------------------------------------

class RTCPInboundResult::Impl {
public:
    Impl(RTCPSessionInfo& info, const RtcpRecords::InboundResult& record) : info(&info), record(record) {}

    RTCPSessionInfo* info;
    // Owned children, one per ReceiverDetails entry of `record`, added in record order by the
    // constructor.
    ChildObjects<RTCPInboundReceiverDetails> details;
    // The result's own copy; the children are built from its entries and the getters read it.
    const RtcpRecords::InboundResult record;
};

RTCPInboundResult::RTCPInboundResult(RTCPSessionInfo& info, const RtcpRecords::InboundResult& record)
    : AbstractObject(info, "InboundResult") {
    // The state stays in a unique_ptr while the children are built, so an exception from a child's
    // constructor destroys the half-built state rather than leaving it unowned.
    auto state = std::make_unique<Impl>(info, record);
    for (const RtcpRecords::ReceiverDetails& block : state->record.ReceiverDetails) {
        // An empty ReceiverDetails list leaves the result with no children.
        state->details.Add(new RTCPInboundReceiverDetails(*this, block));
    }
    // impl_ takes ownership only after every child was made.
    impl_.Reset(state.release());
}

RTCPInboundResult::~RTCPInboundResult() = default;

// Sixteen attributes; all but RemoteOctetsSent map directly to the getter of the same name.
bool RTCPInboundResult::Initialize() {
    using R = RTCPInboundResult;
    RegisterAttribute("SSRC", &R::SSRCGet);
    RegisterAttribute("PacketsReceived", &R::PacketsReceivedGet);
    RegisterAttribute("RemotePacketsSent", &R::RemotePacketsSentGet);
    // Wrapped in DataSize, so the attribute shows an amount of data while RemoteOctetsSentGet
    // stays a plain count.
    RegisterAttribute("RemoteOctetsSent", [this] { return DataSize(RemoteOctetsSentGet()); });
    RegisterAttribute("LastSenderReport", &R::LastSenderReportGet);
    RegisterAttribute("LastSenderReportTimevalSec", &R::LastSenderReportTimevalSecGet);
    RegisterAttribute("LastSenderReportTimevalUsec", &R::LastSenderReportTimevalUsecGet);
    RegisterAttribute("RemoteCName", &R::RemoteCNameGet);
    RegisterAttribute("RemoteName", &R::RemoteNameGet);
    RegisterAttribute("RemoteEmail", &R::RemoteEmailGet);
    RegisterAttribute("RemotePhone", &R::RemotePhoneGet);
    RegisterAttribute("RemoteLocation", &R::RemoteLocationGet);
    RegisterAttribute("RemoteTool", &R::RemoteToolGet);
    RegisterAttribute("RemoteNote", &R::RemoteNoteGet);
    RegisterAttribute("RemotePriv", &R::RemotePrivGet);
    RegisterAttribute("RemoteRtpTimeStampIncrement", &R::RemoteRtpTimeStampIncrementGet);
    return AbstractObject::Initialize();
}

bool RTCPInboundResult::Finalize() { return AbstractObject::Finalize(); }

// The string getters return copies, so the texts a caller holds outlive this result when a refresh
// replaces it.
long long RTCPInboundResult::SSRCGet() const { return impl().record.SSRC; }
long long RTCPInboundResult::PacketsReceivedGet() const { return impl().record.PacketsReceived; }
long long RTCPInboundResult::RemotePacketsSentGet() const { return impl().record.RemotePacketsSent; }
long long RTCPInboundResult::RemoteOctetsSentGet() const { return impl().record.RemoteOctetsSent; }
long long RTCPInboundResult::LastSenderReportGet() const { return impl().record.LastSenderReport; }
long long RTCPInboundResult::LastSenderReportTimevalSecGet() const {
    return impl().record.LastSenderReportTimevalSec;
}
long long RTCPInboundResult::LastSenderReportTimevalUsecGet() const {
    return impl().record.LastSenderReportTimevalUsec;
}
double RTCPInboundResult::RemoteRtpTimeStampIncrementGet() const { return impl().record.RemoteRtpTimeStampIncrement; }
std::string RTCPInboundResult::RemoteCNameGet() const { return impl().record.RemoteCName; }
std::string RTCPInboundResult::RemoteNameGet() const { return impl().record.RemoteName; }
std::string RTCPInboundResult::RemoteEmailGet() const { return impl().record.RemoteEmail; }
std::string RTCPInboundResult::RemotePhoneGet() const { return impl().record.RemotePhone; }
std::string RTCPInboundResult::RemoteLocationGet() const { return impl().record.RemoteLocation; }
std::string RTCPInboundResult::RemoteToolGet() const { return impl().record.RemoteTool; }
std::string RTCPInboundResult::RemoteNoteGet() const { return impl().record.RemoteNote; }
std::string RTCPInboundResult::RemotePrivGet() const { return impl().record.RemotePriv; }

// Pointers in the order the constructor added them, which is the record's order.
std::vector<RTCPInboundReceiverDetails*> RTCPInboundResult::ReceiverDetailsGet() const {
    return impl().details.Objects();
}

// ---- RTCPOutboundResult -------------------------------------------------------

RTCPOutboundResult::RTCPOutboundResult(RTCPSessionInfo& info, const RtcpRecords::OutboundResult& record)
    : AbstractObject(info, "Outbound"), record_(record) {}

RTCPOutboundResult::~RTCPOutboundResult() = default;

// The single count is exposed under the name PacketsSent, not under the getter's name.
bool RTCPOutboundResult::Initialize() {
    RegisterAttribute("PacketsSent", &RTCPOutboundResult::NumberOfPacketsSentGet);
    return AbstractObject::Initialize();
}

bool RTCPOutboundResult::Finalize() { return AbstractObject::Finalize(); }

long long RTCPOutboundResult::NumberOfPacketsSentGet() const { return record_.NumberOfPacketsSent; }

// ---- RTCPSessionInfo -------------------------------------------------------------

class RTCPSessionInfo::Impl {
public:
    explicit Impl(RTCPProtocol& session) : session(&session) {}
    // The outbound result goes first, then the inbound results in order.
    ~Impl() { outboundResult.reset(); }

    // A back pointer only; the session owns this information.
    RTCPProtocol* session;
    ChildObjects<RTCPInboundResult> inboundResults;
    // Replaced by a swap on refresh rather than cleared first, which is why a failed outbound
    // fetch keeps the old value.
    ChildObject<RTCPOutboundResult> outboundResult;
};

RTCPSessionInfo::RTCPSessionInfo(RTCPProtocol& session)
    : AbstractObject(session, "RTCPSessionInfo"), impl_(new Impl(session)) {
    // The first snapshot is filled by the same path as later refreshes, so there is no separate
    // loading code to keep in step.
    RefreshImpl();
}

RTCPSessionInfo::~RTCPSessionInfo() = default;

bool RTCPSessionInfo::Initialize() { return AbstractObject::Initialize(); }
bool RTCPSessionInfo::Finalize() { return AbstractObject::Finalize(); }

// Order decides what survives a failure: the inbound list is cleared before its fetch, so a failed
// inbound fetch leaves it empty and the outbound fetch never runs, while the outbound object is
// swapped in only after its fetch and construction succeed. Example: two sources came back last
// time and the inbound fetch now throws; InboundResultsGet then returns an empty vector and
// OutboundResultsGet still returns the old result.
void RTCPSessionInfo::RefreshImpl() {
    Impl& state = impl();
    const RTCPProtocol& session = *state.session;
    // Clearing destroys the old inbound results at once, even when the fetch that follows fails.
    state.inboundResults.Clear();
    const std::vector<RtcpRecords::InboundResult> inbound =
        session.getClient().do_send<RtcpRecords::GetInboundResults>(std::make_tuple(session.getRemoteId()));
    for (const RtcpRecords::InboundResult& record : inbound) {
        state.inboundResults.Add(new RTCPInboundResult(*this, record));
    }
    const RtcpRecords::OutboundResult outbound =
        session.getClient().do_send<RtcpRecords::GetOutboundResult>(std::make_tuple(session.getRemoteId()));
    ChildObject<RTCPOutboundResult> fresh =
        ChildObject<RTCPOutboundResult>::Create(new RTCPOutboundResult(*this, outbound));
    // The swap leaves the previous result in `fresh`, released on return.
    std::swap(fresh, state.outboundResult);
}

std::vector<RTCPInboundResult*> RTCPSessionInfo::InboundResultsGet() { return impl().inboundResults.Objects(); }
// After a refresh whose outbound fetch failed, this is still the earlier result, while the inbound
// list is empty.
RTCPOutboundResult* RTCPSessionInfo::OutboundResultsGet() { return impl().outboundResult.Get(); }
RTCPProtocol* RTCPSessionInfo::GetRTCPProtocol() { return impl().session; }
const RTCPProtocol* RTCPSessionInfo::GetRTCPProtocol() const { return impl().session; }

}  // namespace API
