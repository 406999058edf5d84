#include "api/dhcp/PendingStart.h"

#include <utility>

namespace API {

void DHCPPendingStart::settle(Reply& reply) noexcept {
    try {
        reply.get();
    } catch (...) {
        if (!failure_) failure_ = std::current_exception();
    }
}

void DHCPPendingStart::Replace(Reply reply) {
    if (current_.valid()) earlier_.push_back(std::move(current_));
    current_ = std::move(reply);
    while (!earlier_.empty() && earlier_.front().ready()) {
        settle(earlier_.front());
        earlier_.pop_front();
    }
}

void DHCPPendingStart::Collect() {
    std::deque<Reply> earlier = std::move(earlier_);
    earlier_.clear();
    Reply current = std::move(current_);
    std::exception_ptr failure = std::move(failure_);
    failure_ = nullptr;
    for (Reply& reply : earlier) {
        try {
            reply.get();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (current.valid()) {
        try {
            current.get();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

void DHCPPendingStart::Drop() noexcept {
    earlier_.clear();
    current_ = Reply();
    failure_ = nullptr;
}

}  // namespace API
