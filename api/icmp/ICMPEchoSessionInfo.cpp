/*
 * Holds, for each IPv4 or IPv6 echo session, the four echo counters and the server time stamp of
 * the last refresh; both kinds share one EchoCounters store and one refresh routine. A refresh
 * ends in AcceptResult when the server knows the cumulative snapshot command, or in StoreCounters
 * through the older stats command otherwise, and only the first carries a time stamp. Each object
 * keeps a non-owning pointer to its session, whose remote id names it in every command and batch
 * entry.
 */
#include "api/icmp/ICMPEchoSessionInfo.h"

#include <tuple>

#include "api/icmp/ICMPEchoSession.h"
#include "rpc/Logger.h"

namespace API {

namespace EchoRecords = Orvanta::Communication::ICMPEcho;

namespace {

// The stored values of one statistics object.
struct EchoCounters {
    // All zero until the constructor's first refresh stores values.
    std::int64_t rxEchoRequests = 0;
    std::int64_t rxEchoReplies = 0;
    std::int64_t txEchoRequests = 0;
    std::int64_t txEchoReplies = 0;
    // Only AcceptResult writes this. A session read only through GetStats reports 0, and one that
    // got a time T from a snapshot keeps T through later GetStats reads.
    std::int64_t refreshTimestamp = 0;

