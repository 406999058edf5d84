/*
 * Keeps one current asynchronous start and a queue of dropped ones, oldest first. Replace and
 * Collect both end by reading dropped replies that are already in and logging their failures.
 */
#include "api/dhcp/PendingStart.h"

#include <exception>
#include <utility>

#include "api/core/ChildObject.h"
#include "rpc/Logger.h"

namespace API {

void DHCPPendingStart::settleDropped() {
    // Stops at the first reply not yet in, even when later ones are in: with dropped [A pending, B
    // failed], nothing is logged until A arrives.
    while (!dropped_.empty() && dropped_.front().ready()) {
        Reply reply = std::move(dropped_.front());
        dropped_.pop_front();
        try {
            reply.get();
        } catch (const std::exception& e) {
            ORVANTA_LOG(WARNING) << owner_ << ": a start replaced by a later one failed (not raised): "
                                 << Detail::ExceptionTypeName(e) << ": " << e.what();
        } catch (...) {
            ORVANTA_LOG(WARNING) << owner_ << ": a start replaced by a later one failed (not raised)";
        }
    }
}

void DHCPPendingStart::Replace(Reply reply) {
    // An empty current start is not queued, so the first Replace adds nothing to the dropped list.
    if (current_.valid()) dropped_.push_back(std::move(current_));
    current_ = std::move(reply);
    settleDropped();
}

void DHCPPendingStart::Collect() {
    Reply current = std::move(current_);
    // Reset before waiting, so the tracker is empty even when get throws.
    current_ = Reply();
    std::exception_ptr failure;
    if (current.valid()) {
        try {
            current.get();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    settleDropped();
    // Dropped replies still outstanding are discarded unread.
    dropped_.clear();
    // Rethrown only after the dropped starts are handled, so that cleanup also runs on failure.
    if (failure) std::rethrow_exception(failure);
}

void DHCPPendingStart::Drop() noexcept {
    dropped_.clear();
    current_ = Reply();
}

}  // namespace API
