// The generic binding of vector types (lists of objects, integers, bytes or
// texts) as scripting classes.
//
//   using KestrixPortVector = std::vector<API::KestrixPort*>;
//   KX_VECTOR(KestrixPortList, KestrixPortVector)          class, constructors, destroy, common set
//   KX_VECTOR_APPEND(KestrixPortList, KestrixPortVector)   and the further operations a list has:
//   KX_VECTOR_PUSH_BACK, KX_VECTOR_SIZE, KX_VECTOR_EMPTY, KX_VECTOR_CLEAR,
//   KX_VECTOR_STANDARD, KX_VECTOR_ERASE
//
// Lists of object pointers share one compiled set of rows (ObjectLists.cpp)
// over an ObjectListKind: the list's and the element's type descriptors and
// a table of small vector functions, the only code made per list type.
// Lists of values compile their rows per type (ValueListRow).
//
// Indices are 32-bit and count from the end when negative; slices follow
// the interpreter's slice rules. Elements that are library objects are
// stored as addresses and read back as borrowed handles; an element whose
// object no longer exists is refused (ReferenceError) instead of being
// handed out, also when another object took its address since (the rows of
// lists of client objects keep each element's identity, ListStamps). Every
// row catches the container errors (kContainer).
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <string>
#include <type_traits>
#include <vector>

#include "api/core/CountedInstance.h"
#include "python/runtime/Rows.h"

namespace kestrix {
namespace py {
// What get_allocator hands out: a new bare handle of an allocator that the
// module does nothing with (shared by every list type).
PyObject* ListAllocator();

// A slice argument: start, stop and step as given (None as the extremes).
struct Slice {
    Py_ssize_t start, stop, step;
};
template <>
struct IsMarker<Slice> : std::true_type {};

template <>
struct Arg<Slice> {
    static bool Test(PyObject* obj) { return PySlice_Check(obj); }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        if (!PySlice_Check(obj)) {
            ArgumentError(PyExc_TypeError, ctx, Text());
            return false;
        }
        return PySlice_Unpack(obj, &value.start, &value.stop, &value.step) == 0;
    }
    Slice Get() const { return value; }
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() {
        static const std::string t = "PySliceObject *";
        return t;
    }
    Slice value{};
};

// Bytes of a Buffer.
template <>
struct Arg<unsigned char> {
    static bool Test(PyObject* obj) {
        unsigned char v;
        bool overflow;
        return detail::ReadInteger(obj, 0, 255, &v, &overflow);
    }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        bool overflow;
        if (!detail::ReadInteger(obj, 0, 255, &value, &overflow)) {
            if (PyErr_Occurred()) PyErr_Clear();
            ArgumentError(overflow ? PyExc_OverflowError : PyExc_TypeError, ctx, Text());
            return false;
        }
        return true;
    }
    unsigned char Get() const { return value; }
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() {
        static const std::string t = "unsigned char";
        return t;
    }
    unsigned char value = 0;
};

// The parameter that takes an element of a list of values: an integer
// element named as declared.
template <class E>
struct ElementOf {
    using type = E;
};
template <>
struct ElementOf<int> {
    using type = Int;
};
template <>
struct ElementOf<long> {
    using type = Int64;
};
template <>
struct ElementOf<long long> {
    using type = LongLong;
};

// A list of the same type, or any iterable of convertible elements, copied
// into a temporary vector for the call.
template <class V>
struct Sequence {
    const V* values;
};
template <class V>
struct IsMarker<Sequence<V>> : std::true_type {};
template <class V>
struct TakesIterable<Sequence<V>> : std::true_type {};

// A list or tuple whose items all pass `item`, or any other iterable but
// text and handles (whose items are checked while converting, so that an
// iterator is not consumed by the test).
inline bool IsSequenceOf(PyObject* obj, bool (*item)(PyObject*)) {
    if (PyList_Check(obj) || PyTuple_Check(obj)) {
        Py_ssize_t n = PySequence_Fast_GET_SIZE(obj);
        PyObject** items = PySequence_Fast_ITEMS(obj);
        for (Py_ssize_t i = 0; i < n; ++i)
            if (!item(items[i])) return false;
        return true;
    }
    PyObject* it = PyObject_GetIter(obj);
    if (!it) {
        PyErr_Clear();
        return false;
    }
    Py_DECREF(it);
    return !PyUnicode_Check(obj) && !IsHandle(obj);
}

