// The rows shared by every list type of object pointers. A list type's own
// rows (ListRowFunction) pass its ObjectListKind, which stays current for
// the call: the argument traits below read the list's and the element's
// type descriptors from it, so messages and conversions are those of a
// row compiled for that list type. Every row that makes or changes a list
// of client objects keeps the identities of its elements in step
// (ListStamps), so that an element read back is the object put there.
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

// The kind of the row now running on this thread, set only by KindScope; thread_local so rows
// running on different threads each see their own, and K() dereferences it unchecked.
thread_local const ObjectListKind* tKind = nullptr;

// Makes `kind` current for a scope; nested calls (Python code run while
// converting) put the outer one back.
class KindScope {
public:
    // The kind that was current is saved so the destructor can restore it, even when an exception
    // leaves the scope.
    explicit KindScope(const ObjectListKind* kind) : outer_(tKind) { tKind = kind; }
    ~KindScope() { tKind = outer_; }
    KindScope(const KindScope&) = delete;
    KindScope& operator=(const KindScope&) = delete;

private:
    const ObjectListKind* outer_;
};

// Precondition: a KindScope is open on this thread (CallObjectListOp or IteratorRead); otherwise
// tKind is null here.
const ObjectListKind& K() { return *tKind; }

// The texts of the current kind, as the typed rows write them.
struct Texts {
    std::string element, list, listConst, listPointer;
};
// Texts are built once per kind address from the readable names: an element "E" and a list "L"
// give "E *", "L &", "L const &" and "L *". References into the map stay valid after later
// insertions, because unordered_map never moves its elements.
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
    Identity id;  // of the handle it came from; empty when unknown
};
struct AnySequence {
    const std::vector<void*>* items;
    const std::vector<Identity>* ids;  // one per item
};
// The list's address, the Python object passed and its handle; iterators keep the handle so they
// can see the list die.
struct AnyOwner {
    void* list;
    PyObject* obj;
    Handle* link;
};
// The argument of delete: `owned` records whether the handle owned the list before Convert cleared
// its own flag.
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

// Trait specializations read by the shared row code for these markers; AnySequence is the only one
// also marked as taking any iterable.
template <>
struct IsMarker<AnyList> : std::true_type {};
template <>
struct IsMarker<AnyConstList> : std::true_type {};
template <>
struct IsMarker<AnyElement> : std::true_type {};
template <>
struct IsMarker<AnySequence> : std::true_type {};
template <>
struct TakesIterable<AnySequence> : std::true_type {};
template <>
struct ConstParam<AnyConstList> : std::true_type {};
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

// ---- element identities ----

bool Tracked() { return K().counted != nullptr; }

// The identity of the object now at an element address.
Identity IdOf(void* e) {
    // A null element, or an element type without identify, gives an empty Identity.
    IdentifyFn identify = K().elementType()->identify;
    return e && identify ? identify(e) : Identity{};
}

// An element's identity: the one its handle carried, else that of the
// object now at its address.
Identity IdFor(const AnyElement& e) { return e.id.Empty() ? IdOf(e.p) : e.id; }

// Runs f on the identities of `list`: those the table kept, or, when it
// does not know the list in its present length, those of the objects now
// at its addresses.
template <class F>
decltype(auto) WithIds(const void* list, F&& f) {
    // When the stored count differs from the list's length, for example 2 stamps for a list now
    // holding 3 elements, all are replaced by the identities of the 3 objects now there, so inside
    // f ids[i] always belongs to element i.
    return ListStamps::With(list, [&](std::vector<Identity>& ids) -> decltype(auto) {
        std::size_t n = K().size(list);
        if (ids.size() != n) {
            ids.clear();
            ids.reserve(n);
            for (std::size_t i = 0; i < n; ++i) ids.push_back(IdOf(K().get(list, i)));
        }
        return f(ids);
    });
}

// A copy of the identities of `list`, one per element.
std::vector<Identity> IdsOf(const void* list) {
    // Untracked kinds get one empty identity per element, so callers can still index the result by
    // position.
    if (!Tracked()) return std::vector<Identity>(K().size(list));
    return WithIds(list, [](std::vector<Identity>& ids) { return ids; });
}

