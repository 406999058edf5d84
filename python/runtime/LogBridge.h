// The library's log lines in Python's logging.
//
// The module hands the lines of the RPC library's logger and of the API
// logger to the logger named "kestrix" of Python's logging, at the matching
// level, so that by Python's defaults WARNING and worse show on standard
// error and a script routes or silences them as it does any other logger's.
//
// Lines come from any thread, the library's own too (connection I/O, a
// packet dump's download, a tunnel), often while the library lock or a
// connection's lock is held: the sinks only queue them, under a lock taken
// under no other. They are delivered on a thread that holds the interpreter
// lock: when a flat function returns (Flat.h), and through a pending call
// that the queueing thread schedules, which the main thread runs at its
// next bytecode boundary, so lines logged while the script runs Python code
// or sleeps in a loop arrive without another library call.
//
// Only the main interpreter takes the lines; in a subinterpreter the module
// installs nothing. At the interpreter's exit (an atexit hook, which runs
// before logging shuts down) the queue is delivered a last time; later lines
// (objects the library destroys at process exit) go straight to standard
// error when the "kestrix" logger admitted their level at that moment, and
// nowhere otherwise.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace kestrix {
namespace py {

// REQUIRES: the interpreter lock is held. Installs the sinks and the exit
// hook, once per interpreter's life; does nothing in a subinterpreter.
// False with a Python error set.
bool StartLogBridge();

// REQUIRES: the interpreter lock is held. Delivers the queued lines to
// logging; a pending exception stays pending. Does nothing in a
// subinterpreter or inside a delivery (a handler's own library call).
void DeliverLogLines();

}  // namespace py
}  // namespace kestrix