// Converts every item of the iterable `obj` as an A and hands each to
// `take`; TypeError naming `text` when `obj` is not iterable.
template <class A, class Take>
bool ConvertEach(PyObject* obj, const Ctx& ctx, const std::string& text, Take take) {
    PyObject* it = PyObject_GetIter(obj);
    if (!it) {
        PyErr_Clear();
        ArgumentError(PyExc_TypeError, ctx, text);
        return false;
    }
    while (PyObject* item = PyIter_Next(it)) {
        Arg<A> element;
        bool ok = element.Convert(item, ctx);
        Py_DECREF(item);
        if (!ok) {
            Py_DECREF(it);
            return false;
        }
        take(element.Get());
    }
    Py_DECREF(it);
    return !PyErr_Occurred();
}

template <class V>
struct Arg<Sequence<V>> {
    using E = typename ElementOf<typename V::value_type>::type;
    static bool Test(PyObject* obj) {
        return (detail::ObjectRef<V>::Test(obj) && obj != Py_None) || IsSequenceOf(obj, &Arg<E>::Test);
    }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        if (obj != Py_None && detail::ObjectRef<V>::Test(obj)) {
            if (!list.Load(obj, ctx, &Text, true)) return false;
            copy = *list.ptr();  // a copy: the target may be the same list
            return true;
        }
        return ConvertEach<E>(obj, ctx, Text(), [this](auto&& element) { copy.push_back(typename V::value_type(element)); });
    }
    Sequence<V> Get() const { return Sequence<V>{&copy}; }
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() { return detail::ReferenceText<const V>(); }
    detail::ObjectRef<V> list;
    V copy;
};

// A list argument together with its Python object (kept alive by iterators).
template <class V>
struct Owner {
    V* list;
    PyObject* obj;
    Handle* link;  // the handle that holds the list
};
template <class V>
struct IsMarker<Owner<V>> : std::true_type {};

template <class V>
struct Arg<Owner<V>> {
    static bool Test(PyObject* obj) { return obj != Py_None && detail::ObjectRef<V>::Test(obj); }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        object = obj;
        return ref.Load(obj, ctx, &Text, true);
    }
    Owner<V> Get() const { return Owner<V>{ref.ptr(), object, ref.link()}; }
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() { return detail::PointerText<V>(); }
    detail::ObjectRef<V> ref;
    PyObject* object = nullptr;
};

// A position in one list (the scripting class PyIterator). It keeps the
// list's handle alive, finds the list through it on every use and reads
// elements only inside the list, so a moved or stale iterator raises
// instead of reading out of bounds: a bounded iteration ends with
// StopIteration, any other position outside the list is an IndexError, and
// a list destroyed explicitly (delete_) is a ReferenceError. Created, used
// and destroyed with the interpreter lock held (its rows are kNoLibrary,
// or kBothLocks where they change the list).
class ListIterator {
public:
    using SizeFn = std::size_t (*)(const void* list);
    // Wraps element i of the list behind `link` as a new reference; null
    // with an error set. It takes the list from `link` under the library
    // lock (DeadList once destroyed) and checks i there.
    using ReadFn = PyObject* (*)(const Handle* link, std::size_t);
    // The same for lists that share their functions: with the list's kind.
    using KindSizeFn = std::size_t (*)(const void* kind, const void* list);
    using KindReadFn = PyObject* (*)(const void* kind, const Handle* link, std::size_t);

    ListIterator(Handle* link, SizeFn size, ReadFn read, long long pos, int step, bool bounded)
        : link_(link), size_(size), read_(read), pos_(pos), step_(step), bounded_(bounded) {
        Py_INCREF(reinterpret_cast<PyObject*>(link_));
    }
    ListIterator(Handle* link, const void* kind, KindSizeFn size, KindReadFn read, long long pos, int step,
                 bool bounded)
        : link_(link), kind_(kind), kindSize_(size), kindRead_(read), pos_(pos), step_(step), bounded_(bounded) {
        Py_INCREF(reinterpret_cast<PyObject*>(link_));
    }
    ListIterator(const ListIterator& o)
        : link_(o.link_),
          kind_(o.kind_),
          size_(o.size_),
          read_(o.read_),
          kindSize_(o.kindSize_),
          kindRead_(o.kindRead_),
          pos_(o.pos_),
          step_(o.step_),
          bounded_(o.bounded_) {
        Py_INCREF(reinterpret_cast<PyObject*>(link_));
    }
    ListIterator& operator=(const ListIterator&) = delete;
    ~ListIterator() { Py_DECREF(reinterpret_cast<PyObject*>(link_)); }