// Changes the identities of a list of client objects in step with the list
// (called before the list itself changes).
template <class F>
void Restamp(const void* list, F&& f) {
    // Must run before the list changes: WithIds compares the stored count with the list's current
    // length, so after the change it would rebuild the stamps from the objects and the edit f
    // makes would be applied to the wrong table.
    if (Tracked()) WithIds(list, [&](std::vector<Identity>& ids) { f(ids); });
}

// Elements of a list argument must be set, unless the row is one of the
// list's own.
bool CheckAnyElements(const void* list, const Ctx& ctx, const std::string& text) {
    // The list's own rows set nullElements and accept null elements.
    if (ctx.nullElements) return true;
    const ObjectListKind& kind = K();
    std::size_t n = kind.size(list);
    for (std::size_t i = 0; i < n; ++i) {
        if (!kind.get(list, i)) {
            // For example "in method 'f', argument 1 of type 'L &': element 2 is None".
            PyErr_Format(PyExc_TypeError, "in method '%s', argument %d of type '%s': element %zu is None",
                         ctx.function, ctx.position, text.c_str(), i);
            return false;
        }
    }
    return true;
}

// Whether element i of the list is still the object put there.
bool ElementAlive(const void* list, std::size_t i, void* e) {
    // A null element, or a kind without counted, always counts as alive; otherwise ListStamps
    // decides from the object's count value.
    return !e || !K().counted || ListStamps::Alive(list, i, K().counted(e));
}

// The first element of a list argument whose object died, under the library
// lock right before the call.
std::size_t FirstDeadElement(const void* list) {
    // Returns kNoElement when every element is alive.
    std::size_t n = K().size(list);
    for (std::size_t i = 0; i < n; ++i)
        if (!ElementAlive(list, i, K().get(list, i))) return i;
    return kNoElement;
}

}  // namespace

template <>
struct Arg<AnyList> {
    static bool Test(PyObject* obj) { return detail::AnyObjectRef::Test(obj, K().listType()); }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        // Records whether the elements must be checked again for deaths later, through
        // DeadElement.
        checkElements = !ctx.nullElements;
        // Null elements are refused here at conversion; deaths are checked again by DeadElement
        // right before the call.
        return ref.Load(obj, ctx, &Text, true, K().listType(), false) && CheckAnyElements(ref.address(), ctx, Text());
    }
    AnyList Get() const { return AnyList{ref.address()}; }
    bool Alive() const { return ref.Alive(); }
    Handle* DeadLink() const { return ref.DeadLink(); }
    // Rows that allow null elements skip the check entirely and report kNoElement.
    std::size_t DeadElement() const { return checkElements ? FirstDeadElement(ref.address()) : kNoElement; }
    static const std::string& Text() { return ListText(); }
    detail::AnyObjectRef ref;
    bool checkElements = false;
};

template <>
struct Arg<AnyConstList> {
    // The same as Arg<AnyList>, except for the const address and the text used in messages.
    static bool Test(PyObject* obj) { return detail::AnyObjectRef::Test(obj, K().listType()); }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        checkElements = !ctx.nullElements;
        return ref.Load(obj, ctx, &Text, true, K().listType(), false) && CheckAnyElements(ref.address(), ctx, Text());
    }
    AnyConstList Get() const { return AnyConstList{ref.address()}; }
    bool Alive() const { return ref.Alive(); }
    Handle* DeadLink() const { return ref.DeadLink(); }
    std::size_t DeadElement() const { return checkElements ? FirstDeadElement(ref.address()) : kNoElement; }
    static const std::string& Text() { return ListConstText(); }
    detail::AnyObjectRef ref;
    bool checkElements = false;
};

template <>
struct Arg<AnyElement> {
    static bool Test(PyObject* obj) { return detail::AnyObjectRef::Test(obj, K().elementType()); }
    bool Convert(PyObject* obj, const Ctx& ctx) { return ref.Load(obj, ctx, &Text, false, K().elementType(), false); }
    // A handle carries its identity into the element; when there is no handle the identity stays
    // empty, and IdFor later falls back to the object now at the address.
    AnyElement Get() const { return AnyElement{ref.address(), ref.link() ? ref.link()->id : Identity{}}; }
    bool Alive() const { return ref.Alive(); }
    Handle* DeadLink() const { return ref.DeadLink(); }
    static const std::string& Text() { return ElementText(); }
    detail::AnyObjectRef ref;
};

