/*
 * Exposes C++ objects to Python as handle objects and lets several extension modules share one set
 * of type descriptors, handle types and global variables through a runtime module found by name.
 * Each module's copy records its descriptors in a local list. RuntimeExec attaches the runtime
 * module, fetches or creates the shared handle and variables types, and joins the shared type
 * table. Joining merges descriptors with equal keys into one canonical descriptor and computes
 * every descendant's cast chain; class bases and an arity lookup are then published. Argument
 * loaders reach a handle through an object's `this` attribute with FindHandle and pick a
 * convertible link of its chain with Adapt. Thrown C++ exceptions are turned into Python errors by
 * SetPythonException.
 */
#include "python/runtime/Core.h"

#include <structmember.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "rpc/ForbidWait.h"
#include "python/runtime/LogBridge.h"
#include "python/runtime/Rows.h"

namespace kestrix {
namespace py {

namespace {

// Name of the module through which every module of this runtime shares its
// handle type, variable type, global variables and type table. The suffix
// changes with the handle layout.
constexpr const char* kRuntimeModule = "_kestrix_runtime_v2";
// PyCapsule_GetPointer checks this name, so a capsule stored under another name yields null with a
// Python error instead of a table pointer.
constexpr const char* kTableCapsule = "_kestrix_runtime_v2.type_table";

// One table per process, held by a capsule on the runtime module; byKey maps each key to the first
// descriptor that joined with it, which becomes the canonical one.
struct SharedTable {
    std::unordered_map<std::string, TypeInfo*> byKey;
    std::vector<TypeInfo*> all;  // canonical descriptors, in joining order
};

// ---- state of this module's copy of the runtime ----
std::vector<TypeInfo*>& ModuleTypes() {
    // A function-local static, so NewTypeInfo calls from static initializers in other translation
    // units can push here before this file's own globals are initialized.
    static std::vector<TypeInfo*> types;
    return types;
}
// Stays null until JoinTable; until then NewTypeInfo and AddBase only record locally.
SharedTable* gTable = nullptr;
PyObject* gRuntime = nullptr;
// Interned attribute name "this", through which Python instances point at their handle.
PyObject* gThis = nullptr;
PyTypeObject* gHandleType = nullptr;
PyTypeObject* gVariablesType = nullptr;
// Head of the intrusive list that Row constructors build; the newest row comes first.
Row* gRows = nullptr;

}  // namespace

// ---- type descriptors ----

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // rescanned, e.g. "std::__cxx11::list" becomes "std::list" in one pass.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Drops the default allocator arguments of containers: ", std::allocator<...> ".
void DropAllocators(std::string& text) {
    const std::string mark = ", std::allocator<";
    // The search resumes at `at` because the erase moves the following text there.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        std::size_t end = at + mark.size();
        // Depth starts at 1 for the '<' in the mark; the scan stops just past the matching '>'.
        // For "std::vector<int, std::allocator<int> >" it passes "int>", skips the space, and the
        // erase leaves "std::vector<int>".
        for (int depth = 1; end < text.size() && depth; ++end) {
            if (text[end] == '<') ++depth;
            if (text[end] == '>') --depth;
        }
        while (end < text.size() && text[end] == ' ') ++end;
        text.erase(at, end - at);
    }
}

}  // namespace

// The order matters: __cxx11 is stripped first so the basic_string pattern matches, and strings
// are shortened before DropAllocators, which would otherwise leave "std::basic_string<char,
// std::char_traits<char> >".
std::string DemangleName(const char* abiName) {
    std::string text = API::Demangle(abiName);
    ReplaceAll(text, "std::__cxx11::", "std::");
    ReplaceAll(text, "std::basic_string<char, std::char_traits<char>, std::allocator<char> >", "std::string");
    ReplaceAll(text, "std::basic_ostream<char, std::char_traits<char> >", "std::ostream");
    DropAllocators(text);
    return text;
}

// Appends the unqualified class name without template arguments: "ns::Box<int>" gives
// "ns::Box<int>::Box", and "Box" gives "Box::Box".
std::string ConstructorOf(const std::string& readable) {
    std::string bare = readable.substr(0, readable.find('<'));
    std::size_t colon = bare.rfind("::");
    return readable + "::" + (colon == std::string::npos ? bare : bare.substr(colon + 2));
}

// Computed on first use and cached; an empty result counts as not cached and is recomputed on
// every call.
const std::string& TypeInfo::Readable() {
    if (readableCache_.empty()) readableCache_ = readable();
    return readableCache_;
}

// Uses the hash index once Complete has built it, otherwise scans linearly. The returned pointer
// points into `derived` and is valid only until that vector next grows.
const Convertible* TypeInfo::Find(const TypeInfo* t) const {
    if (!index.empty()) {
        auto it = index.find(t);
        return it == index.end() ? nullptr : &derived[it->second];
    }
    for (const Convertible& c : derived)
        if (c.type == t) return &c;
    return nullptr;
}

namespace {

// The first descriptor for a key becomes canonical; later ones point to it and only fill in a
// missing Python name or release function.
void Join(TypeInfo* info) {
    auto it = gTable->byKey.find(info->key);
    if (it == gTable->byKey.end()) {
        gTable->byKey.emplace(info->key, info);
        gTable->all.push_back(info);
        info->canonical = info;
    } else {
        info->canonical = it->second;
        if (!info->canonical->pyName) info->canonical->pyName = info->pyName;
        if (!info->canonical->release) info->canonical->release = info->release;
    }
}

// An already known descendant is skipped, so only the first cast path found is kept. The first
// `depth` casts of `chain` are copied into the entry.
void AddDerived(TypeInfo* base, TypeInfo* derived, const CastFn* chain, int depth) {
    for (const Convertible& c : base->derived)
        if (c.type == derived) return;
    Convertible c{derived, {}, depth};
    for (int i = 0; i < depth; ++i) c.chain[i] = chain[i];
    base->derived.push_back(c);
}

// Every canonical type learns all of its descendants, with the casts along
// the path from each descendant up to it.
void Complete() {
    // Non-canonical descriptors hand their bases to their canonical one, skipping bases whose
    // canonical form is already listed; canonical descriptors only have their base pointers
    // rewritten to canonical ones.
    for (TypeInfo* t : ModuleTypes()) {
        TypeInfo* c = t->canonical;
        for (auto& b : t->bases) {
            TypeInfo* base = b.first->canonical;
            if (c == t) {
                b.first = base;
                continue;
            }
            bool known = false;
            for (auto& e : c->bases) known = known || e.first->canonical == base;
            if (!known) c->bases.push_back({base, b.second});
        }
    }
    for (TypeInfo* derived : gTable->all) {
        // Depth-first up the base graph; paths are short.
        std::vector<std::pair<TypeInfo*, std::vector<CastFn>>> stack;
        stack.push_back({derived, {}});
        while (!stack.empty()) {
            // Copies the top entry before pop_back destroys it.
            auto [at, path] = stack.back();
            stack.pop_back();
            for (auto& b : at->canonical->bases) {
                // A base reachable only through more than kMaxCastDepth casts is not recorded, so
                // such an ancestor cannot accept the descendant.
                if (path.size() + 1 > static_cast<std::size_t>(kMaxCastDepth)) continue;
                std::vector<CastFn> next = path;
                next.push_back(b.second);
                // The path lists casts from `derived` upward, ending with the cast into `b.first`.
                AddDerived(b.first->canonical, derived, next.data(), static_cast<int>(next.size()));
                // No visited set: a base reached along two paths is walked twice, and AddDerived
                // keeps the entry of the first path.
                stack.push_back({b.first->canonical, next});
            }
        }
    }
    for (TypeInfo* t : gTable->all) {
        // Above 8 descendants a hash index replaces the linear scan in Find; it is rebuilt
        // whenever its size lags behind `derived`, and each Complete run ends here.
        if (t->derived.size() > 8 && t->index.size() != t->derived.size()) {
            t->index.clear();
            for (std::size_t i = 0; i < t->derived.size(); ++i) t->index.emplace(t->derived[i].type, i);
        }
    }
}

}  // namespace

