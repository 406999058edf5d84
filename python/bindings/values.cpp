// Value types of the module that belong to no area: the lists of texts,
// integers and bytes, the pair of 64-bit integers, the map from 64-bit keys
// to texts, and the iterator of every list. The list types of library
// objects live with their element's area.
#include <cstdint>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "python/runtime/Vectors.h"

using namespace kestrix::py;

namespace {
using StringVector = std::vector<std::string>;
using Int64Vector = std::vector<int64_t>;
using IntegerVector = std::vector<int>;
using ByteVector = std::vector<unsigned char>;
using Int64PairValue = std::pair<int64_t, int64_t>;
}  // namespace

// StringList alone gets append, size and clear rows; Int64List, IntegerList and Buffer are
// declared with KX_VECTOR only. Buffer holds unsigned char, one byte from 0 to 255 per element.
KX_VECTOR(StringList, StringVector)
KX_VECTOR_APPEND(StringList, StringVector)
KX_VECTOR_SIZE(StringList, StringVector)
KX_VECTOR_CLEAR(StringList, StringVector)

KX_VECTOR(Int64List, Int64Vector)
KX_VECTOR(IntegerList, IntegerVector)
KX_VECTOR(Buffer, ByteVector)

// A pair of 64-bit integers; also made from any two-element sequence of integers.
namespace {
// A type of its own so that Arg can be specialized for it, giving the Int64Pair constructor an
// overload for any two-element sequence apart from the overload that copies an existing pair.
struct PairItems {
    Int64PairValue value;
};
}  // namespace

namespace kestrix {
namespace py {
template <>
struct IsMarker<PairItems> : std::true_type {};
template <>
struct Arg<PairItems> {
    // Decides by type and length only, without converting items, so ("a", "b") passes here and
    // fails later in Convert with the integer conversion error.
    static bool Test(PyObject* obj) {
        // Text and bytes are refused although they are sequences: b"ab" has length 2 and its items
        // read as 97 and 98, so it would otherwise become the pair (97, 98). Objects IsHandle
        // accepts are refused as well, leaving an Int64Pair argument to the copy overload.
        if (IsHandle(obj) || PyUnicode_Check(obj) || PyBytes_Check(obj) || !PySequence_Check(obj)) return false;
        Py_ssize_t n = PySequence_Size(obj);
        // PySequence_Size gives -1 with an error set for a sequence without a length; clearing it
        // keeps a failed test from leaving a pending exception, and -1 then fails the n == 2
        // check.
        if (n < 0) PyErr_Clear();
        return n == 2;
    }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        if (!Test(obj)) {
            ArgumentError(PyExc_TypeError, ctx, Text());
            return false;
        }
        int64_t items[2];
        for (Py_ssize_t i = 0; i < 2; ++i) {
            // PySequence_GetItem returns a new reference, or null with the Python error already
            // set, which returning false passes on.
            PyObject* item = PySequence_GetItem(obj, i);
            if (!item) return false;
            Arg<Int64> number;
            bool ok = number.Convert(item, ctx);
            Py_DECREF(item);
            if (!ok) return false;
            items[i] = number.Get().value;
        }
        value.value = Int64PairValue(items[0], items[1]);
        return true;
    }
    PairItems Get() const { return value; }
    // A converted pair is a plain value, not a handle, so it always reports itself alive and names
    // no link.
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() { return detail::ReferenceText<const Int64PairValue>(); }
    PairItems value;
};
}  // namespace py
}  // namespace kestrix

// Constructor overloads: no argument gives (0, 0), two integers give (a, b), an Int64Pair is
// copied, and any other two-element sequence such as [3, 4] gives (3, 4) through PairItems. The
// setters write straight into the pair.
KX_CLASS(Int64Pair, Int64PairValue)
KX_CONSTRUCTOR(Int64Pair, kLocal, nullptr,
               Overloads([] { return new Int64PairValue(0, 0); },
                         [](Int64 a, Int64 b) { return new Int64PairValue(a.value, b.value); },
                         [](const Int64PairValue& p) { return new Int64PairValue(p); },
                         [](PairItems p) { return new Int64PairValue(p.value); }))
KX_DESTRUCTOR(Int64Pair, Int64PairValue, kLocal)
KX_ROW(Int64Pair_first_get, kLocal, nullptr, [](const Int64PairValue& p) { return p.first; })
KX_ROW(Int64Pair_second_get, kLocal, nullptr, [](const Int64PairValue& p) { return p.second; })
KX_ROW(Int64Pair_first_set, kBothLocks, nullptr, [](Int64PairValue& p, Int64 v) { p.first = v.value; })
KX_ROW(Int64Pair_second_set, kBothLocks, nullptr, [](Int64PairValue& p, Int64 v) { p.second = v.value; })

