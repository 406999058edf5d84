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
#include <string>
#include <type_traits>
#include <vector>

#include "api/CountedInstance.h"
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
           [](V& v, int i, int j) { VectorOps<V>::SetRange(v, i, j, V()); })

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
