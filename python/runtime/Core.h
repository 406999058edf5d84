// The binding runtime's core: handle objects, type descriptors, the library
// call lock and exception translation.
//
// Every library object or value that crosses into Python travels in a
// Handle: its address, the descriptor of the type under which it was handed
// out, an owned flag and an optional chained handle. A handle of a client
// object (a class derived from API::AbstractObject) also carries the
// object's identity: its live-set entry and serial (api/core/CountedInstance.h).
// An owned one too, as its owner in the library may delete it first.
// A call through a handle whose object died raises ReferenceError instead of
// reaching freed memory, also after another object took the same address.
// Lists of client objects keep the same identity per element (ListStamps).
//
// Threads: everything here that touches Python objects runs with the
// interpreter lock held. Library code runs under LibraryMutex() with the
// interpreter lock released (Flat.h); identities are taken and tested there.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/CountedInstance.h"

namespace kestrix {
namespace py {

struct TypeInfo;

// Which object an address stands for: a client object's live-set entry
// (the address of its CountedInstance part) and serial, taken while it
// lived. Empty for values, which have no identity to lose. Tested without
// the interpreter lock.
struct Identity {
    const void* counted = nullptr;
    std::uint64_t serial = 0;
    bool Empty() const noexcept { return !counted; }
    // False once the object died, whatever lives at its address since.
    bool Alive() const noexcept {
        return !counted || (serial != 0 && API::LeakChecker::Instance().SerialGet(counted) == serial);
    }
};

// The identity of a live client object.
inline Identity IdentityOf(const API::CountedInstance* object) {
    if (!object) return {};
    return Identity{object, API::LeakChecker::Instance().SerialGet(object)};
}

// The handle object. Layout shared by every module that uses this runtime
// (the type object is made once per process, see RuntimeModule()).
struct Handle {
    PyObject_HEAD
    void* ptr;
    TypeInfo* type;
    int own;
    int ownable;  // made owned (a value or a new object): `own` may be set again
    PyObject* next;
    PyObject* dict;
    PyObject* weakrefs;
    Identity id;  // of a client object, borrowed or owned; empty for values
};

// Casts an address of a derived class to one of its base.
using CastFn = void* (*)(void*);
// The identity of a live object at an address of the descriptor's type.
using IdentifyFn = Identity (*)(void*);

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
    TypeInfo(const char* k, std::string (*r)(), IdentifyFn i) : key(k), readable(r), identify(i) {}
    const char* key;                // ABI name of the C++ type: unique, the same in every module
    std::string (*readable)();      // the type as the library declares it
    IdentifyFn identify;            // for client object types, else null
    const char* pyName = nullptr;   // scripting class name, when the type is a class
    // Frees an owned object of this type whose class has no destroy
    // function (objects the script makes with a constructor function only).
    void (*release)(void*) = nullptr;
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
TypeInfo* NewTypeInfo(const char* key, std::string (*readable)(), IdentifyFn identify);

// Records a direct base of `derived`.
void AddBase(TypeInfo* derived, TypeInfo* base, CastFn cast);
void SetPyName(TypeInfo* type, const char* name);
// Records how an owned object of `type` is freed without a destroy function.
void SetRelease(TypeInfo* type, void (*release)(void*));

// Text forms of C++ types for messages.
std::string DemangleName(const char* abiName);

template <class T>
std::string ReadableName() {
    return DemangleName(typeid(T).name());
}

// "A::B::B" for the class A::B (template arguments left out of the last name).
std::string ConstructorOf(const std::string& readable);
template <class T>
std::string ConstructorName() {
    return ConstructorOf(ReadableName<T>());
}

template <class T>
Identity IdentifyAs(void* p) {
    return IdentityOf(static_cast<const API::CountedInstance*>(static_cast<const T*>(p)));
}

// The identity of an object of T, empty for values.
template <class T>
Identity IdentityFor(const T* p) {
    if constexpr (std::is_class<T>::value && std::is_base_of<API::AbstractObject, T>::value)
        return IdentityOf(p);
    else
        return {};
}

template <class T>
constexpr IdentifyFn IdentifyFactory() {
    if constexpr (std::is_class<T>::value && std::is_base_of<API::AbstractObject, T>::value)
        return &IdentifyAs<T>;
    else
        return nullptr;
}

// The module's descriptor of T; canonical once the module has executed.
template <class T>
TypeInfo* TypeOf() {
    static_assert(!std::is_reference<T>::value && !std::is_const<T>::value, "TypeOf takes a bare type");
    static TypeInfo* const info = NewTypeInfo(typeid(T).name(), &ReadableName<T>, IdentifyFactory<T>());
    return info->canonical;
}

// ---- runtime state (per process, shared through the runtime module) ----

// Prepares the runtime for a module's execution: shared runtime module,
// handle and variable types, the `this` name, the type table, the library's
// log lines in logging (LogBridge.h). Returns false with a Python error set.
bool RuntimeExec(PyObject* module);

PyTypeObject* HandleType();
PyObject* ThisName();

inline bool IsHandle(PyObject* o) { return Py_IS_TYPE(o, HandleType()); }

// A new handle (new reference); `id` names a borrowed client object.
PyObject* NewHandle(void* ptr, TypeInfo* type, bool own, Identity id = {});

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

// ---- element identities of lists ----

// The identities of the elements of lists of client objects, one entry per
// list address, kept in step with its list by the rows that make, change
// and destroy lists (ObjectLists.cpp, lists returned by value): an element
// whose object died stays dead after another object took its address. A
// position the table does not know (a list changed by other code) is judged
// by whether an object lives at its address. Guarded by its own lock, as
// some rows change lists without the library lock.
class ListStamps {
public:
    // Runs f(std::vector<Identity>&) on the entry of `list` (made empty
    // when missing) under the table's lock; f takes no other lock but the
    // live set's.
    template <class F>
    static decltype(auto) With(const void* list, F&& f) {
        std::lock_guard<std::mutex> lock(Mutex());
        return f(Table()[list]);
    }
    static void Assign(const void* list, std::vector<Identity> ids);
    // At the death of a list.
    static void Forget(const void* list);
    static void Swap(const void* a, const void* b);
    // Whether element i of `list`, the object whose CountedInstance part is
    // at `counted`, is still the object that was put there.
    static bool Alive(const void* list, std::size_t i, const void* counted);

private:
    static std::mutex& Mutex();
    static std::unordered_map<const void*, std::vector<Identity>>& Table();
};

// ---- library call lock ----

// Serialises library calls over all script threads. Never waited for while
// the interpreter lock is held. Timed, so that a wait for it can run the
// signal handlers (Signals.h).
std::timed_mutex& LibraryMutex();

// ---- exception translation ----

// Thrown when a list element refers to a client object that no longer
// exists; raised as ReferenceError.
struct DeadElement : std::exception {
    const char* what() const noexcept override { return "the list element's object no longer exists"; }
};

// Thrown when the list an iterator reads was destroyed while the read
// waited for the library; raised as ReferenceError.
struct DeadList : std::exception {
    const char* what() const noexcept override { return "the list behind this iterator no longer exists"; }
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
