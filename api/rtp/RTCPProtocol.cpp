/*
 * Configures an RTCP session on a port's server object and keeps a local copy of what it set. The
 * constructor creates the remote object under the port; most setters then send one command
 * carrying the session's remote id and store the value in RTCPProtocolImpl only after the send
 * returns, and most getters read that copy back. The copy starts at zero, empty or default values
 * and changes only through these setters. InboundCaptureIdGet asks the server on each call
 * instead. Session info is rebuilt as a fresh child on each SessionInfo call or refresh, and the
 * inbound and outbound captures are made on the port on first use.
 */
#include "api/rtp/RTCPProtocol.h"

#include <tuple>

#include "api/capture/Capture.h"
#include "api/core/ChildObject.h"
#include "api/core/Proxy.h"
#include "api/port/KestrixPort.h"
#include "api/rtp/RTCPSessionInfo.h"
#include "api/rtp/RTPProtocol.h"

namespace API {

namespace RtcpCommands = Orvanta::Communication::RTCP;

namespace {

// Sends Cmd with the session's id and `wire`, waits, and only then stores
// `value` into `field`.
template <class Cmd, class Wire, class T>
void RtcpSendThenCache(const RTCPProtocol& session, const Wire& wire, T& field, const T& value) {
    // The send comes first, so a command that throws leaves `field` at its previous value and the
    // getter never reports a setting the server refused.
    session.getClient().do_send<Cmd>(std::make_tuple(session.getRemoteId(), wire));
    field = value;
}

// Used when the value sent and the value cached are the same, e.g. LocalPortSet(5005) sends (id,
// 5005) and then caches 5005.
template <class Cmd, class T>
void RtcpSendThenCache(const RTCPProtocol& session, T& field, const T& value) {
    RtcpSendThenCache<Cmd>(session, value, field, value);
}

// Sends Cmd with the session's id and `value`, waits; caches nothing.
template <class Cmd, class T>
void RtcpSendOnly(const RTCPProtocol& session, const T& value) {
    // Used for values with no getter, such as secrets, pads and sequence numbers, which are
    // therefore not kept anywhere in this object.
    session.getClient().do_send<Cmd>(std::make_tuple(session.getRemoteId(), value));
}

}  // namespace

// Per-session state behind RTCPProtocol. Each setting field holds the last value whose command
// returned without throwing.
class RTCPProtocolImpl {
public:
    // The port is kept as a pointer because captures are made on it and removed from it later.
    explicit RTCPProtocolImpl(KestrixPort& port) : port(&port) {}

