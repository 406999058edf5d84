// The generic binding of vector types (lists of objects, integers, bytes or
// texts) as scripting classes.
//
//   using KestrixPortVector = std::vector<API::KestrixPort*>;
//   KX_VECTOR(KestrixPortList, KestrixPortVector)          class, constructors, destroy, common set
//   KX_VECTOR_APPEND(KestrixPortList, KestrixPortVector)   and the further operations a list has:
//   KX_VECTOR_PUSH_BACK, KX_VECTOR_SIZE, KX_VECTOR_EMPTY, KX_VECTOR_CLEAR
//
// Indices are 32-bit and count from the end when negative; slices follow
// the interpreter's slice rules. Elements that are library objects are
// stored as addresses and read back as borrowed handles; an element whose
// object no longer exists is refused (ReferenceError) instead of being
// handed out. Every row catches the container errors (kContainer).
#pragma once

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <tuple>
#include <string>
#include <type_traits>
#include <vector>

#include "api/core/CountedInstance.h"
#include "python/runtime/Rows.h"

namespace kestrix {
namespace py {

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

// A list of the same type, or any iterable of convertible elements, copied
// into a temporary vector for the call.
template <class V>
struct Sequence {
    const V* values;
};
template <class V>
struct IsMarker<Sequence<V>> : std::true_type {};

template <class V>
struct Arg<Sequence<V>> {
    using E = typename V::value_type;
    static bool Test(PyObject* obj) {
        if (detail::ObjectRef<V>::Test(obj) && obj != Py_None) return true;
        if (PyList_Check(obj) || PyTuple_Check(obj)) {
            Py_ssize_t n = PySequence_Fast_GET_SIZE(obj);
            PyObject** items = PySequence_Fast_ITEMS(obj);
            for (Py_ssize_t i = 0; i < n; ++i)
                if (!Arg<E>::Test(items[i])) return false;
            return true;
        }
        // Other iterables are checked while converting, not consumed here.
        PyObject* it = PyObject_GetIter(obj);
        if (!it) {
            PyErr_Clear();
            return false;
        }
        Py_DECREF(it);
        return !PyUnicode_Check(obj) && !IsHandle(obj);
    }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        if (obj != Py_None && detail::ObjectRef<V>::Test(obj)) {
            if (!list.Load(obj, ctx, &Text, true)) return false;
            copy = *list.ptr();  // a copy: the target may be the same list
            return true;
        }
        PyObject* it = PyObject_GetIter(obj);
        if (!it) {
            PyErr_Clear();
            ArgumentError(PyExc_TypeError, ctx, Text());
            return false;
        }
        while (PyObject* item = PyIter_Next(it)) {
            Arg<E> element;
            bool ok = element.Convert(item, ctx);
            Py_DECREF(item);
            if (!ok) {
                Py_DECREF(it);
                return false;
            }
            copy.push_back(element.Get());
        }
        Py_DECREF(it);
        return !PyErr_Occurred();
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
// and destroyed with the interpreter lock held (its rows are kNoLibrary).
class ListIterator {
public:
    using SizeFn = std::size_t (*)(const void*);
    // Wraps element i (in range) as a new reference; null with an error set.
    using ReadFn = PyObject* (*)(const void*, std::size_t);

    ListIterator(Handle* link, SizeFn size, ReadFn read, long long pos, int step, bool bounded)
        : link_(link), size_(size), read_(read), pos_(pos), step_(step), bounded_(bounded) {
        Py_INCREF(reinterpret_cast<PyObject*>(link_));
    }
    ListIterator(const ListIterator& o)
        : link_(o.link_), size_(o.size_), read_(o.read_), pos_(o.pos_), step_(o.step_), bounded_(o.bounded_) {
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
    // The list; ReferenceError once it has been destroyed.
    const void* List() const {
        if (!link_->ptr) {
            PyErr_SetString(PyExc_ReferenceError, "the list behind this iterator no longer exists");
            throw PythonError();
        }
        return link_->ptr;
    }
    long long Position() const { return pos_; }
    bool Forward() const { return step_ > 0; }

private:
    long long Size() const { return static_cast<long long>(size_(List())); }
    bool Inside(long long at) const { return at >= 0 && at < Size(); }
    PyObject* Read(long long at) const {
        if (!Inside(at)) {
            if (bounded_) throw EndOfIteration();
            throw std::out_of_range("iterator out of range");
        }
        PyObject* item = read_(List(), static_cast<std::size_t>(at));
        if (!item) throw PythonError();
        return item;
    }
    void Comparable(const ListIterator& other) const {
        if (other.List() != List() || other.step_ != step_ || other.read_ != read_)
            throw std::runtime_error("iterators of different lists or kinds cannot be compared");
    }

    Handle* link_;
    SizeFn size_;
    ReadFn read_;
    long long pos_;
    int step_;
    bool bounded_;
};

template <class V>
struct VectorOps {
    using E = typename V::value_type;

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
    static E GetItem(const V& v, int i) { return Checked(v[Index(v, i)]); }

