// Composite wire forms: how tuples, pairs, maps, vectors of
// non-scalar elements, enumerations and records travel as value trees.
//
//   tuple, pair          LIST, one child per element, element 0 first
//   record               LIST, one child per field, in declaration order
//   std::map<K, V>       LIST[keys as vector<K>, values as vector<V>]
//   vector<enum E>       one INT32 node of the numeric values
//   vector<long>         one INT64 node (long is int64_t on LP64)
//   vector<other T>      LIST, one child per element
//   enumeration          INT32 node holding the numeric value
//
// The scalar forms (rpc/RecursiveAttribute.h) and the remote-id forms
// (rpc/RemoteId.h) are used unchanged.
//
// Design: one codec trait per type or type family.
//
//   template <class T, class = void> struct Orvanta::RPC::Codec;
//     static RecursiveAttribute pack(const T&);   (optionally pack(T&&))
//     static void unpack(const RecursiveAttribute&, T&);
//     static constexpr bool specialised = true;   (every specialisation)
//
// The generic code never calls Pack/Unpack for an element by name; it asks
// Codec<Element>, and a class template's specialisations are looked up where
// the template is instantiated, not where it is defined. So the generic
// templates work for element types whose codecs are declared in headers
// included after this one, and for any nesting of std containers
// (vector<vector<string>>, map<RemoteId, vector<string>>), whatever the
// include order.
//
// The primary Codec<T> (no specialisation) forwards to the free functions
// Pack(const T&) / Unpack(const RecursiveAttribute&, T&) by an unqualified
// call. That call sees the scalar and remote-id overloads (declared above it)
// and, by argument-dependent lookup at instantiation, the functions declared
// in T's own namespace: packet::Pack for the frame-tag records,
// Orvanta::Pack for the address types, Communication::Server::Pack for the
// interface descriptor. A type that travels therefore EITHER
//   - declares Pack/Unpack in its own namespace (found by ADL), OR
//   - specialises Codec<T> in namespace Orvanta::RPC right after the type
//     (ORVANTA_RPC_CODEC_FROM_FUNCTIONS below does this for a type that has
//     namespace-qualified Pack/Unpack functions).
// A specialisation must be visible wherever the type is packed; declaring it
// in the type's own header guarantees that.
//
// Entry points:
//   Orvanta::RPC::Pack(x) / Unpack(node, x)  qualified calls work for every
//       type whose Codec is specialised (all families here, the records of
//       communication/, the frame-tag records, the interface descriptor) and
//       for the scalar and remote-id types. For a type that only has ADL
//       functions, call Pack/Unpack unqualified, or use Extract/PackValue.
//   Orvanta::RPC::Pack<Args...>(tuple), Unpack<Ts...>(node, tuple)
//       the argument-list / reply forms, also with explicit element types.
//   Orvanta::RPC::Extract<T>(node)           decodes a fresh T, any type.
//   Orvanta::RPC::PackValue(x)               packs any type.
//   Orvanta::RPC::UnpackValue(node, x)       decodes any type.
//   Orvanta::RPC::Detail::UnpackStructImpl(node, fields...)  lenient record
//       decoder; Detail::PackStructImpl(fields...) its packing twin.
//
// Decoding rules (strict unless said otherwise):
//   - empty value: std::runtime_error "Tried to read from empty
//     RecursiveAttribute."; wrong node kind: std::bad_cast.
//   - tuple / pair: a LIST with fewer children than elements raises
//     std::out_of_range (vector::at) at the first missing child; the
//     elements before it are already stored; extra children are ignored.
//   - record (UnpackStructImpl): lenient; a missing child or a field whose
//     decoding raises std::out_of_range leaves that field as it was; every
//     other error propagates.
//   - map: strict 2-tuple of vectors; keys and values of different lengths
//     raise std::runtime_error "Deserialization failed for std::map: number
//     of keys != number of values."; a repeated key keeps its last value;
//     entries already in the target stay.
//   - vector: the decoded elements are appended (decoders start empty).
//   - Each tuple element, record field and vector element is decoded into a
//     value-initialised temporary and moved into place only on success, so
//     nested containers always start empty.
//   - Enumerations are stored by static_cast from the INT32 value; give wire
//     enumerations a fixed underlying type (e.g. `enum E : int32_t`) so every
//     received value is a valid value of the type.
//   - Decoding reads only children and elements that exist; no input makes
//     it read out of bounds.
//
// Thread safety: all functions are pure over their arguments.
#pragma once

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "rpc/RecursiveAttribute.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace RPC {

// ---- The codec trait --------------------------------------------------------