    // Copies the four counters and leaves the time stamp alone, so both refresh paths can share
    // it.
    void store(const EchoRecords::Snapshot& counters) {
        rxEchoRequests = counters.rxEchoRequests;
        rxEchoReplies = counters.rxEchoReplies;
        txEchoRequests = counters.txEchoRequests;
        txEchoReplies = counters.txEchoReplies;
    }
};

// One refresh of `info` for `session`: Current when the server lists it,
// else the older Old (no time stamp) after an INFO line. Stores nothing
// when the call fails.
template <class Current, class Old, class Info, class Session>
void RefreshEcho(Info& info, const Session& session, const char* oldServerLine) {
    const Orvanta::RPC::Client& client = session.getClient();
    // Checked on every refresh, so the path chosen follows the connected server each time.
    if (client.template hasCommand<Current>()) {
        // Goes through AcceptResult, the same hook the batched refresh uses, so both paths store
        // their results the same way.
        info.AcceptResult(client.template do_send<Current>(std::make_tuple(session.getRemoteId())));
        return;
    }
    // Logged at INFO on every refresh that takes this path, not just the first.
    ORVANTA_LOG(INFO) << oldServerLine;
    const EchoRecords::Snapshot counters = client.template do_send<Old>(std::make_tuple(session.getRemoteId()));
    info.StoreCounters(counters);
}

}  // namespace

// ---- ICMPEchoSessionInfo ---------------------------------------------------

class ICMPEchoSessionInfo::Impl {
public:
    explicit Impl(ICMPEchoSession& session) : session(&session) {}
    // Not owned: the session owns this object as its child.
    ICMPEchoSession* session;
    EchoCounters values;
};

ICMPEchoSessionInfo::ICMPEchoSessionInfo(ICMPEchoSession& session)
    : AbstractRefreshableResult(session, "ICMPEchoSessionInfo"), impl_(new Impl(session)) {
    // Runs after impl_ is built in the initializer list, which RefreshImpl depends on. Any error
    // here leaves the constructor, so an object never exists without one completed read.
    RefreshImpl();
}

ICMPEchoSessionInfo::~ICMPEchoSessionInfo() = default;

bool ICMPEchoSessionInfo::Initialize() {
    RegisterAttribute("TxEchoRequests", &ICMPEchoSessionInfo::TxEchoRequestsGet);
    RegisterAttribute("TxEchoReplies", &ICMPEchoSessionInfo::TxEchoRepliesGet);
    RegisterAttribute("RxEchoRequests", &ICMPEchoSessionInfo::RxEchoRequestsGet);
    RegisterAttribute("RxEchoReplies", &ICMPEchoSessionInfo::RxEchoRepliesGet);
    return AbstractObject::Initialize();
}

bool ICMPEchoSessionInfo::Finalize() {
    impl_.Release();
    return AbstractObject::Finalize();
}

void ICMPEchoSessionInfo::RefreshImpl() {
    // Uses the ICMPv4 snapshot command, with GetStats as the fallback for servers that lack it.
    RefreshEcho<Orvanta::Communication::ICMPv4::SessionInfo::GetCumulativeSnapshot,
                Orvanta::Communication::ICMPv4::GetStats>(
        *this, *impl().session,
        "Using a pre 2.3.x call command to update the ICMPv4 session statistics.  Please update your server.");
}

std::int64_t ICMPEchoSessionInfo::TxEchoRequestsGet() const { return impl().values.txEchoRequests; }
std::int64_t ICMPEchoSessionInfo::TxEchoRepliesGet() const { return impl().values.txEchoReplies; }
std::int64_t ICMPEchoSessionInfo::RxEchoRequestsGet() const { return impl().values.rxEchoRequests; }
std::int64_t ICMPEchoSessionInfo::RxEchoRepliesGet() const { return impl().values.rxEchoReplies; }
std::int64_t ICMPEchoSessionInfo::RefreshTimestampGet() const { return impl().values.refreshTimestamp; }

void ICMPEchoSessionInfo::AppendToBatch(Refresher::batch_type& batch) const {
    // The batch entry is the session's remote id; the result for it comes back through
    // AcceptResult.
    batch.append(impl().session->getRemoteId());
}

void ICMPEchoSessionInfo::AcceptResult(const Orvanta::Communication::ICMPv4::ICMPv4Result& result) {
    EchoCounters& values = impl().values;
    values.store(result.counters);
    values.refreshTimestamp = result.refreshTimestamp;
}

void ICMPEchoSessionInfo::StoreCounters(const Orvanta::Communication::ICMPv4::Snapshot& counters) {
    impl().values.store(counters);
}

// ---- ICMPv6EchoSessionInfo -------------------------------------------------

class ICMPv6EchoSessionInfo::Impl {
public:
    explicit Impl(ICMPv6EchoSession& session) : session(&session) {}
    ICMPv6EchoSession* session;
    EchoCounters values;
};

ICMPv6EchoSessionInfo::ICMPv6EchoSessionInfo(ICMPv6EchoSession& session)
    : AbstractRefreshableResult(session, "ICMPv6EchoSessionInfo"), impl_(new Impl(session)) {
    // Makes the same single read as the IPv4 constructor, through the ICMPv6 commands.
    RefreshImpl();
}

ICMPv6EchoSessionInfo::~ICMPv6EchoSessionInfo() = default;

bool ICMPv6EchoSessionInfo::Initialize() {
    RegisterAttribute("TxEchoRequests", &ICMPv6EchoSessionInfo::TxEchoRequestsGet);
    RegisterAttribute("TxEchoReplies", &ICMPv6EchoSessionInfo::TxEchoRepliesGet);
    RegisterAttribute("RxEchoRequests", &ICMPv6EchoSessionInfo::RxEchoRequestsGet);
    RegisterAttribute("RxEchoReplies", &ICMPv6EchoSessionInfo::RxEchoRepliesGet);
    return AbstractObject::Initialize();
}

bool ICMPv6EchoSessionInfo::Finalize() {
    impl_.Release();
    return AbstractObject::Finalize();
}

void ICMPv6EchoSessionInfo::RefreshImpl() {
    // Uses the ICMPv6 pair: the snapshot when the server lists it, GetStats otherwise, each sent
    // under the ICMPv6 session's id.
    RefreshEcho<Orvanta::Communication::ICMPv6::SessionInfo::GetCumulativeSnapshot,
                Orvanta::Communication::ICMPv6::GetStats>(
        *this, *impl().session,
        "Using a pre 2.3.x call command to update the ICMPv6 session statistics.  Please update your server.");
}

std::int64_t ICMPv6EchoSessionInfo::TxEchoRequestsGet() const { return impl().values.txEchoRequests; }
std::int64_t ICMPv6EchoSessionInfo::TxEchoRepliesGet() const { return impl().values.txEchoReplies; }
std::int64_t ICMPv6EchoSessionInfo::RxEchoRequestsGet() const { return impl().values.rxEchoRequests; }
std::int64_t ICMPv6EchoSessionInfo::RxEchoRepliesGet() const { return impl().values.rxEchoReplies; }
std::int64_t ICMPv6EchoSessionInfo::RefreshTimestampGet() const { return impl().values.refreshTimestamp; }

void ICMPv6EchoSessionInfo::AppendToBatch(Refresher::batch_type& batch) const {
    batch.append(impl().session->getRemoteId());
}

void ICMPv6EchoSessionInfo::AcceptResult(const Orvanta::Communication::ICMPv6::ICMPv6Result& result) {
    EchoCounters& values = impl().values;
    values.store(result.counters);
    // As in the IPv4 class, the time stamp moves only with a snapshot result.
    values.refreshTimestamp = result.refreshTimestamp;
}

void ICMPv6EchoSessionInfo::StoreCounters(const Orvanta::Communication::ICMPv6::Snapshot& counters) {
    impl().values.store(counters);
}

}  // namespace API
