/*
 * Implements the DHCPv4 session information object. The constructor creates it on the server under
 * the protocol and loads a statistics snapshot into the private state, and RefreshImpl reloads
 * that snapshot. Counters and message timestamps are read from the snapshot, while transaction id,
 * lease time, addresses and options ask the server on every call. The description attributes wrap
 * both kinds of getter.
 */
#include "api/dhcp/DHCPv4SessionInfo.h"

#include <memory>
#include <tuple>

#include "api/dhcp/DHCPv4Protocol.h"
#include "api/dhcp/SessionStatistics.h"
#include "api/units/Duration.h"
#include "communication/DHCPCommands.h"

namespace API {

namespace {
namespace DHCPv4InfoCmd = Orvanta::Communication::DHCPv4::SessionInfo;

// The statistics reply read as its two lists, so that a repeated name keeps
// its first value.
DHCPSessionStatistics::PairedReply FetchDHCPv4Statistics(const Orvanta::RPC::Client& client,
                                                         const Orvanta::RPC::RemoteId& id) {
    return client.do_send<DHCPv4InfoCmd::GetCurrentStats, DHCPSessionStatistics::PairedReply>(std::make_tuple(id));
}
}  // namespace

DHCPv4SessionInfo::DHCPv4SessionInfo(DHCPv4Protocol& protocol)
    : RemoteObject(protocol, "DHCPv4SessionInfo", CreateUnder<DHCPv4InfoCmd::CreateSessionInfo>(protocol)) {
    // Held in a unique_ptr until ImplReset, so a failing statistics fetch frees it and the
    // constructor throws with no state installed.
    auto statistics = std::make_unique<DHCPSessionStatistics>();
    statistics->ReplaceKeepingFirst(FetchDHCPv4Statistics(getClient(), getRemoteId()));
    ImplReset(statistics.release());
}

DHCPv4SessionInfo::~DHCPv4SessionInfo() = default;

bool DHCPv4SessionInfo::Initialize() {
    RegisterAttributes();
    return RemoteObject::Initialize();
}

bool DHCPv4SessionInfo::Finalize() { return RemoteObject::Finalize(); }

void DHCPv4SessionInfo::RegisterAttributes() {
    const DHCPv4SessionInfo* self = this;
    // Snapshot attributes show what the last fetch saw; the others query the server each time they
    // are read.
    RegisterAttribute("Refresh timestamp", &DHCPv4SessionInfo::RefreshTimestampGet);
    RegisterAttribute("Rx", &DHCPv4SessionInfo::RxGet);
    RegisterAttribute("Tx", &DHCPv4SessionInfo::TxGet);
    RegisterAttribute("SiAddr", &DHCPv4SessionInfo::SiAddrGet);
    RegisterAttribute("GiAddr", &DHCPv4SessionInfo::GiAddrGet);
    RegisterAttribute("DHCPServer", &DHCPv4SessionInfo::DHCPServerAddrGet);
    // Only the lease time is wrapped in Duration; the message timestamps print as raw integers.
    RegisterAttribute("LeaseTime", [self] { return Duration(self->LeaseTimeGet()); });
    RegisterAttribute("TransactionID", &DHCPv4SessionInfo::TransactionIDGet);
    RegisterAttribute("Discover.Timestamp.Last", &DHCPv4SessionInfo::DiscoverTimestampLastGet);
    RegisterAttribute("Offer.Timestamp.Last", &DHCPv4SessionInfo::OfferTimestampLastGet);
    RegisterAttribute("Request.Timestamp.Last", &DHCPv4SessionInfo::RequestTimestampLastGet);
    RegisterAttribute("Ack.Timestamp.Last", &DHCPv4SessionInfo::AckTimestampLastGet);
}

void DHCPv4SessionInfo::RefreshImpl() {
    // The fetch runs before the replacement, so a failing fetch throws and keeps the old values.
    DHCPSessionStatistics& statistics = impl();
    statistics.ReplaceKeepingFirst(FetchDHCPv4Statistics(getClient(), getRemoteId()));
}

std::int64_t DHCPv4SessionInfo::RefreshTimestampGet() const { return impl().RefreshTimestampGet(); }
// Read from the stored snapshot without a command.
std::int64_t DHCPv4SessionInfo::RxGet() const { return impl().Get("Rx"); }
std::int64_t DHCPv4SessionInfo::TxGet() const { return impl().Get("Tx"); }
std::int64_t DHCPv4SessionInfo::DiscoverTimestampLastGet() const { return impl().Get("Discover.Timestamp.Last"); }
std::int64_t DHCPv4SessionInfo::OfferTimestampLastGet() const { return impl().Get("Offer.Timestamp.Last"); }
std::int64_t DHCPv4SessionInfo::RequestTimestampLastGet() const { return impl().Get("Request.Timestamp.Last"); }
std::int64_t DHCPv4SessionInfo::AckTimestampLastGet() const { return impl().Get("Ack.Timestamp.Last"); }

std::int64_t DHCPv4SessionInfo::TransactionIDGet() const {
    // Not part of the snapshot: each call waits on the server.
    return getClient().do_send<DHCPv4InfoCmd::GetTransactionID>(std::make_tuple(getRemoteId()));
}
std::int64_t DHCPv4SessionInfo::LeaseTimeGet() const {
    return getClient().do_send<DHCPv4InfoCmd::GetLeaseTime>(std::make_tuple(getRemoteId()));
}
std::string DHCPv4SessionInfo::SiAddrGet() const {
    return getClient().do_send<DHCPv4InfoCmd::GetSiAddr>(std::make_tuple(getRemoteId()));
}
std::string DHCPv4SessionInfo::GiAddrGet() const {
    return getClient().do_send<DHCPv4InfoCmd::GetGiAddr>(std::make_tuple(getRemoteId()));
}
std::string DHCPv4SessionInfo::DHCPServerAddrGet() const {
    return getClient().do_send<DHCPv4InfoCmd::GetDHCPServerAddr>(std::make_tuple(getRemoteId()));
}
// Not registered as an attribute, so it never appears in the printed description.
std::map<std::int64_t, std::string> DHCPv4SessionInfo::DHCPOptionGet() const {
    return getClient().do_send<DHCPv4InfoCmd::GetDHCPOptions>(std::make_tuple(getRemoteId()));
}

}  // namespace API
