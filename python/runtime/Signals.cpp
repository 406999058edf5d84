#include "python/runtime/Signals.h"

#include <pythread.h>

namespace kestrix {
namespace py {

namespace {

// The identifier of the interpreter's main thread, the one thread that runs
// signal handlers; 0 when it cannot be learned. Interpreter lock held.
unsigned long MainThreadIdent() {
    static const unsigned long ident = [] {
        unsigned long found = 0;
        PyObject* threading = PyImport_ImportModule("threading");
        PyObject* main = threading ? PyObject_CallMethod(threading, "main_thread", nullptr) : nullptr;
        PyObject* number = main ? PyObject_GetAttrString(main, "ident") : nullptr;
        if (number) found = PyLong_AsUnsignedLong(number);
        if (PyErr_Occurred()) {
            PyErr_Clear();
            found = 0;
        }
        Py_XDECREF(number);
        Py_XDECREF(main);
        Py_XDECREF(threading);
        return found;
    }();
    return ident;
}

bool OnMainThread() {
    const unsigned long main = MainThreadIdent();
    return main != 0 && PyThread_get_thread_ident() == main;
}

}  // namespace

SignalWatch::SignalWatch(PyThreadState** saved) : saved_(saved) {
    if (OnMainThread()) scope_.emplace(&SignalWatch::Check, this);
}

SignalWatch::~SignalWatch() {
    scope_.reset();
    Py_XDECREF(type_);
    Py_XDECREF(value_);
    Py_XDECREF(traceback_);
}

bool SignalWatch::Acquire(std::unique_lock<std::timed_mutex>& lock) {
    if (!scope_) {
        lock.lock();
        return true;
    }
    while (!lock.try_lock_for(Orvanta::RPC::kWaitSlice)) {
        if (Check(this)) return false;
    }
    return true;
}

bool SignalWatch::Raise() {
    if (!type_) return false;
    PyErr_Restore(type_, value_, traceback_);
    type_ = value_ = traceback_ = nullptr;
    return true;
}

// Runs on the waiting thread with the interpreter lock released through
// *saved_; takes it for the handlers and releases it again.
bool SignalWatch::Check(void* self) {
    auto* watch = static_cast<SignalWatch*>(self);
    if (watch->type_) return true;  // one interruption ends every later wait of the call
    PyEval_RestoreThread(*watch->saved_);
    if (PyErr_CheckSignals() != 0) PyErr_Fetch(&watch->type_, &watch->value_, &watch->traceback_);
    *watch->saved_ = PyEval_SaveThread();
    return watch->type_ != nullptr;
}

bool LockWithSignals(std::unique_lock<std::timed_mutex>& lock) {
    if (lock.try_lock()) return true;
    if (!OnMainThread()) {
        Py_BEGIN_ALLOW_THREADS
        lock.lock();
        Py_END_ALLOW_THREADS
        return true;
    }
    for (;;) {
        bool taken;
        Py_BEGIN_ALLOW_THREADS
        taken = lock.try_lock_for(Orvanta::RPC::kWaitSlice);
        Py_END_ALLOW_THREADS
        if (taken) return true;
        if (PyErr_CheckSignals() != 0) return false;
    }
}

}  // namespace py
}  // namespace kestrix