// Before the table is joined the descriptor is only listed locally; after that it joins at once,
// but cast chains are recomputed only on the next AddBase or JoinTable.
TypeInfo* NewTypeInfo(const char* key, std::string (*readable)(), IdentifyFn identify) {
    TypeInfo* info = new TypeInfo(key, readable, identify);
    ModuleTypes().push_back(info);
    if (gTable) Join(info);
    return info;
}

// Once joined, every new base relation reruns the whole of Complete over all types.
void AddBase(TypeInfo* derived, TypeInfo* base, CastFn cast) {
    derived->bases.push_back({base, cast});
    if (gTable) Complete();
}

void SetPyName(TypeInfo* type, const char* name) {
    type->pyName = name;
}

// Also fills the canonical descriptor's release function when it has none, without replacing one
// already set.
void SetRelease(TypeInfo* type, void (*release)(void*)) {
    type->release = release;
    if (!type->canonical->release) type->canonical->release = release;
}

// Registering a class declaration gives its type its Python name.
ClassDeclBase::ClassDeclBase(TypeInfo* type, const char* name) {
    SetPyName(type, name);
}

// ---- element identities of lists ----

std::mutex& ListStamps::Mutex() {
    // Allocated and never deleted, so the mutex stays usable while other static objects are being
    // destroyed.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// Never deleted, for the same reason as the mutex.
std::unordered_map<const void*, std::vector<Identity>>& ListStamps::Table() {
    static auto* table = new std::unordered_map<const void*, std::vector<Identity>>;
    return *table;
}

// Replaces any identities stored earlier for the same list address.
void ListStamps::Assign(const void* list, std::vector<Identity> ids) {
    std::lock_guard<std::mutex> lock(Mutex());
    Table()[list] = std::move(ids);
}

void ListStamps::Forget(const void* list) {
    std::lock_guard<std::mutex> lock(Mutex());
    Table().erase(list);
}

// Exchanges the stamps of two list addresses. Empty vectors are not stored, so a list without
// stamps ends with no entry; with a == b the entry is taken out and put back unchanged.
void ListStamps::Swap(const void* a, const void* b) {
    std::lock_guard<std::mutex> lock(Mutex());
    auto& table = Table();
    std::vector<Identity> first, second;
    auto at = table.find(a);
    if (at != table.end()) {
        first = std::move(at->second);
        table.erase(at);
    }
    at = table.find(b);
    if (at != table.end()) {
        second = std::move(at->second);
        table.erase(at);
    }
    if (!second.empty()) table[a] = std::move(second);
    if (!first.empty()) table[b] = std::move(first);
}

// The stored identity is used only when element i exists and records the same counted pointer;
// otherwise liveness comes from the leak checker's serial for `counted`, where 0 means dead. Both
// checks run after the stamp mutex is released.
bool ListStamps::Alive(const void* list, std::size_t i, const void* counted) {
    Identity id;
    {
        std::lock_guard<std::mutex> lock(Mutex());
        auto& table = Table();
        auto at = table.find(list);
        if (at != table.end() && i < at->second.size() && at->second[i].counted == counted) id = at->second[i];
    }
    if (id.Empty()) return API::LeakChecker::Instance().SerialGet(counted) != 0;
    return id.Alive();
}

// Taken by ReleaseOwned around release functions.
std::timed_mutex& LibraryMutex() {
    static std::timed_mutex mutex;
    return mutex;
}

// ---- handle objects ----

PyTypeObject* HandleType() {
    return gHandleType;
}
PyObject* ThisName() {
    return gThis;
}

// `ownable` follows `own` at creation, so a handle made borrowed can never later take ownership.
// Returns null with a Python error when allocation fails.
PyObject* NewHandle(void* ptr, TypeInfo* type, bool own, Identity id) {
    Handle* h = PyObject_New(Handle, gHandleType);
    if (!h) return nullptr;
    h->ptr = ptr;
    h->type = type;
    h->own = own ? 1 : 0;
    h->ownable = own ? 1 : 0;
    h->next = nullptr;
    h->dict = nullptr;
    h->weakrefs = nullptr;
    h->id = id;
    return reinterpret_cast<PyObject*>(h);
}

// Returns a new reference to the handle, or null with no Python error set. Follows `this`
// attributes for at most 16 steps, e.g. instance -> handle in one step; None, exact ints, strs and
// floats end the search at once.
Handle* FindHandle(PyObject* obj) {
    Py_INCREF(obj);
    for (int depth = 0; depth < 16; ++depth) {
        if (IsHandle(obj)) return reinterpret_cast<Handle*>(obj);
        if (obj == Py_None || PyLong_CheckExact(obj) || PyUnicode_CheckExact(obj) || PyFloat_CheckExact(obj)) break;
        PyObject* next = PyObject_GetAttr(obj, gThis);
        Py_DECREF(obj);
        if (!next) {
            PyErr_Clear();
            return nullptr;
        }
        obj = next;
    }
    Py_DECREF(obj);
    return nullptr;
}

// Walks the chain and takes the first handle whose type is `expected` or a known descendant,
// converting its pointer through the cast chain; a null pointer stays null. `link` is borrowed. On
// Dead the pointer and link are still written.
Match Adapt(Handle* h, TypeInfo* expected, void** out, Handle** link) {
    for (Handle* at = h; at;) {
        void* p = nullptr;
        bool match = false;
        if (at->type == expected) {
            p = at->ptr;
            match = true;
        } else if (const Convertible* c = expected->Find(at->type)) {
            p = at->ptr ? c->Apply(at->ptr) : nullptr;
            match = true;
        }
        if (match) {
            *out = p;
            *link = at;
            return at->id.Alive() ? Match::Ok : Match::Dead;
        }
        // A `next` that is not a handle ends the walk like a missing one.
        at = at->next && IsHandle(at->next) ? reinterpret_cast<Handle*>(at->next) : nullptr;
    }
    return Match::None;
}

// Steals the reference to `handle`. Without a registered class the handle itself is returned;
// otherwise the instance is made by calling cls.__new__(cls), so __init__ does not run, and the
// handle is stored as its `this`.
PyObject* WrapHandle(PyObject* handle) {
    if (!handle) return nullptr;
    ClassData& data = reinterpret_cast<Handle*>(handle)->type->data;
    if (!data.cls) return handle;
    PyObject* instance = PyObject_CallOneArg(data.newfn, data.cls);
    if (!instance) {
        Py_DECREF(handle);
        return nullptr;
    }
    int rc = PyObject_SetAttr(instance, gThis, handle);
    Py_DECREF(handle);
    if (rc < 0) {
        Py_DECREF(instance);
        return nullptr;
    }
    return instance;
}

// `__new__` is required and `__destroy__` optional. destroyTakesOneObject holds only for a
// built-in function flagged METH_O. The stored references are dropped by the table capsule's
// destructor.
void RegisterClass(TypeInfo* type, PyObject* cls) {
    ClassData& data = type->data;
    PyObject* newfn = PyObject_GetAttrString(cls, "__new__");
    if (!newfn) throw PythonError();
    PyObject* destroy = PyObject_GetAttrString(cls, "__destroy__");
    if (!destroy) PyErr_Clear();
    Py_XSETREF(data.newfn, newfn);
    Py_XSETREF(data.destroy, destroy);
    Py_INCREF(cls);
    Py_XSETREF(data.cls, cls);
    data.destroyTakesOneObject = destroy && PyCFunction_Check(destroy) && (PyCFunction_GetFlags(destroy) & METH_O);
}

namespace {

// Prefers the Python class name and falls back to the readable C++ name.
std::string ClassNameOf(Handle* link) {
    TypeInfo* t = link->type;
    return t->pyName ? std::string(t->pyName) : t->Readable();
}

// Puts `handle` (and its chain) behind `last`, unless that closes a ring:
// chains stay finite, so every walk along one ends.
bool ChainBehind(Handle* last, PyObject* handle) {
    // Walks the whole chain being added: appending A to A fails, and so does B.append(A) when B is
    // already behind A, since the walk from A reaches B.
    for (PyObject* at = handle; at && IsHandle(at); at = reinterpret_cast<Handle*>(at)->next) {
        if (at == reinterpret_cast<PyObject*>(last)) {
            PyErr_SetString(PyExc_ValueError,
                            "Attempt to chain a kestrix handle behind itself: a chain of handles cannot form a ring.");
            return false;
        }
    }
    Py_INCREF(handle);
    // Replaces whatever `last` chained before; BindInstance passes the tail, whose `next` is null
    // or not a handle.
    Py_XSETREF(last->next, handle);
    return true;
}

}  // namespace

// No `this` attribute, or one that is not a handle, gets replaced by `handle`; otherwise `handle`
// goes behind the end of the existing chain. False means a Python error is set.
bool BindInstance(PyObject* instance, PyObject* handle) {
    PyObject* existing = PyObject_GetAttr(instance, gThis);
    if (!existing) {
        PyErr_Clear();
        return PyObject_SetAttr(instance, gThis, handle) == 0;
    }
    if (!IsHandle(existing)) {
        Py_DECREF(existing);
        return PyObject_SetAttr(instance, gThis, handle) == 0;
    }
    Handle* last = reinterpret_cast<Handle*>(existing);
    while (last->next && IsHandle(last->next)) last = reinterpret_cast<Handle*>(last->next);
    bool chained = ChainBehind(last, handle);
    Py_DECREF(existing);
    return chained;
}

// Raises PythonError when binding fails, carrying the Python error already set.
void Init(Object instance, Object handle) {
    if (!BindInstance(instance.obj, handle.obj)) throw PythonError();
}

namespace {

// Frees what an owned handle holds through its type's release function,
// under the library lock (other threads read the object tree under it),
// unless the object died already.
void ReleaseOwned(Handle* h) {
    // Tries without blocking first; if the lock is busy, the interpreter lock is released while
    // waiting, so a thread that holds the library lock and needs the interpreter lock can finish.
    std::unique_lock<std::timed_mutex> lock(LibraryMutex(), std::try_to_lock);
    if (!lock.owns_lock()) {
        Py_BEGIN_ALLOW_THREADS
        lock.lock();
        Py_END_ALLOW_THREADS
    }
    // The release function runs only while the identity says the object still exists, and the
    // pointer is cleared either way, so no second release follows.
    if (h->id.Alive()) h->type->release(h->ptr);
    h->ptr = nullptr;
}

// Weak references are cleared first. An owned object goes to the class's `__destroy__` if
// registered, else to the type's release function, else a leak is reported. The chain and dict are
// released last, and the type reference held by each instance of a heap type is dropped.
void HandleDealloc(PyObject* self) {
    Handle* h = reinterpret_cast<Handle*>(self);
    if (h->weakrefs) PyObject_ClearWeakRefs(self);
    if (h->own && h->ptr) {
        ClassData& data = h->type->data;
        if (data.destroy) {
            PyObject *type, *value, *tb;
            // The pending exception is saved and restored, so a deallocation during error
            // propagation neither loses nor reports it.
            PyErr_Fetch(&type, &value, &tb);
            // A temporary owned handle with the same pointer and identity is given to
            // `__destroy__`; clearing its `own` afterwards keeps its own deallocation from freeing
            // the object again.
            PyObject* temp = NewHandle(h->ptr, h->type, true, h->id);
            if (temp) {
                PyObject* r = PyObject_CallOneArg(data.destroy, temp);
                if (!r) PyErr_WriteUnraisable(data.destroy);
                Py_XDECREF(r);
                reinterpret_cast<Handle*>(temp)->own = 0;
                Py_DECREF(temp);
            } else {
                PyErr_WriteUnraisable(self);
            }
            PyErr_Restore(type, value, tb);
        } else if (h->type->release) {
            ReleaseOwned(h);
        } else {
            std::printf("kestrix: memory leak of type '%s': no destroy function found.\n",
                        h->type->Readable().c_str());
            std::fflush(stdout);
        }
    }
    Py_CLEAR(h->next);
    Py_CLEAR(h->dict);
    PyTypeObject* tp = Py_TYPE(self);
    tp->tp_free(self);
    Py_DECREF(tp);
}

// Appends the repr of each chained handle in turn; ChainBehind keeps the chain finite, so this
// recursion ends.
PyObject* HandleRepr(PyObject* self) {
    Handle* h = reinterpret_cast<Handle*>(self);
    PyObject* text = PyUnicode_FromFormat("<kestrix handle of type '%s *' at %p>", h->type->Readable().c_str(), h->ptr);
    if (!text || !h->next) return text;
    PyObject* next = PyObject_Repr(h->next);
    if (!next) {
        Py_DECREF(text);
        return nullptr;
    }
    PyObject* joined = PyUnicode_Concat(text, next);
    Py_DECREF(text);
    Py_DECREF(next);
    return joined;
}

// Handles are equal when they stand for one object: a client object by its
// identity, so that the handle of an object that died never equals one of
// the object that took its address since; a value by its address.
bool SameObject(const Handle* a, const Handle* b) {
    // Two handles with empty identities are equal when their addresses match; a handle with an
    // identity never equals one without, even at the same address.
    if (a->id.Empty() || b->id.Empty()) return a->id.Empty() && b->id.Empty() && a->ptr == b->ptr;
    return a->id.counted == b->id.counted && a->id.serial == b->id.serial;
}

PyObject* HandleCompare(PyObject* a, PyObject* b, int op) {
    if ((op != Py_EQ && op != Py_NE) || !IsHandle(a) || !IsHandle(b)) Py_RETURN_NOTIMPLEMENTED;
    bool equal = SameObject(reinterpret_cast<Handle*>(a), reinterpret_cast<Handle*>(b));
    return PyBool_FromLong((op == Py_EQ) == equal);
}

// Hashes the address of the counted object, or the pointer when the identity is empty, shifted
// right by 4, XORed with the serial times a fixed 64-bit constant. CPython reserves -1 for errors,
// so it maps to -2.
Py_hash_t HandleHash(PyObject* self) {
    const Handle* handle = reinterpret_cast<Handle*>(self);
    const void* at = handle->id.Empty() ? handle->ptr : handle->id.counted;
    const std::uint64_t mixed = (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(at)) >> 4) ^
                                (handle->id.serial * 0x9E3779B97F4A7C15ull);
    Py_hash_t h = static_cast<Py_hash_t>(mixed);
    return h == -1 ? -2 : h;
}

// int(handle) gives the raw address held, as a Python integer.
PyObject* HandleInt(PyObject* self) {
    return PyLong_FromVoidPtr(reinterpret_cast<Handle*>(self)->ptr);
}

// Leaves `ownable` untouched, so acquire can restore ownership later.
PyObject* HandleDisown(PyObject* self, PyObject*) {
    reinterpret_cast<Handle*>(self)->own = 0;
    Py_RETURN_NONE;
}
// Only a handle made owned may own again: the object behind a borrowed
// handle belongs to the library, which alone ends its life.
bool MayOwn(Handle* h) {
    if (h->ownable) return true;
    PyErr_Format(PyExc_ValueError,
                 "Attempt to take ownership of the %s object behind a borrowed kestrix handle: the library owns it.",
                 ClassNameOf(h).c_str());
    return false;
}

// Fails with ValueError on a handle that was made borrowed.
PyObject* HandleAcquire(PyObject* self, PyObject*) {
    Handle* h = reinterpret_cast<Handle*>(self);
    if (!MayOwn(h)) return nullptr;
    h->own = 1;
    Py_RETURN_NONE;
}
// Returns the previous flag; given an argument, sets it from its truth. h.own(True) on a borrowed
// handle raises ValueError and leaves the flag unchanged, and an error from evaluating the
// argument's truth propagates.
PyObject* HandleOwn(PyObject* self, PyObject* args) {
    PyObject* value = nullptr;
    if (!PyArg_UnpackTuple(args, "own", 0, 1, &value)) return nullptr;
    Handle* h = reinterpret_cast<Handle*>(self);
    PyObject* before = PyBool_FromLong(h->own);
    if (value) {
        int truth = PyObject_IsTrue(value);
        if (truth < 0 || (truth && !MayOwn(h))) {
            Py_DECREF(before);
            return nullptr;
        }
        h->own = truth;
    }
    return before;
}
// Only handles can be chained; rings are refused by ChainBehind.
PyObject* HandleAppend(PyObject* self, PyObject* other) {
    if (!IsHandle(other)) {
        PyErr_SetString(PyExc_TypeError, "Attempt to append a non kestrix handle object.");
        return nullptr;
    }
    if (!ChainBehind(reinterpret_cast<Handle*>(self), other)) return nullptr;
    Py_RETURN_NONE;
}
// Returns a new reference to the next link, or None at the end.
PyObject* HandleNext(PyObject* self, PyObject*) {
    Handle* h = reinterpret_cast<Handle*>(self);
    return Py_NewRef(h->next ? h->next : Py_None);
}

PyMethodDef kHandleMethods[] = {
    {"disown", HandleDisown, METH_NOARGS, "Releases ownership of the object."},
    {"acquire", HandleAcquire, METH_NOARGS, "Takes ownership of the object."},
    {"own", HandleOwn, METH_VARARGS, "Returns the ownership flag; sets it when given a value."},
    {"append", HandleAppend, METH_O, "Chains another handle behind this one."},
    {"next", HandleNext, METH_NOARGS, "The chained handle, or None."},
    {nullptr, nullptr, 0, nullptr},
};

// With PyType_FromSpec these special member names tell the type where the instance dict and weak
// reference list are stored.
PyMemberDef kHandleMembers[] = {
    {"__dictoffset__", T_PYSSIZET, offsetof(Handle, dict), READONLY, nullptr},
    {"__weaklistoffset__", T_PYSSIZET, offsetof(Handle, weakrefs), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyType_Slot kHandleSlots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(HandleDealloc)},
    {Py_tp_repr, reinterpret_cast<void*>(HandleRepr)},
    {Py_tp_richcompare, reinterpret_cast<void*>(HandleCompare)},
    {Py_tp_hash, reinterpret_cast<void*>(HandleHash)},
    {Py_nb_int, reinterpret_cast<void*>(HandleInt)},
    {Py_tp_methods, kHandleMethods},
    {Py_tp_members, kHandleMembers},
    {Py_tp_doc, const_cast<char*>("A library object or value handed to Python.")},
    {0, nullptr},
};

// Handles come only from the module: one made by the script would stand for
// no object and no type.
PyType_Spec kHandleSpec = {"_kestrix_runtime_v2.KestrixHandle", sizeof(Handle), 0,
                           Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, kHandleSlots};

// ---- the global variables object ----

struct Variable {
    // `get` builds the variable's current Python value on each read.
    std::string name;
    PyObject* (*get)();
    Variable* next;
};

// The list is prepended by AddVariable, so the newest variable comes first.
struct Variables {
    PyObject_HEAD
    Variable* head;
};

// Known variables are looked up first; other names starting with "__" fall back to the generic
// lookup so dunder attributes still work; any other name raises AttributeError.
PyObject* VariablesGet(PyObject* self, PyObject* name) {
    const char* n = PyUnicode_AsUTF8(name);
    if (!n) return nullptr;
    for (Variable* v = reinterpret_cast<Variables*>(self)->head; v; v = v->next)
        if (v->name == n) return v->get();
    if (std::strncmp(n, "__", 2) == 0) return PyObject_GenericGetAttr(self, name);
    PyErr_Format(PyExc_AttributeError, "Unknown global variable '%s'", n);
    return nullptr;
}

// Every assignment and deletion fails: known names are read-only, others are unknown.
int VariablesSet(PyObject* self, PyObject* name, PyObject*) {
    const char* n = PyUnicode_AsUTF8(name);
    if (!n) return -1;
    for (Variable* v = reinterpret_cast<Variables*>(self)->head; v; v = v->next) {
        if (v->name == n) {
            PyErr_Format(PyExc_AttributeError, "Variable %s is read-only.", n);
            return -1;
        }
    }
    PyErr_Format(PyExc_AttributeError, "Unknown global variable '%s'", n);
    return -1;
}

// Lists names in list order, e.g. "(b, a)" after adding a then b.
PyObject* VariablesStr(PyObject* self) {
    std::string text = "(";
    for (Variable* v = reinterpret_cast<Variables*>(self)->head; v; v = v->next) {
        text += v->name;
        if (v->next) text += ", ";
    }
    text += ")";
    return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

PyObject* VariablesRepr(PyObject*) {
    return PyUnicode_FromString("<Kestrix global variables>");
}

// Frees only the object; its variable list is left in place.
void VariablesDealloc(PyObject* self) {
    // The object lives for the whole process; keep its list.
    PyTypeObject* tp = Py_TYPE(self);
    tp->tp_free(self);
    Py_DECREF(tp);
}

PyType_Slot kVariablesSlots[] = {
    {Py_tp_getattro, reinterpret_cast<void*>(VariablesGet)},
    {Py_tp_setattro, reinterpret_cast<void*>(VariablesSet)},
    {Py_tp_str, reinterpret_cast<void*>(VariablesStr)},
    {Py_tp_repr, reinterpret_cast<void*>(VariablesRepr)},
    {Py_tp_dealloc, reinterpret_cast<void*>(VariablesDealloc)},
    {0, nullptr},
};

// Named under the runtime module so every copy of the runtime creates and finds the same type.
PyType_Spec kVariablesSpec = {"_kestrix_runtime_v2.KestrixVariables", sizeof(Variables), 0, Py_TPFLAGS_DEFAULT,
                              kVariablesSlots};

// Shared by name through the runtime module, made by the first module.
PyTypeObject* SharedType(const char* name, PyType_Spec* spec) {
    PyObject* existing = PyObject_GetAttrString(gRuntime, name);
    if (existing) {
        if (PyType_Check(existing)) return reinterpret_cast<PyTypeObject*>(existing);
        Py_DECREF(existing);
    }
    PyErr_Clear();
    PyObject* type = PyType_FromSpec(spec);
    if (!type) return nullptr;
    if (PyObject_SetAttrString(gRuntime, name, type) < 0) {
        Py_DECREF(type);
        return nullptr;
    }
    return reinterpret_cast<PyTypeObject*>(type);
}

// Drops the class references held by the descriptors; the table and descriptors themselves are not
// freed here.
void TableCapsuleDestructor(PyObject* capsule) {
    auto* table = static_cast<SharedTable*>(PyCapsule_GetPointer(capsule, kTableCapsule));
    if (!table) return;
    for (TypeInfo* t : table->all) {
        Py_CLEAR(t->data.cls);
        Py_CLEAR(t->data.newfn);
        Py_CLEAR(t->data.destroy);
    }
}

// METH_NOARGS is tested before METH_O; every other flag set is reported as "varargs".
PyObject* FlatConvention(PyObject*, PyObject* function) {
    if (!PyCFunction_Check(function)) {
        PyErr_SetString(PyExc_TypeError, "not a built-in function");
        return nullptr;
    }
    int flags = PyCFunction_GetFlags(function);
    const char* name = (flags & METH_NOARGS) ? "noargs" : (flags & METH_O) ? "o" : "varargs";
    return PyUnicode_FromString(name);
}

PyMethodDef kConventionDef = {"flat_convention", FlatConvention, METH_O,
                              "The calling convention of a flat function: 'noargs', 'o' or 'varargs'."};

// flat_arity asks each module's copy of the runtime for its own rows: every
// copy puts one capsule of this lookup in the runtime module's list
// `arity_lookups`.
struct ArityLookup {
    bool (*find)(PyCFunction function, Arity* arity);
};
constexpr const char* kArityCapsule = "_kestrix_runtime_v2.arity_lookup";

// Linear search of this copy's rows by C function pointer.
bool FindArity(PyCFunction function, Arity* arity) {
    for (Row* r = gRows; r; r = r->next) {
        if (r->def.ml_meth == function) {
            *arity = r->arity;
            return true;
        }
    }
    return false;
}
const ArityLookup kArityLookup{&FindArity};

// Asks each copy's lookup in list order until one knows the function. An item that is not a
// capsule of this name ends the call with the error PyCapsule_GetPointer set. Returns (fewest,
// most, instance) as ints and a bool.
PyObject* FlatArity(PyObject*, PyObject* function) {
    if (!PyCFunction_Check(function)) {
        PyErr_SetString(PyExc_TypeError, "not a built-in function");
        return nullptr;
    }
    PyCFunction meth = PyCFunction_GetFunction(function);
    PyObject* lookups = PyObject_GetAttrString(gRuntime, "arity_lookups");
    if (!lookups) return nullptr;
    if (!PyList_Check(lookups)) {
        Py_DECREF(lookups);
        PyErr_SetString(PyExc_TypeError, "arity_lookups is not a list");
        return nullptr;
    }
    Arity arity{};
    bool found = false;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(lookups) && !found; ++i) {
        auto* lookup = static_cast<const ArityLookup*>(PyCapsule_GetPointer(PyList_GET_ITEM(lookups, i), kArityCapsule));
        if (!lookup) {
            Py_DECREF(lookups);
            return nullptr;
        }
        found = lookup->find(meth, &arity);
    }
    Py_DECREF(lookups);
    if (!found) {
        PyErr_SetString(PyExc_ValueError, "not a flat function of this runtime");
        return nullptr;
    }
    return Py_BuildValue("(IIO)", arity.fewest, arity.most, arity.instance ? Py_True : Py_False);
}

PyMethodDef kArityDef = {"flat_arity", FlatArity, METH_O,
                         "The argument counts a flat function takes, the instance included, and whether the first "
                         "argument of its longest overload is the instance: (fewest, most, instance)."};

// Adds this copy's lookup to the runtime module's list, made by the first copy.
bool JoinArityLookups() {
    PyObject* lookups = PyObject_GetAttrString(gRuntime, "arity_lookups");
    if (!lookups) {
        PyErr_Clear();
        lookups = PyList_New(0);
        PyObject* arity = PyCFunction_New(&kArityDef, nullptr);
        bool ok = lookups && arity && PyObject_SetAttrString(gRuntime, "arity_lookups", lookups) == 0 &&
                  PyObject_SetAttrString(gRuntime, "flat_arity", arity) == 0;
        Py_XDECREF(arity);
        if (!ok) {
            Py_XDECREF(lookups);
            return false;
        }
    }
    if (!PyList_Check(lookups)) {
        Py_DECREF(lookups);
        PyErr_SetString(PyExc_TypeError, "arity_lookups is not a list");
        return false;
    }
    PyObject* capsule = PyCapsule_New(const_cast<ArityLookup*>(&kArityLookup), kArityCapsule, nullptr);
    bool ok = capsule && PyList_Append(lookups, capsule) == 0;
    Py_XDECREF(capsule);
    Py_DECREF(lookups);
    return ok;
}

// A later copy adopts the table from the existing capsule and fails if it is not a capsule of this
// name. The first copy creates the table and publishes it and flat_convention; failures to publish
// are cleared, leaving this copy with its own table. Then all local descriptors join and chains
// are computed.
bool JoinTable() {
    PyObject* capsule = PyObject_GetAttrString(gRuntime, "type_table");
    if (capsule) {
        gTable = static_cast<SharedTable*>(PyCapsule_GetPointer(capsule, kTableCapsule));
        Py_DECREF(capsule);
        if (!gTable) return false;
    } else {
        PyErr_Clear();
        gTable = new SharedTable();
        capsule = PyCapsule_New(gTable, kTableCapsule, TableCapsuleDestructor);
        if (!capsule || PyObject_SetAttrString(gRuntime, "type_table", capsule) < 0) PyErr_Clear();
        Py_XDECREF(capsule);
        PyObject* convention = PyCFunction_New(&kConventionDef, nullptr);
        if (!convention || PyObject_SetAttrString(gRuntime, "flat_convention", convention) < 0) PyErr_Clear();
        Py_XDECREF(convention);
    }
    for (TypeInfo* t : ModuleTypes()) Join(t);
    Complete();
    return true;
}

}  // namespace