template <>
struct Arg<AnySequence> {
    // Accepts a list instance other than None, or a Python sequence whose items all pass the
    // element test.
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
            // The pointers and their identities are both read before the row changes anything, so
            // l[0:2] = l sees all of l's elements.
            copy.reserve(n);
            for (std::size_t i = 0; i < n; ++i) copy.push_back(kind.get(list.address(), i));
            ids = IdsOf(list.address());
            return true;
        }
        // Any other iterable is converted item by item as elements, so copy and ids grow together
        // and always have the same length.
        return ConvertEach<AnyElement>(obj, ctx, Text(), [this](const auto& element) {
            copy.push_back(element.p);
            ids.push_back(IdFor(element));
        });
    }
    AnySequence Get() const { return AnySequence{&copy, &ids}; }
    // The contents were copied at conversion, so there is no handle left to recheck.
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() { return ListConstText(); }
    detail::AnyObjectRef list;
    std::vector<void*> copy;
    std::vector<Identity> ids;
};

template <>
struct Arg<AnyOwner> {
    // None is refused: an iterator needs a real list and its handle.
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
        // Ownership moves from the handle to this call: a handle with own 1 gives owned true and
        // is left with own 0, so a second delete through the same handle sees owned false and
        // destroys nothing.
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
        // The element type and identity are recorded while the kind is current, so Wrap reads
        // nothing from K().
        AnyElement e = f();
        ptr = e.p;
        type_ = K().elementType();
        id = IdFor(e);
    }
    PyObject* Wrap() {
        // A null element is returned as None.
        if (!ptr) Py_RETURN_NONE;
        // A borrowed handle (not owned) that keeps the element's identity, so a later use can be
        // checked against it.
        PyObject* h = NewHandle(ptr, type_, false, id);
        if (!h) return nullptr;
        return WrapHandle(h);
    }
    void* ptr = nullptr;
    TypeInfo* type_ = nullptr;
    Identity id;
};

// A new list: owned by Python, as an instance or a bare handle.
template <class L, bool kBare, unsigned Flags>
struct NewListResult {
    template <class F>
    void Run(F&& f) {
        // The kind is kept so Wrap can still destroy the list through it when no handle can be
        // made.
        kind = tKind;
        value = f().v;
    }
    PyObject* Wrap() {
        PyObject* h = NewHandle(value, kind->listType(), true);
        if (!h) {
            // On failure the stamps are dropped and the list destroyed, so nothing leaks and no
            // stamps remain for an address that may be reused.
            if (kind->counted) ListStamps::Forget(value);
            kind->destroy(value);
            return nullptr;
        }
        // Constructor rows take the bare handle; every other row gets an instance of the list's
        // class.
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
    // Negative indices count from the end: with size 5, -1 gives 4, while -6 and 5 both throw
    // out_of_range.
    long long n = static_cast<long long>(size);
    long long k = i < 0 ? i + n : i;
    if (k < 0 || k >= n) throw std::out_of_range("index out of range");
    return static_cast<std::size_t>(k);
}

// The selected positions, in order.
std::vector<std::size_t> Select(std::size_t n, Slice s) {
    // Positions of a Python-style slice: with n = 5, [1:10:2] clamps stop to 5 and gives 1, 3;
    // [4:-6:-2] turns stop into -1 and gives 4, 2, 0, because clamping to -1 lets a negative step
    // reach position 0.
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

// Element i of the list (inside it), refused when its object died: an
// element handed out is the object that was put there.
AnyElement Checked(const void* list, std::size_t i) {
    // Throws DeadElement when the object at i is no longer the one put there; the identity comes
    // from the stamps only for tracked kinds and non-null elements.
    void* e = K().get(list, i);
    if (!ElementAlive(list, i, e)) throw DeadElement();
    Identity id;
    if (e && Tracked()) id = WithIds(list, [i](std::vector<Identity>& ids) { return ids[i]; });
    return AnyElement{e, id};
}

std::size_t SizeOf(const void* list) { return K().size(list); }

// A new list of the items, whose identities are `ids`.
NewList Make(const std::vector<void*>& items, std::vector<Identity> ids) {
    // The new list is stamped with the given identities, one per item, so elements taken from
    // another list keep theirs.
    void* list = K().make(items.size(), items.data(), false);
    if (Tracked()) ListStamps::Assign(list, std::move(ids));
    return NewList{list};
}

// The items and identities at the given positions of a list.
NewList MakeFrom(const void* list, const std::vector<std::size_t>& at) {
    // Identities are copied from the source list, so a slice of a list returns the same objects as
    // reading them one by one.
    std::vector<Identity> known = IdsOf(list);
    std::vector<void*> items;
    std::vector<Identity> ids;
    for (std::size_t i : at) {
        items.push_back(K().get(list, i));
        ids.push_back(known[i]);
    }
    return Make(items, std::move(ids));
}

NewList GetSlice(AnyConstList l, Slice s) { return MakeFrom(l.v, Select(SizeOf(l.v), s)); }
AnyElement GetItem(AnyConstList l, Int i) { return Checked(l.v, Index(SizeOf(l.v), i)); }

void Replace(void* list, std::size_t a, std::size_t b, const std::vector<void*>& values,
             const std::vector<Identity>& ids) {
    // Stamps are edited before the list, as Restamp requires. With 5 elements, a = 1, b = 3 and
    // one value, both go 5 to 3 to 4.
    Restamp(list, [&](std::vector<Identity>& s) {
        s.erase(s.begin() + static_cast<std::ptrdiff_t>(a), s.begin() + static_cast<std::ptrdiff_t>(b));
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(a), ids.begin(), ids.end());
    });
    K().erase(list, a, b);
    // Erase then insert at the same position replaces [a, b) with the values, whatever their
    // count.
    K().insert(list, a, values.size(), values.data(), false);
}

// Erases positions [a, b) of a list and of its identities.
void EraseAt(void* list, std::size_t a, std::size_t b) {
    Restamp(list, [&](std::vector<Identity>& s) {
        s.erase(s.begin() + static_cast<std::ptrdiff_t>(a), s.begin() + static_cast<std::ptrdiff_t>(b));
    });
    K().erase(list, a, b);
}

// Inserts n copies of one element at `at`.
void InsertCopiesAt(void* list, std::size_t at, std::size_t n, const AnyElement& e) {
    Identity id = IdFor(e);
    Restamp(list, [&](std::vector<Identity>& s) { s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), n, id); });
    void* p = e.p;
    K().insert(list, at, n, &p, true);
}

