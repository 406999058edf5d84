// Shared by the simulated server's own tests: typed commands of the
// server and interface wire names, raw and client calls that return the
// decoded reply, and the tree builders the expected payloads are written in.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "communication/ServerTypes.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/TestServerFixture.h"
#include "rpc/Client.h"
#include "rpc/Serialize.h"
#include "tests/rpc/RawFrameClient.h"

namespace kestrix {
namespace testserver {

namespace RPC = Orvanta::RPC;
namespace Communication = Orvanta::Communication;
using Communication::Server::PhysicalInterfaceDescriptor;
using RPC::RecursiveAttribute;
using RPC::RemoteId;
using RPC::Testing::RawFrameClient;

// Typed commands of the wire names under test, for the client's own
// argument packing and reply decoding.
namespace cmd {
using Communication::Command;
struct GetInterfaces : Command<std::vector<PhysicalInterfaceDescriptor>()> {
    static constexpr const char* kName = "Server.GetInterfaces";
};
struct StartPorts : Command<void(std::vector<RemoteId>)> {
    static constexpr const char* kName = "Server.StartPorts";
};
struct StopPorts : Command<void(std::vector<RemoteId>)> {
    static constexpr const char* kName = "Server.StopPorts";
};
struct GetCurrentTimestamp : Command<long long()> {
    static constexpr const char* kName = "Server.GetCurrentTimestamp";
};
struct GetUsers : Command<std::map<RemoteId, std::vector<std::string>>()> {
    static constexpr const char* kName = "Server.GetUsers";
};
struct GetSwitchId : Command<long long(RemoteId)> {
    static constexpr const char* kName = "Interface.GetSwitchId";
};
struct GetSpeed : Command<long long(RemoteId)> {
    static constexpr const char* kName = "Interface.GetSpeed";
};
}  // namespace cmd

// Every command the simulated traffic server lists, sorted.
inline const std::vector<std::string> kTrafficCommands = {
    "DHCPv4.Create", "DHCPv4.GetBroadcastFlag", "DHCPv4.GetInitialDiscoverTimeout",
    "DHCPv4.GetInitialRequestTimeout", "DHCPv4.GetMaximumDiscoverRetries", "DHCPv4.GetMaximumRequestRetries",
    "DHCPv4.GetReleaseEnabled", "DHCPv4.GetRetransmissionPolicy", "DHCPv4.Perform", "DHCPv4.Release",
    "DHCPv4.SessionInfo.CreateSessionInfo", "DHCPv4.SessionInfo.GetCurrentStats",
    "DHCPv4.SessionInfo.GetDHCPOptions", "DHCPv4.SessionInfo.GetDHCPServerAddr", "DHCPv4.SessionInfo.GetGiAddr",
    "DHCPv4.SessionInfo.GetLeaseTime", "DHCPv4.SessionInfo.GetSiAddr", "DHCPv4.SessionInfo.GetTransactionID",
    "DHCPv4.SetBroadcastFlag", "DHCPv4.SetInitialDiscoverTimeout", "DHCPv4.SetInitialRequestTimeout",
    "DHCPv4.SetMaximumDiscoverRetries", "DHCPv4.SetMaximumRequestRetries", "DHCPv4.SetReleaseEnabled",
    "DHCPv4.SetRetransmissionPolicy", "DHCPv6.Create", "DHCPv6.GetConfirmInitialTimeout",
    "DHCPv6.GetConfirmMaxDuration", "DHCPv6.GetConfirmMaxRetries", "DHCPv6.GetConfirmMaxTimeout",
    "DHCPv6.GetInformInitialTimeout", "DHCPv6.GetInformMaxDuration", "DHCPv6.GetInformMaxRetries",
    "DHCPv6.GetInformMaxTimeout", "DHCPv6.GetReleaseEnabled", "DHCPv6.GetRenewInitialTimeout",
    "DHCPv6.GetRenewMaxDuration", "DHCPv6.GetRenewMaxRetries", "DHCPv6.GetRenewMaxTimeout",
    "DHCPv6.GetRequestInitialTimeout", "DHCPv6.GetRequestMaxDuration", "DHCPv6.GetRequestMaxRetries",
    "DHCPv6.GetRequestMaxTimeout", "DHCPv6.GetRetransmissionPolicy", "DHCPv6.GetSolicitInitialTimeout",
    "DHCPv6.GetSolicitMaxDuration", "DHCPv6.GetSolicitMaxRetries", "DHCPv6.GetSolicitMaxTimeout", "DHCPv6.Perform",
    "DHCPv6.Release", "DHCPv6.SessionInfo.CreateSessionInfo", "DHCPv6.SessionInfo.GetCurrentStats",
    "DHCPv6.SetConfirmInitialTimeout", "DHCPv6.SetConfirmMaxDuration", "DHCPv6.SetConfirmMaxRetries",
    "DHCPv6.SetConfirmMaxTimeout", "DHCPv6.SetInformInitialTimeout", "DHCPv6.SetInformMaxDuration",
    "DHCPv6.SetInformMaxRetries", "DHCPv6.SetInformMaxTimeout", "DHCPv6.SetReleaseEnabled",
    "DHCPv6.SetRenewInitialTimeout", "DHCPv6.SetRenewMaxDuration", "DHCPv6.SetRenewMaxRetries",
    "DHCPv6.SetRenewMaxTimeout", "DHCPv6.SetRequestInitialTimeout", "DHCPv6.SetRequestMaxDuration",
    "DHCPv6.SetRequestMaxRetries", "DHCPv6.SetRequestMaxTimeout", "DHCPv6.SetRetransmissionPolicy",
    "DHCPv6.SetSolicitInitialTimeout", "DHCPv6.SetSolicitMaxDuration", "DHCPv6.SetSolicitMaxRetries",
    "DHCPv6.SetSolicitMaxTimeout", "Frame.ClearCounters", "Frame.Create", "Frame.Destroy", "Frame.EnableTag",
    "Frame.GetCumulativeSnapshot", "Frame.GetCumulativeSnapshot/Batch", "Frame.GetFrameSizeModifierResult",
    "Frame.GetFrameSizeModifierResult/Batch", "Frame.GetHistoryCounters", "Frame.GetHistoryCounters/Batch",
    "Frame.GetIntervalBufferLength", "Frame.GetIntervalDuration", "Frame.GetL3AutoChecksumEnabled",
    "Frame.GetL3AutoLengthEnabled", "Frame.GetL4AutoChecksumEnabled", "Frame.GetL4AutoLengthEnabled",
    "Frame.GetTagFormat", "Frame.GetTagMetrics", "Frame.GetTagPosition", "Frame.SetAutomaticTagPosition",
    "Frame.SetBytes", "Frame.SetGrowingSizeModifier", "Frame.SetIntervalBufferLength", "Frame.SetIntervalDuration",
    "Frame.SetL3AutoChecksumEnabled", "Frame.SetL3AutoLengthEnabled", "Frame.SetL4AutoChecksumEnabled",
    "Frame.SetL4AutoLengthEnabled", "Frame.SetRandomSizeModifier", "Frame.SetTagPosition",
    "FrameModifier.AddIncrementalFieldModifier", "FrameModifier.AddRandomFieldModifier",
    "FrameModifier.DestroyFieldModifier", "FrameModifier.GetFieldModifierInitialValue",
    "FrameModifier.GetFieldModifierLength", "FrameModifier.GetFieldModifierMaximumValue",
    "FrameModifier.GetFieldModifierMinimumValue", "FrameModifier.GetFieldModifierOffset",
    "FrameModifier.GetFieldModifierValueStep", "FrameModifier.SetFieldModifierInitialValue",
    "FrameModifier.SetFieldModifierLength", "FrameModifier.SetFieldModifierMaximumValue",
    "FrameModifier.SetFieldModifierMinimumValue", "FrameModifier.SetFieldModifierOffset",
    "FrameModifier.SetFieldModifierValueStep", "HTTP.Client.Create", "HTTP.Client.CreatePageRequestSchedule",
    "HTTP.Client.Destroy", "HTTP.Server.Create", "HTTP.Server.Destroy", "ICMPv4.ClearStats", "ICMPv4.CreateSession",
    "ICMPv4.DestroySession", "ICMPv4.GetStats", "ICMPv4.SendEchoRequest",
    "ICMPv4.SessionInfo.GetCumulativeSnapshot", "ICMPv4.SessionInfo.GetCumulativeSnapshot/Batch",
    "ICMPv4.SetDataSize", "ICMPv4.SetDestinationIP", "ICMPv4.SetEchoLoopCount", "ICMPv4.SetEchoLoopInterval",
    "ICMPv4.SetTTL", "ICMPv4.SetTypeOfService", "ICMPv4.StartEchoLoop", "ICMPv4.StopEchoLoop", "ICMPv6.ClearStats",
    "ICMPv6.CreateSession", "ICMPv6.DestroySession", "ICMPv6.GetStats", "ICMPv6.SendEchoRequest",
    "ICMPv6.SessionInfo.GetCumulativeSnapshot", "ICMPv6.SessionInfo.GetCumulativeSnapshot/Batch",
    "ICMPv6.SetDataSize", "ICMPv6.SetDestinationIP", "ICMPv6.SetEchoLoopCount", "ICMPv6.SetEchoLoopInterval",
    "ICMPv6.SetHopLimit", "ICMPv6.SetTrafficClass", "ICMPv6.StartEchoLoop", "ICMPv6.StopEchoLoop", "IGMP.Create",
    "IGMP.CreateIPMulticastListenSchedule", "IGMP.CreateJoinSchedule", "IGMP.CreateLeaveSchedule",
    "IGMP.CreateSession", "IGMP.Destroy", "IGMP.DestroySession", "IGMP.IPMulticastListen", "IGMP.Join",
    "IGMP.Leave", "IGMP.ProtocolInfo.Create", "IGMP.ProtocolInfo.Destroy",
    "IGMP.ProtocolInfo.GetCumulativeSnapshot", "IGMP.ProtocolInfo.GetCumulativeSnapshot/Batch",
    "IGMP.Schedule.SetFilterMode", "IGMP.Schedule.SetSourceList", "IGMP.SessionInfo.CreateMemberInfo",
    "IGMP.SessionInfo.Destroy", "IGMP.SessionInfo.GetCumulativeSnapshot",
    "IGMP.SessionInfo.GetCumulativeSnapshot/Batch", "IPv4.AddIPv4Protocol", "IPv4.GetGateway", "IPv4.GetIP",
    "IPv4.GetNetmask", "IPv4.ResolveIP", "IPv4.SendGratuitousARPReply", "IPv4.SendGratuitousARPRequest",
    "IPv4.SetGateway", "IPv4.SetIP", "IPv4.SetNetmask", "IPv6.AddIPv6Protocol", "IPv6.AddManualIP",
    "IPv6.ClearManualIPs", "IPv6.GetDHCPIPs", "IPv6.GetGateway", "IPv6.GetLinkLocalIP", "IPv6.GetManualIPs",
    "IPv6.GetRouters", "IPv6.GetStatelessIPs", "IPv6.NeighborDiscovery", "IPv6.RemoveManualIP", "IPv6.Resolve",
    "IPv6.SelectSourceAddress", "IPv6.SetGateway", "IPv6.StatelessAutoconfiguration", "Interface.GetSpeed",
    "Interface.GetSwitchId", "Latency.Basic.ClearCounters", "Latency.Basic.Create", "Latency.Basic.Destroy",
    "Latency.Basic.GetCounters", "Latency.Basic.GetCounters/Batch", "Latency.Basic.GetHistoryCounters",
    "Latency.Basic.GetHistoryCounters/Batch", "Latency.Basic.GetIntervalBufferLength",
    "Latency.Basic.GetIntervalDuration", "Latency.Basic.GetTagFormat", "Latency.Basic.GetTagMetrics",
    "Latency.Basic.GetTagPosition", "Latency.Basic.SetDefaultTagFormat", "Latency.Basic.SetDefaultTagMetrics",
    "Latency.Basic.SetDefaultTagPosition", "Latency.Basic.SetFilter", "Latency.Basic.SetIntervalBufferLength",
    "Latency.Basic.SetIntervalDuration", "Latency.Basic.SetTagFormat", "Latency.Basic.SetTagMetrics",
    "Latency.Basic.SetTagPosition", "Latency.Tracker.Create", "Latency.Tracker.Destroy",
    "Latency.Tracker.GetBucketCount", "Latency.Tracker.GetBucketWidth", "Latency.Tracker.GetCounters",
    "Latency.Tracker.GetCounters/Batch", "Latency.Tracker.GetHistoryCounters",
    "Latency.Tracker.GetHistoryCounters/Batch", "Latency.Tracker.GetIntervalBufferLength",
    "Latency.Tracker.GetIntervalDuration", "Latency.Tracker.GetRange", "Latency.Tracker.GetTagFormat",
    "Latency.Tracker.GetTagMetrics", "Latency.Tracker.GetTagPosition", "Latency.Tracker.Reset",
    "Latency.Tracker.SetDefaultTagFormat", "Latency.Tracker.SetDefaultTagMetrics",
    "Latency.Tracker.SetDefaultTagPosition", "Latency.Tracker.SetFilter", "Latency.Tracker.SetIntervalBufferLength",
    "Latency.Tracker.SetIntervalDuration", "Latency.Tracker.SetRange", "Latency.Tracker.SetTagFormat",
    "Latency.Tracker.SetTagMetrics", "Latency.Tracker.SetTagPosition", "MLD.Create",
    "MLD.CreateIPMulticastListenSchedule", "MLD.CreateSession", "MLD.CreateStartSchedule", "MLD.CreateStopSchedule",
    "MLD.Destroy", "MLD.DestroySession", "MLD.IPv6MulticastListen", "MLD.ProtocolInfo.Create",
    "MLD.ProtocolInfo.Destroy", "MLD.ProtocolInfo.GetCumulativeSnapshot",
    "MLD.ProtocolInfo.GetCumulativeSnapshot/Batch", "MLD.Schedule.SetFilterMode", "MLD.Schedule.SetSourceList",
    "MLD.SessionInfo.CreateSessionInfo", "MLD.SessionInfo.Destroy", "MLD.SessionInfo.GetCumulativeSnapshot",
    "MLD.SessionInfo.GetCumulativeSnapshot/Batch", "MLD.StartListening", "MLD.StopListening",
    "OutOfSequence.ClearCounters", "OutOfSequence.Create", "OutOfSequence.Destroy", "OutOfSequence.GetCounters",
    "OutOfSequence.GetCounters/Batch", "OutOfSequence.GetHistoryCounters", "OutOfSequence.GetHistoryCounters/Batch",
    "OutOfSequence.GetIntervalBufferLength", "OutOfSequence.GetIntervalDuration", "OutOfSequence.GetTagFormat",
    "OutOfSequence.GetTagMetrics", "OutOfSequence.GetTagPosition", "OutOfSequence.SetDefaultTagFormat",
    "OutOfSequence.SetDefaultTagMetrics", "OutOfSequence.SetDefaultTagPosition", "OutOfSequence.SetFilter",
    "OutOfSequence.SetIntervalBufferLength", "OutOfSequence.SetIntervalDuration", "OutOfSequence.SetTagFormat",
    "OutOfSequence.SetTagMetrics", "OutOfSequence.SetTagPosition", "PPPoE.Client.Create", "Port.CapabilitiesGet",
    "Port.Create", "Port.Destroy", "Port.GetCounters", "Port.GetCounters/Batch", "Port.GetHistoryCounters",
    "Port.GetHistoryCounters/Batch", "Port.GetIntervalCount", "Port.GetIntervalDuration", "Port.GetMDL",
    "Port.GetMaximumMDL", "Port.ResetCounters", "Port.SetIntervalCount", "Port.SetIntervalDuration", "Port.SetMAC",
    "Port.SetMDL", "Port.Start", "Port.Stop", "RPC.Server.GetCommands", "Schedule.Destroy", "Schedule.Prepare",
    "Schedule.SetInitialTimeToWait", "Schedule.Start", "Schedule.Stop", "ScheduleGroup.Prepare",
    "ScheduleGroup.Start", "ScheduleGroup.Stop", "Server.GetCurrentTimestamp", "Server.GetInterfaces",
    "Server.GetMachineId", "Server.GetSeries", "Server.GetServiceID", "Server.GetServiceType", "Server.GetType",
    "Server.GetUsers", "Server.GetVersion", "Server.StartPorts", "Server.StopPorts",
    "SizeDistribution.ClearCounters", "SizeDistribution.Create", "SizeDistribution.Destroy",
    "SizeDistribution.GetCounters", "SizeDistribution.GetCounters/Batch", "SizeDistribution.SetFilter",
    "Stream.ClearCounters", "Stream.Create", "Stream.Destroy", "Stream.GetCounters", "Stream.GetCounters/Batch",
    "Stream.GetHistoryCounters", "Stream.GetHistoryCounters/Batch", "Stream.GetIntervalBufferLength",
    "Stream.GetIntervalDuration", "Stream.GetRuntimeStatus", "Stream.GetRuntimeStatus/Batch",
    "Stream.SetInitialTimeToWait", "Stream.SetInterFrameGap", "Stream.SetIntervalBufferLength",
    "Stream.SetIntervalDuration", "Stream.SetMultipleBurstModifier", "Stream.SetNormalDistributionModifier",
    "Stream.SetNumberOfFrames", "Stream.Start", "Stream.Stop", "Trigger.ClearCounters", "Trigger.CreateBasic",
    "Trigger.Destroy", "Trigger.GetCounters", "Trigger.GetCounters/Batch", "Trigger.GetHistoryCounters",
    "Trigger.GetHistoryCounters/Batch", "Trigger.GetIntervalBufferLength", "Trigger.GetIntervalDuration",
    "Trigger.SetFilter", "Trigger.SetIntervalBufferLength", "Trigger.SetIntervalDuration", "VLAN.AddVLANTag",
    "VLAN.GetCount", "VLAN.GetDropEligible", "VLAN.GetDropEligibleByIndex", "VLAN.GetId", "VLAN.GetIdByIndex",
    "VLAN.GetPriority", "VLAN.GetPriorityByIndex", "VLAN.GetProtocolIdByIndex", "VLAN.SetDropEligible",
    "VLAN.SetDropEligibleByIndex", "VLAN.SetId", "VLAN.SetIdByIndex", "VLAN.SetPriority", "VLAN.SetPriorityByIndex",
    "VLAN.SetProtocolIdByIndex",
};

inline RecursiveAttribute L(std::vector<RecursiveAttribute> items = {}) { return RecursiveAttribute(std::move(items)); }
inline RecursiveAttribute S(std::vector<std::string> v) { return RecursiveAttribute(std::move(v)); }
inline RecursiveAttribute I32(std::vector<int> v) { return RecursiveAttribute(std::move(v)); }
inline RecursiveAttribute I64(std::vector<long long> v) { return RecursiveAttribute(std::move(v)); }
inline RecursiveAttribute D(std::vector<double> v) { return RecursiveAttribute(std::move(v)); }

inline std::vector<std::string> Names(const char* shortName) { return ErrorTypeNames(shortName); }

// A decoded reply.
struct Answer {
    int code = 0;
    RecursiveAttribute payload;