// Maps each named class to a tuple of its named bases' Python names in the shared dict
// `class_bases`; unnamed bases are left out, and a later copy rewrites the entries for names
// already present.
bool PublishClassRelations() {
    PyObject* relations = PyObject_GetAttrString(gRuntime, "class_bases");
    if (!relations) {
        PyErr_Clear();
        relations = PyDict_New();
        if (!relations || PyObject_SetAttrString(gRuntime, "class_bases", relations) < 0) {
            Py_XDECREF(relations);
            return false;
        }
    }
    bool ok = true;
    for (TypeInfo* t : gTable->all) {
        if (!t->pyName) continue;
        PyObject* names = PyList_New(0);
        for (auto& b : t->bases) {
            TypeInfo* base = b.first->canonical;
            if (!base->pyName) continue;
            PyObject* n = PyUnicode_FromString(base->pyName);
            if (!n || PyList_Append(names, n) < 0) ok = false;
            Py_XDECREF(n);
        }
        PyObject* tuple = PyList_AsTuple(names);
        Py_DECREF(names);
        if (!tuple || PyDict_SetItemString(relations, t->pyName, tuple) < 0) ok = false;
        Py_XDECREF(tuple);
    }
    Py_DECREF(relations);
    return ok;
}

PyObject* GlobalVariables(bool* created);

