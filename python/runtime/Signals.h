// Ctrl-C during a library call that waits on a server.
//
// A kWait row releases the interpreter lock for the whole library call, so
// the interpreter's signal handlers cannot run until the server answers.
// While a SignalWatch lives on the main thread, every wait on a server
// (rpc/WaitScope.h) re-takes the interpreter lock between slices and runs
// the pending signal handlers. A handler that raises (KeyboardInterrupt for
// SIGINT) ends the wait with RPC::WaitInterrupted; its exception is kept
// here and raised when the call returns, in place of the call's result or
// error. The interrupted request stays sent; its late reply is dropped and
// the connection stays usable. On other threads a SignalWatch does nothing:
// only the main thread runs signal handlers.
//
// The wait for the library lock, which another thread's call may hold for
// as long as its server stays silent, is interrupted the same way: in
// slices of kWaitSlice, running the handlers between them on the main
// thread. An interrupted wait leaves the other thread's call alone.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <mutex>
#include <optional>

#include "rpc/WaitScope.h"

namespace kestrix {
namespace py {

class SignalWatch {
public:
    // REQUIRES: the interpreter lock is held. `saved` is the thread state
    // that the caller's PyEval_SaveThread() stores; the waits run with the
    // lock released through it.
    explicit SignalWatch(PyThreadState** saved);
    // REQUIRES: the interpreter lock is held.
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // With the interpreter lock released through `saved`: takes `lock`.
    // False, with nothing taken, when a signal handler raised meanwhile
    // (or already during this call); Raise() then raises its exception.
    bool Acquire(std::unique_lock<std::timed_mutex>& lock);

    // With the interpreter lock held: sets the kept exception as the pending
    // one and returns true; false when no handler raised.
    bool Raise();

private:
    static bool Check(void* self);

    PyThreadState** saved_;
    PyObject* type_ = nullptr;
    PyObject* value_ = nullptr;
    PyObject* traceback_ = nullptr;
    std::optional<Orvanta::RPC::WaitInterruptScope> scope_;
};

// REQUIRES: the interpreter lock is held. Takes `lock`, releasing the
// interpreter lock while it waits, and returns with both held. False, with
// nothing taken and the handler's exception pending, when a signal handler
// raised while it waited.
bool LockWithSignals(std::unique_lock<std::timed_mutex>& lock);

}  // namespace py
}  // namespace kestrix