    Object Value() const { return Object{Read(pos_)}; }
    Object Next() {
        PyObject* item = Read(pos_);
        pos_ += step_;
        return Object{item};
    }
    Object Previous() {
        long long at = pos_ - step_;
        PyObject* item = Read(at);
        pos_ = at;
        return Object{item};
    }
    // Moves n steps; a bounded iterator stops at its bound and ends the iteration there.
    void Step(long long n) {
        long long target = pos_ + n * step_;
        if (bounded_) {
            long long lo = step_ > 0 ? 0 : -1, hi = step_ > 0 ? Size() : Size() - 1;
            if (target < lo || target > hi) {
                pos_ = std::clamp(target, lo, hi);
                throw EndOfIteration();
            }
        }
        pos_ = target;
    }
    void Advance(long long n) { pos_ += n * step_; }
    long long Distance(const ListIterator& other) const {
        Comparable(other);
        return (other.pos_ - pos_) * step_;
    }
    bool Equal(const ListIterator& other) const {
        Comparable(other);
        return pos_ == other.pos_;
    }
    // The list; ReferenceError once it has been destroyed, or the object
    // it is a part of has.
    const void* List() const {
        if (!link_->ptr || !link_->id.Alive()) {
            PyErr_SetString(PyExc_ReferenceError, "the list behind this iterator no longer exists");
            throw PythonError();
        }
        return link_->ptr;
    }
    long long Position() const { return pos_; }
    bool Forward() const { return step_ > 0; }

private:
    long long Size() const {
        return static_cast<long long>(kindSize_ ? kindSize_(kind_, List()) : size_(List()));
    }
    bool Inside(long long at) const { return at >= 0 && at < Size(); }
    PyObject* Read(long long at) const {
        if (!Inside(at)) {
            if (bounded_) throw EndOfIteration();
            throw std::out_of_range("iterator out of range");
        }
        std::size_t i = static_cast<std::size_t>(at);
        PyObject* item = kindRead_ ? kindRead_(kind_, link_, i) : read_(link_, i);
        if (!item) throw PythonError();
        return item;
    }
    void Comparable(const ListIterator& other) const {
        if (other.List() != List() || other.step_ != step_ || other.read_ != read_ || other.kindRead_ != kindRead_ ||
            other.kind_ != kind_)
            throw std::runtime_error("iterators of different lists or kinds cannot be compared");
    }

    Handle* link_;
    const void* kind_ = nullptr;
    SizeFn size_ = nullptr;
    ReadFn read_ = nullptr;
    KindSizeFn kindSize_ = nullptr;
    KindReadFn kindRead_ = nullptr;
    long long pos_;
    int step_;
    bool bounded_;
};

// The most elements a list holds: 2^31 - 1 bytes, 2^28 - 1 64-bit integers,
// 2^29 - 1 of anything else. A larger count fails with the length error
// of the operation, before anything is allocated or changed.
template <class E>
constexpr std::size_t ListMaxCount() {
    if constexpr (std::is_integral<E>::value && sizeof(E) == 1) return 2147483647;
    if constexpr (std::is_integral<E>::value && sizeof(E) == 8) return 268435455;
    return 536870911;
}
inline constexpr char kListTooLong[] = "cannot create std::vector larger than max_size()";  // constructor, assign
inline constexpr char kListResizeTooLong[] = "vector::_M_default_append";                     // resize(n)
inline constexpr char kListFillTooLong[] = "vector::_M_fill_insert";                          // resize(n, value)
inline void CheckListCount(std::size_t n, std::size_t max, const char* what) {
    if (n > max) throw std::length_error(what);
}

template <class V>
struct VectorOps {
    using E = typename V::value_type;
    using P = typename ElementOf<E>::type;
    static constexpr std::size_t kMaxCount = ListMaxCount<E>();

    static std::size_t Index(const V& v, int i) {
        long long n = static_cast<long long>(v.size());
        long long k = i < 0 ? i + n : i;
        if (k < 0 || k >= n) throw std::out_of_range("index out of range");
        return static_cast<std::size_t>(k);
    }

