// Module-level pieces shared by the extension modules of this runtime: the
// method table built from the rows, integer constants and the global
// variables object.
#pragma once

#include "python/runtime/Core.h"

namespace kestrix {
namespace py {

// The rows of this module as a method table ending in an empty row. Built
// on the first call; lives for the process.
PyMethodDef* MethodTable();

struct Constant {
    const char* name;
    long long value;
};

// Stores each constant in the module dictionary, in order.
bool AddConstants(PyObject* module, const Constant* constants, std::size_t count);

// Stores the process's global variables object in the module as `cvar`;
// `install` runs once, when the object is made. TypeError when it cannot be made.
bool AddGlobalVariables(PyObject* module, void (*install)(PyObject* variables));

// Adds a read-only variable at the head of the list; a name already
// present is kept once.
void AddVariable(PyObject* variables, const char* name, PyObject* (*get)());

}  // namespace py
}  // namespace kestrix