void SetAt(void* list, std::size_t i, const AnyElement& e) {
    Identity id = IdFor(e);
    Restamp(list, [&](std::vector<Identity>& s) { s[i] = id; });
    K().set(list, i, e.p);
}

void SetSlice(AnyList l, Slice s, AnySequence values) {
    const std::vector<void*>& items = *values.items;
    const std::vector<Identity>& ids = *values.ids;
    std::size_t n = SizeOf(l.v);
    // A simple slice behaves like a Python list's: its length may change, and stop is raised to
    // start, so with n = 4, l[3:1] = values inserts them at position 3.
    if (s.step == 1) {
        Py_ssize_t size = static_cast<Py_ssize_t>(n);
        Py_ssize_t start = s.start < 0 ? s.start + size : s.start;
        Py_ssize_t stop = s.stop < 0 ? s.stop + size : s.stop;
        start = std::clamp<Py_ssize_t>(start, 0, size);
        stop = std::max(std::clamp<Py_ssize_t>(stop, 0, size), start);
        Replace(l.v, static_cast<std::size_t>(start), static_cast<std::size_t>(stop), items, ids);
        return;
    }
    std::vector<std::size_t> at = Select(n, s);
    // An extended slice needs exactly one value per selected position, as in Python; otherwise
    // nothing is changed.
    if (at.size() != items.size()) {
        char text[160];
        std::snprintf(text, sizeof text, "attempt to assign sequence of size %lu to extended slice of size %lu",
                      static_cast<unsigned long>(items.size()), static_cast<unsigned long>(at.size()));
        throw std::invalid_argument(text);
    }
    // Each position is set and restamped one at a time.
    for (std::size_t k = 0; k < at.size(); ++k) SetAt(l.v, at[k], AnyElement{items[k], ids[k]});
}

void DelSlice(AnyList l, Slice s) {
    std::vector<std::size_t> at = Select(SizeOf(l.v), s);
    // Positions are erased from the highest down, so earlier erasures don't shift those still to
    // go; with n = 5, [::2] erases 4, 2, then 0, and a negative step's descending positions end up
    // in the same order after the sort.
    std::sort(at.begin(), at.end());
    for (auto it = at.rbegin(); it != at.rend(); ++it) EraseAt(l.v, *it, *it + 1);
}
void SetItem(AnyList l, Int i, AnyElement e) { SetAt(l.v, Index(SizeOf(l.v), i), e); }
void DelItem(AnyList l, Int i) {
    std::size_t at = Index(SizeOf(l.v), i);
    EraseAt(l.v, at, at + 1);
}