// Each step is guarded by its global, so a repeated call redoes only the missing steps and then
// StartLogBridge. The runtime module must exist before the shared types and table are looked up,
// and the table must be joined before class relations are published.
bool RuntimeExec(PyObject*) {
    if (!gRuntime) {
        // Returns the module already in sys.modules under this name, or creates an empty one
        // there.
        PyObject* runtime = PyImport_AddModule(kRuntimeModule);  // borrowed
        if (!runtime) return false;
        gRuntime = Py_NewRef(runtime);
    }
    if (!gThis) {
        gThis = PyUnicode_InternFromString("this");
        if (!gThis) return false;
    }
    if (!gHandleType && !(gHandleType = SharedType("KestrixHandle", &kHandleSpec))) return false;
    if (!gVariablesType && !(gVariablesType = SharedType("KestrixVariables", &kVariablesSpec))) return false;
    if (!gTable) {
        if (!JoinTable()) return false;
        if (!PublishClassRelations()) return false;
        if (!JoinArityLookups()) return false;
    }
    return StartLogBridge();
}

// The process's global variables object (new reference); `created` tells
// whether this call made it.
PyObject* GlobalVariables(bool* created) {
    *created = false;
    // A later module reuses the object stored as `cvar` on the runtime module, so all modules
    // share one set of global variables.
    PyObject* existing = PyObject_GetAttrString(gRuntime, "cvar");
    if (existing) return existing;
    PyErr_Clear();
    Variables* v = PyObject_New(Variables, gVariablesType);
    if (!v) return nullptr;
    v->head = nullptr;
    if (PyObject_SetAttrString(gRuntime, "cvar", reinterpret_cast<PyObject*>(v)) < 0) {
        Py_DECREF(v);
        return nullptr;
    }
    *created = true;
    return reinterpret_cast<PyObject*>(v);
}

