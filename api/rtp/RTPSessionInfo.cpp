/*
 * Exposes one RTP session's statistics as object-model children. RTPSessionInfo keeps the session
 * pointer, an outbound result made on first request and a list of inbound results rebuilt from
 * each GetInboundResults reply. Each inbound result wraps one counter map for good, while the
 * outbound result reads its map through FetchOutboundCounters when built and again on each
 * refresh. Every getter reads one counter by id through GetCounter; the int getters keep only the
 * low 32 bits, and jitter is scaled down by 1e9.
 */
#include "api/rtp/RTPSessionInfo.h"

#include <cstdint>
#include <tuple>
#include <utility>

#include "api/core/ChildObject.h"
#include "api/results/ResultCounter.h"
#include "api/rtp/RTPProtocol.h"

namespace API {

namespace RtpResults = Orvanta::Communication::RTP;
using InboundId = RtpResults::InboundResultId;
using OutboundId = RtpResults::OutboundResultId;

namespace {

// The low 32 bits of a counter, as the int getters answer.
int RtpLow32(long long value) { return static_cast<int>(static_cast<std::uint32_t>(value)); }

// One blocking GetOutboundResult request addressed by the session's remote id; the constructor and
// RefreshImpl both go through it, so the first read and later reads are alike.
RtpResults::OutboundCounterMap FetchOutboundCounters(const RTPProtocol& session) {
    return session.getClient().do_send<RtpResults::GetOutboundResult>(std::make_tuple(session.getRemoteId()));
}

}  // namespace

// ---- RTPInboundResult ------------------------------------------------------

class RTPInboundResult::Impl {
public:
    // The map is copied in; the session pointer is taken from the session information rather than
    // passed separately.
    Impl(RTPSessionInfo& info, const RtpResults::InboundCounterMap& counters)
        : info(&info), session(info.GetRTPProtocol()), counters(counters) {}
    RTPSessionInfo* info;
    RTPProtocol* session;
    // Const: a later inbound fetch makes new result objects instead of updating this map.
    const RtpResults::InboundCounterMap counters;
};

// Every inbound result carries the same name, "Inbound"; they differ only by their counters.
RTPInboundResult::RTPInboundResult(RTPSessionInfo& info, const RtpResults::InboundCounterMap& counters)
    : AbstractObject(info, "Inbound"), impl_(new Impl(info, counters)) {}

RTPInboundResult::~RTPInboundResult() = default;

// Attribute names differ from the getter names (for example "Received" reads PacketsReceivedGet);
// the table must be filled before AbstractObject::Initialize runs.
bool RTPInboundResult::Initialize() {
    RegisterAttribute("SSRC", &RTPInboundResult::SSRCGet);
    RegisterAttribute("MaxSeq", &RTPInboundResult::MaxSequenceNumberGet);
    RegisterAttribute("SeqCycleCount", &RTPInboundResult::NumberOfSequenceCyclesGet);
    RegisterAttribute("BaseSeq", &RTPInboundResult::BaseSequenceNumberGet);
    RegisterAttribute("BadSeq", &RTPInboundResult::LastBadSequenceNumberGet);
    RegisterAttribute("Probation", &RTPInboundResult::ProbationGet);
    RegisterAttribute("Received", &RTPInboundResult::PacketsReceivedGet);
    RegisterAttribute("BadReceived", &RTPInboundResult::BadPacketsReceivedGet);
    RegisterAttribute("Misordered", &RTPInboundResult::MisorderedPacketsReceivedGet);
    RegisterAttribute("ExpectedPrior", &RTPInboundResult::PriorExpectedGet);
    RegisterAttribute("ReceivedPrior", &RTPInboundResult::PriorRecievedGet);
    RegisterAttribute("InterArrivalJitter", &RTPInboundResult::InterArrivalJitterGet);
    RegisterAttribute("Transit", &RTPInboundResult::TransitGet);
    RegisterAttribute("TimestampWraparounds", &RTPInboundResult::TimestampWrapAroundsGet);
    RegisterAttribute("TimestampPrior", &RTPInboundResult::TimestampPriorGet);
    return AbstractObject::Initialize();
}

bool RTPInboundResult::Finalize() { return AbstractObject::Finalize(); }

long long RTPInboundResult::SSRCGet() const { return GetCounter(impl().counters, InboundId::ssrc); }
// RtpLow32 keeps the low 32 bits: 4294967297 (2^32 + 1) reads as 1, and 4294967295 reads as -1
// after the modular conversion to int.
int RTPInboundResult::MaxSequenceNumberGet() const { return RtpLow32(GetCounter(impl().counters, InboundId::max_seq)); }
long long RTPInboundResult::NumberOfSequenceCyclesGet() const {
    return GetCounter(impl().counters, InboundId::seq_cycles);
}
int RTPInboundResult::BaseSequenceNumberGet() const {
    return RtpLow32(GetCounter(impl().counters, InboundId::base_seq));
}
int RTPInboundResult::LastBadSequenceNumberGet() const {
    return RtpLow32(GetCounter(impl().counters, InboundId::bad_seq));
}
int RTPInboundResult::ProbationGet() const { return RtpLow32(GetCounter(impl().counters, InboundId::probation)); }
int RTPInboundResult::PacketsReceivedGet() const { return RtpLow32(GetCounter(impl().counters, InboundId::received)); }
long long RTPInboundResult::PayloadBytesReceivedGet() const {
    return GetCounter(impl().counters, InboundId::payload_bytes_received);
}
long long RTPInboundResult::BadPacketsReceivedGet() const {
    return GetCounter(impl().counters, InboundId::bad_packets_received);
}
long long RTPInboundResult::MisorderedPacketsReceivedGet() const {
    return GetCounter(impl().counters, InboundId::misordered);
}
int RTPInboundResult::PriorExpectedGet() const {
    return RtpLow32(GetCounter(impl().counters, InboundId::expected_prior));
}
int RTPInboundResult::PriorRecievedGet() const {
    return RtpLow32(GetCounter(impl().counters, InboundId::received_prior));
}
// Example: a stored counter of 2500000 gives 2500000 / 1e9 = 0.0025.
double RTPInboundResult::InterArrivalJitterGet() const {
    return static_cast<double>(GetCounter(impl().counters, InboundId::inter_arrival_jitter)) / 1000000000.0;
}
long long RTPInboundResult::TransitGet() const { return GetCounter(impl().counters, InboundId::transit); }
long long RTPInboundResult::TimestampWrapAroundsGet() const {
    return GetCounter(impl().counters, InboundId::timestamp_wraparounds);
}
long long RTPInboundResult::TimestampPriorGet() const {
    return GetCounter(impl().counters, InboundId::timestamp_prior);
}

// ---- RTPOutboundResult -----------------------------------------------------

class RTPOutboundResult::Impl {
public:
    // Takes the map by value and moves it, so the map fetched in the constructor's initialiser is
    // not copied a second time.
    Impl(RTPSessionInfo& info, RtpResults::OutboundCounterMap counters)
        : info(&info), session(info.GetRTPProtocol()), counters(std::move(counters)) {}
    RTPSessionInfo* info;
    RTPProtocol* session;
    RtpResults::OutboundCounterMap counters;
};

// The base object is built before the fetch runs; if the request throws, construction fails and no
// result object exists.
RTPOutboundResult::RTPOutboundResult(RTPSessionInfo& info)
    : AbstractObject(info, "Outbound"), impl_(new Impl(info, FetchOutboundCounters(*info.GetRTPProtocol()))) {}

RTPOutboundResult::~RTPOutboundResult() = default;

bool RTPOutboundResult::Initialize() {
    RegisterAttribute("TimestampWrapArounds", &RTPOutboundResult::TimestampWrapAroundsGet);
    RegisterAttribute("SequenceNumberWrapArounds", &RTPOutboundResult::SequenceNumberWrapAroundsGet);
    RegisterAttribute("PacketsSent", &RTPOutboundResult::NumberOfPacketsSentGet);
    RegisterAttribute("OctetsSent", &RTPOutboundResult::NumberOfOctetsSentGet);
    RegisterAttribute("PacketsLost", &RTPOutboundResult::NumberOfPacketsLostGet);
    return AbstractObject::Initialize();
}

bool RTPOutboundResult::Finalize() { return AbstractObject::Finalize(); }

// The right side is fully fetched before the assignment, so a request that throws leaves the
// previous counters in place.
void RTPOutboundResult::RefreshImpl() { impl().counters = FetchOutboundCounters(*impl().session); }

long long RTPOutboundResult::TimestampWrapAroundsGet() const {
    return GetCounter(impl().counters, OutboundId::TimestampWrapArounds);
}
long long RTPOutboundResult::SequenceNumberWrapAroundsGet() const {
    return GetCounter(impl().counters, OutboundId::SequenceNumberWrapArounds);
}
long long RTPOutboundResult::NumberOfPacketsSentGet() const {
    return GetCounter(impl().counters, OutboundId::NumberOfPacketsSent);
}
long long RTPOutboundResult::NumberOfOctetsSentGet() const {
    return GetCounter(impl().counters, OutboundId::NumberOfOctetsSent);
}
long long RTPOutboundResult::NumberOfPacketsLostGet() const {
    return GetCounter(impl().counters, OutboundId::NumberOfPacketsLost);
}

// ---- RTPSessionInfo --------------------------------------------------------

class RTPSessionInfo::Impl {
public:
    explicit Impl(RTPProtocol& session) : session(&session) {}
    // Releases the inbound results first, as Finalize does.
    ~Impl() { inbound.Clear(); }