// Positions i and j as the two-position forms take them.
std::pair<std::size_t, std::size_t> Range(const void* list, int i, int j) {
    // The two-position forms clamp instead of counting from the end: with n = 5, i = -2 becomes 0,
    // and i = 3, j = 1 gives the empty range [3, 3).
    long long n = static_cast<long long>(SizeOf(list));
    long long a = std::clamp<long long>(i, 0, n), b = std::clamp<long long>(j, 0, n);
    return {static_cast<std::size_t>(a), static_cast<std::size_t>(std::max(a, b))};
}
NewList GetRange(AnyConstList l, Int i, Int j) {
    auto [a, b] = Range(l.v, i, j);
    std::vector<std::size_t> at;
    for (std::size_t k = a; k < b; ++k) at.push_back(k);
    return MakeFrom(l.v, at);
}
void SetRange(AnyList l, Int i, Int j, AnySequence values) {
    auto [a, b] = Range(l.v, i, j);
    Replace(l.v, a, b, *values.items, *values.ids);
}
void ClearRange(AnyList l, Int i, Int j) {
    auto [a, b] = Range(l.v, i, j);
    EraseAt(l.v, a, b);
}

std::size_t Length(AnyConstList l) { return SizeOf(l.v); }
bool NonEmpty(AnyConstList l) { return SizeOf(l.v) != 0; }
bool Empty(AnyConstList l) { return SizeOf(l.v) == 0; }

// Iterators.
std::size_t IteratorSize(const void* kind, const void* list) {
    // Reads the kind it is passed, not tKind.
    return static_cast<const ObjectListKind*>(kind)->size(list);
}
PyObject* IteratorRead(const void* kind, const Handle* link, std::size_t i) {
    // Checked and SizeOf read K(), so the iterator's kind is made current for the read.
    KindScope scope(static_cast<const ObjectListKind*>(kind));
    std::tuple<> none;
    auto invoke = [&]() -> AnyElement {
        // The list may have been destroyed, or have shrunk, while this
        // thread waited for the library.
        const void* list = link->ptr;
        // Delete sets link->ptr to null, so an iterator over a deleted list throws here instead of
        // reading it.
        if (!list || !link->id.Alive()) throw DeadList();
        if (i >= SizeOf(list)) throw std::out_of_range("iterator out of range");
        return Checked(list, i);
    };
    return CallLibrary<AnyElement, kLocal | kContainer>("PyIterator_value", invoke, none, std::index_sequence<>());
}
// Iterators hold the owner's handle, not the list, and only the one from Begin (the row that backs
// Python iteration) is bounded.
ListIterator At(AnyOwner o, long long pos, int step, bool bounded = false) {
    return ListIterator(o.link, tKind, &IteratorSize, &IteratorRead, pos, step, bounded);
}
ListIterator Begin(AnyOwner o) { return At(o, 0, 1, true); }
ListIterator First(AnyOwner o) { return At(o, 0, 1); }
// With 3 elements, End sits at 3 stepping forward, Last at 2 and BeforeFirst at -1, both stepping
// back.
ListIterator End(AnyOwner o) { return At(o, static_cast<long long>(SizeOf(o.list)), 1); }
ListIterator Last(AnyOwner o) { return At(o, static_cast<long long>(SizeOf(o.list)) - 1, -1); }
ListIterator BeforeFirst(AnyOwner o) { return At(o, -1, -1); }

