// A traffic port: a simulated host that a traffic server runs on one of its
// logical interfaces.
//
// Created by KestrixInterface::PortCreate, which owns it through a child
// handle; the constructor waits until the server has created the port.
// The port owns its layer objects, child lists and capability objects;
// Finalize releases them all before it sends "Port.Destroy" (not awaited).
// Operations that talk to the server wait on the network; one thread at a
// time; the port takes no locks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/core/RemoteObject.h"
#include "api/results/ResultOwner.h"

namespace API {

using u_int32 = std::uint32_t;

class Capability;
class CaptureRawPacket;
class EthernetConfiguration;
class HTTPClient;
class HTTPMultiClient;
class HTTPMultiServer;
class HTTPServer;
class IPv4Configuration;
class IPv6Configuration;
class KestrixInterface;
class KestrixPortImpl;
class KestrixPortResultHistory;
class KestrixPortResultSnapshot;
class KestrixServer;
class LatencyBasic;
class LatencyDistribution;
class OutOfSequence;
class PPPoEClient;
class RTCPProtocol;
class RTPProtocol;
class Stream;
class TCPTunnel;
class TelnetClient;
class TriggerBasic;
class TriggerSizeDistribution;
class VLANTag;

class KestrixPort : public RemoteObject<KestrixPort, KestrixInterface, AbstractObject, KestrixPortImpl>,
                    public ResultOwner {
public:
    // Sends "Port.Create" with the interface's id and the caller identity
    // ("login@host"); errors leave the constructor and no port exists.
    explicit KestrixPort(KestrixInterface& interface);
    ~KestrixPort() override;

    // Registers "Name", "MDL" and "Maximum MDL".
    bool Initialize() override;
    // Releases every child, then sends "Port.Destroy" without waiting for
    // or reporting the reply.
    bool Finalize() override;

    const std::string& InterfaceNameGet() const;
    KestrixInterface* GetKestrixInterface();
    // The server that owns the port's interface.
    KestrixServer* ServerGet();
    // Asked from the server on every call.
    long long InterfaceSpeedGet() const;
    long long InterfaceSwitchIdGet() const;

    // The largest frame the port may send; kept on the server only.
    void MDLSet(u_int32 mdl);
    u_int32 MDLGet() const;
    u_int32 MDLMaximumGet() const;

    // Layer slots: each is filled once and kept until the port goes.
    // Layer2AlreadySet, Layer2NotSet, Layer2EthIINotSet, Layer3NotSet and
    // Layer3AlreadySet guard them; a failed set leaves the slot unchanged.
    EthernetConfiguration* Layer2EthIISet();
    EthernetConfiguration* Layer2EthIIGet();
    IPv4Configuration* Layer3IPv4Set();
    // Null when the layer 3 is IPv6.
    IPv4Configuration* Layer3IPv4Get();
    IPv6Configuration* Layer3IPv6Set();
    // Null when the layer 3 is IPv4.
    IPv6Configuration* Layer3IPv6Get();

    // Child lists, one per kind. Add creates a child on the port and
    // appends it (the port keeps it; a failed creation or Initialize leaves
    // the list unchanged); Get lists the children in the order of
    // addition; Remove finalises and deletes a child of this port's list
    // and ignores any other object.
    //
    // Layer-2.5 configurations, bottom of the stack first; their Add needs
    // a layer 2 (Layer2NotSet otherwise, nothing sent). A VLAN tag sends
    // nothing when removed.
    VLANTag* Layer25VlanAdd();
    std::vector<VLANTag*> Layer25VlanGet();
    void Layer25VlanRemove(VLANTag& tag);
    PPPoEClient* Layer25PPPoEAdd();
    std::vector<PPPoEClient*> Layer25PPPoEGet();
    void Layer25PPPoERemove(PPPoEClient& client);
    // Applications.
    HTTPServer* ProtocolHttpServerAdd();
    std::vector<HTTPServer*> ProtocolHttpServerGet();
    void ProtocolHttpServerRemove(HTTPServer& server);
    HTTPClient* ProtocolHttpClientAdd();
    std::vector<HTTPClient*> ProtocolHttpClientGet();
    void ProtocolHttpClientRemove(HTTPClient& client);
    // Multi-session HTTP clients and servers (api/http/multi/).
    HTTPMultiClient* ProtocolHttpMultiClientAdd();
    std::vector<HTTPMultiClient*> ProtocolHttpMultiClientGet();
    void ProtocolHttpMultiClientRemove(HTTPMultiClient& client);
    HTTPMultiServer* ProtocolHttpMultiServerAdd();
    std::vector<HTTPMultiServer*> ProtocolHttpMultiServerGet();
    void ProtocolHttpMultiServerRemove(HTTPMultiServer& server);
    // Transmit streams.
    Stream* TxStreamAdd();
    std::vector<Stream*> TxStreamGet();
    void TxStreamRemove(Stream& stream);
    // Receivers: latency (api/latency/), out-of-sequence
    // (api/outofsequence/), triggers (api/trigger/) and captures. Add sends
    // the receiver's create command and its empty filter.
    LatencyBasic* RxLatencyBasicAdd();
    std::vector<LatencyBasic*> RxLatencyBasicGet();
    void RxLatencyBasicRemove(LatencyBasic& receiver);
    LatencyDistribution* RxLatencyDistributionAdd();
    std::vector<LatencyDistribution*> RxLatencyDistributionGet();
    void RxLatencyDistributionRemove(LatencyDistribution& receiver);
    OutOfSequence* RxOutOfSequenceBasicAdd();
    std::vector<OutOfSequence*> RxOutOfSequenceBasicGet();
    void RxOutOfSequenceBasicRemove(OutOfSequence& receiver);
    TriggerBasic* RxTriggerBasicAdd();
    std::vector<TriggerBasic*> RxTriggerBasicGet();
    void RxTriggerBasicRemove(TriggerBasic& trigger);
    TriggerSizeDistribution* RxTriggerSizeDistributionAdd();
    std::vector<TriggerSizeDistribution*> RxTriggerSizeDistributionGet();
    void RxTriggerSizeDistributionRemove(TriggerSizeDistribution& trigger);
    // Raw packet captures (api/capture/); they record nothing until
    // started.
    CaptureRawPacket* RxCaptureBasicAdd();
    std::vector<CaptureRawPacket*> RxCaptureBasicGet();
    void RxCaptureBasicRemove(CaptureRawPacket& capture);
    // RTP and RTCP sessions (api/rtp/), for C++ callers only. The server
    // has no destroy command for them: Remove sends nothing.
    RTPProtocol* ProtocolRtpAdd();
    std::vector<RTPProtocol*> ProtocolRtpGet();
    void ProtocolRtpRemove(RTPProtocol& session);
    RTCPProtocol* ProtocolRtcpAdd();
    std::vector<RTCPProtocol*> ProtocolRtcpGet();
    void ProtocolRtcpRemove(RTCPProtocol& session);
    // TCP tunnels and telnet clients (api/tunnel/). A tunnel sends nothing
    // when added or removed; a removed tunnel is stopped first.
    TCPTunnel* TunnelTcpAdd();
    std::vector<TCPTunnel*> TunnelTcpGet();
    void TunnelTcpRemove(TCPTunnel& tunnel);
    TelnetClient* ProtocolTelnetClientAdd();
    std::vector<TelnetClient*> ProtocolTelnetClientGet();
    void ProtocolTelnetClientRemove(TelnetClient& client);

    void Start();
    void Stop();

    // Built on the first query (from "Port.CapabilitiesGet" when the server
    // offers it, completed by defaults) and kept for the port's life.
    std::vector<Capability*> CapabilityListGet() const;
    // UnsupportedConfig "Capability <name> is not available!" when absent.
    Capability* CapabilityGetByName(const std::string& name) const;
    // False for an unknown name.
    bool CapabilityIsSupported(const std::string& name) const;

    // Receive counters, made on the first request (which fetches them
    // once; a failure leaves nothing behind) and kept for the port's life.
    // Not owned by the caller.
    KestrixPortResultSnapshot* ResultGet();
    KestrixPortResultHistory* ResultHistoryGet();
    // The history above: a snapshot's stand-in for a missing
    // IntervalDuration.
    ResultSampling* ResultSamplingGet() override;
    // Clears the history and the snapshot that exist, locally, then sends
    // "Port.ResetCounters" and waits.
    void ResultClear();

    // Defined in api/port/KestrixPortImpl.h.
    using Impl = KestrixPortImpl;
};

}  // namespace API
