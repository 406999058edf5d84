// One RTP session that the traffic server runs on a port: it sends a media
// stream towards a destination and receives the stream addressed to its
// local port.
//
// Made by KestrixPort::ProtocolRtpAdd (which sends "RTP.Create" and owns
// the session); offered to C++ callers only. Each setter sends its command,
// waits, and caches the value only once the server accepted it; the getters
// answer from that cache and never ask the server. The secrets, pads and
// payload blocks are sent and kept nowhere. The server has no destroy
// command for a session: removing it from its port, or finalising it,
// sends nothing. One thread at a time; every command waits on the network.
#pragma once

#include <string>
#include <vector>

#include "api/core/RemoteObject.h"
#include "communication/RTPTypes.h"

namespace API {

class KestrixPort;
class RTPProtocolImpl;
class RTPSessionInfo;

// One block of the outbound payload, as the caller builds it.
struct RTPPayloadBlock {
    std::vector<unsigned char> Payload;
    int Value1 = 0;
    int Value2 = 0;
    int Value3 = 0;
    int Value4 = 0;
    int Value5 = 0;
};

class RTPProtocol : public RemoteObject<RTPProtocol, KestrixPort, AbstractObject, RTPProtocolImpl> {
public:
    using EncryptionProtocol = Orvanta::Communication::RTP::EncryptionProtocol;
    using AuthenticationProtocol = Orvanta::Communication::RTP::AuthenticationProtocol;
    using PacketInfo = Orvanta::Communication::RTP::PacketInfo;

    // Sends "RTP.Create" with the port's id and waits; a refusal leaves the
    // constructor and no session exists.
    explicit RTPProtocol(KestrixPort& port);
    ~RTPProtocol() override;

    // Registers "LocalPort", "RemoteAddress", "RemotePort" and "LocalSSRC",
    // then makes the session information.
    bool Initialize() override;
    // Releases the session information with the rest of the state; sends
    // nothing.
    bool Finalize() override;
    void RefreshImpl() override;

    KestrixPort* PortGet() const;
    // Owned by the session; valid until it is finalised.
    RTPSessionInfo* SessionInfo() const;

    void LocalPortSet(int port);
    int LocalPortGet() const;
    void RemoteAddressSet(const std::string& address);
    std::string RemoteAddressGet() const;
    void RemotePortSet(int port);
    int RemotePortGet() const;
    // Sent as the 64-bit value 0..4294967295; read back as its low 32 bits.
    void LocalSSRCSet(unsigned int ssrc);
    int LocalSSRCGet() const;

    void OutboundInterPacketGapSet(long long gap);
    long long OutboundInterPacketGapGet() const;
    void OutboundMinimumPacketSizeSet(int size);
    int OutboundMinimumPacketSizeGet() const;
    void OutboundSecretSet(const std::vector<unsigned char>& secret);
    void OutboundPadSet(const std::vector<unsigned char>& pad);
    void OutboundEncryptionProtocolSet(EncryptionProtocol protocol);
    EncryptionProtocol OutboundEncryptionProtocolGet() const;
    void OutboundAuthenticationProtocolSet(AuthenticationProtocol protocol);
    AuthenticationProtocol OutboundAuthenticationProtocolGet() const;
    void OutboundLossFractionSet(double fraction);
    double OutboundLossFractionGet() const;
    // Appends a contributing source, or empties the list for -1, then
    // sends the whole list.
    void OutboundContribSourceAdd(long long source);
    std::vector<long long> OutboundContribSourceGet() const;
    void OutboundInitialTimeStampSet(long long timestamp);
    // The low 32 bits of the value set.
    int OutboundInitialTimeStampGet() const;
    void OutboundForceWrongMacSet(bool force);
    bool OutboundForceWrongMacGet() const;
    void OutboundPayloadBlockSet(const std::vector<RTPPayloadBlock>& blocks);

    void InboundTimeStampUnitsSet(double units);
    double InboundTimeStampUnitsGet() const;
    void InboundSecretSet(const std::vector<unsigned char>& secret);
    void InboundPadSet(const std::vector<unsigned char>& pad);
    void InboundEncryptionProtocolSet(EncryptionProtocol protocol);
    EncryptionProtocol InboundEncryptionProtocolGet() const;
    void InboundAuthenticationProtocolSet(AuthenticationProtocol protocol);
    AuthenticationProtocol InboundAuthenticationProtocolGet() const;
    void InboundPayloadBufferSizeSet(int size);

    // Starts the receiving side unless started ("RTP.StartInbound").
    void SessionCreate();
    // Stops the receiving side if started ("RTP.StopInbound").
    void SessionDestroy();
    // Sets the remote address and port, then starts the sending side; each
    // step only after the one before succeeded.
    void SessionAddDestination(const std::string& address, int port);

    // The packets received last, as many as the server hands out for
    // `count`, oldest first.
    std::vector<PacketInfo> InboundGetLastPackets(int count);
    // Their payloads, in the same order.
    std::vector<std::vector<unsigned char>> InboundGetLastPayload(int count);

    using Impl = RTPProtocolImpl;
};

}  // namespace API