// Primary: forwards to the free Pack/Unpack functions of T (the scalar and
// remote-id overloads, or ADL in T's namespace). Not "specialised", so the
// qualified catch-all Pack/Unpack below do not route to it (no recursion).
template <class T, class Enable = void>
struct Codec {
    static RecursiveAttribute pack(const T& v) { return Pack(v); }
    static RecursiveAttribute pack(T&& v) { return Pack(std::move(v)); }
    static void unpack(const RecursiveAttribute& a, T& v) { Unpack(a, v); }
};

namespace Detail {

template <class T, class = void>
struct IsCodecSpecialised : std::false_type {};
template <class T>
struct IsCodecSpecialised<T, std::void_t<decltype(Codec<T>::specialised)>>
    : std::integral_constant<bool, Codec<T>::specialised> {};

// Element types whose vector has its own scalar or remote-id form.
template <class T>
struct HasNativeVectorForm
    : std::integral_constant<bool, std::is_same<T, int>::value || std::is_same<T, long long>::value ||
                                       std::is_same<T, double>::value || std::is_same<T, std::string>::value ||
                                       std::is_same<T, unsigned char>::value ||
                                       std::is_same<T, RecursiveAttribute>::value ||
                                       std::is_same<T, RemoteId>::value> {};

template <class T>
RecursiveAttribute PackAny(T&& v) {
    return Codec<std::decay_t<T>>::pack(std::forward<T>(v));
}

template <class T>
void UnpackAny(const RecursiveAttribute& a, T& v) {
    Codec<T>::unpack(a, v);
}

// Decodes into a value-initialised temporary and moves it into `out` only on
// success.
template <class T>
void UnpackFresh(const RecursiveAttribute& a, T& out) {
    T tmp{};
    Codec<T>::unpack(a, tmp);
    out = std::move(tmp);
}

// The children of a LIST node (runtime_error for an empty value, bad_cast
// for another kind).
inline const std::vector<RecursiveAttribute>& ListChildren(const RecursiveAttribute& a) {
    return a.checkedElements<RecursiveAttribute>();
}

[[noreturn]] inline void ThrowMapLengthMismatch() {
    throw std::runtime_error("Deserialization failed for std::map: number of keys != number of values.");
}

}  // namespace Detail

// ---- Qualified entry points -------------------------------------------------
// Enabled only for types with a specialised codec; the scalar and remote-id
// non-template overloads keep handling their own types.

// The leading `int&...` pack takes no explicit type argument, so a call
// with explicit template arguments (Unpack<ResultCode, RecursiveAttribute>)
// never lands here; it reaches the tuple overloads below.
template <int&... ExplicitArgumentBarrier, class T, class D = std::decay_t<T>,
          std::enable_if_t<Detail::IsCodecSpecialised<D>::value, int> = 0>
RecursiveAttribute Pack(T&& value) {
    return Codec<D>::pack(std::forward<T>(value));
}

template <int&... ExplicitArgumentBarrier, class T,
          std::enable_if_t<Detail::IsCodecSpecialised<T>::value, int> = 0>
void Unpack(const RecursiveAttribute& a, T& out) {
    Codec<T>::unpack(a, out);
}

// Argument lists and replies: the tuple forms, also callable with explicit
// element types (Pack<Args...>(args), Unpack<ResultCode, RecursiveAttribute>).
template <class... Ts>
RecursiveAttribute Pack(const std::tuple<Ts...>& t);
template <class... Ts>
RecursiveAttribute Pack(std::tuple<Ts...>&& t);
template <class... Ts>
void Unpack(const RecursiveAttribute& a, std::tuple<Ts...>& t);

// Packs any value by its rule (also types that only have ADL functions).
template <class T>
RecursiveAttribute PackValue(T&& value) {
    return Detail::PackAny(std::forward<T>(value));
}

// Decodes into `out` by T's rule (also types that only have ADL functions).
template <class T>
void UnpackValue(const RecursiveAttribute& a, T& out) {
    Codec<T>::unpack(a, out);
}

// Decodes a value-initialised T and returns it.
template <class T>
T Extract(const RecursiveAttribute& a) {
    T value{};
    Codec<T>::unpack(a, value);
    return value;
}

// ---- Enumerations: INT32 of the numeric value ------------------------------

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum<E>::value>> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(E v) { return RecursiveAttribute(std::vector<int>{static_cast<int>(v)}); }
    static void unpack(const RecursiveAttribute& a, E& v) {
        int n = 0;
        Unpack(a, n);
        v = static_cast<E>(n);
    }
};

// ---- Tuples -------------------------------------------------------------------

template <class... Ts>
struct Codec<std::tuple<Ts...>> {
    static constexpr bool specialised = true;
    using Tuple = std::tuple<Ts...>;

    static RecursiveAttribute pack(const Tuple& t) { return packImpl(t, std::index_sequence_for<Ts...>{}); }
    static RecursiveAttribute pack(Tuple&& t) { return packImpl(std::move(t), std::index_sequence_for<Ts...>{}); }