// The position of a forward iterator of this list, within [0, size) or,
// with endAllowed, [0, size].
std::size_t PositionIn(const void* list, const ListIterator& it, bool endAllowed) {
    // Reverse iterators and iterators of another list are refused; with size 3, position 3 is
    // accepted only when endAllowed.
    if (it.List() != list || !it.Forward() || it.Position() < 0 ||
        it.Position() > static_cast<long long>(SizeOf(list)) - (endAllowed ? 0 : 1))
        throw std::out_of_range("iterator out of range");
    return static_cast<std::size_t>(it.Position());
}
ListIterator Erase(AnyOwner o, const ListIterator& it) {
    std::size_t at = PositionIn(o.list, it, false);
    EraseAt(o.list, at, at + 1);
    // The returned iterator keeps the erased position, which now holds the next element.
    return At(o, static_cast<long long>(at), 1);
}
ListIterator EraseRange(AnyOwner o, const ListIterator& first, const ListIterator& last) {
    std::size_t a = PositionIn(o.list, first, true), b = PositionIn(o.list, last, true);
    // A first iterator past the last is refused before anything is erased.
    if (a > b) throw std::out_of_range("iterator out of range");
    EraseAt(o.list, a, b);
    return At(o, static_cast<long long>(a), 1);
}
ListIterator Insert(AnyOwner o, const ListIterator& it, AnyElement e) {
    // The end position is allowed, so inserting there appends.
    std::size_t at = PositionIn(o.list, it, true);
    InsertCopiesAt(o.list, at, 1, e);
    return At(o, static_cast<long long>(at), 1);
}
void InsertCopies(AnyList l, const ListIterator& it, UnsignedInt n, AnyElement e) {
    InsertCopiesAt(l.v, PositionIn(l.v, it, true), n, e);
}

// Every list of objects holds as many elements as a list of pointers may.
constexpr std::size_t kObjectListMaxCount = ListMaxCount<void*>();

// Built through Make, so a tracked kind gets an empty stamp table at once.
BareList New() { return BareList{Make({}, {}).v}; }
BareList NewSized(UnsignedInt n) {
    // The count is checked before anything is allocated.
    CheckListCount(n, kObjectListMaxCount, kListTooLong);
    void* list = K().make(n, nullptr, false);
    // One empty identity per new element, so the stamps match the list's length from the start.
    if (Tracked()) ListStamps::Assign(list, std::vector<Identity>(n));
    return BareList{list};
}
BareList NewCopy(AnySequence s) { return BareList{Make(*s.items, *s.ids).v}; }
BareList NewFilled(UnsignedInt n, AnyElement e) {
    CheckListCount(n, kObjectListMaxCount, kListTooLong);
    // All n copies carry e's identity.
    return BareList{Make(std::vector<void*>(n, e.p), std::vector<Identity>(n, IdFor(e))).v};
}
void Delete(AnyOwned o) {
    // owned is true only when Convert found a link, so o.link is set here; clearing its ptr lets
    // iterators and the handle see that the list is gone.
    if (o.owned && o.ptr) {
        if (Tracked()) ListStamps::Forget(o.ptr);
        K().destroy(o.ptr);
        o.link->ptr = nullptr;
    }
}

// Appending is inserting one copy at the end.
void Append(AnyList l, AnyElement e) { InsertCopiesAt(l.v, SizeOf(l.v), 1, e); }
void Clear(AnyList l) { EraseAt(l.v, 0, SizeOf(l.v)); }
AnyElement Front(AnyConstList l) {
    if (SizeOf(l.v) == 0) throw std::out_of_range("index out of range");
    return Checked(l.v, 0);
}
AnyElement Back(AnyConstList l) {
    std::size_t n = SizeOf(l.v);
    if (n == 0) throw std::out_of_range("index out of range");
    return Checked(l.v, n - 1);
}
AnyElement Pop(AnyList l) {
    std::size_t n = SizeOf(l.v);
    if (n == 0) throw std::out_of_range("pop from empty container");
    // The last element is read and checked before it is erased, so a dead element leaves the list
    // unchanged.
    AnyElement e = Checked(l.v, n - 1);
    EraseAt(l.v, n - 1, n);
    return e;
}
void PopBack(AnyList l) {
    std::size_t n = SizeOf(l.v);
    if (n == 0) throw std::out_of_range("pop from empty container");
    EraseAt(l.v, n - 1, n);
}
void Swap(AnyList a, AnyList b) {
    // The stamps follow their lists, so each list keeps the identities of its own elements.
    if (Tracked()) ListStamps::Swap(a.v, b.v);
    K().swap(a.v, b.v);
}
void Assign(AnyList l, UnsignedInt n, AnyElement e) {
    // The count is checked before Clear, so a refused count leaves the list unchanged.
    CheckListCount(n, kObjectListMaxCount, kListTooLong);
    Clear(l);
    InsertCopiesAt(l.v, 0, n, e);
}
void ResizeFilled(AnyList l, UnsignedInt n, AnyElement e) {
    CheckListCount(n, kObjectListMaxCount, kListFillTooLong);
    Identity id = IdFor(e);
    // Growing gives every new position e's identity; shrinking drops the trailing stamps along
    // with the elements.
    Restamp(l.v, [&](std::vector<Identity>& s) { s.resize(n, id); });
    K().resize(l.v, n, e.p);
}
void Resize(AnyList l, UnsignedInt n) {
    // ResizeFilled checks the same limit again, which always passes since n is unchanged; only the
    // message kind checked first differs.
    CheckListCount(n, kObjectListMaxCount, kListResizeTooLong);
    // New positions hold null with an empty identity.
    ResizeFilled(l, n, AnyElement{nullptr, Identity{}});
}
void Reserve(AnyList l, UnsignedInt n) { K().reserve(l.v, n); }
std::size_t Capacity(AnyConstList l) { return K().capacity(l.v); }
// Every list shares one static allocator object.
Object GetAllocator(AnyConstList) { return Object{ListAllocator()}; }