// The iterator of every list.
namespace {
// Py_NewRef adds the strong reference the returned Object carries, so incr, decr, advance, += and
// -= hand back the very same iterator object and calls can be chained.
Object Itself(Owner<ListIterator> self) { return Object{Py_NewRef(self.obj)}; }
}  // namespace

// next and __next__ are the same method. incr and decr take an optional unsigned count, 1 when
// left out, and go through Step; advance, += and -= take a signed count and go through Advance.
KX_CLASS(PyIterator, ListIterator)
KX_DESTRUCTOR(PyIterator, ListIterator, kNoLibrary)
KX_ROW(PyIterator_value, kNoLibrary | kContainer, nullptr, &ListIterator::Value)
KX_ROW(PyIterator_next, kNoLibrary | kContainer, nullptr, &ListIterator::Next)
KX_ROW(PyIterator___next__, kNoLibrary | kContainer, nullptr, &ListIterator::Next)
KX_ROW(PyIterator_previous, kNoLibrary | kContainer, nullptr, &ListIterator::Previous)
KX_ROW(PyIterator_incr, kNoLibrary | kContainer, nullptr,
       Headed(&ValueListHead<ListIterator>, true,
              Overloads([](Owner<ListIterator> s, UnsignedInt n) { return s.list->Step(n.value), Itself(s); },
                        [](Owner<ListIterator> s) { return s.list->Step(1), Itself(s); })))
KX_ROW(PyIterator_decr, kNoLibrary | kContainer, nullptr,
       Headed(&ValueListHead<ListIterator>, true,
              Overloads([](Owner<ListIterator> s, UnsignedInt n) {
                            // The unsigned count is widened to long long before it is negated;
                            // negating it as unsigned would wrap, so decr(3) moves by -3 rather
                            // than by a huge positive amount.
                            return s.list->Step(-static_cast<long long>(n.value)), Itself(s);
                        },
                        [](Owner<ListIterator> s) { return s.list->Step(-1), Itself(s); })))
KX_ROW(PyIterator_advance, kNoLibrary | kContainer, nullptr,
       [](Owner<ListIterator> s, Int64 n) { return s.list->Advance(n.value), Itself(s); })
KX_ROW(PyIterator___iadd__, kNoLibrary | kContainer, nullptr,
       [](Owner<ListIterator> s, Int64 n) { return s.list->Advance(n.value), Itself(s); })
KX_ROW(PyIterator___isub__, kNoLibrary | kContainer, nullptr,
       [](Owner<ListIterator> s, Int64 n) { return s.list->Advance(-n.value), Itself(s); })
KX_ROW(PyIterator___add__, kNoLibrary | kContainer | kOperator, nullptr, [](const ListIterator& it, Int64 n) {
    ListIterator moved(it);
    moved.Advance(n.value);
    return moved;
})
KX_ROW(PyIterator___sub__, kNoLibrary | kContainer | kOperator, nullptr,
       Headed(&ValueListHead<ListIterator>, true,
              Overloads(
                  [](const ListIterator& it, Int64 n) {
                      // Like +, subtraction moves a copy and leaves the left operand in place.
                      // With another iterator, it - other is computed as other.Distance(it), the
                      // right operand being the receiver.
                      ListIterator moved(it);
                      moved.Advance(-n.value);
                      return moved;
                  },
                  [](const ListIterator& it, const ListIterator& other) { return other.Distance(it); })))
KX_ROW(PyIterator_distance, kNoLibrary | kContainer, nullptr, &ListIterator::Distance)
KX_ROW(PyIterator_equal, kNoLibrary | kContainer, nullptr, &ListIterator::Equal)
KX_ROW(PyIterator___eq__, kNoLibrary | kContainer | kOperator, nullptr, &ListIterator::Equal)
KX_ROW(PyIterator___ne__, kNoLibrary | kContainer | kOperator, nullptr,
       [](const ListIterator& a, const ListIterator& b) { return !a.Equal(b); })
KX_ROW(PyIterator_copy, kNoLibrary | kContainer, nullptr, [](const ListIterator& it) { return ListIterator(it); })

// ---- the map from 64-bit keys to texts ----
namespace {
using Int64StringMapValue = std::map<int64_t, std::string>;
using M = Int64StringMapValue;

// A Python dictionary of convertible items; an item that does not convert
// rules an overload out.
struct DictItems {
    // Points at the map held in the converter's copy member, valid only while that converter
    // lives; the constructor overload copies it into a new map.
    const M* items;
};
}  // namespace

