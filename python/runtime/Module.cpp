/*
 * Builds the shared module pieces: a method table gathered once from the row list, integer
 * constants, and the process's global variables object stored as cvar.
 */
#include "python/runtime/Module.h"

#include <vector>

#include "python/runtime/Rows.h"

namespace kestrix {
namespace py {

PyObject* GlobalVariables(bool* created);

PyMethodDef* MethodTable() {
    // Built once and never freed, so the returned pointer stays valid; rows linked after the first
    // call are left out.
    static std::vector<PyMethodDef>* table = [] {
        auto* rows = new std::vector<PyMethodDef>();
        for (Row* r = RowList(); r; r = r->next) rows->push_back(r->def);
        rows->push_back(PyMethodDef{nullptr, nullptr, 0, nullptr});
        return rows;
    }();
    return table->data();
}

bool AddConstants(PyObject* module, const Constant* constants, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        PyObject* value = PyLong_FromLongLong(constants[i].value);
        if (!value) return false;
        int rc = PyModule_AddObjectRef(module, constants[i].name, value);
        // The module took its own reference, so ours is dropped whether or not the add succeeded.
        Py_DECREF(value);
        if (rc < 0) return false;
    }
    return true;
}

bool AddGlobalVariables(PyObject* module, void (*install)(PyObject* variables)) {
    bool created = false;
    PyObject* variables = GlobalVariables(&created);
    if (!variables) {
        PyErr_Clear();
        PyErr_SetString(PyExc_TypeError, "Failure to create the module's global variables object.");
        return false;
    }
    if (created) install(variables);
    int rc = PyModule_AddObjectRef(module, "cvar", variables);
    Py_DECREF(variables);
    return rc == 0;
}

}  // namespace py
}  // namespace kestrix
