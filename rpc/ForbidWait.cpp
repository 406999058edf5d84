/*
 * Keeps a per-thread stack of ForbidWaitScope objects, linked through outer_, and refuses waits
 * while one is active.
 */
#include "rpc/ForbidWait.h"

namespace Orvanta {
namespace RPC {

namespace {
thread_local ForbidWaitScope* tInnermost = nullptr;
}  // namespace

ForbidWaitScope::ForbidWaitScope(const char* owner) noexcept : owner_(owner), outer_(tInnermost) {
    tInnermost = this;
}

ForbidWaitScope::~ForbidWaitScope() { tInnermost = outer_; }

void CheckMayWait(const std::string& command) {
    ForbidWaitScope* scope = tInnermost;
    if (!scope) return;
    std::string text = std::string(scope->owner_) + " must not wait on a server, but sends '" + command + "'";
    // Only the first refusal is recorded on the innermost scope; later ones still throw.
    if (scope->violation_.empty()) scope->violation_ = text;
    throw WaitForbidden(text);
}

}  // namespace RPC
}  // namespace Orvanta
