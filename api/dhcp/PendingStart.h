// The DHCP exchange a client started without waiting (PerformAsync) and
// has not collected yet (Perform).
//
// At most one start is the current one. A start replaced by a newer one is
// not forgotten: it is kept until its reply is in, and a failure it
// reports is raised by the next Collect, so no failure is dropped
// unseen. Used on the script's thread only; the connection's I/O thread
// completes the replies.
#pragma once

#include <deque>
#include <exception>

#include "rpc/Client.h"

namespace API {

class DHCPPendingStart {
public:
    using Reply = Orvanta::RPC::Future<void>;

    // Whether a start waits to be collected.
    bool Pending() const { return current_.valid(); }

    // Makes `reply` the current start; one still current is kept as an
    // earlier start (see above). Replies of earlier starts already in are
    // read now, remembering the first failure.
    void Replace(Reply reply);

    // Waits for the earlier starts and then the current one, empties this
    // object whatever the outcome, and raises the first failure among them
    // (earlier starts first).
    void Collect();

    // Drops every start unread, without waiting: their replies are
    // discarded when they arrive.
    void Drop() noexcept;

private:
    // Reads `reply`, keeping its failure when none is kept yet.
    void settle(Reply& reply) noexcept;

    Reply current_;
    std::deque<Reply> earlier_;
    std::exception_ptr failure_;
};

}  // namespace API