    std::vector<std::string> errorNames() const {
        return RPC::Extract<std::vector<std::string>>(payload.checkedElements<RecursiveAttribute>().at(0));
    }
    std::string errorMessage() const {
        return RPC::Extract<std::string>(payload.checkedElements<RecursiveAttribute>().at(1));
    }
};

inline Answer ReadAnswer(RawFrameClient& raw, uint32_t* id = nullptr) {
    RPC::Testing::Frame frame;
    if (raw.readFrame(frame) != RawFrameClient::Status::Ok) throw std::runtime_error("no reply frame");
    if (id != nullptr) *id = frame.id;
    const RPC::Testing::Reply reply = RPC::Testing::DecodeReply(frame.body);
    return Answer{reply.code, reply.payload};
}

inline Answer Call(RawFrameClient& raw, const std::string& name, const RecursiveAttribute& args = L()) {
    const uint32_t sent = raw.sendRequest(name, args);
    uint32_t received = 0;
    Answer answer = ReadAnswer(raw, &received);
    EXPECT_EQ(received, sent) << name;
    return answer;
}

inline Answer Call(const RPC::Client& client, const std::string& name, const RecursiveAttribute& args = L()) {
    std::future<std::string> raw = client.sendImpl(name, args);
    if (raw.wait_for(std::chrono::seconds(10)) != std::future_status::ready) throw std::runtime_error("no reply to " + name);
    auto reply = RPC::SplitReply(raw.get());
    return Answer{static_cast<int>(reply.first), reply.second};
}

inline std::unique_ptr<RPC::Client> Connect(const InProcessServer& server) {
    return std::make_unique<RPC::Client>(server.host(), server.port(), 10);
}

}  // namespace testserver
}  // namespace kestrix

namespace Orvanta {
namespace Communication {
#define TEST_COMMAND_NAME(Type) \
    template <>                 \
    struct CommandName<Type> {  \
        static std::string make() { return Type::kName; } \
    }
TEST_COMMAND_NAME(kestrix::testserver::cmd::GetInterfaces);
TEST_COMMAND_NAME(kestrix::testserver::cmd::StartPorts);
TEST_COMMAND_NAME(kestrix::testserver::cmd::StopPorts);
TEST_COMMAND_NAME(kestrix::testserver::cmd::GetCurrentTimestamp);
TEST_COMMAND_NAME(kestrix::testserver::cmd::GetUsers);
TEST_COMMAND_NAME(kestrix::testserver::cmd::GetSwitchId);
TEST_COMMAND_NAME(kestrix::testserver::cmd::GetSpeed);
#undef TEST_COMMAND_NAME
}  // namespace Communication
}  // namespace Orvanta

namespace Orvanta {
namespace RPC {
// Trees in failure messages, in the journal's form.
inline void PrintTo(const RecursiveAttribute& tree, std::ostream* os) { *os << kestrix::testserver::TreeToJson(tree).dump(); }
}  // namespace RPC
}  // namespace Orvanta
