/*
 * Implements the DHCPv6 session information as a remote object whose private state is a
 * DHCPSessionStatistics snapshot. The constructor and RefreshImpl both send GetCurrentStats with
 * the object's id and pass the decoded reply to Replace. Every getter reads one named entry of
 * that snapshot, so values change only at a refresh.
 */
#include "api/dhcp/DHCPv6SessionInfo.h"

#include <memory>
#include <tuple>

#include "api/dhcp/DHCPv6Protocol.h"
#include "api/dhcp/SessionStatistics.h"
#include "communication/DHCPCommands.h"

namespace API {

namespace {
namespace DHCPv6InfoCmd = Orvanta::Communication::DHCPv6::SessionInfo;
}  // namespace

DHCPv6SessionInfo::DHCPv6SessionInfo(DHCPv6Protocol& protocol)
    : RemoteObject(protocol, "DHCPv6SessionInfo", CreateUnder<DHCPv6InfoCmd::CreateSessionInfo>(protocol)) {
    // Held by unique_ptr until ImplReset takes it, so a failing statistics request frees it
    // instead of leaving it owned by nothing.
    auto statistics = std::make_unique<DHCPSessionStatistics>();
    statistics->Replace(getClient().do_send<DHCPv6InfoCmd::GetCurrentStats>(std::make_tuple(getRemoteId())));
    ImplReset(statistics.release());
}

DHCPv6SessionInfo::~DHCPv6SessionInfo() = default;

bool DHCPv6SessionInfo::Initialize() {
    // The attribute names match the statistic keys below, so reading an attribute whose key the
    // last refresh lacked raises CounterUnavailable.
    RegisterAttribute("Refresh timestamp", &DHCPv6SessionInfo::RefreshTimestampGet);
    RegisterAttribute("Rx", &DHCPv6SessionInfo::RxGet);
    RegisterAttribute("Tx", &DHCPv6SessionInfo::TxGet);
    RegisterAttribute("Solicit.Timestamp.Last", &DHCPv6SessionInfo::SolicitTimestampLastGet);
    RegisterAttribute("Advertise.Timestamp.Last", &DHCPv6SessionInfo::AdvertiseTimestampLastGet);
    RegisterAttribute("Request.Timestamp.Last", &DHCPv6SessionInfo::RequestTimestampLastGet);
    RegisterAttribute("Reply.Timestamp.Last", &DHCPv6SessionInfo::ReplyTimestampLastGet);
    return RemoteObject::Initialize();
}

bool DHCPv6SessionInfo::Finalize() { return RemoteObject::Finalize(); }

void DHCPv6SessionInfo::RefreshImpl() {
    DHCPSessionStatistics& statistics = impl();
    // Replace runs only after the reply has come back and decoded; a throwing request leaves the
    // previous snapshot and its time stamp in place.
    statistics.Replace(getClient().do_send<DHCPv6InfoCmd::GetCurrentStats>(std::make_tuple(getRemoteId())));
}

std::int64_t DHCPv6SessionInfo::RefreshTimestampGet() const { return impl().RefreshTimestampGet(); }
// The key must equal the server's statistic name exactly, letter case included, because the map
// lookup is exact.
std::int64_t DHCPv6SessionInfo::TxGet() const { return impl().Get("Tx"); }
std::int64_t DHCPv6SessionInfo::RxGet() const { return impl().Get("Rx"); }
std::int64_t DHCPv6SessionInfo::SolicitTimestampLastGet() const { return impl().Get("Solicit.Timestamp.Last"); }
std::int64_t DHCPv6SessionInfo::AdvertiseTimestampLastGet() const { return impl().Get("Advertise.Timestamp.Last"); }
std::int64_t DHCPv6SessionInfo::RequestTimestampLastGet() const { return impl().Get("Request.Timestamp.Last"); }
std::int64_t DHCPv6SessionInfo::ReplyTimestampLastGet() const { return impl().Get("Reply.Timestamp.Last"); }

}  // namespace API
