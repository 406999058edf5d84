// The binding runtime's core: handle objects, type descriptors, the library
// call lock and exception translation.
//
// Every library object or value that crosses into Python travels in a
// Handle: its address, the descriptor of the type under which it was handed
// out, an owned flag and an optional chained handle. A borrowed handle of a
// client object (a class derived from API::AbstractObject) also carries a
// weak box: a proxy::Proxy that empties when the object dies, so a call
// through a stale handle raises ReferenceError instead of reaching freed
// memory.
//
// Threads: everything here that touches Python objects runs with the
// interpreter lock held. Library code runs under LibraryMutex() with the
// interpreter lock released (Flat.h); weak boxes are made and tested there.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"

namespace kestrix {
namespace py {

struct TypeInfo;

// A weak reference to a client object, tested without the interpreter lock.
class WeakBox {
public:
    virtual ~WeakBox() = default;
    virtual bool Alive() const noexcept = 0;
};

template <class T>
class ProxyBox final : public WeakBox {
public:
    explicit ProxyBox(T* object) : proxy_(object) {}
    bool Alive() const noexcept override { return proxy_.get() != nullptr; }

private:
    proxy::Proxy<T> proxy_;
};

// The handle object. Layout shared by every module that uses this runtime
// (the type object is made once per process, see RuntimeModule()).
struct Handle {
    PyObject_HEAD
    void* ptr;
    TypeInfo* type;
    int own;
    PyObject* next;
    PyObject* dict;
    PyObject* weakrefs;
    WeakBox* weak;  // owned; null for values and owned objects
};

// Casts an address of a derived class to one of its base.
using CastFn = void* (*)(void*);
// Makes the weak box for an address of the descriptor's type; null when the
// object's class has no weak handles.
using MakeBoxFn = WeakBox* (*)(void*);

constexpr int kMaxCastDepth = 8;

struct Convertible {
    TypeInfo* type;  // the derived type, canonical
    CastFn chain[kMaxCastDepth];
    int depth;
    void* Apply(void* p) const {
        for (int i = 0; i < depth; ++i) p = chain[i](p);
        return p;
    }
};

// Registered by <Class>_register.
struct ClassData {
    PyObject* cls = nullptr;
    PyObject* newfn = nullptr;
    PyObject* destroy = nullptr;
    bool destroyTakesOneObject = false;
};

struct TypeInfo {
    TypeInfo(const char* k, std::string (*r)(), MakeBoxFn m) : key(k), readable(r), makeBox(m) {}
    const char* key;                // ABI name of the C++ type: unique, the same in every module
    std::string (*readable)();      // the type as the library declares it
    MakeBoxFn makeBox;              // weak box factory, or null
    const char* pyName = nullptr;   // scripting class name, when the type is a class
    TypeInfo* canonical = this;     // the process-wide descriptor of this key
    ClassData data;                 // on the canonical descriptor
    std::vector<Convertible> derived;                           // canonical: accepted in place of this type
    std::unordered_map<const TypeInfo*, std::size_t> index;     // canonical: for long derived lists
    std::vector<std::pair<TypeInfo*, CastFn>> bases;            // direct bases declared in this module

    const std::string& Readable();
    const Convertible* Find(const TypeInfo* t) const;

private:
    std::string readableCache_;
};

// Creates the descriptor of this module for `key`; it joins the process
// table when the module's first execution has run, else at that moment.
TypeInfo* NewTypeInfo(const char* key, std::string (*readable)(), MakeBoxFn makeBox);

// Records a direct base of `derived`.
void AddBase(TypeInfo* derived, TypeInfo* base, CastFn cast);
void SetPyName(TypeInfo* type, const char* name);

// Text forms of C++ types for messages.
std::string DemangleName(const char* abiName);

template <class T>
std::string ReadableName() {
    return DemangleName(typeid(T).name());
}

// Finds the weak box factory for the dynamic class of a client object:
// the first registered class with weak handles that the object converts to.
WeakBox* MakeBoxDynamic(API::AbstractObject* object);
void AddProxiableClass(WeakBox* (*tryMake)(API::AbstractObject*));

template <class T>
WeakBox* MakeBoxFor(void* p) {
    if (!p) return nullptr;
    T* object = static_cast<T*>(p);
    if constexpr (std::is_base_of<proxy::Proxiable<T>, T>::value)
        return new ProxyBox<T>(object);
    else if constexpr (std::is_base_of<API::AbstractObject, T>::value)
        return MakeBoxDynamic(static_cast<API::AbstractObject*>(object));
    else
        return nullptr;
}

template <class T>
WeakBox* TryMakeBox(API::AbstractObject* object) {
    if (T* p = dynamic_cast<T*>(object)) return new ProxyBox<T>(p);
    return nullptr;
}

template <class T>
constexpr MakeBoxFn BoxFactory() {
    if constexpr (std::is_class<T>::value && std::is_base_of<API::AbstractObject, T>::value)
        return &MakeBoxFor<T>;
    else
        return nullptr;
}

// The module's descriptor of T; canonical once the module has executed.
template <class T>
TypeInfo* TypeOf() {
    static_assert(!std::is_reference<T>::value && !std::is_const<T>::value, "TypeOf takes a bare type");
    static TypeInfo* const info = NewTypeInfo(typeid(T).name(), &ReadableName<T>, BoxFactory<T>());
    return info->canonical;
}

// ---- runtime state (per process, shared through the runtime module) ----

// Prepares the runtime for a module's execution: shared runtime module,
// handle and variable types, the `this` name, the type table. Returns false
// with a Python error set.
bool RuntimeExec(PyObject* module);

PyTypeObject* HandleType();
PyObject* ThisName();

inline bool IsHandle(PyObject* o) { return Py_IS_TYPE(o, HandleType()); }

// A new handle (new reference); `weak` is adopted.
PyObject* NewHandle(void* ptr, TypeInfo* type, bool own, WeakBox* weak = nullptr);

// The handle behind `obj`: the object itself or the end of its `this`
// attribute chain. New reference, or null without an error set.
Handle* FindHandle(PyObject* obj);

enum class Match { None, Ok, Dead };

// Tries every link of `h` against `expected`; on Ok sets the address as the
// expected type and the link used.
Match Adapt(Handle* h, TypeInfo* expected, void** out, Handle** link);

// Wraps a new handle in an instance of the class registered for its type
// (a bare handle when none is). Steals `handle`; new reference or null.
PyObject* WrapHandle(PyObject* handle);

// Records the class of a type (the <Class>_register hook).
void RegisterClass(TypeInfo* type, PyObject* cls);
// Binds a handle to an instance (the <Class>_init hook).
bool BindInstance(PyObject* instance, PyObject* handle);

// ---- library call lock ----

// Serialises library calls over all script threads. Never waited for while
// the interpreter lock is held.
std::mutex& LibraryMutex();

// ---- exception translation ----

// Thrown when a list element refers to a client object that no longer
// exists; raised as ReferenceError.
struct DeadElement : std::exception {
    const char* what() const noexcept override { return "the list element's object no longer exists"; }
};

// Thrown by an iterator at a bound of its iteration; raised as StopIteration
// by the container rows.
struct EndOfIteration : std::exception {
    const char* what() const noexcept override { return "end of iteration"; }
};

// Turns the exception into a pending Python exception.
void SetPythonException(std::exception_ptr error) noexcept;

// Registers the class relations for the companion package (runtime module
// attribute `class_bases`: scripting name -> tuple of base names).
bool PublishClassRelations();

}  // namespace py
}  // namespace kestrix