    // The selected positions, in order.
    static std::vector<std::size_t> Select(const V& v, Slice s) {
        if (s.step == 0) throw std::invalid_argument("slice step cannot be zero");
        Py_ssize_t size = static_cast<Py_ssize_t>(v.size());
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

    // An element handed out must still exist when it is a library object.
    static const E& Checked(const E& e) {
        if constexpr (std::is_pointer<E>::value) {
            using T = std::remove_const_t<std::remove_pointer_t<E>>;
            if constexpr (std::is_base_of<API::AbstractObject, T>::value) {
                if (e && !API::LeakChecker::Instance().Contains(static_cast<const API::CountedInstance*>(e)))
                    throw DeadElement();
            }
        }
        return e;
    }

    static V GetSlice(const V& v, Slice s) {
        V out;
        for (std::size_t i : Select(v, s)) out.push_back(v[i]);
        return out;
    }
    static E GetItem(const V& v, Int i) { return Checked(v[Index(v, i)]); }

    // The element access of iterators.
    static std::size_t SizeOf(const void* list) { return static_cast<const V*>(list)->size(); }
    static PyObject* ReadAt(const Handle* link, std::size_t i) {
        std::tuple<> none;
        auto invoke = [&]() -> E {
            // The list may have been destroyed while this thread waited for the library.
            const V* v = static_cast<const V*>(link->ptr);
            if (!v || !link->id.Alive()) throw DeadList();
            return Checked(v->at(i));
        };
        return CallLibrary<E, kLocal | kContainer>("PyIterator_value", invoke, none, std::index_sequence<>());
    }
    static ListIterator Begin(Owner<V> o) { return ListIterator(o.link, &SizeOf, &ReadAt, 0, 1, true); }
    // Unbounded iterators: element positions are checked only when read.
    static ListIterator At(Owner<V> o, long long pos, int step) {
        return ListIterator(o.link, &SizeOf, &ReadAt, pos, step, false);
    }
    static long long Size(const V& v) { return static_cast<long long>(v.size()); }

    // The position of a forward iterator of this list, within [0, size)
    // or, with endAllowed, [0, size].
    static std::size_t PositionIn(const V& v, const ListIterator& it, bool endAllowed) {
        if (it.List() != &v || !it.Forward() || it.Position() < 0 ||
            it.Position() > Size(v) - (endAllowed ? 0 : 1))
            throw std::out_of_range("iterator out of range");
        return static_cast<std::size_t>(it.Position());
    }
    static ListIterator Erase(Owner<V> o, const ListIterator& it) {
        std::size_t at = PositionIn(*o.list, it, false);
        o.list->erase(o.list->begin() + static_cast<std::ptrdiff_t>(at));
        return At(o, static_cast<long long>(at), 1);
    }
    static ListIterator EraseRange(Owner<V> o, const ListIterator& first, const ListIterator& last) {
        std::size_t a = PositionIn(*o.list, first, true), b = PositionIn(*o.list, last, true);
        if (a > b) throw std::out_of_range("iterator out of range");
        o.list->erase(o.list->begin() + static_cast<std::ptrdiff_t>(a), o.list->begin() + static_cast<std::ptrdiff_t>(b));
        return At(o, static_cast<long long>(a), 1);
    }
    static ListIterator Insert(Owner<V> o, const ListIterator& it, P p) {
        std::size_t at = PositionIn(*o.list, it, true);
        o.list->insert(o.list->begin() + static_cast<std::ptrdiff_t>(at), E(p));
        return At(o, static_cast<long long>(at), 1);
    }
    static void InsertCopies(V& v, const ListIterator& it, UnsignedInt n, P p) {
        std::size_t at = PositionIn(v, it, true);
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), n.value, E(p));
    }
    static E Front(const V& v) {
        if (v.empty()) throw std::out_of_range("index out of range");
        return Checked(v.front());
    }
    static E Back(const V& v) {
        if (v.empty()) throw std::out_of_range("index out of range");
        return Checked(v.back());
    }
    static E Pop(V& v) {
        if (v.empty()) throw std::out_of_range("pop from empty container");
        E e = Checked(v.back());
        v.pop_back();
        return e;
    }
    static void PopBack(V& v) {
        if (v.empty()) throw std::out_of_range("pop from empty container");
        v.pop_back();
    }
    static void SetItem(V& v, Int i, P p) { v[Index(v, i)] = E(p); }
    static void DelItem(V& v, Int i) { v.erase(v.begin() + static_cast<std::ptrdiff_t>(Index(v, i))); }

    static void DelSlice(V& v, Slice s) {
        std::vector<std::size_t> at = Select(v, s);
        std::sort(at.begin(), at.end());
        for (auto it = at.rbegin(); it != at.rend(); ++it) v.erase(v.begin() + static_cast<std::ptrdiff_t>(*it));
    }

    static void SetSlice(V& v, Slice s, const V& values) {
        if (s.step == 1) {
            Py_ssize_t size = static_cast<Py_ssize_t>(v.size());
            Py_ssize_t start = s.start < 0 ? s.start + size : s.start;
            Py_ssize_t stop = s.stop < 0 ? s.stop + size : s.stop;
            start = std::clamp<Py_ssize_t>(start, 0, size);
            stop = std::max(std::clamp<Py_ssize_t>(stop, 0, size), start);
            Replace(v, static_cast<std::size_t>(start), static_cast<std::size_t>(stop), values);
            return;
        }
        std::vector<std::size_t> at = Select(v, s);
        if (at.size() != values.size()) {
            char text[160];
            std::snprintf(text, sizeof text, "attempt to assign sequence of size %lu to extended slice of size %lu",
                          static_cast<unsigned long>(values.size()), static_cast<unsigned long>(at.size()));
            throw std::invalid_argument(text);
        }
        for (std::size_t k = 0; k < at.size(); ++k) v[at[k]] = values[k];
    }

    // Positions i and j as the two-position forms take them.
    static std::pair<std::size_t, std::size_t> Range(const V& v, int i, int j) {
        long long n = static_cast<long long>(v.size());
        long long a = std::clamp<long long>(i, 0, n), b = std::clamp<long long>(j, 0, n);
        return {static_cast<std::size_t>(a), static_cast<std::size_t>(std::max(a, b))};
    }
    static void Replace(V& v, std::size_t a, std::size_t b, const V& values) {
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(a), v.begin() + static_cast<std::ptrdiff_t>(b));
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(a), values.begin(), values.end());
    }
    static V* New() { return new V(); }
    static V* NewSized(UnsignedInt n) {
        CheckListCount(n, kMaxCount, kListTooLong);
        return new V(n);
    }
    static V* NewCopy(Sequence<V> s) { return new V(*s.values); }
    static V* NewFilled(UnsignedInt n, P p) {
        CheckListCount(n, kMaxCount, kListTooLong);
        return new V(n, E(p));
    }
    static std::size_t Length(const V& v) { return v.size(); }
    static bool NonEmpty(const V& v) { return !v.empty(); }
    static bool Empty(const V& v) { return v.empty(); }
    static void SetSliceFrom(V& v, Slice s, Sequence<V> values) { SetSlice(v, s, *values.values); }
    static void SetRangeFrom(V& v, Int i, Int j, Sequence<V> values) { SetRange(v, i, j, *values.values); }
    static void ClearRange(V& v, Int i, Int j) { SetRange(v, i, j, V()); }
    static void Append(V& v, P p) { v.push_back(E(p)); }
    static void Clear(V& v) { v.clear(); }
    static void Swap(V& a, V& b) { a.swap(b); }
    static ListIterator First(Owner<V> o) { return At(o, 0, 1); }
    static ListIterator End(Owner<V> o) { return At(o, Size(*o.list), 1); }
    static ListIterator Last(Owner<V> o) { return At(o, Size(*o.list) - 1, -1); }
    static ListIterator BeforeFirst(Owner<V> o) { return At(o, -1, -1); }
    static void Assign(V& v, UnsignedInt n, P p) {
        CheckListCount(n, kMaxCount, kListTooLong);
        v.assign(n, E(p));
    }
    static void Resize(V& v, UnsignedInt n) {
        CheckListCount(n, kMaxCount, kListResizeTooLong);
        v.resize(n);
    }
    static void ResizeFilled(V& v, UnsignedInt n, P p) {
        CheckListCount(n, kMaxCount, kListFillTooLong);
        v.resize(n, E(p));
    }
    static void Reserve(V& v, UnsignedInt n) { v.reserve(n); }
    static std::size_t Capacity(const V& v) { return v.capacity(); }
    static Object Allocator(const V&) { return Object{ListAllocator()}; }
    static V GetRange(const V& v, Int i, Int j) {
        auto [a, b] = Range(v, i, j);
        return V(v.begin() + static_cast<std::ptrdiff_t>(a), v.begin() + static_cast<std::ptrdiff_t>(b));
    }
    static void SetRange(V& v, Int i, Int j, const V& values) {
        auto [a, b] = Range(v, i, j);
        Replace(v, a, b, values);
    }
};

