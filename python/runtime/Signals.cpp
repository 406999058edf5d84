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

}  // namespace

SignalWatch::SignalWatch(PyThreadState** saved) : saved_(saved) {
    const unsigned long main = MainThreadIdent();
    if (main != 0 && PyThread_get_thread_ident() == main) scope_.emplace(&SignalWatch::Check, this);
}

SignalWatch::~SignalWatch() {
    scope_.reset();
    Py_XDECREF(type_);
    Py_XDECREF(value_);
    Py_XDECREF(traceback_);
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

}  // namespace py
}  // namespace kestrix
