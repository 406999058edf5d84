// One RTCP session that the traffic server runs on a port: it sends and
// receives the control packets of a media session, reports on the RTP
// session it watches and keeps the statistics.
//
// Made by KestrixPort::ProtocolRtcpAdd (which sends "RTCP.Create" and owns
// the session); offered to C++ callers only. Each setter sends its command,
// waits, and caches the value only once the server accepted it; the getters
// answer from that cache, except InboundCaptureIdGet, which asks the server
// on every call. Secrets, pads and sequence numbers are sent and kept
// nowhere. The server has no destroy command for a session: removing or
// finalising it sends nothing. One thread at a time; every command waits
// on the network.
#pragma once

#include <string>
#include <vector>

#include "api/core/RemoteObject.h"
#include "communication/RTCPTypes.h"

namespace API {

class CaptureRawPacket;
class KestrixPort;
class RTCPProtocolImpl;
class RTCPSessionInfo;
class RTPProtocol;

class RTCPProtocol : public RemoteObject<RTCPProtocol, KestrixPort, AbstractObject, RTCPProtocolImpl> {
public:
    using EncryptionProtocol = Orvanta::Communication::RTCP::EncryptionProtocol;
    using AuthenticationProtocol = Orvanta::Communication::RTCP::AuthenticationProtocol;

    // Sends "RTCP.Create" with the port's id and waits; a refusal leaves the
    // constructor and no session exists.
    explicit RTCPProtocol(KestrixPort& port);
    ~RTCPProtocol() override;

    // Registers the thirty description attributes.
    bool Initialize() override;
    // Releases the session information with its results; sends nothing and
    // leaves the captures with the port.
    bool Finalize() override;
    // Replaces the session information by a new one.
    void RefreshImpl() override;

    void LocalPortSet(int port);
    int LocalPortGet() const;
    void RemotePortSet(int port);
    int RemotePortGet() const;
    void RemoteAddressSet(const std::string& address);
    std::string RemoteAddressGet() const;
    void LocalSSRCSet(long long ssrc);
    long long LocalSSRCGet() const;
    void PacketizationPeriodSet(int period);
    int PacketizationPeriodGet() const;
    void SessionBandwidthSet(int bandwidth);
    int SessionBandwidthGet() const;
    void TimestampUnitSet(int unit);
    int TimestampUnitGet() const;
    void ControlTrafficFragSet(double fraction);
    double ControlTrafficFragGet() const;

    // Source description items; the texts stay valid while the session
    // lives and show later changes.
    void SDESCNameSet(const std::string& text);
    const std::string& SDESCNameGet() const;
    void SDESNameSet(const std::string& text);
    const std::string& SDESNameGet() const;
    void SDESEmailSet(const std::string& text);
    const std::string& SDESEmailGet() const;
    void SDESPhoneSet(const std::string& text);
    const std::string& SDESPhoneGet() const;
    void SDESLocSet(const std::string& text);
    const std::string& SDESLocGet() const;
    void SDESToolSet(const std::string& text);
    const std::string& SDESToolGet() const;
    void SDESNoteSet(const std::string& text);
    const std::string& SDESNoteGet() const;
    void SDESSendCNameSet(bool send);
    bool SDESSendCNameGet() const;
    void SDESSendNameSet(bool send);
    bool SDESSendNameGet() const;
    void SDESSendEmailSet(bool send);
    bool SDESSendEmailGet() const;
    void SDESSendPhoneSet(bool send);
    bool SDESSendPhoneGet() const;
    void SDESSendLocSet(bool send);
    bool SDESSendLocGet() const;
    void SDESSendNoteSet(bool send);
    bool SDESSendNoteGet() const;
    void SDESSendToolSet(bool send);
    bool SDESSendToolGet() const;

    void InboundSecretSet(const std::vector<unsigned char>& secret);
    void InboundPadSet(const std::vector<unsigned char>& pad);
    void OutboundSecretSet(const std::vector<unsigned char>& secret);
    void OutboundPadSet(const std::vector<unsigned char>& pad);
    void InboundEncryptionProtocolSet(EncryptionProtocol protocol);
    EncryptionProtocol InboundEncryptionProtocolGet() const;
    void OutboundEncryptionProtocolSet(EncryptionProtocol protocol);
    EncryptionProtocol OutboundEncryptionProtocolGet() const;
    void InboundAuthenticationProtocolSet(AuthenticationProtocol protocol);
    AuthenticationProtocol InboundAuthenticationProtocolGet() const;
    void OutboundAuthenticationProtocolSet(AuthenticationProtocol protocol);
    AuthenticationProtocol OutboundAuthenticationProtocolGet() const;

    void MinRtcpPacketSizeSet(int size);
    int MinRtcpPacketSizeGet() const;
    // Sent as "RTCP.SetWrongRtcpMacBytes".
    void WrongRtcpMacBytesSet(bool wrong);
    bool WrongRtcpMacBytesGet() const;
    void DisableRtcpReportsSet(bool disable);
    bool DisableRtcpReportsGet() const;
    void DisableRtcpByeSet(bool disable);
    bool DisableRtcpByeGet() const;
    void EnableRtcpXrSet(bool enable);
    bool EnableRtcpXrGet() const;
    void OutboundCaptureIdSet(long long id);
    long long OutboundCaptureIdGet() const;
    // Asks the server ("RTCP.GetInboundCaptureId") on every call.
    long long InboundCaptureIdGet() const;
    void RtcpSequenceNumbersSet(const std::vector<int>& numbers);

    // Sets the remote address and port, then starts sending
    // ("RTCP.StartOutbound"); each step only after the one before
    // succeeded.
    void SessionAddDestination(const std::string& address, int port);
    // Reports on `session` from now on ("RTCP.WatchRTPSession").
    void SessionWatchRtpSession(RTPProtocol& session);
    // Nothing to do on the server: an RTCP session runs once created.
    void SessionCreate();
    void SessionDestroy();

    // A new session information (fetched at once) that replaces the
    // current one; owned by the session, valid until the next SessionInfo
    // or refresh.
    RTCPSessionInfo* SessionInfo();

    // Basic captures of the session's port, made on the first call and
    // kept; owned by the port. Null once the port has removed the capture
    // (RxCaptureBasicRemove); after CaptureRemove the next call makes a
    // new one.
    CaptureRawPacket* InboundCaptureGet();
    CaptureRawPacket* OutboundCaptureGet();
    // Removes the capture from the port and forgets it here.
    void CaptureRemove(CaptureRawPacket& capture);

    using Impl = RTCPProtocolImpl;
};

}  // namespace API
