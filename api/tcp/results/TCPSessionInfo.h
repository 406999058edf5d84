// The TCP connection beneath one HTTP session: its state (asked each
// time), its congestion-avoidance algorithm, maximum segment size and
// Prague flag (each asked once, then held), and its counters
// (TCPResultSnapshot, TCPResultHistory).
//
// Made by HTTPSessionInfo::TcpSessionInfoGet, which owns it: the
// constructor creates the server's object ("TCP.SessionInfo.Create",
// waiting) and Initialize makes the snapshot, which reads the counters
// once. The protocol has no destroy command: Finalize only releases the
// history, then the snapshot. Every command goes over the HTTP session
// information's connection. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"
#include "api/results/ResultOwner.h"
#include "rpc/ClientObject.h"

namespace API {

class HTTPSessionInfo;
class TCPResultHistory;
class TCPResultSnapshot;
enum class TCPConnectionState : int32_t;
enum class TCPCongestionAvoidanceAlgorithm : int32_t;

class TCPSessionInfo : public AbstractObject,
                       public Orvanta::RPC::ClientObject<TCPSessionInfo>,
                       public proxy::Proxiable<TCPSessionInfo>,
                       public ResultOwner {
public:
    // Sends "TCP.SessionInfo.Create" and waits; its errors leave the
    // constructor.
    explicit TCPSessionInfo(HTTPSessionInfo& session);
    ~TCPSessionInfo() override;

    // Registers "ConnectionState", "CongestionAvoidanceAlgorithm",
    // "MaximumSegmentSize" and "PragueEnabled", then makes the snapshot.
    bool Initialize() override;
    // Sends nothing; releases the history, then the snapshot.
    bool Finalize() override;

    // Asked on every call; a number without a state reads as CLOSED after
    // an ERROR line.
    TCPConnectionState ConnectionStateGet() const;
    // Each asked until one call succeeds, then held. An algorithm text
    // without an algorithm throws PrivateExceptions::InvalidCongestionAvoider.
    TCPCongestionAvoidanceAlgorithm CongestionAvoidanceAlgorithmGet() const;
    int MaximumSegmentSizeGet() const;
    bool PragueIsEnabled() const;

    // The cumulative counters; made by Initialize. Not owned by the caller.
    TCPResultSnapshot* ResultGet();
    // The history, made on first use (which fetches it once) and kept; a
    // failed creation keeps nothing. Not owned by the caller.
    TCPResultHistory* ResultHistoryGet();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace API