namespace kestrix {
namespace py {
template <>
struct IsMarker<DictItems> : std::true_type {};
template <>
struct Arg<DictItems> {
    static bool Test(PyObject* obj) {
        if (!PyDict_Check(obj)) return false;
        PyObject *key, *value;
        Py_ssize_t at = 0;
        while (PyDict_Next(obj, &at, &key, &value))
            if (!Arg<Int64>::Test(key) || !Arg<std::string>::Test(value)) return false;
        return true;
    }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        if (!PyDict_Check(obj)) {
            ArgumentError(PyExc_TypeError, ctx, Text());
            return false;
        }
        PyObject *key, *value;
        Py_ssize_t at = 0;
        while (PyDict_Next(obj, &at, &key, &value)) {
            Arg<Int64> k;
            Arg<std::string> v;
            if (!k.Convert(key, ctx) || !v.Convert(value, ctx)) return false;
            copy[k.Get().value] = v.Get();
        }
        return true;
    }
    // Hands out the address of copy without copying; should two keys convert to the same number,
    // the one PyDict_Next visits later has overwritten the other.
    DictItems Get() const { return DictItems{&copy}; }
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() { return detail::ReferenceText<const M>(); }
    M copy;
};
}  // namespace py
}  // namespace kestrix

namespace {

PyObject* KeyObject(M::const_iterator it) { return PyLong_FromLongLong(it->first); }
PyObject* TextObject(M::const_iterator it) { return TextResult(it->second.data(), it->second.size()); }
// Each step runs only if the one before succeeded, and on failure null is returned with the Python
// error set by the failing call. PyTuple_Pack takes its own references, so key and text are
// released either way; Py_XDECREF skips null ones.
PyObject* ItemObject(M::const_iterator it) {
    PyObject* key = KeyObject(it);
    PyObject* text = key ? TextObject(it) : nullptr;
    PyObject* item = text ? PyTuple_Pack(2, key, text) : nullptr;
    Py_XDECREF(key);
    Py_XDECREF(text);
    return item;
}

// Read callback for ListIterator: a null ptr behind the link raises DeadList, i at or past the
// size raises out_of_range, and otherwise std::next walks i steps from begin, so a read costs time
// linear in i. Keys {1, 5, 9} and i = 2 give the entry for 9.
template <PyObject* (*Make)(M::const_iterator)>
PyObject* ReadAt(const Handle* link, std::size_t i) {
    const M* m = static_cast<const M*>(link->ptr);
    if (!m) throw DeadList();
    if (i >= m->size()) throw std::out_of_range("iterator out of range");
    return Make(std::next(m->begin(), static_cast<std::ptrdiff_t>(i)));
}
std::size_t SizeOf(const void* map) { return static_cast<const M*>(map)->size(); }

// Passes the owner's link, the size and read callbacks and the start position; the three whole-map
// iterators start at 0 with bounded true, while find, lower_bound and upper_bound pass false.
template <PyObject* (*Make)(M::const_iterator)>
ListIterator IteratorAt(Owner<M> o, long long pos, bool bounded) {
    return ListIterator(o.link, &SizeOf, &ReadAt<Make>, pos, 1, bounded);
}
long long PositionOf(const M& m, M::const_iterator it) { return std::distance(m.begin(), it); }

// The list comes out in ascending key order, as std::map iterates sorted. PyList_SET_ITEM takes
// over each item's reference; on a failed item the list is released together with the items
// already placed, and PythonError is thrown.
template <PyObject* (*Make)(M::const_iterator)>
Object AllOf(const M& m) {
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(m.size()));
    if (!list) throw PythonError();
    Py_ssize_t k = 0;
    for (auto it = m.begin(); it != m.end(); ++it, ++k) {
        PyObject* item = Make(it);
        if (!item) {
            Py_DECREF(list);
            throw PythonError();
        }
        PyList_SET_ITEM(list, k, item);
    }
    return Object{list};
}

// Returns a reference to the stored text; a missing key throws out_of_range instead of inserting,
// unlike operator[].
const std::string& Lookup(const M& m, Int64 key) {
    auto it = m.find(key.value);
    if (it == m.end()) throw std::out_of_range("key not found");
    return it->second;
}

}  // namespace

KX_CLASS(Int64StringMap, M)
KX_CONSTRUCTOR(Int64StringMap, kLocal | kContainer, nullptr,
               Headed(&ValueListHead<M>, false,
                      Overloads([] { return new M(); }, [](const M& m) { return new M(m); },
                                [](DictItems d) { return new M(*d.items); })))