// A name already present keeps its first getter; new variables go to the front of the list.
void AddVariable(PyObject* variables, const char* name, PyObject* (*get)()) {
    auto* v = reinterpret_cast<Variables*>(variables);
    for (Variable* at = v->head; at; at = at->next)
        if (at->name == name) return;
    try {
        v->head = new Variable{name, get, v->head};
    } catch (...) {
        // A variable that cannot be allocated is skipped.
    }
}

// ---- rows ----

Row::Row(const char* name, PyCFunction function, int convention, const char* doc, Arity arity)
    : def{name, function, convention, doc}, arity(arity), next(gRows) {
    // Rows link themselves at construction, so the list holds every row constructed so far, newest
    // first.
    gRows = this;
}

Row* RowList() {
    return gRows;
}

// ---- messages ----

namespace detail {

// None always passes; otherwise the object passes when its handle chain has a link convertible to
// `expected`, even if that object no longer exists. The reference from FindHandle is dropped here.
bool AnyObjectRef::Test(PyObject* obj, TypeInfo* expected) {
    if (obj == Py_None) return true;
    Handle* h = FindHandle(obj);
    if (!h) return false;
    void* p;
    Handle* link;
    Match m = Adapt(h, expected, &p, &link);
    Py_DECREF(reinterpret_cast<PyObject*>(h));
    return m != Match::None;
}

// On success `ptr_` holds the converted pointer, `raw_` the matching link's unconverted pointer,
// and `found_` the reference from FindHandle. `link_` gets a reference of its own only when it is
// a different handle. A dead object fails unless `allowDead`; a null pointer fails when
// `refuseNone`.
bool AnyObjectRef::Load(PyObject* obj, const Ctx& ctx, const std::string& (*text)(), bool refuseNone,
                        TypeInfo* expected, bool allowDead) {
    if (obj == Py_None) {
        if (refuseNone) {
            NullReferenceError(ctx, text());
            return false;
        }
        ptr_ = nullptr;
        return true;
    }
    found_ = FindHandle(obj);
    if (!found_) {
        // FindHandle clears its own lookup errors, so a pending error comes from elsewhere and is
        // kept rather than replaced by the argument message.
        if (PyErr_Occurred()) return false;
        ArgumentError(PyExc_TypeError, ctx, text());
        return false;
    }
    void* p = nullptr;
    Match m = Adapt(found_, expected, &p, &link_);
    if (m == Match::None) {
        link_ = nullptr;
        ArgumentError(PyExc_TypeError, ctx, text());
        return false;
    }
    if (link_ != found_) Py_INCREF(reinterpret_cast<PyObject*>(link_));
    raw_ = link_->ptr;
    if (m == Match::Dead && !allowDead) {
        DeadObjectError(ctx, link_);
        return false;
    }
    if (!p && refuseNone) {
        NullReferenceError(ctx, text());
        return false;
    }
    ptr_ = p;
    return true;
}

}  // namespace detail