// ---- the rows of a list type ----

// The operations a list type can offer, one row each.
enum ListOp : int {
    kListNew,
    kListDelete,
    kListLen,
    kListBool,
    kListNonzero,
    kListGetItem,
    kListSetItem,
    kListDelItem,
    kListGetSlice,
    kListSetSlice,
    kListDelSlice,
    kListIterator,
    kListAppend,
    kListPushBack,
    kListSize,
    kListEmpty,
    kListClear,
    kListPop,
    kListPopBack,
    kListFront,
    kListBack,
    kListSwap,
    kListBegin,
    kListEnd,
    kListRBegin,
    kListREnd,
    kListAssign,
    kListResize,
    kListInsert,
    kListReserve,
    kListCapacity,
    kListErase,
    kListGetAllocator,
    kListOpCount
};

// The row name of an operation of the list class `pyName`.
std::string ListRowName(const char* pyName, int op);


// The prototype head of a row of a list type: "<list type>::<operation>",
// its constructors named after the container ("std::vector<long>::vector").
std::string ListHead(TypeInfo* list, const char* row);
template <class V>
std::string ValueListHead(const char* row) {
    return ListHead(TypeOf<V>(), row);
}

// A list of object pointers, seen through its element's type descriptor:
// every list type of objects shares one compiled set of rows (ObjectLists.cpp)
// and brings only this table.
struct ObjectListKind {
    TypeInfo* (*listType)();
    TypeInfo* (*elementType)();
    // The element's CountedInstance part (its live-set entry); null when the
    // elements are not client objects.
    const void* (*counted)(const void* element);
    std::size_t (*size)(const void* list);
    void* (*get)(const void* list, std::size_t i);
    void (*set)(void* list, std::size_t i, void* element);
    // A new list: n nulls (no items), n copies of items[0] (fill) or the n items.
    void* (*make)(std::size_t n, void* const* items, bool fill);
    void (*destroy)(void* list);
    // Inserts at `at` the n items, or n copies of items[0] (fill).
    void (*insert)(void* list, std::size_t at, std::size_t n, void* const* items, bool fill);
    void (*erase)(void* list, std::size_t first, std::size_t last);
    void (*resize)(void* list, std::size_t n, void* element);
    void (*reserve)(void* list, std::size_t n);
    std::size_t (*capacity)(const void* list);
    void (*swap)(void* a, void* b);
};