    static void unpack(const RecursiveAttribute& a, Tuple& t) {
        const auto& children = Detail::ListChildren(a);
        unpackImpl(children, t, std::index_sequence_for<Ts...>{});
    }

private:
    template <class T, std::size_t... I>
    static RecursiveAttribute packImpl(T&& t, std::index_sequence<I...>) {
        std::vector<RecursiveAttribute> children;
        children.reserve(sizeof...(Ts));
        (void)t;  // unused for the empty tuple
        (children.push_back(Detail::PackAny(std::get<I>(std::forward<T>(t)))), ...);
        return RecursiveAttribute(std::move(children));
    }

    template <std::size_t... I>
    static void unpackImpl(const std::vector<RecursiveAttribute>& children, Tuple& t, std::index_sequence<I...>) {
        (void)children;
        (void)t;
        // In order; children.at throws std::out_of_range at the first missing one.
        (Detail::UnpackFresh(children.at(I), std::get<I>(t)), ...);
    }
};

template <class... Ts>
RecursiveAttribute Pack(const std::tuple<Ts...>& t) {
    return Codec<std::tuple<Ts...>>::pack(t);
}
template <class... Ts>
RecursiveAttribute Pack(std::tuple<Ts...>&& t) {
    return Codec<std::tuple<Ts...>>::pack(std::move(t));
}
template <class... Ts>
void Unpack(const RecursiveAttribute& a, std::tuple<Ts...>& t) {
    Codec<std::tuple<Ts...>>::unpack(a, t);
}

// ---- Pairs: the 2-tuple of their members --------------------------------------

template <class A, class B>
struct Codec<std::pair<A, B>> {
    static constexpr bool specialised = true;

    static RecursiveAttribute pack(const std::pair<A, B>& p) {
        std::vector<RecursiveAttribute> children;
        children.reserve(2);
        children.push_back(Detail::PackAny(p.first));
        children.push_back(Detail::PackAny(p.second));
        return RecursiveAttribute(std::move(children));
    }
    static RecursiveAttribute pack(std::pair<A, B>&& p) {
        std::vector<RecursiveAttribute> children;
        children.reserve(2);
        children.push_back(Detail::PackAny(std::move(p.first)));
        children.push_back(Detail::PackAny(std::move(p.second)));
        return RecursiveAttribute(std::move(children));
    }
    static void unpack(const RecursiveAttribute& a, std::pair<A, B>& p) {
        const auto& children = Detail::ListChildren(a);
        Detail::UnpackFresh(children.at(0), p.first);
        Detail::UnpackFresh(children.at(1), p.second);
    }
};

// ---- Vectors of enumerations: one INT32 node ----------------------------------

template <class E, class Alloc>
struct Codec<std::vector<E, Alloc>, std::enable_if_t<std::is_enum<E>::value>> {
    static constexpr bool specialised = true;

    static RecursiveAttribute pack(const std::vector<E, Alloc>& v) {
        std::vector<int> values;
        values.reserve(v.size());
        for (E e : v) values.push_back(static_cast<int>(e));
        return RecursiveAttribute(std::move(values));
    }
    // Appends.
    static void unpack(const RecursiveAttribute& a, std::vector<E, Alloc>& v) {
        const auto& values = a.checkedElements<int>();
        v.reserve(v.size() + values.size());
        for (int n : values) v.push_back(static_cast<E>(n));
    }
};

// ---- Vectors of long: one INT64 node, like vector<long long> -------------------

template <class Alloc>
struct Codec<std::vector<long, Alloc>> {
    static constexpr bool specialised = true;

    static RecursiveAttribute pack(const std::vector<long, Alloc>& v) {
        return RecursiveAttribute(std::vector<long long>(v.begin(), v.end()));
    }
    // Replaces, like the scalar vectors.
    static void unpack(const RecursiveAttribute& a, std::vector<long, Alloc>& v) {
        const auto& values = a.checkedElements<long long>();
        v.assign(values.begin(), values.end());
    }
};

// ---- Vectors of any other non-scalar element: LIST ----------------------------