// Message such as "in method 'f', argument 2 of type 'T'", where the type text comes from
// TypeTextFor.
void ArgumentError(PyObject* type, const Ctx& ctx, const std::string& typeText) {
    PyErr_Format(type, "in method '%s', argument %d of type '%s'", ctx.function, ctx.position, TypeTextFor(ctx, typeText));
}

void NullReferenceError(const Ctx& ctx, const std::string& typeText) {
    PyErr_Format(PyExc_TypeError, "invalid null reference in method '%s', argument %d of type '%s'", ctx.function,
                 ctx.position, TypeTextFor(ctx, typeText));
}

void DeadObjectError(const Ctx& ctx, Handle* link) {
    DeadObjectAtCall(ctx.function, ctx.position, link);
}

void DeadElementAtCall(const char* function, int position, const std::string& typeText, std::size_t element) {
    PyErr_Format(PyExc_ReferenceError, "in method '%s', argument %d of type '%s': the object of element %zu no longer exists",
                 function, position, typeText.c_str(), element);
}

void DeadObjectAtCall(const char* function, int position, Handle* link) {
    PyErr_Format(PyExc_ReferenceError, "in method '%s', argument %d: the %s object behind this handle no longer exists",
                 function, position, ClassNameOf(link).c_str());
}

// A negative count means no arguments were received; ("f", true, 2, 3) gives "f expected at most 2
// arguments, got 3".
void CountError(const char* name, bool atMost, std::size_t expected, Py_ssize_t got) {
    if (got < 0)
        PyErr_Format(PyExc_TypeError, "%s expected %s%d arguments, got none", name, atMost ? "at most " : "",
                     static_cast<int>(expected));
    else
        PyErr_Format(PyExc_TypeError, "%s expected %s%d arguments, got %d", name, atMost ? "at most " : "",
                     static_cast<int>(expected), static_cast<int>(got));
}

