// Bounds that a caller puts on every wait of its thread on a server: the
// connect of a new Client, the wait for a reply (Client::do_send,
// Future::get; Future::wait_for, bounded by its own duration, takes the
// interrupt check only) and the command-list fetch.
//
// Without a scope a wait blocks until its event. Inside a WaitDeadlineScope
// every such wait ends at the deadline; the client then gives its
// connection up and throws Client::ConnectionTimeout. Inside a
// WaitInterruptScope the thread waits in slices of kWaitSlice and runs the
// scope's check between them; a wait that begins a slice or more after the
// scope's last check runs it first, so a long run of waits that each end
// within their first slice looks at it too. A check that returns true ends
// the wait with WaitInterrupted. The interrupted request stays sent: its reply is dropped
// when it arrives and the connection stays usable, except inside a
// WaitDeadlineScope, whose connection is given up as at its deadline.
//
// Scopes are per thread and nest; the innermost interrupt check and the
// earliest deadline apply. Header-only, so that code which only installs a
// scope links no part of the RPC library.
#pragma once

#include <chrono>
#include <future>
#include <optional>

namespace Orvanta {
namespace RPC {

// Thrown by a wait whose interrupt check asked to stop. Deliberately not a
// std::exception: handlers of library errors let it pass to the caller that
// installed the check.
struct WaitInterrupted {};

constexpr std::chrono::milliseconds kWaitSlice{50};

class WaitDeadlineScope;
class WaitInterruptScope;

namespace Detail {
inline thread_local WaitDeadlineScope* tInnermostDeadline = nullptr;
inline thread_local WaitInterruptScope* tInnermostInterrupt = nullptr;
}  // namespace Detail

class WaitDeadlineScope {
public:
    using Clock = std::chrono::steady_clock;

    explicit WaitDeadlineScope(Clock::time_point deadline) noexcept
        : deadline_(deadline), outer_(Detail::tInnermostDeadline) {
        // The earliest deadline wins: an inner scope never extends an outer one.
        if (outer_ && outer_->deadline_ < deadline_) deadline_ = outer_->deadline_;
        Detail::tInnermostDeadline = this;
    }
    ~WaitDeadlineScope() { Detail::tInnermostDeadline = outer_; }
    WaitDeadlineScope(const WaitDeadlineScope&) = delete;
    WaitDeadlineScope& operator=(const WaitDeadlineScope&) = delete;

    // The earliest deadline of this thread's scopes; none outside them.
    static std::optional<Clock::time_point> Current() noexcept {
        if (!Detail::tInnermostDeadline) return std::nullopt;
        return Detail::tInnermostDeadline->deadline_;
    }

private:
    Clock::time_point deadline_;
    WaitDeadlineScope* outer_;
};

class WaitInterruptScope {
public:
    // Runs on the waiting thread; true ends the wait. May throw instead.
    using Check = bool (*)(void* context);

    WaitInterruptScope(Check check, void* context) noexcept
        : check_(check), context_(context), outer_(Detail::tInnermostInterrupt),
          lastCheck_(std::chrono::steady_clock::now()) {
        Detail::tInnermostInterrupt = this;
    }
    ~WaitInterruptScope() { Detail::tInnermostInterrupt = outer_; }
    WaitInterruptScope(const WaitInterruptScope&) = delete;
    WaitInterruptScope& operator=(const WaitInterruptScope&) = delete;

    // Whether this thread is inside a scope.
    static bool Active() noexcept { return Detail::tInnermostInterrupt != nullptr; }
    // Runs the innermost check; throws WaitInterrupted when it returns true.
    // Does nothing outside a scope.
    static void Poll() {
        WaitInterruptScope* scope = Detail::tInnermostInterrupt;
        if (!scope) return;
        scope->lastCheck_ = std::chrono::steady_clock::now();
        if (scope->check_(scope->context_)) throw WaitInterrupted();
    }
    // Poll, when a slice or more has passed since the innermost scope's last
    // check (or its start). Does nothing outside a scope.
    static void PollIfDue() {
        WaitInterruptScope* scope = Detail::tInnermostInterrupt;
        if (scope && std::chrono::steady_clock::now() - scope->lastCheck_ >= kWaitSlice) Poll();
    }

private:
    Check check_;
    void* context_;
    WaitInterruptScope* outer_;
    std::chrono::steady_clock::time_point lastCheck_;
};

enum class WaitEnd { Ready, Deadline };

// Waits until `future` is ready under this thread's scopes. Deadline when
// the deadline passed first; WaitInterrupted when the check asked to stop.
template <class T>
WaitEnd AwaitReady(const std::future<T>& future) {
    const std::optional<WaitDeadlineScope::Clock::time_point> deadline = WaitDeadlineScope::Current();
    const bool interruptible = WaitInterruptScope::Active();
    if (!deadline && !interruptible) {
        future.wait();
        return WaitEnd::Ready;
    }
    if (interruptible) WaitInterruptScope::PollIfDue();
    for (;;) {
        if (future.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return WaitEnd::Ready;
        if (interruptible) WaitInterruptScope::Poll();
        WaitDeadlineScope::Clock::duration step = kWaitSlice;
        if (deadline) {
            const auto now = WaitDeadlineScope::Clock::now();
            if (now >= *deadline) return WaitEnd::Deadline;
            if (!interruptible || *deadline - now < step) step = *deadline - now;
        }
        if (future.wait_for(step) == std::future_status::ready) return WaitEnd::Ready;
    }
}

}  // namespace RPC
}  // namespace Orvanta