template <class T, class Alloc>
struct Codec<std::vector<T, Alloc>,
             std::enable_if_t<!std::is_enum<T>::value && !Detail::HasNativeVectorForm<T>::value &&
                              !std::is_same<T, long>::value>> {
    static constexpr bool specialised = true;
    using Vector = std::vector<T, Alloc>;

    static RecursiveAttribute pack(const Vector& v) {
        std::vector<RecursiveAttribute> children;
        children.reserve(v.size());
        for (const auto& e : v) children.push_back(Detail::PackAny(static_cast<const T&>(e)));
        return RecursiveAttribute(std::move(children));
    }
    static RecursiveAttribute pack(Vector&& v) {
        std::vector<RecursiveAttribute> children;
        children.reserve(v.size());
        // static_cast<T&&> moves an element (and converts vector<bool>'s proxy).
        for (auto&& e : v) children.push_back(Detail::PackAny(static_cast<T&&>(e)));
        return RecursiveAttribute(std::move(children));
    }
    // Appends one element per child, each decoded into a fresh element.
    static void unpack(const RecursiveAttribute& a, Vector& v) {
        const auto& children = Detail::ListChildren(a);
        // Bounded reserve: a huge LIST of tiny children must not allocate
        // room for huge elements before the first one has decoded.
        constexpr std::size_t kMaxReserve = 1024;
        v.reserve(v.size() + (children.size() < kMaxReserve ? children.size() : kMaxReserve));
        for (const RecursiveAttribute& child : children) {
            T element{};
            Codec<T>::unpack(child, element);
            v.push_back(std::move(element));
        }
    }
};

// ---- Maps: LIST[keys, values] --------------------------------------------------

template <class K, class V, class Compare, class Alloc>
struct Codec<std::map<K, V, Compare, Alloc>> {
    static constexpr bool specialised = true;
    using Map = std::map<K, V, Compare, Alloc>;

    static RecursiveAttribute pack(const Map& m) {
        std::vector<K> keys;
        std::vector<V> values;
        keys.reserve(m.size());
        values.reserve(m.size());
        for (const auto& entry : m) {
            keys.push_back(entry.first);
            values.push_back(entry.second);
        }
        std::vector<RecursiveAttribute> children;
        children.reserve(2);
        children.push_back(Detail::PackAny(std::move(keys)));
        children.push_back(Detail::PackAny(std::move(values)));
        return RecursiveAttribute(std::move(children));
    }

    // Keeps the entries already in `m`; a repeated key keeps its last value.
    static void unpack(const RecursiveAttribute& a, Map& m) {
        std::tuple<std::vector<K>, std::vector<V>> kv;
        Codec<std::tuple<std::vector<K>, std::vector<V>>>::unpack(a, kv);
        auto& keys = std::get<0>(kv);
        auto& values = std::get<1>(kv);
        if (keys.size() != values.size()) Detail::ThrowMapLengthMismatch();
        for (std::size_t i = 0; i < keys.size(); ++i) m.insert_or_assign(std::move(keys[i]), std::move(values[i]));
    }
};

// ---- Records ------------------------------------------------------------------

namespace Detail {

// Lenient record decoder. A record type's own Unpack calls
//   Detail::UnpackStructImpl(node, r.field0, r.field1, ...);
// with its fields in declaration order. Field i is decoded from child i into
// a fresh value and stored on success; when child i is missing, or decoding
// it raises std::out_of_range, the field keeps its value. Any other error
// propagates (fields before it are already stored). Extra children are
// ignored. An empty value raises std::runtime_error, a non-LIST node
// std::bad_cast.
template <class... Fields>
void UnpackStructImpl(const RecursiveAttribute& a, Fields&... fields) {
    const auto& children = ListChildren(a);
    std::size_t i = 0;
    auto one = [&](auto& field) {
        const std::size_t index = i++;
        if (index >= children.size()) return;
        using F = std::remove_reference_t<decltype(field)>;
        try {
            F tmp{};
            Codec<F>::unpack(children[index], tmp);
            field = std::move(tmp);
        } catch (const std::out_of_range&) {
            // absorbed: the field keeps its value
        }
    };
    (one(fields), ...);
}

// Packing twin of UnpackStructImpl: LIST with one child per field.
template <class... Fields>
RecursiveAttribute PackStructImpl(const Fields&... fields) {
    std::vector<RecursiveAttribute> children;
    children.reserve(sizeof...(Fields));
    (children.push_back(PackAny(fields)), ...);
    return RecursiveAttribute(std::move(children));
}

}  // namespace Detail

}  // namespace RPC
}  // namespace Orvanta

// Specialises Orvanta::RPC::Codec<TYPE> to call NS::Pack / NS::Unpack, so the
// type is reachable through qualified Orvanta::RPC::Pack / Unpack too. Use at
// global scope, right after the declarations of those functions:
//   ORVANTA_RPC_CODEC_FROM_FUNCTIONS(::packet::TagFormat, ::packet)
#define ORVANTA_RPC_CODEC_FROM_FUNCTIONS(TYPE, NS)                                                                \
    namespace Orvanta {                                                                                            \
    namespace RPC {                                                                                                \
    template <>                                                                                                    \
    struct Codec<TYPE> {                                                                                           \
        static constexpr bool specialised = true;                                                                  \
        static RecursiveAttribute pack(const TYPE& v) { return NS::Pack(v); }                                      \
        static void unpack(const RecursiveAttribute& a, TYPE& v) { NS::Unpack(a, v); }                            \
    };                                                                                                             \
    }                                                                                                              \
    }
