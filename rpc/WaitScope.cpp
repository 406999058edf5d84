/*
 * Keeps per-thread chains of deadline and interrupt scopes: each constructor saves the innermost
 * scope as its outer and takes its place, and each destructor restores it, so scopes must end in
 * reverse order. Current reads the innermost deadline; Poll runs the innermost check.
 */
#include "rpc/WaitScope.h"

namespace Orvanta {
namespace RPC {

namespace {
thread_local WaitDeadlineScope* tInnermostDeadline = nullptr;
thread_local WaitInterruptScope* tInnermostInterrupt = nullptr;
}  // namespace

WaitDeadlineScope::WaitDeadlineScope(Clock::time_point deadline) noexcept
    : deadline_(deadline), outer_(tInnermostDeadline) {
    // The earliest deadline wins: an inner scope never extends an outer one.
    if (outer_ && outer_->deadline_ < deadline_) deadline_ = outer_->deadline_;
    // Example: an outer deadline in 10 s and an inner request for 20 s leave the inner scope at 10
    // s.
    tInnermostDeadline = this;
}

WaitDeadlineScope::~WaitDeadlineScope() { tInnermostDeadline = outer_; }

std::optional<WaitDeadlineScope::Clock::time_point> WaitDeadlineScope::Current() noexcept {
    if (!tInnermostDeadline) return std::nullopt;
    return tInnermostDeadline->deadline_;
}

WaitInterruptScope::WaitInterruptScope(Check check, void* context) noexcept
    : check_(check), context_(context), outer_(tInnermostInterrupt) {
    tInnermostInterrupt = this;
}

WaitInterruptScope::~WaitInterruptScope() { tInnermostInterrupt = outer_; }

bool WaitInterruptScope::Active() noexcept { return tInnermostInterrupt != nullptr; }

void WaitInterruptScope::Poll() {
    WaitInterruptScope* scope = tInnermostInterrupt;
    // Outside any scope this does nothing.
    if (scope && scope->check_(scope->context_)) throw WaitInterrupted();
}

}  // namespace RPC
}  // namespace Orvanta