// How a list row is called: its calling convention and argument counts.
struct ListRowShape {
    int convention;
    Arity arity;
};

PyObject* CallObjectListOp(const ObjectListKind& kind, int op, const char* name, PyObject* arg);
ListRowShape ObjectListShape(int op);

template <class V>
struct ObjectListOps {
    using E = typename V::value_type;
    using T = std::remove_const_t<std::remove_pointer_t<E>>;
    static E In(void* p) { return static_cast<T*>(p); }
    static void* Out(E e) { return const_cast<T*>(e); }
    static V& L(void* l) { return *static_cast<V*>(l); }
    static const V& L(const void* l) { return *static_cast<const V*>(l); }

    static const void* Counted(const void* e) {
        if constexpr (std::is_base_of<API::AbstractObject, T>::value)
            return static_cast<const API::CountedInstance*>(static_cast<const T*>(e));
        else
            return nullptr;
    }
    static std::size_t Size(const void* l) { return L(l).size(); }
    static void* Get(const void* l, std::size_t i) { return Out(L(l)[i]); }
    static void Set(void* l, std::size_t i, void* e) { L(l)[i] = In(e); }
    static void* Make(std::size_t n, void* const* items, bool fill) {
        if (!items) return new V(n);
        if (fill) return new V(n, In(items[0]));
        V* v = new V();
        v->reserve(n);
        for (std::size_t i = 0; i < n; ++i) v->push_back(In(items[i]));
        return v;
    }
    static void Destroy(void* l) { delete static_cast<V*>(l); }
    static void Insert(void* l, std::size_t at, std::size_t n, void* const* items, bool fill) {
        V& v = L(l);
        if (fill) {
            v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), n, In(items[0]));
            return;
        }
        V added;
        added.reserve(n);
        for (std::size_t i = 0; i < n; ++i) added.push_back(In(items[i]));
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    }
    static void Erase(void* l, std::size_t a, std::size_t b) {
        V& v = L(l);
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(a), v.begin() + static_cast<std::ptrdiff_t>(b));
    }
    static void Resize(void* l, std::size_t n, void* e) { L(l).resize(n, In(e)); }
    static void Reserve(void* l, std::size_t n) { L(l).reserve(n); }
    static std::size_t Capacity(const void* l) { return L(l).capacity(); }
    static void Swap(void* a, void* b) { L(a).swap(L(b)); }

    static const ObjectListKind& Kind() {
        static const ObjectListKind kind{&TypeOf<V>,
                                         &TypeOf<T>,
                                         std::is_base_of<API::AbstractObject, T>::value ? &Counted : nullptr,
                                         &Size,
                                         &Get,
                                         &Set,
                                         &Make,
                                         &Destroy,
                                         &Insert,
                                         &Erase,
                                         &Resize,
                                         &Reserve,
                                         &Capacity,
                                         &Swap};
        return kind;
    }
};