KX_DESTRUCTOR(Int64StringMap, M, kLocal)
KX_ROW(Int64StringMap___getitem__, kLocal | kContainer, nullptr, &Lookup)
KX_ROW(Int64StringMap___setitem__, kBothLocks | kContainer, nullptr,
       Headed(&ValueListHead<M>, true,
              Overloads([](M& m, Int64 key, const std::string& text) { m[key.value] = text; },
                        [](M& m, Int64 key) { m.erase(key.value); })))
KX_ROW(Int64StringMap___delitem__, kBothLocks | kContainer, nullptr, [](M& m, Int64 key) {
    // erase returns the number removed, 0 for an absent key, which raises out_of_range here,
    // whereas __setitem__ given a key without text erases and ignores an absent key.
    if (!m.erase(key.value)) throw std::out_of_range("key not found");
})
KX_ROW(Int64StringMap_has_key, kLocal | kContainer, nullptr, [](const M& m, Int64 key) { return m.count(key.value) != 0; })
KX_ROW(Int64StringMap___contains__, kLocal | kContainer, nullptr,
       [](const M& m, Int64 key) { return m.count(key.value) != 0; })
KX_ROW(Int64StringMap___len__, kLocal | kContainer, nullptr, [](const M& m) { return m.size(); })
KX_ROW(Int64StringMap___bool__, kLocal | kContainer, nullptr, [](const M& m) { return !m.empty(); })
KX_ROW(Int64StringMap___nonzero__, kLocal | kContainer, nullptr, [](const M& m) { return !m.empty(); })
KX_ROW(Int64StringMap_keys, kNoLibrary | kContainer, nullptr, &AllOf<KeyObject>)
KX_ROW(Int64StringMap_values, kNoLibrary | kContainer, nullptr, &AllOf<TextObject>)
KX_ROW(Int64StringMap_items, kNoLibrary | kContainer, nullptr, &AllOf<ItemObject>)
KX_ROW(Int64StringMap_asdict, kNoLibrary | kContainer, nullptr, [](const M& m) {
    // PyDict_SetItem keeps its own references, so key and text are released after each insert; rc
    // stays -1 when either failed to build, and the partly filled dict is then released and
    // PythonError thrown.
    PyObject* dict = PyDict_New();
    if (!dict) throw PythonError();
    for (auto it = m.begin(); it != m.end(); ++it) {
        PyObject* key = KeyObject(it);
        PyObject* text = key ? TextObject(it) : nullptr;
        int rc = text ? PyDict_SetItem(dict, key, text) : -1;
        Py_XDECREF(key);
        Py_XDECREF(text);
        if (rc < 0) {
            Py_DECREF(dict);
            throw PythonError();
        }
    }
    return Object{dict};
})
KX_ROW(Int64StringMap_iterator, kNoLibrary | kContainer, nullptr, [](Owner<M> o) { return IteratorAt<ItemObject>(o, 0, true); })
KX_ROW(Int64StringMap_key_iterator, kNoLibrary | kContainer, nullptr,
       [](Owner<M> o) { return IteratorAt<KeyObject>(o, 0, true); })
KX_ROW(Int64StringMap_value_iterator, kNoLibrary | kContainer, nullptr,
       [](Owner<M> o) { return IteratorAt<TextObject>(o, 0, true); })
KX_ROW(Int64StringMap_find, kNoLibrary | kContainer, nullptr, [](Owner<M> o, Int64 key) {
    // A missing key makes find return end, so the iterator sits at the map's size, where ReadAt
    // raises out_of_range. With keys {1, 5, 9}, find(5) is at 1 and find(7) at 3.
    return IteratorAt<ItemObject>(o, PositionOf(*o.list, o.list->find(key.value)), false);
})
KX_ROW(Int64StringMap_lower_bound, kNoLibrary | kContainer, nullptr, [](Owner<M> o, Int64 key) {
    return IteratorAt<ItemObject>(o, PositionOf(*o.list, o.list->lower_bound(key.value)), false);
})
KX_ROW(Int64StringMap_upper_bound, kNoLibrary | kContainer, nullptr, [](Owner<M> o, Int64 key) {
    // With keys {1, 5, 9}, lower_bound(5) is at 1 and lower_bound(6) at 2, while upper_bound(5) is
    // at 2 and upper_bound(9) at 3, the end position.
    return IteratorAt<ItemObject>(o, PositionOf(*o.list, o.list->upper_bound(key.value)), false);
})
KX_ROW(Int64StringMap_swap, kLocal | kContainer, nullptr, [](M& a, M& b) { a.swap(b); })
