// Marks code that must not wait on a server. A thread inside a
// ForbidWaitScope that sends a request, connects or waits for a reply on a
// Client gets WaitForbidden naming the scope's owner and the command; the
// refusal is also kept on the innermost scope, so an owner learns of it
// even when the code in between swallowed the exception. Client checks
// only when KESTRIX_CHECK_WAITS is defined (debug and sanitizer builds);
// fire-and-forget sends wait only for room to queue, and are checked only
// when they find the connection's queue full.
#pragma once

#include <stdexcept>
#include <string>

namespace Orvanta {
namespace RPC {

class WaitForbidden : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

#ifdef KESTRIX_CHECK_WAITS
constexpr bool kWaitsChecked = true;
#else
constexpr bool kWaitsChecked = false;
#endif

class ForbidWaitScope {
public:
    // `owner` names the code in the scope in messages; it must outlive the scope.
    explicit ForbidWaitScope(const char* owner) noexcept;
    ~ForbidWaitScope();
    ForbidWaitScope(const ForbidWaitScope&) = delete;
    ForbidWaitScope& operator=(const ForbidWaitScope&) = delete;

    // The message of the first refused wait inside this scope; empty when none.
    const std::string& violation() const noexcept { return violation_; }

private:
    friend void CheckMayWait(const std::string& command);

    const char* owner_;
    ForbidWaitScope* outer_;
    std::string violation_;
};

// Throws WaitForbidden when this thread is inside a ForbidWaitScope.
void CheckMayWait(const std::string& command);

}  // namespace RPC
}  // namespace Orvanta
