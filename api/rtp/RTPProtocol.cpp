/*
 * Client side of one RTP session: each setter sends one command with the session's remote id and
 * waits for the reply, and most of them then copy the value into RTPProtocolImpl, which every
 * getter reads. Two small helpers keep the send-then-store order, so a send that fails by throwing
 * leaves the cached field untouched. The inbound start and stop calls keep a flag so that they
 * send only on a change. The last-packets queries are the only reads that go to the server.
 */
#include "api/rtp/RTPProtocol.h"

#include <cstdint>
#include <tuple>
#include <utility>

#include "api/core/ChildObject.h"
#include "api/port/KestrixPort.h"
#include "api/rtp/RTPSessionInfo.h"

namespace API {

namespace RtpCommands = Orvanta::Communication::RTP;

namespace {

// Sends Cmd with the session's id and `value`, waits, and only then stores
// `cached` into `field`.
template <class Cmd, class Session, class Wire, class T>
void RtpSendThenCache(const Session& session, const Wire& value, T& field, const T& cached) {
    // The `template` keyword is required because the type of getClient() depends on Session.
    session.getClient().template do_send<Cmd>(std::make_tuple(session.getRemoteId(), value));
    field = cached;
}

// Overload for the usual case where the same value is both sent and cached.
template <class Cmd, class Session, class T>
void RtpSendThenCache(const Session& session, T& field, const T& value) {
    RtpSendThenCache<Cmd>(session, value, field, value);
}

// Sends Cmd with the session's id alone and waits.
template <class Cmd, class Session>
void RtpSendAction(const Session& session) {
    session.getClient().template do_send<Cmd>(std::make_tuple(session.getRemoteId()));
}

}  // namespace

// Holds the last value each setter got through; until a setter succeeds, its getter returns the
// zero or value-initialised default set here, not the server's value.
class RTPProtocolImpl {
public:
    explicit RTPProtocolImpl(KestrixPort& port) : port(&port) {}

