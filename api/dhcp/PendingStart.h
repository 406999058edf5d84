// The DHCP exchange a client started without waiting (PerformAsync) and
// has not collected yet (Perform).
//
// At most one start is the current one, and only its outcome is reported.
// A start replaced by a newer one is dropped: its reply is not waited for,
// and a failure it reports by the time a later call looks is logged as a
// WARNING line, never raised. Used on the script's thread only; the
// connection's I/O thread completes the replies.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "rpc/Client.h"

namespace API {

class DHCPPendingStart {
public:
    using Reply = Orvanta::RPC::Future<void>;

    // `owner` names the client in log lines ("DHCPv6").
    explicit DHCPPendingStart(std::string owner) : owner_(std::move(owner)) {}

    // Whether a start waits to be collected.
    bool Pending() const { return current_.valid(); }

    // Makes `reply` the current start; one still current is dropped (see
    // above). Replies of dropped starts already in are read now.
    void Replace(Reply reply);

    // Waits for the current start, empties this object whatever the
    // outcome, and raises the current start's failure. Dropped starts whose
    // replies are in by then are read (see above); the others are left
    // unread.
    void Collect();

    // Drops every start unread, without waiting: their replies are
    // discarded when they arrive.
    void Drop() noexcept;

private:
    // Reads the replies of dropped starts that are in, logging failures.
    void settleDropped();

    std::string owner_;
    Reply current_;
    std::deque<Reply> dropped_;
};

}  // namespace API
