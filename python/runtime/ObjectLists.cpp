// The rows shared by every list type of object pointers. A list type's own
// rows (ListRowFunction) pass its ObjectListKind, which stays current for
// the call: the argument traits below read the list's and the element's
// type descriptors from it, so messages and conversions are those of a
// row compiled for that list type.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "python/runtime/Vectors.h"

namespace kestrix {
namespace py {

namespace {

thread_local const ObjectListKind* tKind = nullptr;

// Makes `kind` current for a scope; nested calls (Python code run while
// converting) put the outer one back.
class KindScope {
public:
    explicit KindScope(const ObjectListKind* kind) : outer_(tKind) { tKind = kind; }
    ~KindScope() { tKind = outer_; }
    KindScope(const KindScope&) = delete;
    KindScope& operator=(const KindScope&) = delete;

private:
    const ObjectListKind* outer_;
};

const ObjectListKind& K() { return *tKind; }

// The texts of the current kind, as the typed rows write them.
struct Texts {
    std::string element, list, listConst, listPointer;
};
const Texts& TextsOf(const ObjectListKind& kind) {
    static std::unordered_map<const ObjectListKind*, Texts> cache;  // used with the interpreter lock held
    auto found = cache.find(&kind);
    if (found != cache.end()) return found->second;
    const std::string& list = kind.listType()->Readable();
    Texts texts{kind.elementType()->Readable() + " *", list + " &", list + " const &", list + " *"};
    return cache.emplace(&kind, std::move(texts)).first->second;
}
const std::string& ElementText() { return TextsOf(K()).element; }
const std::string& ListText() { return TextsOf(K()).list; }
const std::string& ListConstText() { return TextsOf(K()).listConst; }
const std::string& ListPointerText() { return TextsOf(K()).listPointer; }

// ---- erased argument and result types ----

struct AnyList {
    void* v;
};
struct AnyConstList {
    const void* v;
};
struct AnyElement {
    void* p;
};
struct AnySequence {
    const std::vector<void*>* items;
};
struct AnyOwner {
    void* list;
    PyObject* obj;
    Handle* link;
};
struct AnyOwned {
    void* ptr;
    bool owned;
    Handle* link;
};
// A new list owned by Python, handed out as an instance of its class.
struct NewList {
    void* v;
};
// A new list for a constructor: a bare owned handle.
struct BareList {
    void* v;
};

}  // namespace

template <>
struct IsMarker<AnyList> : std::true_type {};
template <>
struct IsMarker<AnyConstList> : std::true_type {};
template <>
struct IsMarker<AnyElement> : std::true_type {};
template <>
struct IsMarker<AnySequence> : std::true_type {};
template <>
struct IsMarker<AnyOwner> : std::true_type {};
template <>
struct IsMarker<AnyOwned> : std::true_type {};
template <>
struct OwnResult<AnyElement> : std::true_type {};
template <>
struct OwnResult<NewList> : std::true_type {};
template <>
struct OwnResult<BareList> : std::true_type {};

namespace {

// Elements of a list argument must be set and exist, unless the row is one
// of the list's own.
bool CheckAnyElements(const void* list, const Ctx& ctx, const std::string& text) {
    if (ctx.nullElements) return true;
    const ObjectListKind& kind = K();
    std::size_t n = kind.size(list);
    for (std::size_t i = 0; i < n; ++i) {
        void* e = kind.get(list, i);
        if (!e) {
            PyErr_Format(PyExc_TypeError, "in method '%s', argument %d of type '%s': element %zu is None",
                         ctx.function, ctx.position, text.c_str(), i);
            return false;
        }
        if (kind.exists && !kind.exists(e)) {
            PyErr_Format(PyExc_ReferenceError,
                         "in method '%s', argument %d of type '%s': the object of element %zu no longer exists",
                         ctx.function, ctx.position, text.c_str(), i);
            return false;
        }
    }
    return true;
}

}  // namespace

template <>
struct Arg<AnyList> {
    static bool Test(PyObject* obj) { return detail::AnyObjectRef::Test(obj, K().listType()); }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        return ref.Load(obj, ctx, &Text, true, K().listType(), false) && CheckAnyElements(ref.address(), ctx, Text());
    }
    AnyList Get() const { return AnyList{ref.address()}; }
    bool Alive() const { return ref.Alive(); }
    Handle* DeadLink() const { return ref.DeadLink(); }
    static const std::string& Text() { return ListText(); }
    detail::AnyObjectRef ref;
};

template <>
struct Arg<AnyConstList> {
    static bool Test(PyObject* obj) { return detail::AnyObjectRef::Test(obj, K().listType()); }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        return ref.Load(obj, ctx, &Text, true, K().listType(), false) && CheckAnyElements(ref.address(), ctx, Text());
    }
    AnyConstList Get() const { return AnyConstList{ref.address()}; }
    bool Alive() const { return ref.Alive(); }
    Handle* DeadLink() const { return ref.DeadLink(); }
    static const std::string& Text() { return ListConstText(); }
    detail::AnyObjectRef ref;
};