    KestrixPort* port;
    ChildObject<RTPSessionInfo> sessionInfo;
    // Changed only by SessionCreate and SessionDestroy, and only after their command succeeded.
    bool inboundStarted = false;
    // 64-bit, so the whole unsigned 32-bit range fits; LocalSSRCGet narrows it again.
    long long localSSRC = 0;
    int localPort = 0;
    int remotePort = 0;
    std::string remoteAddress;
    long long outboundInterPacketGap = 0;
    int outboundMinimumPacketSize = 0;
    RTPProtocol::EncryptionProtocol outboundEncryptionProtocol{};
    RTPProtocol::AuthenticationProtocol outboundAuthenticationProtocol{};
    double outboundLossFraction = 0.0;
    std::vector<long long> outboundContribSources;
    long long outboundInitialTimeStamp = 0;
    bool outboundForceWrongMac = false;
    double inboundTimeStampUnits = 0.0;
    RTPProtocol::EncryptionProtocol inboundEncryptionProtocol{};
    RTPProtocol::AuthenticationProtocol inboundAuthenticationProtocol{};
    int inboundPayloadBufferSize = 0;
};

// The create command runs in the base initialiser, so a refusal throws before this body runs and
// no Impl is made.
RTPProtocol::RTPProtocol(KestrixPort& port) : RemoteObject(port, "RTPProtocol", CreateUnder<RtpCommands::Create>(port)) {
    ImplReset(new Impl(port));
}

RTPProtocol::~RTPProtocol() = default;

// These attributes read the cache, so they show what the server last accepted, and LocalSSRC shows
// the narrowed int.
bool RTPProtocol::Initialize() {
    RegisterAttribute("LocalPort", &RTPProtocol::LocalPortGet);
    RegisterAttribute("RemoteAddress", &RTPProtocol::RemoteAddressGet);
    RegisterAttribute("RemotePort", &RTPProtocol::RemotePortGet);
    RegisterAttribute("LocalSSRC", &RTPProtocol::LocalSSRCGet);
    // The session information is built only here, with this session as its owner.
    SetChild(impl().sessionInfo, new RTPSessionInfo(*this));
    return RemoteObject::Initialize();
}

bool RTPProtocol::Finalize() { return RemoteObject::Finalize(); }

void RTPProtocol::RefreshImpl() {}

KestrixPort* RTPProtocol::PortGet() const { return impl().port; }
RTPSessionInfo* RTPProtocol::SessionInfo() const { return impl().sessionInfo.Get(); }

void RTPProtocol::LocalPortSet(int port) { RtpSendThenCache<RtpCommands::SetLocalPort>(*this, impl().localPort, port); }
int RTPProtocol::LocalPortGet() const { return impl().localPort; }

void RTPProtocol::RemoteAddressSet(const std::string& address) {
    RtpSendThenCache<RtpCommands::SetRemoteAddress>(*this, impl().remoteAddress, address);
}
std::string RTPProtocol::RemoteAddressGet() const { return impl().remoteAddress; }

void RTPProtocol::RemotePortSet(int port) {
    RtpSendThenCache<RtpCommands::SetRemotePort>(*this, impl().remotePort, port);
}
int RTPProtocol::RemotePortGet() const { return impl().remotePort; }

// Widened before sending, so 4294967295 goes out as that positive number and not as -1.
void RTPProtocol::LocalSSRCSet(unsigned int ssrc) {
    RtpSendThenCache<RtpCommands::SetLocalSSRC>(*this, impl().localSSRC, static_cast<long long>(ssrc));
}
// Example: after LocalSSRCSet(3000000000) the cache holds 3000000000, and this returns its low 32
// bits read as a signed int, which is -1294967296.
int RTPProtocol::LocalSSRCGet() const {
    return static_cast<int>(static_cast<std::uint32_t>(impl().localSSRC));
}

void RTPProtocol::OutboundInterPacketGapSet(long long gap) {
    RtpSendThenCache<RtpCommands::SetOutboundInterPacketGap>(*this, impl().outboundInterPacketGap, gap);
}
long long RTPProtocol::OutboundInterPacketGapGet() const { return impl().outboundInterPacketGap; }

void RTPProtocol::OutboundMinimumPacketSizeSet(int size) {
    RtpSendThenCache<RtpCommands::SetOutboundMinimumPacketSize>(*this, impl().outboundMinimumPacketSize, size);
}
int RTPProtocol::OutboundMinimumPacketSizeGet() const { return impl().outboundMinimumPacketSize; }

void RTPProtocol::OutboundSecretSet(const std::vector<unsigned char>& secret) {
    getClient().do_send<RtpCommands::SetOutboundSecret>(std::make_tuple(getRemoteId(), secret));
}
void RTPProtocol::OutboundPadSet(const std::vector<unsigned char>& pad) {
    getClient().do_send<RtpCommands::SetOutboundPad>(std::make_tuple(getRemoteId(), pad));
}

void RTPProtocol::OutboundEncryptionProtocolSet(EncryptionProtocol protocol) {
    RtpSendThenCache<RtpCommands::SetOutboundEncryptionProtocol>(*this, impl().outboundEncryptionProtocol, protocol);
}
RTPProtocol::EncryptionProtocol RTPProtocol::OutboundEncryptionProtocolGet() const {
    return impl().outboundEncryptionProtocol;
}

void RTPProtocol::OutboundAuthenticationProtocolSet(AuthenticationProtocol protocol) {
    RtpSendThenCache<RtpCommands::SetOutboundAuthenticationProtocol>(*this, impl().outboundAuthenticationProtocol,
                                                                      protocol);
}
RTPProtocol::AuthenticationProtocol RTPProtocol::OutboundAuthenticationProtocolGet() const {
    return impl().outboundAuthenticationProtocol;
}

void RTPProtocol::OutboundLossFractionSet(double fraction) {
    RtpSendThenCache<RtpCommands::SetOutboundLossFraction>(*this, impl().outboundLossFraction, fraction);
}
double RTPProtocol::OutboundLossFractionGet() const { return impl().outboundLossFraction; }

// The new list is built on a copy, so a failed send leaves the cached list as it was. Example:
// with {7} cached, Add(9) sends and then caches {7, 9}, and Add(-1) sends and caches {}. Adding
// the same source twice keeps both entries.
void RTPProtocol::OutboundContribSourceAdd(long long source) {
    std::vector<long long> sources = impl().outboundContribSources;
    if (source == -1) sources.clear();
    else sources.push_back(source);
    RtpSendThenCache<RtpCommands::SetOutboundContributingSources>(*this, impl().outboundContribSources, sources);
}
std::vector<long long> RTPProtocol::OutboundContribSourceGet() const { return impl().outboundContribSources; }

void RTPProtocol::OutboundInitialTimeStampSet(long long timestamp) {
    RtpSendThenCache<RtpCommands::SetOutboundInitialTimeStamp>(*this, impl().outboundInitialTimeStamp, timestamp);
}
// Example: after OutboundInitialTimeStampSet(4294967301), this returns 5, since 4294967301 is 2^32
// + 5.
int RTPProtocol::OutboundInitialTimeStampGet() const {
    return static_cast<int>(static_cast<std::uint32_t>(impl().outboundInitialTimeStamp));
}

void RTPProtocol::OutboundForceWrongMacSet(bool force) {
    RtpSendThenCache<RtpCommands::SetOutboundForceWrongMac>(*this, impl().outboundForceWrongMac, force);
}
bool RTPProtocol::OutboundForceWrongMacGet() const { return impl().outboundForceWrongMac; }

// Each caller block becomes a wire block with its five values first and its payload last, in the
// caller's order; an empty vector sends an empty list. Nothing is cached.
void RTPProtocol::OutboundPayloadBlockSet(const std::vector<RTPPayloadBlock>& blocks) {
    std::vector<RtpCommands::PayloadBlock> wire;
    wire.reserve(blocks.size());
    for (const RTPPayloadBlock& block : blocks) {
        wire.push_back({block.Value1, block.Value2, block.Value3, block.Value4, block.Value5, block.Payload});
    }
    getClient().do_send<RtpCommands::SetOutboundPayloadBlock>(std::make_tuple(getRemoteId(), std::move(wire)));
}

void RTPProtocol::InboundTimeStampUnitsSet(double units) {
    RtpSendThenCache<RtpCommands::SetInboundTimeStampUnits>(*this, impl().inboundTimeStampUnits, units);
}
double RTPProtocol::InboundTimeStampUnitsGet() const { return impl().inboundTimeStampUnits; }

void RTPProtocol::InboundSecretSet(const std::vector<unsigned char>& secret) {
    getClient().do_send<RtpCommands::SetInboundSecret>(std::make_tuple(getRemoteId(), secret));
}
void RTPProtocol::InboundPadSet(const std::vector<unsigned char>& pad) {
    getClient().do_send<RtpCommands::SetInboundPad>(std::make_tuple(getRemoteId(), pad));
}

void RTPProtocol::InboundEncryptionProtocolSet(EncryptionProtocol protocol) {
    RtpSendThenCache<RtpCommands::SetInboundEncryptionProtocol>(*this, impl().inboundEncryptionProtocol, protocol);
}
RTPProtocol::EncryptionProtocol RTPProtocol::InboundEncryptionProtocolGet() const {
    return impl().inboundEncryptionProtocol;
}

void RTPProtocol::InboundAuthenticationProtocolSet(AuthenticationProtocol protocol) {
    RtpSendThenCache<RtpCommands::SetInboundAuthenticationProtocol>(*this, impl().inboundAuthenticationProtocol,
                                                                     protocol);
}
RTPProtocol::AuthenticationProtocol RTPProtocol::InboundAuthenticationProtocolGet() const {
    return impl().inboundAuthenticationProtocol;
}

void RTPProtocol::InboundPayloadBufferSizeSet(int size) {
    RtpSendThenCache<RtpCommands::SetInboundPayloadBufferSize>(*this, impl().inboundPayloadBufferSize, size);
}

// A second call while started sends nothing; if the start command throws, the flag stays false, so
// a later call tries again.
void RTPProtocol::SessionCreate() {
    if (impl().inboundStarted) return;
    RtpSendAction<RtpCommands::StartInbound>(*this);
    impl().inboundStarted = true;
}

// Mirrors SessionCreate: only a started receiving side is stopped, and the flag clears only after
// the stop succeeded.
void RTPProtocol::SessionDestroy() {
    if (!impl().inboundStarted) return;
    RtpSendAction<RtpCommands::StopInbound>(*this);
    impl().inboundStarted = false;
}

// Nothing guards this: every call sends both setters and StartOutbound again. If RemotePortSet
// throws, the new address is already on the server and in the cache, while the port keeps its old
// value.
void RTPProtocol::SessionAddDestination(const std::string& address, int port) {
    RemoteAddressSet(address);
    RemotePortSet(port);
    RtpSendAction<RtpCommands::StartOutbound>(*this);
}

// The reply is returned as received; nothing is cached.
std::vector<RTPProtocol::PacketInfo> RTPProtocol::InboundGetLastPackets(int count) {
    return getClient().do_send<RtpCommands::GetLastPackets>(std::make_tuple(getRemoteId(), count));
}

// The payloads are moved out of the local packet copies, so no byte buffer is copied; an empty
// reply gives an empty list.
std::vector<std::vector<unsigned char>> RTPProtocol::InboundGetLastPayload(int count) {
    std::vector<PacketInfo> packets = InboundGetLastPackets(count);
    std::vector<std::vector<unsigned char>> payloads;
    payloads.reserve(packets.size());
    for (PacketInfo& packet : packets) payloads.push_back(std::move(packet.Payload));
    return payloads;
}

}  // namespace API