// Lists each prototype on its own line. A pending TypeError keeps its message, followed by
// "Additional information:" and the list; any other pending error is replaced by the list alone.
void OverloadError(const char* name, const std::vector<std::string>& signatures) {
    std::string text = "Wrong number or type of arguments for overloaded function '";
    text += name;
    text += "'.\n  Possible C/C++ prototypes are:\n";
    for (const std::string& s : signatures) {
        text += "    ";
        text += s;
        text += "\n";
    }
    if (PyErr_Occurred() && PyErr_ExceptionMatches(PyExc_TypeError)) {
        PyObject *type, *value, *tb;
        PyErr_Fetch(&type, &value, &tb);
        PyErr_NormalizeException(&type, &value, &tb);
        PyObject* old = value ? PyObject_Str(value) : nullptr;
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(tb);
        if (old) {
            PyErr_Format(PyExc_TypeError, "%S\nAdditional information:\n%s", old, text.c_str());
            Py_DECREF(old);
            return;
        }
        PyErr_Clear();
    }
    PyErr_SetString(PyExc_TypeError, text.c_str());
}

// A callback, when given, wins over the fixed head; with neither the head is empty.
std::string PrototypeHead(std::string (*headOf)(const char*), const char* head, const char* row) {
    if (headOf) return headOf(row);
    return head ? std::string(head) : std::string();
}

// Returns a new tuple of the items of a generic iterable, or null. Lists, tuples, strs, bytes,
// handles and objects reaching a handle through `this` are refused without an error; a
// non-iterable returns null with the error cleared, while a failure during iteration leaves its
// error set.
PyObject* ItemsOfIterable(PyObject* obj) {
    if (PyList_Check(obj) || PyTuple_Check(obj) || PyUnicode_Check(obj) || PyBytes_Check(obj) || IsHandle(obj))
        return nullptr;
    if (Handle* h = FindHandle(obj)) {
        Py_DECREF(reinterpret_cast<PyObject*>(h));
        return nullptr;
    }
    PyObject* it = PyObject_GetIter(obj);
    if (!it) {
        PyErr_Clear();
        return nullptr;
    }
    PyObject* list = PySequence_List(it);
    Py_DECREF(it);
    if (!list) return nullptr;
    PyObject* tuple = PyList_AsTuple(list);
    Py_DECREF(list);
    return tuple;
}