template <class V, class = void>
struct IsObjectList : std::false_type {};
template <class V>
struct IsObjectList<V, std::enable_if_t<IsObjectVector<V>::value>>
    : std::is_class<typename IsObjectVector<V>::Element> {};

// A list of values: one `Spec` and flag set per operation, compiled per type.
template <class V, int Op>
struct ValueListRow;

#define KX_VALUE_LIST_ROW(Op, Flags, ...)                       \
    template <class V>                                          \
    struct ValueListRow<V, Op> {                                \
        using O = VectorOps<V>;                                 \
        static constexpr unsigned kFlags = Flags;               \
        static constexpr auto kSpec = Headed(&ValueListHead<V>, Op != kListNew, Spec(__VA_ARGS__)); \
    };

KX_VALUE_LIST_ROW(kListNew, kLocal | kContainer | kNew, Overloads(&O::New, &O::NewSized, &O::NewCopy, &O::NewFilled))
KX_VALUE_LIST_ROW(kListDelete, kBothLocks, &Destroy<V>)
KX_VALUE_LIST_ROW(kListLen, kLocal | kContainer, &O::Length)
KX_VALUE_LIST_ROW(kListBool, kLocal | kContainer, &O::NonEmpty)
KX_VALUE_LIST_ROW(kListNonzero, kLocal | kContainer, &O::NonEmpty)
KX_VALUE_LIST_ROW(kListGetItem, kLocal | kContainer, Overloads(&O::GetSlice, &O::GetItem))
KX_VALUE_LIST_ROW(kListSetItem, kBothLocks | kContainer, Overloads(&O::SetSliceFrom, &O::DelSlice, &O::SetItem))
KX_VALUE_LIST_ROW(kListDelItem, kBothLocks | kContainer, Overloads(&O::DelSlice, &O::DelItem))
KX_VALUE_LIST_ROW(kListGetSlice, kLocal | kContainer, &O::GetRange)
KX_VALUE_LIST_ROW(kListSetSlice, kBothLocks | kContainer, Overloads(&O::SetRangeFrom, &O::ClearRange))
KX_VALUE_LIST_ROW(kListDelSlice, kBothLocks | kContainer, &O::ClearRange)
KX_VALUE_LIST_ROW(kListIterator, kNoLibrary | kContainer, &O::Begin)
KX_VALUE_LIST_ROW(kListAppend, kBothLocks | kContainer, &O::Append)
KX_VALUE_LIST_ROW(kListPushBack, kBothLocks | kContainer, &O::Append)
KX_VALUE_LIST_ROW(kListSize, kLocal | kContainer, &O::Length)
KX_VALUE_LIST_ROW(kListEmpty, kLocal | kContainer, &O::Empty)
KX_VALUE_LIST_ROW(kListClear, kBothLocks | kContainer, &O::Clear)
KX_VALUE_LIST_ROW(kListPop, kBothLocks | kContainer, &O::Pop)
KX_VALUE_LIST_ROW(kListPopBack, kBothLocks | kContainer, &O::PopBack)
KX_VALUE_LIST_ROW(kListFront, kLocal | kContainer, &O::Front)
KX_VALUE_LIST_ROW(kListBack, kLocal | kContainer, &O::Back)
KX_VALUE_LIST_ROW(kListSwap, kBothLocks | kContainer, &O::Swap)
KX_VALUE_LIST_ROW(kListBegin, kNoLibrary | kContainer, &O::First)
KX_VALUE_LIST_ROW(kListEnd, kNoLibrary | kContainer, &O::End)
KX_VALUE_LIST_ROW(kListRBegin, kNoLibrary | kContainer, &O::Last)
KX_VALUE_LIST_ROW(kListREnd, kNoLibrary | kContainer, &O::BeforeFirst)
KX_VALUE_LIST_ROW(kListAssign, kBothLocks | kContainer, &O::Assign)
KX_VALUE_LIST_ROW(kListResize, kBothLocks | kContainer, Overloads(&O::Resize, &O::ResizeFilled))
KX_VALUE_LIST_ROW(kListInsert, kBothLocks | kContainer, Overloads(&O::Insert, &O::InsertCopies))
KX_VALUE_LIST_ROW(kListReserve, kBothLocks | kContainer, &O::Reserve)
KX_VALUE_LIST_ROW(kListCapacity, kLocal | kContainer, &O::Capacity)
KX_VALUE_LIST_ROW(kListErase, kBothLocks | kContainer, Overloads(&O::Erase, &O::EraseRange))
KX_VALUE_LIST_ROW(kListGetAllocator, kLocal | kContainer, &O::Allocator)
#undef KX_VALUE_LIST_ROW