template <>
struct Arg<AnyElement> {
    static bool Test(PyObject* obj) { return detail::AnyObjectRef::Test(obj, K().elementType()); }
    bool Convert(PyObject* obj, const Ctx& ctx) { return ref.Load(obj, ctx, &Text, false, K().elementType(), false); }
    AnyElement Get() const { return AnyElement{ref.address()}; }
    bool Alive() const { return ref.Alive(); }
    Handle* DeadLink() const { return ref.DeadLink(); }
    static const std::string& Text() { return ElementText(); }
    detail::AnyObjectRef ref;
};

template <>
struct Arg<AnySequence> {
    static bool Test(PyObject* obj) {
        return (detail::AnyObjectRef::Test(obj, K().listType()) && obj != Py_None) ||
               IsSequenceOf(obj, &Arg<AnyElement>::Test);
    }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        const ObjectListKind& kind = K();
        if (obj != Py_None && detail::AnyObjectRef::Test(obj, kind.listType())) {
            if (!list.Load(obj, ctx, &Text, true, kind.listType(), false)) return false;
            // A copy: the target may be the same list.
            std::size_t n = kind.size(list.address());
            copy.reserve(n);
            for (std::size_t i = 0; i < n; ++i) copy.push_back(kind.get(list.address(), i));
            return true;
        }
        return ConvertEach<AnyElement>(obj, ctx, Text(), [this](const auto& element) { copy.push_back(element.p); });
    }
    AnySequence Get() const { return AnySequence{&copy}; }
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() { return ListConstText(); }
    detail::AnyObjectRef list;
    std::vector<void*> copy;
};

template <>
struct Arg<AnyOwner> {
    static bool Test(PyObject* obj) { return obj != Py_None && detail::AnyObjectRef::Test(obj, K().listType()); }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        object = obj;
        return ref.Load(obj, ctx, &Text, true, K().listType(), false);
    }
    AnyOwner Get() const { return AnyOwner{ref.address(), object, ref.link()}; }
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() { return ListPointerText(); }
    detail::AnyObjectRef ref;
    PyObject* object = nullptr;
};

template <>
struct Arg<AnyOwned> {
    static bool Test(PyObject* obj) { return detail::AnyObjectRef::Test(obj, K().listType()); }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        if (!ref.Load(obj, ctx, &Text, false, K().listType(), true)) return false;
        value.ptr = ref.address();
        value.link = ref.link();
        if (value.link) {
            value.owned = value.link->own != 0;
            value.link->own = 0;
        }
        return true;
    }
    const AnyOwned& Get() const { return value; }
    // A borrowed handle whose object died is only disowned.
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() { return ListPointerText(); }
    detail::AnyObjectRef ref;
    AnyOwned value{nullptr, false, nullptr};
};

// A borrowed element, None for null.
template <unsigned Flags>
struct Result<AnyElement, Flags> {
    template <class F>
    void Run(F&& f) {
        ptr = f().p;
        TypeInfo* type = K().elementType();
        type_ = type;
        if (ptr && type->makeBox) box.reset(type->makeBox(ptr));
    }
    PyObject* Wrap() {
        if (!ptr) Py_RETURN_NONE;
        PyObject* h = NewHandle(ptr, type_, false, box.release());
        if (!h) return nullptr;
        return WrapHandle(h);
    }
    void* ptr = nullptr;
    TypeInfo* type_ = nullptr;
    std::unique_ptr<WeakBox> box;
};