    // The element access of iterators.
    static std::size_t SizeOf(const void* list) { return static_cast<const V*>(list)->size(); }
    static PyObject* ReadAt(const void* list, std::size_t i) {
        const V& v = *static_cast<const V*>(list);
        std::tuple<> none;
        auto invoke = [&]() -> E { return Checked(v.at(i)); };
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
    static ListIterator Insert(Owner<V> o, const ListIterator& it, E e) {
        std::size_t at = PositionIn(*o.list, it, true);
        o.list->insert(o.list->begin() + static_cast<std::ptrdiff_t>(at), e);
        return At(o, static_cast<long long>(at), 1);
    }
    static void InsertCopies(V& v, const ListIterator& it, unsigned int n, E e) {
        std::size_t at = PositionIn(v, it, true);
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), n, e);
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
    static void SetItem(V& v, int i, E e) { v[Index(v, i)] = e; }
    static void DelItem(V& v, int i) { v.erase(v.begin() + static_cast<std::ptrdiff_t>(Index(v, i))); }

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
    static V GetRange(const V& v, int i, int j) {
        auto [a, b] = Range(v, i, j);
        return V(v.begin() + static_cast<std::ptrdiff_t>(a), v.begin() + static_cast<std::ptrdiff_t>(b));
    }
    static void SetRange(V& v, int i, int j, const V& values) {
        auto [a, b] = Range(v, i, j);
        Replace(v, a, b, values);
    }
};

}  // namespace py
}  // namespace kestrix

#define KX_VECTOR(PyName, V)                                                                                       \
    KX_CLASS(PyName, V)                                                                                            \
    KX_CONSTRUCTOR(PyName, kLocal | kContainer, nullptr,                                                           \
                   Overloads([] { return new V(); }, [](unsigned int n) { return new V(n); },                      \
                             [](Sequence<V> s) { return new V(*s.values); },                                       \
                             [](unsigned int n, typename V::value_type e) { return new V(n, e); }))                \
    KX_DESTRUCTOR(PyName, V, kLocal)                                                                               \
    KX_ROW(PyName##___len__, kLocal | kContainer, nullptr, [](const V& v) { return v.size(); })                    \
    KX_ROW(PyName##___bool__, kLocal | kContainer, nullptr, [](const V& v) { return !v.empty(); })                 \
    KX_ROW(PyName##___nonzero__, kLocal | kContainer, nullptr, [](const V& v) { return !v.empty(); })              \
    KX_ROW(PyName##___getitem__, kLocal | kContainer, nullptr,                                                     \
           Overloads(&VectorOps<V>::GetSlice, &VectorOps<V>::GetItem))                                             \
    KX_ROW(PyName##___setitem__, kLocal | kContainer, nullptr,                                                     \
           Overloads([](V& v, Slice s, Sequence<V> values) { VectorOps<V>::SetSlice(v, s, *values.values); },      \
                     &VectorOps<V>::DelSlice, &VectorOps<V>::SetItem))                                             \
    KX_ROW(PyName##___delitem__, kLocal | kContainer, nullptr, Overloads(&VectorOps<V>::DelSlice, &VectorOps<V>::DelItem)) \
    KX_ROW(PyName##___getslice__, kLocal | kContainer, nullptr, &VectorOps<V>::GetRange)                           \
    KX_ROW(PyName##___setslice__, kLocal | kContainer, nullptr,                                                    \
           Overloads([](V& v, int i, int j, Sequence<V> values) { VectorOps<V>::SetRange(v, i, j, *values.values); }, \
                     [](V& v, int i, int j) { VectorOps<V>::SetRange(v, i, j, V()); }))                            \
    KX_ROW(PyName##___delslice__, kLocal | kContainer, nullptr,                                                    \
           [](V& v, int i, int j) { VectorOps<V>::SetRange(v, i, j, V()); })                                       \
    KX_ROW(PyName##_iterator, kNoLibrary | kContainer, nullptr, &VectorOps<V>::Begin)

#define KX_VECTOR_APPEND(PyName, V)                     \
    KX_ROW(PyName##_append, kLocal | kContainer, nullptr, \
           [](V& v, typename V::value_type e) { v.push_back(e); })
#define KX_VECTOR_PUSH_BACK(PyName, V)                     \
    KX_ROW(PyName##_push_back, kLocal | kContainer, nullptr, \
           [](V& v, typename V::value_type e) { v.push_back(e); })
#define KX_VECTOR_SIZE(PyName, V) KX_ROW(PyName##_size, kLocal | kContainer, nullptr, [](const V& v) { return v.size(); })
#define KX_VECTOR_EMPTY(PyName, V) \
    KX_ROW(PyName##_empty, kLocal | kContainer, nullptr, [](const V& v) { return v.empty(); })
#define KX_VECTOR_CLEAR(PyName, V) KX_ROW(PyName##_clear, kLocal | kContainer, nullptr, [](V& v) { v.clear(); })

// The further operations of a list that has the standard set.
#define KX_VECTOR_STANDARD(PyName, V)                                                                             \
    KX_ROW(PyName##_pop, kLocal | kContainer, nullptr, &VectorOps<V>::Pop)                                        \
    KX_ROW(PyName##_pop_back, kLocal | kContainer, nullptr, &VectorOps<V>::PopBack)                               \
    KX_ROW(PyName##_front, kLocal | kContainer, nullptr, &VectorOps<V>::Front)                                    \
    KX_ROW(PyName##_back, kLocal | kContainer, nullptr, &VectorOps<V>::Back)                                      \
    KX_ROW(PyName##_swap, kLocal | kContainer, nullptr, [](V& a, V& b) { a.swap(b); })                            \
    KX_ROW(PyName##_begin, kNoLibrary | kContainer, nullptr, [](Owner<V> o) { return VectorOps<V>::At(o, 0, 1); }) \
    KX_ROW(PyName##_end, kNoLibrary | kContainer, nullptr,                                                        \
           [](Owner<V> o) { return VectorOps<V>::At(o, VectorOps<V>::Size(*o.list), 1); })                        \
    KX_ROW(PyName##_rbegin, kNoLibrary | kContainer, nullptr,                                                     \
           [](Owner<V> o) { return VectorOps<V>::At(o, VectorOps<V>::Size(*o.list) - 1, -1); })                   \
    KX_ROW(PyName##_rend, kNoLibrary | kContainer, nullptr, [](Owner<V> o) { return VectorOps<V>::At(o, -1, -1); }) \
    KX_ROW(PyName##_assign, kLocal | kContainer, nullptr,                                                         \
           [](V& v, unsigned int n, typename V::value_type e) { v.assign(n, e); })                                \
    KX_ROW(PyName##_resize, kLocal | kContainer, nullptr,                                                         \
           Overloads([](V& v, unsigned int n) { v.resize(n); },                                                   \
                     [](V& v, unsigned int n, typename V::value_type e) { v.resize(n, e); }))                     \
    KX_ROW(PyName##_insert, kNoLibrary | kContainer, nullptr,                                                     \
           Overloads(&VectorOps<V>::Insert, &VectorOps<V>::InsertCopies))                                         \
    KX_ROW(PyName##_reserve, kLocal | kContainer, nullptr, [](V& v, unsigned int n) { v.reserve(n); })            \
    KX_ROW(PyName##_capacity, kLocal | kContainer, nullptr, [](const V& v) { return v.capacity(); })

// erase(iterator) and erase(first, last): iterators of this list, forward.
#define KX_VECTOR_ERASE(PyName, V)                        \
    KX_ROW(PyName##_erase, kNoLibrary | kContainer, nullptr, \
           Overloads(&VectorOps<V>::Erase, &VectorOps<V>::EraseRange))