// The row names of list type V (one class name per list type).
template <class V>
std::string* ListNames() {
    static std::string names[kListOpCount];
    return names;
}

template <class V, int Op>
PyObject* ListRowFunction(PyObject*, PyObject* arg) {
    const char* name = ListNames<V>()[Op].c_str();
    if constexpr (IsObjectList<V>::value)
        return CallObjectListOp(ObjectListOps<V>::Kind(), Op, name, arg);
    else
        return FlatCore<ValueListRow<V, Op>::kSpec, ValueListRow<V, Op>::kFlags>::Call(name, arg);
}

template <class V, int Op>
ListRowShape ShapeOfListRow() {
    if constexpr (IsObjectList<V>::value) {
        return ObjectListShape(Op);
    } else {
        using Core = FlatCore<ValueListRow<V, Op>::kSpec, ValueListRow<V, Op>::kFlags>;
        return {Core::kConvention, Core::kArity};
    }
}

// Adds the rows of the given operations of list type V, class `pyName`.
template <class V, int... Ops>
struct ListRows {
    explicit ListRows(const char* pyName) { (add<Ops>(pyName), ...); }

    template <int Op>
    void add(const char* pyName) {
        std::string& name = ListNames<V>()[Op];
        name = ListRowName(pyName, Op);
        const ListRowShape shape = ShapeOfListRow<V, Op>();
        rows.emplace_back(new Row(name.c_str(), &ListRowFunction<V, Op>, shape.convention, nullptr, shape.arity));
    }

    std::vector<std::unique_ptr<Row>> rows;
};

template <class V>
using BasicListRows = ListRows<V, kListNew, kListDelete, kListLen, kListBool, kListNonzero, kListGetItem, kListSetItem,
                               kListDelItem, kListGetSlice, kListSetSlice, kListDelSlice, kListIterator>;
template <class V>
using StandardListRows = ListRows<V, kListPop, kListPopBack, kListFront, kListBack, kListSwap, kListBegin, kListEnd,
                                  kListRBegin, kListREnd, kListAssign, kListResize, kListInsert, kListReserve,
                                  kListCapacity, kListGetAllocator>;

}  // namespace py
}  // namespace kestrix

#define KX_VECTOR(PyName, V)                                                               \
    KX_CLASS(PyName, V)                                                                    \
    KX_ROW(PyName##_init, ::kestrix::py::kNoLibrary, nullptr, &::kestrix::py::Init)        \
    namespace {                                                                            \
    ::kestrix::py::BasicListRows<V> kx_list_##PyName(#PyName);                             \
    }

#define KX_VECTOR_OPS(PyName, Tag, V, ...)                                                   \
    namespace {                                                                              \
    ::kestrix::py::ListRows<V, __VA_ARGS__> kx_list_##Tag##_##PyName(#PyName);               \
    }
#define KX_VECTOR_APPEND(PyName, V) KX_VECTOR_OPS(PyName, append, V, ::kestrix::py::kListAppend)
#define KX_VECTOR_PUSH_BACK(PyName, V) KX_VECTOR_OPS(PyName, push_back, V, ::kestrix::py::kListPushBack)
#define KX_VECTOR_SIZE(PyName, V) KX_VECTOR_OPS(PyName, size, V, ::kestrix::py::kListSize)
#define KX_VECTOR_EMPTY(PyName, V) KX_VECTOR_OPS(PyName, empty, V, ::kestrix::py::kListEmpty)
#define KX_VECTOR_CLEAR(PyName, V) KX_VECTOR_OPS(PyName, clear, V, ::kestrix::py::kListClear)

// The further operations of a list that has the standard set.
#define KX_VECTOR_STANDARD(PyName, V)        \
    namespace {                              \
    ::kestrix::py::StandardListRows<V> kx_list_standard_##PyName(#PyName); \
    }

// erase(iterator) and erase(first, last): iterators of this list, forward.
#define KX_VECTOR_ERASE(PyName, V) KX_VECTOR_OPS(PyName, erase, V, ::kestrix::py::kListErase)