    RTPProtocol* session;
    // Empty until OutboundResultGet first runs.
    ChildObject<RTPOutboundResult> outbound;
    // Replaced wholesale by each InboundResultGet.
    ChildObjects<RTPInboundResult> inbound;
};

RTPSessionInfo::RTPSessionInfo(RTPProtocol& session) : AbstractObject(session, "SessionInfo"), impl_(new Impl(session)) {}

RTPSessionInfo::~RTPSessionInfo() = default;

bool RTPSessionInfo::Initialize() { return AbstractObject::Initialize(); }

// Releasing the Impl clears the inbound results in its destructor, and member destruction then
// drops the outbound result, all before the base object finalises.
bool RTPSessionInfo::Finalize() {
    impl_.Release();
    return AbstractObject::Finalize();
}

// The returned pointers are discarded; the call is made for its side effect of replacing the
// inbound children.
void RTPSessionInfo::RefreshImpl() { InboundResultGet(); }

RTPOutboundResult* RTPSessionInfo::OutboundResultGet() {
    ChildObject<RTPOutboundResult>& slot = impl().outbound;
    // Only an empty slot gets a new object, whose construction sends the outbound request; later
    // calls return the same object.
    if (!slot) SetChild(slot, new RTPOutboundResult(*this));
    return slot.Get();
}

std::vector<RTPInboundResult*> RTPSessionInfo::InboundResultGet() {
    ChildObjects<RTPInboundResult>& list = impl().inbound;
    // Cleared before the request, so if the request throws the list stays empty and earlier
    // pointers are already invalid.
    list.Clear();
    const std::vector<RtpResults::InboundCounterMap> maps =
        impl().session->getClient().do_send<RtpResults::GetInboundResults>(std::make_tuple(impl().session->getRemoteId()));
    // One child per map, in reply order; an empty reply yields an empty vector.
    for (const RtpResults::InboundCounterMap& counters : maps) list.Add(new RTPInboundResult(*this, counters));
    return list.Objects();
}

RTPProtocol* RTPSessionInfo::GetRTPProtocol() const { return impl().session; }

}  // namespace API