// Always returns null with SystemError set, so callers can return its result directly.
PyObject* NotATuple() {
    PyErr_SetString(PyExc_SystemError, "UnpackTuple() argument list is not a tuple");
    return nullptr;
}

// ---- texts ----

PyObject* TextResult(const char* data, std::size_t size) {
    // With "surrogateescape", bytes that are not valid UTF-8 become lone surrogates instead of
    // raising.
    return PyUnicode_DecodeUTF8(data, static_cast<Py_ssize_t>(size), "surrogateescape");
}

namespace detail {

namespace {

// The UTF-8 form of a str (kept by the str), or null without an error set
// when it has none (lone surrogates).
const char* Utf8Of(PyObject* str, Py_ssize_t* size) {
    // The buffer belongs to the str and lives as long as it does.
    const char* data = PyUnicode_AsUTF8AndSize(str, size);
    if (!data) PyErr_Clear();
    return data;
}

}  // namespace

// A str counts only when it has a UTF-8 form; a handle only when its type is exactly the char
// descriptor, not a descendant.
bool IsText(PyObject* obj) {
    if (PyUnicode_Check(obj)) {
        Py_ssize_t size;
        return Utf8Of(obj, &size) != nullptr;
    }
    if (!IsHandle(obj)) return false;
    return reinterpret_cast<Handle*>(obj)->type == TypeOf<char>();
}

// A char handle with a null pointer still succeeds, with null data and size 0.
bool ReadText(PyObject* obj, const char** data, Py_ssize_t* size) {
    if (PyUnicode_Check(obj)) {
        *data = Utf8Of(obj, size);
        return *data != nullptr;
    }
    if (IsHandle(obj) && reinterpret_cast<Handle*>(obj)->type == TypeOf<char>()) {
        *data = static_cast<const char*>(reinterpret_cast<Handle*>(obj)->ptr);
        *size = *data ? static_cast<Py_ssize_t>(std::strlen(*data)) : 0;
        return true;
    }
    return false;
}

}  // namespace detail

// ---- exceptions ----

namespace {

// The copy stays owned by the unique_ptr until a handle owns it. Without a registered class,
// RuntimeError is raised with the handle as its value; otherwise an instance of the class wraps
// the handle and is raised. If wrapping fails, the wrapping error stays set.
template <class X>
void RaiseCopy(const X& error) {
    std::unique_ptr<X> copy(new X(error));
    TypeInfo* type = TypeOf<X>();
    PyObject* handle = NewHandle(copy.get(), type, true);
    if (!handle) return;
    copy.release();
    PyObject* cls = type->data.cls;
    if (!cls) {
        PyErr_SetObject(PyExc_RuntimeError, handle);
        Py_DECREF(handle);
        return;
    }
    // Keeps the class alive across WrapHandle, which calls into Python.
    Py_INCREF(cls);
    PyObject* instance = WrapHandle(handle);
    if (instance) {
        PyErr_SetObject(cls, instance);
        Py_DECREF(instance);
    }
    Py_DECREF(cls);
}

// The message is the demangled dynamic type, ": " and what(), e.g. "std::logic_error: bad".
void RuntimeErrorFor(const std::exception& e) {
    std::string text = API::Demangle(typeid(e).name());
    text += ": ";
    text += e.what();
    PyErr_SetString(PyExc_RuntimeError, text.c_str());
}

}  // namespace

// Never throws: the outer try catches failures during translation itself. Catch clauses are tried
// in order, so the library's exception classes come before std::exception, and PythonError keeps
// the Python error already set.
void SetPythonException(std::exception_ptr error) noexcept {
    try {
        try {
            std::rethrow_exception(error);
        }
// Each listed library exception is raised as a copy wrapped in its registered Python class.
#define KX_TRANSLATE(Class)                 \
    catch (const API::Class& e) {           \
        RaiseCopy<API::Class>(e);           \
    }
        KX_TRANSLATE(KestrixServerUnreachable)
        KX_TRANSLATE(RallexUnreachable)
        KX_TRANSLATE(KestrixServerIncompatible)
        KX_TRANSLATE(UnsupportedFeature)
        KX_TRANSLATE(ResponseTimeout)
        KX_TRANSLATE(AddressResolutionFailed)
        KX_TRANSLATE(DHCPFailed)
        KX_TRANSLATE(RouterRequired)
        KX_TRANSLATE(RouterSolicitationFailed)
        KX_TRANSLATE(TCPAlreadyConnected)
        KX_TRANSLATE(TCPConnectionRefused)
        KX_TRANSLATE(TCPConnectionTimeout)
        KX_TRANSLATE(TCPConnectionResetByPeer)
        KX_TRANSLATE(TCPConnectionAborted)
        KX_TRANSLATE(PortNumberAlreadyUsed)
        KX_TRANSLATE(ConfigError)
        KX_TRANSLATE(InitializationError)
        KX_TRANSLATE(InProgressError)
        KX_TRANSLATE(TechnicalError)
        KX_TRANSLATE(DomainError)
#undef KX_TRANSLATE
        catch (const Orvanta::RPC::WaitForbidden& e) {
            PyErr_Format(PyExc_RuntimeError, "%s: the row keeps the interpreter lock (kLocal) and must be flagged kWait",
                         e.what());
        } catch (const DeadElement& e) {
            PyErr_SetString(PyExc_ReferenceError, e.what());
        } catch (const DeadList& e) {
            PyErr_SetString(PyExc_ReferenceError, e.what());
        } catch (const PythonError&) {
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "error return without exception set");
        } catch (const std::exception& e) {
            RuntimeErrorFor(e);
        } catch (...) {
            PyErr_SetString(PyExc_RuntimeError, "C++ anonymous exception");
        }
    } catch (...) {
        // Translation itself failed (no memory for a copy or a text).
        if (!PyErr_Occurred()) PyErr_NoMemory();
    }
}

// End of iteration maps to StopIteration, std::out_of_range to IndexError, and
// std::invalid_argument to ValueError; anything else goes through SetPythonException.
void ContainerException(std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const EndOfIteration&) {
        PyErr_SetNone(PyExc_StopIteration);
    } catch (const std::out_of_range& e) {
        PyErr_SetString(PyExc_IndexError, e.what());
    } catch (const std::invalid_argument& e) {
        PyErr_SetString(PyExc_ValueError, e.what());
    } catch (...) {
        SetPythonException(std::current_exception());
    }
}

}  // namespace py
}  // namespace kestrix