// A new list: owned by Python, as an instance or a bare handle.
template <class L, bool kBare, unsigned Flags>
struct NewListResult {
    template <class F>
    void Run(F&& f) {
        kind = tKind;
        value = f().v;
    }
    PyObject* Wrap() {
        PyObject* h = NewHandle(value, kind->listType(), true);
        if (!h) {
            kind->destroy(value);
            return nullptr;
        }
        return kBare ? h : WrapHandle(h);
    }
    const ObjectListKind* kind = nullptr;
    void* value = nullptr;
};
template <unsigned Flags>
struct Result<NewList, Flags> : NewListResult<NewList, false, Flags> {};
template <unsigned Flags>
struct Result<BareList, Flags> : NewListResult<BareList, true, Flags> {};

namespace {

// ---- the operations ----

std::size_t Index(std::size_t size, int i) {
    long long n = static_cast<long long>(size);
    long long k = i < 0 ? i + n : i;
    if (k < 0 || k >= n) throw std::out_of_range("index out of range");
    return static_cast<std::size_t>(k);
}

// The selected positions, in order.
std::vector<std::size_t> Select(std::size_t n, Slice s) {
    if (s.step == 0) throw std::invalid_argument("slice step cannot be zero");
    Py_ssize_t size = static_cast<Py_ssize_t>(n);
    Py_ssize_t start = s.start, stop = s.stop;
    if (start < 0) start += size;
    if (stop < 0) stop += size;
    std::vector<std::size_t> out;
    if (s.step > 0) {
        start = std::clamp<Py_ssize_t>(start, 0, size);
        stop = std::clamp<Py_ssize_t>(stop, 0, size);
        for (Py_ssize_t i = start; i < stop; i += s.step) out.push_back(static_cast<std::size_t>(i));
    } else {
        start = std::clamp<Py_ssize_t>(start, -1, size - 1);
        stop = std::clamp<Py_ssize_t>(stop, -1, size - 1);
        for (Py_ssize_t i = start; i > stop; i += s.step) out.push_back(static_cast<std::size_t>(i));
    }
    return out;
}

// An element handed out must still exist when it is a client object.
void* Checked(void* e) {
    if (e && K().exists && !K().exists(e)) throw DeadElement();
    return e;
}

std::size_t SizeOf(const void* list) { return K().size(list); }

NewList Make(const std::vector<void*>& items) { return NewList{K().make(items.size(), items.data(), false)}; }

NewList GetSlice(AnyConstList l, Slice s) {
    std::vector<void*> items;
    for (std::size_t i : Select(SizeOf(l.v), s)) items.push_back(K().get(l.v, i));
    return Make(items);
}
AnyElement GetItem(AnyConstList l, int i) { return AnyElement{Checked(K().get(l.v, Index(SizeOf(l.v), i)))}; }

void Replace(void* list, std::size_t a, std::size_t b, const std::vector<void*>& values) {
    K().erase(list, a, b);
    K().insert(list, a, values.size(), values.data(), false);
}

void SetSlice(AnyList l, Slice s, AnySequence values) {
    const std::vector<void*>& items = *values.items;
    std::size_t n = SizeOf(l.v);
    if (s.step == 1) {
        Py_ssize_t size = static_cast<Py_ssize_t>(n);
        Py_ssize_t start = s.start < 0 ? s.start + size : s.start;
        Py_ssize_t stop = s.stop < 0 ? s.stop + size : s.stop;
        start = std::clamp<Py_ssize_t>(start, 0, size);
        stop = std::max(std::clamp<Py_ssize_t>(stop, 0, size), start);
        Replace(l.v, static_cast<std::size_t>(start), static_cast<std::size_t>(stop), items);
        return;
    }
    std::vector<std::size_t> at = Select(n, s);
    if (at.size() != items.size()) {
        char text[160];
        std::snprintf(text, sizeof text, "attempt to assign sequence of size %lu to extended slice of size %lu",
                      static_cast<unsigned long>(items.size()), static_cast<unsigned long>(at.size()));
        throw std::invalid_argument(text);
    }
    for (std::size_t k = 0; k < at.size(); ++k) K().set(l.v, at[k], items[k]);
}

void DelSlice(AnyList l, Slice s) {
    std::vector<std::size_t> at = Select(SizeOf(l.v), s);
    std::sort(at.begin(), at.end());
    for (auto it = at.rbegin(); it != at.rend(); ++it) K().erase(l.v, *it, *it + 1);
}
void SetItem(AnyList l, int i, AnyElement e) { K().set(l.v, Index(SizeOf(l.v), i), e.p); }
void DelItem(AnyList l, int i) {
    std::size_t at = Index(SizeOf(l.v), i);
    K().erase(l.v, at, at + 1);
}

// Positions i and j as the two-position forms take them.
std::pair<std::size_t, std::size_t> Range(const void* list, int i, int j) {
    long long n = static_cast<long long>(SizeOf(list));
    long long a = std::clamp<long long>(i, 0, n), b = std::clamp<long long>(j, 0, n);
    return {static_cast<std::size_t>(a), static_cast<std::size_t>(std::max(a, b))};
}
NewList GetRange(AnyConstList l, int i, int j) {
    auto [a, b] = Range(l.v, i, j);
    std::vector<void*> items;
    for (std::size_t k = a; k < b; ++k) items.push_back(K().get(l.v, k));
    return Make(items);
}
void SetRange(AnyList l, int i, int j, AnySequence values) {
    auto [a, b] = Range(l.v, i, j);
    Replace(l.v, a, b, *values.items);
}
void ClearRange(AnyList l, int i, int j) {
    auto [a, b] = Range(l.v, i, j);
    Replace(l.v, a, b, {});
}

std::size_t Length(AnyConstList l) { return SizeOf(l.v); }
bool NonEmpty(AnyConstList l) { return SizeOf(l.v) != 0; }
bool Empty(AnyConstList l) { return SizeOf(l.v) == 0; }

// Iterators.
std::size_t IteratorSize(const void* kind, const void* list) {
    return static_cast<const ObjectListKind*>(kind)->size(list);
}
PyObject* IteratorRead(const void* kind, const void* list, std::size_t i) {
    KindScope scope(static_cast<const ObjectListKind*>(kind));
    std::tuple<> none;
    auto invoke = [&]() -> AnyElement { return AnyElement{Checked(K().get(list, i))}; };  // i is inside the list
    return CallLibrary<AnyElement, kLocal | kContainer>("PyIterator_value", invoke, none, std::index_sequence<>());
}
ListIterator At(AnyOwner o, long long pos, int step, bool bounded = false) {
    return ListIterator(o.link, tKind, &IteratorSize, &IteratorRead, pos, step, bounded);
}
ListIterator Begin(AnyOwner o) { return At(o, 0, 1, true); }
ListIterator First(AnyOwner o) { return At(o, 0, 1); }
ListIterator End(AnyOwner o) { return At(o, static_cast<long long>(SizeOf(o.list)), 1); }
ListIterator Last(AnyOwner o) { return At(o, static_cast<long long>(SizeOf(o.list)) - 1, -1); }
ListIterator BeforeFirst(AnyOwner o) { return At(o, -1, -1); }

// The position of a forward iterator of this list, within [0, size) or,
// with endAllowed, [0, size].
std::size_t PositionIn(const void* list, const ListIterator& it, bool endAllowed) {
    if (it.List() != list || !it.Forward() || it.Position() < 0 ||
        it.Position() > static_cast<long long>(SizeOf(list)) - (endAllowed ? 0 : 1))
        throw std::out_of_range("iterator out of range");
    return static_cast<std::size_t>(it.Position());
}
ListIterator Erase(AnyOwner o, const ListIterator& it) {
    std::size_t at = PositionIn(o.list, it, false);
    K().erase(o.list, at, at + 1);
    return At(o, static_cast<long long>(at), 1);
}
ListIterator EraseRange(AnyOwner o, const ListIterator& first, const ListIterator& last) {
    std::size_t a = PositionIn(o.list, first, true), b = PositionIn(o.list, last, true);
    if (a > b) throw std::out_of_range("iterator out of range");
    K().erase(o.list, a, b);
    return At(o, static_cast<long long>(a), 1);
}
ListIterator Insert(AnyOwner o, const ListIterator& it, AnyElement e) {
    std::size_t at = PositionIn(o.list, it, true);
    K().insert(o.list, at, 1, &e.p, false);
    return At(o, static_cast<long long>(at), 1);
}
void InsertCopies(AnyList l, const ListIterator& it, unsigned int n, AnyElement e) {
    std::size_t at = PositionIn(l.v, it, true);
    K().insert(l.v, at, n, &e.p, true);
}

BareList New() { return BareList{K().make(0, nullptr, false)}; }
BareList NewSized(unsigned int n) { return BareList{K().make(n, nullptr, false)}; }
BareList NewCopy(AnySequence s) { return BareList{K().make(s.items->size(), s.items->data(), false)}; }
BareList NewFilled(unsigned int n, AnyElement e) { return BareList{K().make(n, &e.p, true)}; }
void Delete(AnyOwned o) {
    if (o.owned && o.ptr) {
        K().destroy(o.ptr);
        o.link->ptr = nullptr;
    }
}

void Append(AnyList l, AnyElement e) { K().insert(l.v, SizeOf(l.v), 1, &e.p, false); }
void Clear(AnyList l) { K().erase(l.v, 0, SizeOf(l.v)); }
AnyElement Front(AnyConstList l) {
    if (SizeOf(l.v) == 0) throw std::out_of_range("index out of range");
    return AnyElement{Checked(K().get(l.v, 0))};
}
AnyElement Back(AnyConstList l) {
    std::size_t n = SizeOf(l.v);
    if (n == 0) throw std::out_of_range("index out of range");
    return AnyElement{Checked(K().get(l.v, n - 1))};
}
AnyElement Pop(AnyList l) {
    std::size_t n = SizeOf(l.v);
    if (n == 0) throw std::out_of_range("pop from empty container");
    void* e = Checked(K().get(l.v, n - 1));
    K().erase(l.v, n - 1, n);
    return AnyElement{e};
}
void PopBack(AnyList l) {
    std::size_t n = SizeOf(l.v);
    if (n == 0) throw std::out_of_range("pop from empty container");
    K().erase(l.v, n - 1, n);
}
void Swap(AnyList a, AnyList b) { K().swap(a.v, b.v); }
void Assign(AnyList l, unsigned int n, AnyElement e) {
    Clear(l);
    K().insert(l.v, 0, n, &e.p, true);
}
void Resize(AnyList l, unsigned int n) { K().resize(l.v, n, nullptr); }
void ResizeFilled(AnyList l, unsigned int n, AnyElement e) { K().resize(l.v, n, e.p); }
void Reserve(AnyList l, unsigned int n) { K().reserve(l.v, n); }
std::size_t Capacity(AnyConstList l) { return K().capacity(l.v); }

// ---- the rows ----

template <int Op>
struct ObjectRow;

#define KX_OBJECT_LIST_ROW(Op, Flags, ...)                  \
    template <>                                             \
    struct ObjectRow<Op> {                                  \
        static constexpr unsigned kFlags = Flags;           \
        static constexpr auto kSpec = Spec(__VA_ARGS__);    \
    };

KX_OBJECT_LIST_ROW(kListNew, kLocal | kContainer | kNew, Overloads(&New, &NewSized, &NewCopy, &NewFilled))
KX_OBJECT_LIST_ROW(kListDelete, kLocal, &Delete)
KX_OBJECT_LIST_ROW(kListLen, kLocal | kContainer, &Length)
KX_OBJECT_LIST_ROW(kListBool, kLocal | kContainer, &NonEmpty)
KX_OBJECT_LIST_ROW(kListNonzero, kLocal | kContainer, &NonEmpty)
KX_OBJECT_LIST_ROW(kListGetItem, kLocal | kContainer, Overloads(&GetSlice, &GetItem))
KX_OBJECT_LIST_ROW(kListSetItem, kLocal | kContainer, Overloads(&SetSlice, &DelSlice, &SetItem))
KX_OBJECT_LIST_ROW(kListDelItem, kLocal | kContainer, Overloads(&DelSlice, &DelItem))
KX_OBJECT_LIST_ROW(kListGetSlice, kLocal | kContainer, &GetRange)
KX_OBJECT_LIST_ROW(kListSetSlice, kLocal | kContainer, Overloads(&SetRange, &ClearRange))
KX_OBJECT_LIST_ROW(kListDelSlice, kLocal | kContainer, &ClearRange)
KX_OBJECT_LIST_ROW(kListIterator, kNoLibrary | kContainer, &Begin)
KX_OBJECT_LIST_ROW(kListAppend, kLocal | kContainer, &Append)
KX_OBJECT_LIST_ROW(kListPushBack, kLocal | kContainer, &Append)
KX_OBJECT_LIST_ROW(kListSize, kLocal | kContainer, &Length)
KX_OBJECT_LIST_ROW(kListEmpty, kLocal | kContainer, &Empty)
KX_OBJECT_LIST_ROW(kListClear, kLocal | kContainer, &Clear)
KX_OBJECT_LIST_ROW(kListPop, kLocal | kContainer, &Pop)
KX_OBJECT_LIST_ROW(kListPopBack, kLocal | kContainer, &PopBack)
KX_OBJECT_LIST_ROW(kListFront, kLocal | kContainer, &Front)
KX_OBJECT_LIST_ROW(kListBack, kLocal | kContainer, &Back)
KX_OBJECT_LIST_ROW(kListSwap, kLocal | kContainer, &Swap)
KX_OBJECT_LIST_ROW(kListBegin, kNoLibrary | kContainer, &First)
KX_OBJECT_LIST_ROW(kListEnd, kNoLibrary | kContainer, &End)
KX_OBJECT_LIST_ROW(kListRBegin, kNoLibrary | kContainer, &Last)
KX_OBJECT_LIST_ROW(kListREnd, kNoLibrary | kContainer, &BeforeFirst)
KX_OBJECT_LIST_ROW(kListAssign, kLocal | kContainer, &Assign)
KX_OBJECT_LIST_ROW(kListResize, kLocal | kContainer, Overloads(&Resize, &ResizeFilled))
KX_OBJECT_LIST_ROW(kListInsert, kNoLibrary | kContainer, Overloads(&Insert, &InsertCopies))
KX_OBJECT_LIST_ROW(kListReserve, kLocal | kContainer, &Reserve)
KX_OBJECT_LIST_ROW(kListCapacity, kLocal | kContainer, &Capacity)
KX_OBJECT_LIST_ROW(kListErase, kNoLibrary | kContainer, Overloads(&Erase, &EraseRange))
#undef KX_OBJECT_LIST_ROW

using CallFn = PyObject* (*)(const char*, PyObject*);
struct OpEntry {
    CallFn call;
    int convention;
};

template <int... Op>
constexpr std::array<OpEntry, sizeof...(Op)> MakeTable(std::integer_sequence<int, Op...>) {
    return {{OpEntry{&FlatCore<ObjectRow<Op>::kSpec, ObjectRow<Op>::kFlags>::Call,
                     FlatCore<ObjectRow<Op>::kSpec, ObjectRow<Op>::kFlags>::kConvention}...}};
}
constexpr auto kTable = MakeTable(std::make_integer_sequence<int, kListOpCount>());

const char* const kSuffixes[kListOpCount] = {
    nullptr,       nullptr,     "___len__",  "___bool__",   "___nonzero__", "___getitem__", "___setitem__",
    "___delitem__", "___getslice__", "___setslice__", "___delslice__", "_iterator", "_append", "_push_back",
    "_size",       "_empty",    "_clear",    "_pop",        "_pop_back",    "_front",       "_back",
    "_swap",       "_begin",    "_end",      "_rbegin",     "_rend",        "_assign",      "_resize",
    "_insert",     "_reserve",  "_capacity", "_erase",
};

}  // namespace

std::string ListRowName(const char* pyName, int op) {
    if (op == kListNew) return std::string("new_") + pyName;
    if (op == kListDelete) return std::string("delete_") + pyName;
    return pyName + std::string(kSuffixes[op]);
}

PyObject* CallObjectListOp(const ObjectListKind& kind, int op, const char* name, PyObject* arg) {
    KindScope scope(&kind);
    return kTable[static_cast<std::size_t>(op)].call(name, arg);
}

int ObjectListConvention(int op) { return kTable[static_cast<std::size_t>(op)].convention; }

}  // namespace py
}  // namespace kestrix