// ---- the rows ----

template <int Op>
struct ObjectRow;

std::string ObjectListHead(const char* row) { return ListHead(K().listType(), row); }

// Each row pairs its call flags with a spec of its functions; the constructor row is the one told
// apart in the flag passed to Headed.
#define KX_OBJECT_LIST_ROW(Op, Flags, ...)                                                   \
    template <>                                                                              \
    struct ObjectRow<Op> {                                                                   \
        static constexpr unsigned kFlags = Flags;                                            \
        static constexpr auto kSpec = Headed(&ObjectListHead, Op != kListNew, Spec(__VA_ARGS__)); \
    };

// Mutating rows take kBothLocks, reading rows kLocal, and the iterator rows kNoLibrary.
KX_OBJECT_LIST_ROW(kListNew, kLocal | kContainer | kNew, Overloads(&New, &NewSized, &NewCopy, &NewFilled))
KX_OBJECT_LIST_ROW(kListDelete, kBothLocks, &Delete)
KX_OBJECT_LIST_ROW(kListLen, kLocal | kContainer, &Length)
KX_OBJECT_LIST_ROW(kListBool, kLocal | kContainer, &NonEmpty)
KX_OBJECT_LIST_ROW(kListNonzero, kLocal | kContainer, &NonEmpty)
KX_OBJECT_LIST_ROW(kListGetItem, kLocal | kContainer, Overloads(&GetSlice, &GetItem))
KX_OBJECT_LIST_ROW(kListSetItem, kBothLocks | kContainer, Overloads(&SetSlice, &DelSlice, &SetItem))
KX_OBJECT_LIST_ROW(kListDelItem, kBothLocks | kContainer, Overloads(&DelSlice, &DelItem))
KX_OBJECT_LIST_ROW(kListGetSlice, kLocal | kContainer, &GetRange)
KX_OBJECT_LIST_ROW(kListSetSlice, kBothLocks | kContainer, Overloads(&SetRange, &ClearRange))
KX_OBJECT_LIST_ROW(kListDelSlice, kBothLocks | kContainer, &ClearRange)
KX_OBJECT_LIST_ROW(kListIterator, kNoLibrary | kContainer, &Begin)
KX_OBJECT_LIST_ROW(kListAppend, kBothLocks | kContainer, &Append)
KX_OBJECT_LIST_ROW(kListPushBack, kBothLocks | kContainer, &Append)
KX_OBJECT_LIST_ROW(kListSize, kLocal | kContainer, &Length)
KX_OBJECT_LIST_ROW(kListEmpty, kLocal | kContainer, &Empty)
KX_OBJECT_LIST_ROW(kListClear, kBothLocks | kContainer, &Clear)
KX_OBJECT_LIST_ROW(kListPop, kBothLocks | kContainer, &Pop)
KX_OBJECT_LIST_ROW(kListPopBack, kBothLocks | kContainer, &PopBack)
KX_OBJECT_LIST_ROW(kListFront, kLocal | kContainer, &Front)
KX_OBJECT_LIST_ROW(kListBack, kLocal | kContainer, &Back)
KX_OBJECT_LIST_ROW(kListSwap, kBothLocks | kContainer, &Swap)
KX_OBJECT_LIST_ROW(kListBegin, kNoLibrary | kContainer, &First)
KX_OBJECT_LIST_ROW(kListEnd, kNoLibrary | kContainer, &End)
KX_OBJECT_LIST_ROW(kListRBegin, kNoLibrary | kContainer, &Last)
KX_OBJECT_LIST_ROW(kListREnd, kNoLibrary | kContainer, &BeforeFirst)
KX_OBJECT_LIST_ROW(kListAssign, kBothLocks | kContainer, &Assign)
KX_OBJECT_LIST_ROW(kListResize, kBothLocks | kContainer, Overloads(&Resize, &ResizeFilled))
KX_OBJECT_LIST_ROW(kListInsert, kBothLocks | kContainer, Overloads(&Insert, &InsertCopies))
KX_OBJECT_LIST_ROW(kListReserve, kBothLocks | kContainer, &Reserve)
KX_OBJECT_LIST_ROW(kListCapacity, kLocal | kContainer, &Capacity)
KX_OBJECT_LIST_ROW(kListErase, kBothLocks | kContainer, Overloads(&Erase, &EraseRange))
KX_OBJECT_LIST_ROW(kListGetAllocator, kLocal | kContainer, &GetAllocator)
#undef KX_OBJECT_LIST_ROW

