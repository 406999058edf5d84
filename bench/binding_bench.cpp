// Cost of one flat-function call, measured inside an embedded interpreter.
//
// Each flat function is called through the interpreter's vectorcall entry,
// as a script's call would be, and compared with a plain C extension
// function written here that does the same argument conversion and library
// call without the binding runtime (no overload machinery, no library lock,
// no weak-handle test). Results are nanoseconds per call.
//
// Run from anywhere: the modules are imported from the build's python
// directory (KESTRIX_PYTHON_DIR).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "api/units/DataRate.h"
#include "api/units/TimeUnit.h"
#include "python/runtime/Core.h"

namespace {

using kestrix::py::Handle;

PyObject* gIntArg;        // 1
PyObject* gRateHandle;    // a bare DataRate handle
PyObject* gRateInstance;  // the same rate as a kestrixll instance
PyObject* gFlatInt;       // _kestrix.ToNanoseconds: keeps the interpreter lock when the library is free
PyObject* gFlatIntReleased;  // _kestrix_selftest.st_int_released: releases the interpreter lock
PyObject* gFlatObject;    // _kestrix.DataRate_ByteRateGet
PyObject* gBoundMethod;   // rate.ByteRateGet of the kestrixll instance
PyObject* gPlainInt;
PyObject* gPlainObject;
PyTypeObject* gHandleType;
void* gRateType;  // descriptor of the rate handle
PyObject* gThis;

// The plain counterparts.
PyObject* PlainInt(PyObject*, PyObject* arg) {
    if (!PyLong_Check(arg)) {
        PyErr_SetString(PyExc_TypeError, "expected an int");
        return nullptr;
    }
    int overflow = 0;
    long long v = PyLong_AsLongLongAndOverflow(arg, &overflow);
    if (overflow || v < INT_MIN || v > INT_MAX) {
        PyErr_SetString(PyExc_OverflowError, "out of range");
        return nullptr;
    }
    try {
        return PyLong_FromLongLong(API::ToNanoseconds(static_cast<API::TimeUnit>(v)));
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "failed");
        return nullptr;
    }
}

PyObject* PlainObject(PyObject*, PyObject* arg) {
    PyObject* h = arg;
    Py_INCREF(h);
    if (!Py_IS_TYPE(h, gHandleType)) {
        PyObject* inner = PyObject_GetAttr(h, gThis);
        Py_DECREF(h);
        if (!inner) return nullptr;
        h = inner;
    }
    if (!Py_IS_TYPE(h, gHandleType) || reinterpret_cast<Handle*>(h)->type != gRateType) {
        Py_DECREF(h);
        PyErr_SetString(PyExc_TypeError, "expected a DataRate");
        return nullptr;
    }
    auto* rate = static_cast<API::DataRate*>(reinterpret_cast<Handle*>(h)->ptr);
    Py_DECREF(h);
    try {
        return PyFloat_FromDouble(rate->ByteRateGet());
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "failed");
        return nullptr;
    }
}

PyMethodDef kPlainInt = {"plain_int", PlainInt, METH_O, nullptr};
PyMethodDef kPlainObject = {"plain_object", PlainObject, METH_O, nullptr};

void Call(benchmark::State& state, PyObject* fn, PyObject* arg) {
    for (auto _ : state) {
        PyObject* r = arg ? PyObject_CallOneArg(fn, arg) : PyObject_CallNoArgs(fn);
        if (!r) {
            PyErr_Print();
            state.SkipWithError("call failed");
            return;
        }
        Py_DECREF(r);
    }
}

void BM_FlatInt(benchmark::State& s) { Call(s, gFlatInt, gIntArg); }
void BM_FlatIntReleasingLock(benchmark::State& s) { Call(s, gFlatIntReleased, gIntArg); }
void BM_PlainInt(benchmark::State& s) { Call(s, gPlainInt, gIntArg); }
void BM_FlatObjectHandle(benchmark::State& s) { Call(s, gFlatObject, gRateHandle); }
void BM_PlainObjectHandle(benchmark::State& s) { Call(s, gPlainObject, gRateHandle); }
void BM_FlatObjectInstance(benchmark::State& s) { Call(s, gFlatObject, gRateInstance); }
void BM_PlainObjectInstance(benchmark::State& s) { Call(s, gPlainObject, gRateInstance); }
void BM_KestrixllMethod(benchmark::State& s) { Call(s, gBoundMethod, nullptr); }

BENCHMARK(BM_FlatInt);
BENCHMARK(BM_FlatIntReleasingLock);
BENCHMARK(BM_PlainInt);
BENCHMARK(BM_FlatObjectHandle);
BENCHMARK(BM_PlainObjectHandle);
BENCHMARK(BM_FlatObjectInstance);
BENCHMARK(BM_PlainObjectInstance);
BENCHMARK(BM_KestrixllMethod);

PyObject* Get(PyObject* module, const char* name) {
    PyObject* o = PyObject_GetAttrString(module, name);
    if (!o) {
        PyErr_Print();
        std::exit(1);
    }
    return o;
}

PyObject* Import(const char* name) {
    PyObject* m = PyImport_ImportModule(name);
    if (!m) {
        PyErr_Print();
        std::exit(1);
    }
    return m;
}

void Setup() {
    Py_Initialize();
    PyObject* path = PySys_GetObject("path");
    PyObject* dir = PyUnicode_FromString(KESTRIX_PYTHON_DIR);
    PyList_Insert(path, 0, dir);
    Py_DECREF(dir);
    PyObject* kx = Import("_kestrix");
    PyObject* st = Import("_kestrix_selftest");
    PyObject* ll = Import("kestrixll.kestrix");
    PyObject* runtime = Import("_kestrix_runtime_v2");
    gHandleType = reinterpret_cast<PyTypeObject*>(Get(runtime, "KestrixHandle"));
    gThis = PyUnicode_InternFromString("this");
    gIntArg = PyLong_FromLong(1);
    gFlatInt = Get(kx, "ToNanoseconds");
    gFlatIntReleased = Get(st, "st_int_released");
    gFlatObject = Get(kx, "DataRate_ByteRateGet");
    PyObject* size = PyObject_CallFunction(Get(st, "st_data_size"), "L", 1000LL);
    PyObject* duration = PyObject_CallFunction(Get(st, "st_duration"), "L", 1000000000LL);
    gRateInstance = PyObject_CallFunctionObjArgs(Get(ll, "DataRate"), size, duration, nullptr);
    if (!gRateInstance) {
        PyErr_Print();
        std::exit(1);
    }
    gRateHandle = Get(gRateInstance, "this");
    gRateType = reinterpret_cast<Handle*>(gRateHandle)->type;
    gBoundMethod = Get(gRateInstance, "ByteRateGet");
    gPlainInt = PyCFunction_New(&kPlainInt, nullptr);
    gPlainObject = PyCFunction_New(&kPlainObject, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    Setup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The interpreter is left running: its objects live until exit.
    return 0;
}