    KestrixPort* port;
    // Replaced whole by each SessionInfo call.
    ChildObject<RTCPSessionInfo> sessionInfo;
    int localPort = 0;
    int remotePort = 0;
    std::string remoteAddress;
    long long localSSRC = 0;
    int packetizationPeriod = 0;
    int sessionBandwidth = 0;
    int timestampUnit = 0;
    double controlTrafficFrag = 0.0;
    std::string sdesCName, sdesName, sdesEmail, sdesPhone, sdesLoc, sdesNote, sdesTool;
    bool sendCName = false, sendName = false, sendEmail = false, sendPhone = false, sendLoc = false,
         sendNote = false, sendTool = false;
    // Value-initialized, so both enums start at their zero value until a setter succeeds.
    RTCPProtocol::EncryptionProtocol inboundEncryption{}, outboundEncryption{};
    RTCPProtocol::AuthenticationProtocol inboundAuthentication{}, outboundAuthentication{};
    int minRtcpPacketSize = 0;
    bool wrongRtcpMacBytes = false, disableRtcpReports = false, disableRtcpBye = false, enableRtcpXr = false;
    // Only the outbound id is cached; the inbound id is always read from the server.
    long long outboundCaptureId = 0;
    // The captures this session made, owned by the port; each reads null
    // once the port has removed it. "made" stays set until CaptureRemove.
    proxy::Proxy<CaptureRawPacket> inboundCapture, outboundCapture;
    // The flag, not the proxy, decides whether to make a capture. A capture the port removed by
    // other means is therefore not made again: its Get returns null until CaptureRemove clears the
    // flag.
    bool inboundMade = false, outboundMade = false;
};

// The base sends the Create command under the port before the body runs, so Impl is installed only
// once the remote object exists.
RTCPProtocol::RTCPProtocol(KestrixPort& port)
    : RemoteObject(port, "RTCPProtocol", CreateUnder<RtcpCommands::Create>(port)) {
    ImplReset(new Impl(port));
}

RTCPProtocol::~RTCPProtocol() = default;

// Every attribute reads a getter, so descriptions show cached values, except InboundCaptureId,
// which queries the server each time. "SDESCCName" and "SDESCName" both read the same CNAME
// getter.
bool RTCPProtocol::Initialize() {
    RegisterAttribute("LocalPort", &RTCPProtocol::LocalPortGet);
    RegisterAttribute("RemotePort", &RTCPProtocol::RemotePortGet);
    RegisterAttribute("RemoteAddress", &RTCPProtocol::RemoteAddressGet);
    RegisterAttribute("LocalSSRC", &RTCPProtocol::LocalSSRCGet);
    RegisterAttribute("PacketizationPeriod", &RTCPProtocol::PacketizationPeriodGet);
    RegisterAttribute("SessionBandwidth", &RTCPProtocol::SessionBandwidthGet);
    RegisterAttribute("TimestampUnit", &RTCPProtocol::TimestampUnitGet);
    RegisterAttribute("ControlTrafficFrag", &RTCPProtocol::ControlTrafficFragGet);
    RegisterAttribute("SDESCCName", &RTCPProtocol::SDESCNameGet);
    RegisterAttribute("SDESCName", &RTCPProtocol::SDESCNameGet);
    RegisterAttribute("SDESName", &RTCPProtocol::SDESNameGet);
    RegisterAttribute("SDESEmail", &RTCPProtocol::SDESEmailGet);
    RegisterAttribute("SDESPhone", &RTCPProtocol::SDESPhoneGet);
    RegisterAttribute("SDESLoc", &RTCPProtocol::SDESLocGet);
    RegisterAttribute("SDESTool", &RTCPProtocol::SDESToolGet);
    RegisterAttribute("SDESNote", &RTCPProtocol::SDESNoteGet);
    RegisterAttribute("SDESSendCName", &RTCPProtocol::SDESSendCNameGet);
    RegisterAttribute("SDESSendName", &RTCPProtocol::SDESSendNameGet);
    RegisterAttribute("SDESSendEmail", &RTCPProtocol::SDESSendEmailGet);
    RegisterAttribute("SDESSendPhone", &RTCPProtocol::SDESSendPhoneGet);
    RegisterAttribute("SDESSendLoc", &RTCPProtocol::SDESSendLocGet);
    RegisterAttribute("SDESSendNote", &RTCPProtocol::SDESSendNoteGet);
    RegisterAttribute("SDESSendTool", &RTCPProtocol::SDESSendToolGet);
    RegisterAttribute("MinRtcpPacketSize", &RTCPProtocol::MinRtcpPacketSizeGet);
    RegisterAttribute("WrongRtcpMacBytes", &RTCPProtocol::WrongRtcpMacBytesGet);
    RegisterAttribute("DisableRtcpReports", &RTCPProtocol::DisableRtcpReportsGet);
    RegisterAttribute("DisableRtcpBye", &RTCPProtocol::DisableRtcpByeGet);
    RegisterAttribute("InboundCaptureId", &RTCPProtocol::InboundCaptureIdGet);
    RegisterAttribute("OutboundCaptureId", &RTCPProtocol::OutboundCaptureIdGet);
    RegisterAttribute("EnableRtcpXr", &RTCPProtocol::EnableRtcpXrGet);
    return RemoteObject::Initialize();
}

bool RTCPProtocol::Finalize() { return RemoteObject::Finalize(); }

// A refresh only replaces the session info child; the cached settings are not reread from the
// server.
void RTCPProtocol::RefreshImpl() { SessionInfo(); }

// Every Set/Get pair below follows the same pattern: send, then cache, then read the cache.
void RTCPProtocol::LocalPortSet(int port) { RtcpSendThenCache<RtcpCommands::SetLocalPort>(*this, impl().localPort, port); }
int RTCPProtocol::LocalPortGet() const { return impl().localPort; }
void RTCPProtocol::RemotePortSet(int port) {
    RtcpSendThenCache<RtcpCommands::SetRemotePort>(*this, impl().remotePort, port);
}
int RTCPProtocol::RemotePortGet() const { return impl().remotePort; }
void RTCPProtocol::RemoteAddressSet(const std::string& address) {
    RtcpSendThenCache<RtcpCommands::SetRemoteIP>(*this, impl().remoteAddress, address);
}
std::string RTCPProtocol::RemoteAddressGet() const { return impl().remoteAddress; }
void RTCPProtocol::LocalSSRCSet(long long ssrc) {
    RtcpSendThenCache<RtcpCommands::SetLocalSSRC>(*this, impl().localSSRC, ssrc);
}
long long RTCPProtocol::LocalSSRCGet() const { return impl().localSSRC; }
void RTCPProtocol::PacketizationPeriodSet(int period) {
    RtcpSendThenCache<RtcpCommands::SetPacketizationPeriod>(*this, impl().packetizationPeriod, period);
}
int RTCPProtocol::PacketizationPeriodGet() const { return impl().packetizationPeriod; }
void RTCPProtocol::SessionBandwidthSet(int bandwidth) {
    RtcpSendThenCache<RtcpCommands::SetSessionBandwidth>(*this, impl().sessionBandwidth, bandwidth);
}
int RTCPProtocol::SessionBandwidthGet() const { return impl().sessionBandwidth; }
void RTCPProtocol::TimestampUnitSet(int unit) {
    RtcpSendThenCache<RtcpCommands::SetTimestampUnit>(*this, impl().timestampUnit, unit);
}
int RTCPProtocol::TimestampUnitGet() const { return impl().timestampUnit; }
void RTCPProtocol::ControlTrafficFragSet(double fraction) {
    RtcpSendThenCache<RtcpCommands::SetControlTrafficFrag>(*this, impl().controlTrafficFrag, fraction);
}
double RTCPProtocol::ControlTrafficFragGet() const { return impl().controlTrafficFrag; }

// The SDES getters return references into Impl, so a later setter for the same item changes what a
// held reference reads.
void RTCPProtocol::SDESCNameSet(const std::string& text) {
    RtcpSendThenCache<RtcpCommands::SetSDESCName>(*this, impl().sdesCName, text);
}
const std::string& RTCPProtocol::SDESCNameGet() const { return impl().sdesCName; }
void RTCPProtocol::SDESNameSet(const std::string& text) {
    RtcpSendThenCache<RtcpCommands::SetSDESName>(*this, impl().sdesName, text);
}
const std::string& RTCPProtocol::SDESNameGet() const { return impl().sdesName; }
void RTCPProtocol::SDESEmailSet(const std::string& text) {
    RtcpSendThenCache<RtcpCommands::SetSDESEmail>(*this, impl().sdesEmail, text);
}
const std::string& RTCPProtocol::SDESEmailGet() const { return impl().sdesEmail; }
void RTCPProtocol::SDESPhoneSet(const std::string& text) {
    RtcpSendThenCache<RtcpCommands::SetSDESPhone>(*this, impl().sdesPhone, text);
}
const std::string& RTCPProtocol::SDESPhoneGet() const { return impl().sdesPhone; }
void RTCPProtocol::SDESLocSet(const std::string& text) {
    RtcpSendThenCache<RtcpCommands::SetSDESLoc>(*this, impl().sdesLoc, text);
}
const std::string& RTCPProtocol::SDESLocGet() const { return impl().sdesLoc; }
void RTCPProtocol::SDESToolSet(const std::string& text) {
    RtcpSendThenCache<RtcpCommands::SetSDESTool>(*this, impl().sdesTool, text);
}
const std::string& RTCPProtocol::SDESToolGet() const { return impl().sdesTool; }
void RTCPProtocol::SDESNoteSet(const std::string& text) {
    RtcpSendThenCache<RtcpCommands::SetSDESNote>(*this, impl().sdesNote, text);
}
const std::string& RTCPProtocol::SDESNoteGet() const { return impl().sdesNote; }

void RTCPProtocol::SDESSendCNameSet(bool send) {
    RtcpSendThenCache<RtcpCommands::SetSDESSendCName>(*this, impl().sendCName, send);
}
bool RTCPProtocol::SDESSendCNameGet() const { return impl().sendCName; }
void RTCPProtocol::SDESSendNameSet(bool send) {
    RtcpSendThenCache<RtcpCommands::SetSDESSendName>(*this, impl().sendName, send);
}
bool RTCPProtocol::SDESSendNameGet() const { return impl().sendName; }
void RTCPProtocol::SDESSendEmailSet(bool send) {
    RtcpSendThenCache<RtcpCommands::SetSDESSendEmail>(*this, impl().sendEmail, send);
}
bool RTCPProtocol::SDESSendEmailGet() const { return impl().sendEmail; }
void RTCPProtocol::SDESSendPhoneSet(bool send) {
    RtcpSendThenCache<RtcpCommands::SetSDESSendPhone>(*this, impl().sendPhone, send);
}
bool RTCPProtocol::SDESSendPhoneGet() const { return impl().sendPhone; }
void RTCPProtocol::SDESSendLocSet(bool send) {
    RtcpSendThenCache<RtcpCommands::SetSDESSendLoc>(*this, impl().sendLoc, send);
}
bool RTCPProtocol::SDESSendLocGet() const { return impl().sendLoc; }
void RTCPProtocol::SDESSendNoteSet(bool send) {
    RtcpSendThenCache<RtcpCommands::SetSDESSendNote>(*this, impl().sendNote, send);
}
bool RTCPProtocol::SDESSendNoteGet() const { return impl().sendNote; }
void RTCPProtocol::SDESSendToolSet(bool send) {
    RtcpSendThenCache<RtcpCommands::SetSDESSendTool>(*this, impl().sendTool, send);
}
bool RTCPProtocol::SDESSendToolGet() const { return impl().sendTool; }

// Secrets and pads are sent as byte vectors and never stored, so nothing here can read them back.
void RTCPProtocol::InboundSecretSet(const std::vector<unsigned char>& secret) {
    RtcpSendOnly<RtcpCommands::SetInboundSecret>(*this, secret);
}
void RTCPProtocol::InboundPadSet(const std::vector<unsigned char>& pad) {
    RtcpSendOnly<RtcpCommands::SetInboundPad>(*this, pad);
}
void RTCPProtocol::OutboundSecretSet(const std::vector<unsigned char>& secret) {
    RtcpSendOnly<RtcpCommands::SetOutboundSecret>(*this, secret);
}
void RTCPProtocol::OutboundPadSet(const std::vector<unsigned char>& pad) {
    RtcpSendOnly<RtcpCommands::SetOutboundPad>(*this, pad);
}

// The protocol enums go over the wire as their own type and are cached unchanged.
void RTCPProtocol::InboundEncryptionProtocolSet(EncryptionProtocol protocol) {
    RtcpSendThenCache<RtcpCommands::SetInboundEncryptionProtocol>(*this, impl().inboundEncryption, protocol);
}
RTCPProtocol::EncryptionProtocol RTCPProtocol::InboundEncryptionProtocolGet() const {
    return impl().inboundEncryption;
}
void RTCPProtocol::OutboundEncryptionProtocolSet(EncryptionProtocol protocol) {
    RtcpSendThenCache<RtcpCommands::SetOutboundEncryptionProtocol>(*this, impl().outboundEncryption, protocol);
}
RTCPProtocol::EncryptionProtocol RTCPProtocol::OutboundEncryptionProtocolGet() const {
    return impl().outboundEncryption;
}
void RTCPProtocol::InboundAuthenticationProtocolSet(AuthenticationProtocol protocol) {
    RtcpSendThenCache<RtcpCommands::SetInboundAuthenticationProtocol>(*this, impl().inboundAuthentication, protocol);
}
RTCPProtocol::AuthenticationProtocol RTCPProtocol::InboundAuthenticationProtocolGet() const {
    return impl().inboundAuthentication;
}
void RTCPProtocol::OutboundAuthenticationProtocolSet(AuthenticationProtocol protocol) {
    RtcpSendThenCache<RtcpCommands::SetOutboundAuthenticationProtocol>(*this, impl().outboundAuthentication,
                                                                        protocol);
}
RTCPProtocol::AuthenticationProtocol RTCPProtocol::OutboundAuthenticationProtocolGet() const {
    return impl().outboundAuthentication;
}

void RTCPProtocol::MinRtcpPacketSizeSet(int size) {
    RtcpSendThenCache<RtcpCommands::SetMinRtcpPacketSize>(*this, impl().minRtcpPacketSize, size);
}
int RTCPProtocol::MinRtcpPacketSizeGet() const { return impl().minRtcpPacketSize; }
void RTCPProtocol::WrongRtcpMacBytesSet(bool wrong) {
    RtcpSendThenCache<RtcpCommands::SetWrongRtcpMacBytes>(*this, impl().wrongRtcpMacBytes, wrong);
}
bool RTCPProtocol::WrongRtcpMacBytesGet() const { return impl().wrongRtcpMacBytes; }
// These three commands take the flag as an int.
void RTCPProtocol::DisableRtcpReportsSet(bool disable) {
    // The wire value and the cached value differ here, e.g. disable == true sends 1 and caches
    // true.
    RtcpSendThenCache<RtcpCommands::SetDisableRtcpReports>(*this, disable ? 1 : 0, impl().disableRtcpReports, disable);
}
bool RTCPProtocol::DisableRtcpReportsGet() const { return impl().disableRtcpReports; }
void RTCPProtocol::DisableRtcpByeSet(bool disable) {
    RtcpSendThenCache<RtcpCommands::SetDisableRtcpBye>(*this, disable ? 1 : 0, impl().disableRtcpBye, disable);
}
bool RTCPProtocol::DisableRtcpByeGet() const { return impl().disableRtcpBye; }
void RTCPProtocol::EnableRtcpXrSet(bool enable) {
    RtcpSendThenCache<RtcpCommands::SetEnableRtcpXr>(*this, enable ? 1 : 0, impl().enableRtcpXr, enable);
}
bool RTCPProtocol::EnableRtcpXrGet() const { return impl().enableRtcpXr; }
// Only the outbound capture id can be set; the inbound one has a getter only.
void RTCPProtocol::OutboundCaptureIdSet(long long id) {
    RtcpSendThenCache<RtcpCommands::SetOutboundCaptureId>(*this, impl().outboundCaptureId, id);
}
long long RTCPProtocol::OutboundCaptureIdGet() const { return impl().outboundCaptureId; }
// A round trip on every call, so it can throw wherever the client's send can.
long long RTCPProtocol::InboundCaptureIdGet() const {
    return getClient().do_send<RtcpCommands::GetInboundCaptureId>(std::make_tuple(getRemoteId()));
}
// Sent as a whole vector and not cached.
void RTCPProtocol::RtcpSequenceNumbersSet(const std::vector<int>& numbers) {
    RtcpSendOnly<RtcpCommands::SetSequenceNumbers>(*this, numbers);
}

// The three sends run in order. If the port send throws, the new address is already cached and
// StartOutbound is not sent.
void RTCPProtocol::SessionAddDestination(const std::string& address, int port) {
    RemoteAddressSet(address);
    RemotePortSet(port);
    getClient().do_send<RtcpCommands::StartOutbound>(std::make_tuple(getRemoteId()));
}

// Only the RTP session's remote id is sent, so the two sessions must share one server.
void RTCPProtocol::SessionWatchRtpSession(RTPProtocol& session) {
    RtcpSendOnly<RtcpCommands::WatchRTPSession>(*this, session.getRemoteId());
}

// Both do nothing and send nothing.
void RTCPProtocol::SessionCreate() {}
void RTCPProtocol::SessionDestroy() {}

// Each call constructs a new RTCPSessionInfo for this session, so every call and every refresh
// yields a new object.
RTCPSessionInfo* RTCPProtocol::SessionInfo() {
    ChildObject<RTCPSessionInfo> fresh = ChildObject<RTCPSessionInfo>::Create(new RTCPSessionInfo(*this));
    // The swap leaves the previous one in `fresh`, released on return.
    std::swap(fresh, impl().sessionInfo);
    // Returns the newly installed child; the one it replaced is released when `fresh` leaves
    // scope.
    return impl().sessionInfo.Get();
}

namespace {

// The session's capture in `handle`, made on the port on the first call;
// null once the port has removed it.
CaptureRawPacket* RtcpCapture(KestrixPort& port, proxy::Proxy<CaptureRawPacket>& handle, bool& made) {
    // On the first call, or after CaptureRemove cleared the flag, a new basic receive capture is
    // added to the port.
    if (!made) {
        handle.reset(port.RxCaptureBasicAdd());
        made = true;
    }
    // Null once the port has removed the capture while the flag is still set.
    return handle.get();
}

}  // namespace

// The inbound and outbound captures are separate port captures, each made lazily by RtcpCapture.
CaptureRawPacket* RTCPProtocol::InboundCaptureGet() {
    Impl& state = impl();
    return RtcpCapture(*state.port, state.inboundCapture, state.inboundMade);
}

CaptureRawPacket* RTCPProtocol::OutboundCaptureGet() {
    Impl& state = impl();
    return RtcpCapture(*state.port, state.outboundCapture, state.outboundMade);
}

// Both comparisons run before the removal, since the proxies read null afterwards and no longer
// match.
void RTCPProtocol::CaptureRemove(CaptureRawPacket& capture) {
    Impl& state = impl();
    const bool inbound = state.inboundCapture.get() == &capture;
    const bool outbound = state.outboundCapture.get() == &capture;
    // A capture matching neither handle is still removed from the port; no flag changes in that
    // case.
    state.port->RxCaptureBasicRemove(capture);
    // Clearing the flag lets the next InboundCaptureGet or OutboundCaptureGet make a fresh
    // capture.
    if (inbound) state.inboundMade = false;
    if (outbound) state.outboundMade = false;
}

}  // namespace API