using CallFn = PyObject* (*)(const char*, PyObject*);
// The flat call of one operation together with the shape the list type's rows need.
struct OpEntry {
    CallFn call;
    ListRowShape shape;
};

template <int... Op>
constexpr std::array<OpEntry, sizeof...(Op)> MakeTable(std::integer_sequence<int, Op...>) {
    // One entry per operation, built at compile time; entry op is the call of ObjectRow<op>, so
    // every op in [0, kListOpCount) needs a specialization above.
    return {{OpEntry{&FlatCore<ObjectRow<Op>::kSpec, ObjectRow<Op>::kFlags>::Call,
                     {FlatCore<ObjectRow<Op>::kSpec, ObjectRow<Op>::kFlags>::kConvention,
                      FlatCore<ObjectRow<Op>::kSpec, ObjectRow<Op>::kFlags>::kArity}}...}};
}
constexpr auto kTable = MakeTable(std::make_integer_sequence<int, kListOpCount>());

// Suffixes by operation number; the first two are null because ListRowName names the constructor
// and destructor itself, and dunder names take three underscores, so pyName "L" gives "L___len__"
// but "L_append".
const char* const kSuffixes[kListOpCount] = {
    nullptr,       nullptr,     "___len__",  "___bool__",   "___nonzero__", "___getitem__", "___setitem__",
    "___delitem__", "___getslice__", "___setslice__", "___delslice__", "_iterator", "_append", "_push_back",
    "_size",       "_empty",    "_clear",    "_pop",        "_pop_back",    "_front",       "_back",
    "_swap",       "_begin",    "_end",      "_rbegin",     "_rend",        "_assign",      "_resize",
    "_insert",     "_reserve",  "_capacity", "_erase",  "_get_allocator",
};

}  // namespace

std::string ListRowName(const char* pyName, int op) {
    // For example "new_L" and "delete_L".
    if (op == kListNew) return std::string("new_") + pyName;
    if (op == kListDelete) return std::string("delete_") + pyName;
    return pyName + std::string(kSuffixes[op]);
}

std::string ListHead(TypeInfo* list, const char* row) {
    const std::string& type = list->Readable();
    std::string name = row;
    // Constructor rows are recognized by the new_ prefix; any other row drops its "pyName_"
    // prefix, so row "L_append" of a list whose readable name is "T" gives "T::append".
    if (name.rfind("new_", 0) == 0) return ConstructorOf(type);
    // A list type without pyName gives the prefix "_".
    std::string prefix = std::string(list->pyName ? list->pyName : "") + "_";
    return type + "::" + (name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name);
}

PyObject* CallObjectListOp(const ObjectListKind& kind, int op, const char* name, PyObject* arg) {
    // The kind stays current for the whole call; op must lie in [0, kListOpCount).
    KindScope scope(&kind);
    return kTable[static_cast<std::size_t>(op)].call(name, arg);
}

ListRowShape ObjectListShape(int op) { return kTable[static_cast<std::size_t>(op)].shape; }

PyObject* ListAllocator() {
    // A single static allocator, handed out through a borrowed handle so Python never frees it.
    static std::allocator<void*> allocator;
    return NewHandle(&allocator, TypeOf<std::allocator<void*>>(), false);
}

}  // namespace py
}  // namespace kestrix
