// Argument traits: how each kind of library parameter is tested, converted
// and named in messages.
//
// Arg<P> holds one converted argument of declared type P:
//   static bool Test(PyObject*)        the conversion without storing (overloads)
//   bool Convert(PyObject*, Ctx)       converts, or sets the Python error
//   P-compatible Get()                 the value for the call
//   Handle* DeadLink()                 the handle whose object died since, or null
//   std::size_t DeadElement()          (lists of objects) the first element whose
//                                      object died since, or kNoElement
//   static std::string Text()          P as written in messages
// DeadLink and DeadElement run under the library lock, right before the call.
// A parameter type without a trait fails the build, and so does a plain
// integer parameter: a row names each integer as the library declares it
// (Int32 for 'int32_t', UInt32 for 'u_int32', SizeT for 'size_t', ...), and
// any other parameter whose declared spelling differs from its C++ type
// through Declared<T, Name>.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/core/CountedInstance.h"
#include "python/runtime/Core.h"

namespace kestrix {
namespace py {

// Where a conversion failure is reported: flat function and position.
struct Ctx {
    const char* function;
    int position;  // from 1
    bool nullElements = false;  // a list's own functions take lists with null elements
    const char* declared = nullptr;  // the parameter's declared type, when it names itself (Declared)
};

// The type text of a message: the declared one when the parameter has it.
inline const char* TypeTextFor(const Ctx& ctx, const std::string& text) {
    return ctx.declared ? ctx.declared : text.c_str();
}

// "in method 'F', argument N of type 'T'", and its variants.
void ArgumentError(PyObject* type, const Ctx& ctx, const std::string& typeText);
void NullReferenceError(const Ctx& ctx, const std::string& typeText);
void DeadObjectError(const Ctx& ctx, Handle* link);

// The instance of a method: a pointer parameter that refuses None.
template <class C>
struct Self {};

// A handle argument of a destroy function: clears the owned flag.
template <class T>
struct Owned {
    T* ptr = nullptr;
    bool owned = false;
    Handle* link = nullptr;
};

// A Python object passed through untouched (hooks).
struct Object {
    PyObject* obj;
};

// The instance of a method given to a callable: converted like Self<C>
// (None refused, named as a pointer), handed over as `p`.
template <class C>
struct This {
    C* p;
};

// A parameter of type T that messages name as the library declares it:
// Declared<const std::vector<std::string>&, names::kStringVectorRef>. The
// callable takes the Declared and reads `value` (or converts it to T).
template <class T, const char* Name>
struct Declared {
    constexpr Declared(T v) : value(v) {}
    T value;
    operator T() const { return value; }
};

// ByValue<T>: a parameter the library takes as `const T&` that the
// scripting surface converts and names as taken by value (Arg<T>): a text
// refuses None with the plain message, not the null-reference one.
template <class T>
struct ByValue {
    T value;
    operator const T&() const { return value; }
};

// Removed<T>: the object a Remove takes out of a list (a T& parameter).
// A handle whose object died stands for an object no longer in the list:
// the call is skipped (p is null) instead of raising ReferenceError.
template <class T>
struct Removed {
    T* p;
};

// The declared spellings of parameter types.
namespace names {
inline constexpr char kInt[] = "int";
inline constexpr char kInt32[] = "int32_t";
inline constexpr char kUInt32[] = "u_int32";
inline constexpr char kUnsignedInt[] = "unsigned int";
inline constexpr char kInt64[] = "int64_t";
inline constexpr char kInt64Plain[] = "int64";
inline constexpr char kStdInt64[] = "std::int64_t";
inline constexpr char kLongLong[] = "long long";
inline constexpr char kSizeT[] = "size_t";
inline constexpr char kStdSizeT[] = "std::size_t";
inline constexpr char kStringVector[] = "std::vector< std::string,std::allocator< std::string > >";
inline constexpr char kStringVectorRef[] = "std::vector< std::string,std::allocator< std::string > > const &";
inline constexpr char kByteVector[] = "std::vector< uint8_t,std::allocator< uint8_t > >";
}  // namespace names

using Int = Declared<int, names::kInt>;
using Int32 = Declared<std::int32_t, names::kInt32>;
using UInt32 = Declared<std::uint32_t, names::kUInt32>;
using UnsignedInt = Declared<unsigned int, names::kUnsignedInt>;
using Int64 = Declared<std::int64_t, names::kInt64>;
using Int64Plain = Declared<std::int64_t, names::kInt64Plain>;
using StdInt64 = Declared<std::int64_t, names::kStdInt64>;
using LongLong = Declared<long long, names::kLongLong>;
// 'size_t' and 'std::size_t' take the unsigned 32-bit range of the shipped build.
using SizeT = Declared<std::size_t, names::kSizeT>;
using StdSizeT = Declared<std::size_t, names::kStdSizeT>;

template <class T>
struct IsMarker : std::false_type {};
template <class C>
struct IsMarker<Self<C>> : std::true_type {};
template <class T>
struct IsMarker<Owned<T>> : std::true_type {};
template <>
struct IsMarker<Object> : std::true_type {};
template <class C>
struct IsMarker<This<C>> : std::true_type {};
template <class T, const char* Name>
struct IsMarker<Declared<T, Name>> : std::true_type {};
template <class T>
struct IsMarker<Removed<T>> : std::true_type {};
template <class T>
struct IsMarker<ByValue<T>> : std::true_type {};

// The parameter that stands for the instance of a method: left out of
// prototypes, which end in " const" when it is const.
template <class P>
struct InstanceOf {
    static constexpr bool kIs = false;
    static constexpr bool kConst = false;
};
template <class C>
struct InstanceOf<Self<C>> {
    static constexpr bool kIs = true;
    static constexpr bool kConst = std::is_const<C>::value;
};
template <class C>
struct InstanceOf<This<C>> : InstanceOf<Self<C>> {};
// Whether an instance passed as a plain parameter (the list types' rows) is const.
template <class P>
struct ConstParam : std::bool_constant<std::is_reference<P>::value && std::is_const<std::remove_reference_t<P>>::value> {};

// Parameters that take any iterable: an overloaded row hands them a tuple of
// the iterable's items, so that testing the items consumes nothing.
template <class P>
struct TakesIterable : std::false_type {};

template <class T>
constexpr bool kIsLibraryClass =
    std::is_class<T>::value && !IsMarker<T>::value && !std::is_same<std::remove_const_t<T>, std::string>::value;

template <class P, class = void>
struct Arg {
    static_assert(sizeof(P) == 0, "no argument conversion for this parameter type");
};

namespace detail {

template <class T>
std::string TextOf() {
    return TypeOf<T>()->Readable();
}

// An object argument: a handle or an instance holding one, of a type known
// at run time.
class AnyObjectRef {
public:
    AnyObjectRef() = default;
    AnyObjectRef(const AnyObjectRef&) = delete;
    AnyObjectRef& operator=(const AnyObjectRef&) = delete;
    ~AnyObjectRef() {
        if (link_ != found_) Py_XDECREF(reinterpret_cast<PyObject*>(link_));
        Py_XDECREF(reinterpret_cast<PyObject*>(found_));
    }

    static bool Test(PyObject* obj, TypeInfo* expected);
    // Null for None; false with the Python error set.
    bool Load(PyObject* obj, const Ctx& ctx, const std::string& (*text)(), bool refuseNone, TypeInfo* expected,
              bool allowDead);

    void* address() const { return ptr_; }
    Handle* link() const { return link_; }
    // False once the object died, or was destroyed through its handle,
    // since the conversion.
    bool Alive() const { return !link_ || (link_->ptr == raw_ && link_->id.Alive()); }
    Handle* DeadLink() const { return Alive() ? nullptr : link_; }

private:
    void* ptr_ = nullptr;
    void* raw_ = nullptr;  // the link's address at the conversion
    Handle* found_ = nullptr;
    Handle* link_ = nullptr;  // a reference of its own: the chain may change while the call waits
};

template <class T>
class ObjectRef : public AnyObjectRef {
public:
    static bool Test(PyObject* obj) { return AnyObjectRef::Test(obj, TypeOf<std::remove_const_t<T>>()); }
    bool Load(PyObject* obj, const Ctx& ctx, const std::string& (*text)(), bool refuseNone, bool allowDead = false) {
        return AnyObjectRef::Load(obj, ctx, text, refuseNone, TypeOf<std::remove_const_t<T>>(), allowDead);
    }
    T* ptr() const { return static_cast<T*>(address()); }
};

template <class T>
const std::string& PointerText() {
    static const std::string text = TextOf<std::remove_const_t<T>>() + (std::is_const<T>::value ? " const *" : " *");
    return text;
}
template <class T>
const std::string& ReferenceText() {
    static const std::string text = TextOf<std::remove_const_t<T>>() + (std::is_const<T>::value ? " const &" : " &");
    return text;
}
template <class T>
const std::string& ValueText() {
    static const std::string text = TextOf<T>();
    return text;
}

// Integers: a Python int within [Min, Max]; bool is an int.
template <class I>
bool ReadInteger(PyObject* obj, long long min, long long max, I* out, bool* overflow) {
    *overflow = false;
    if (!PyLong_Check(obj)) return false;
    int over = 0;
    long long v = PyLong_AsLongLongAndOverflow(obj, &over);
    if (over || v < min || v > max) {
        *overflow = true;
        return false;
    }
    *out = static_cast<I>(v);
    return true;
}

}  // namespace detail

// ---- objects ----

template <class C>
struct Arg<Self<C>> {
    static bool Test(PyObject* obj) { return obj != Py_None && detail::ObjectRef<C>::Test(obj); }
    bool Convert(PyObject* obj, const Ctx& ctx) { return ref.Load(obj, ctx, &Text, true); }
    C* Get() const { return ref.ptr(); }
    bool Alive() const { return ref.Alive(); }
    Handle* DeadLink() const { return ref.DeadLink(); }
    static const std::string& Text() { return detail::PointerText<C>(); }
    detail::ObjectRef<C> ref;
};

template <class C>
struct Arg<This<C>> : Arg<Self<C>> {
    This<C> Get() const { return {this->ref.ptr()}; }
};

template <class T>
struct Arg<T*, std::enable_if_t<kIsLibraryClass<T>>> {
    static bool Test(PyObject* obj) { return detail::ObjectRef<T>::Test(obj); }
    bool Convert(PyObject* obj, const Ctx& ctx) { return ref.Load(obj, ctx, &Text, false); }
    T* Get() const { return ref.ptr(); }
    bool Alive() const { return ref.Alive(); }
    Handle* DeadLink() const { return ref.DeadLink(); }
    static const std::string& Text() { return detail::PointerText<T>(); }
    detail::ObjectRef<T> ref;
};

constexpr std::size_t kNoElement = static_cast<std::size_t>(-1);

// Elements of a list of object pointers must be set, and their objects
// alive when the call runs (DeadElementOf).
template <class T>
bool CheckElements(const T&, const Ctx&, const std::string&) {
    return true;
}
template <class E, class A>
bool CheckElements(const std::vector<E*, A>& list, const Ctx& ctx, const std::string& text) {
    if (ctx.nullElements) return true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) {
            PyErr_Format(PyExc_TypeError, "in method '%s', argument %d of type '%s': element %zu is None",
                         ctx.function, ctx.position, TypeTextFor(ctx, text), i);
            return false;
        }
    }
    return true;
}

// The first element of a list of client objects whose object died since it
// was put in the list, or kNoElement. Runs under the library lock.
template <class T>
std::size_t DeadElementOf(const T&) {
    return kNoElement;
}
template <class E, class A>
std::size_t DeadElementOf(const std::vector<E*, A>& list) {
    if constexpr (std::is_class<E>::value && std::is_base_of<API::AbstractObject, E>::value) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const API::CountedInstance* counted = list[i];
            if (counted && !ListStamps::Alive(&list, i, counted)) return i;
        }
    }
    return kNoElement;
}

template <class T>
struct Arg<T&, std::enable_if_t<kIsLibraryClass<T>>> {
    // None is no object to refer to: it rules an overload out.
    static bool Test(PyObject* obj) { return obj != Py_None && detail::ObjectRef<T>::Test(obj); }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        checkElements = !ctx.nullElements;
        return ref.Load(obj, ctx, &Text, true) && CheckElements(*ref.ptr(), ctx, Text());
    }
    T& Get() const { return *ref.ptr(); }
    bool Alive() const { return ref.Alive(); }
    Handle* DeadLink() const { return ref.DeadLink(); }
    std::size_t DeadElement() const { return checkElements ? DeadElementOf(*ref.ptr()) : kNoElement; }
    static const std::string& Text() { return detail::ReferenceText<T>(); }
    detail::ObjectRef<T> ref;
    bool checkElements = false;
};

template <class T>
struct Arg<ByValue<T>> : Arg<T> {
    ByValue<T> Get() const { return ByValue<T>{Arg<T>::Get()}; }
};

template <class T>
struct Arg<Removed<T>> {
    static bool Test(PyObject* obj) { return obj != Py_None && detail::ObjectRef<T>::Test(obj); }
    bool Convert(PyObject* obj, const Ctx& ctx) { return ref.Load(obj, ctx, &Text, true, true); }
    // Read under the library lock, right before the call.
    Removed<T> Get() const { return Removed<T>{ref.Alive() ? ref.ptr() : nullptr}; }
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() { return detail::ReferenceText<T>(); }
    detail::ObjectRef<T> ref;
};

// A class by value: copied out of its handle.
template <class T>
struct Arg<T, std::enable_if_t<kIsLibraryClass<T> && !std::is_const<T>::value>> {
    static bool Test(PyObject* obj) { return obj != Py_None && detail::ObjectRef<T>::Test(obj); }
    bool Convert(PyObject* obj, const Ctx& ctx) { return ref.Load(obj, ctx, &Text, true); }
    const T& Get() const { return *ref.ptr(); }
    bool Alive() const { return ref.Alive(); }
    Handle* DeadLink() const { return ref.DeadLink(); }
    static const std::string& Text() { return detail::ValueText<T>(); }
    detail::ObjectRef<const T> ref;
};

template <class T>
struct Arg<Owned<T>> {
    static bool Test(PyObject* obj) { return detail::ObjectRef<T>::Test(obj); }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        if (!ref.Load(obj, ctx, &Text, false, true)) return false;
        value.ptr = ref.ptr();
        value.link = ref.link();
        if (value.link) {
            value.owned = value.link->own != 0;
            value.link->own = 0;
        }
        return true;
    }
    const Owned<T>& Get() const { return value; }
    // A borrowed handle whose object died is only disowned.
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() { return detail::PointerText<T>(); }
    detail::ObjectRef<T> ref;
    Owned<T> value;
};

template <>
struct Arg<Object> {
    static bool Test(PyObject*) { return true; }
    bool Convert(PyObject* o, const Ctx&) {
        obj = o;
        return true;
    }
    Object Get() const { return Object{obj}; }
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() {
        static const std::string text = "PyObject *";
        return text;
    }
    PyObject* obj = nullptr;
};

// ---- integers and enumerations ----

namespace detail {

// A Python int within the range of I (enumerations: a signed 32-bit int).
template <class I>
struct IntegerValue {
    // Enumerations read as 32-bit integers and keep only their own width.
    using Wire = std::conditional_t<std::is_enum<I>::value, int32_t,
                                    std::conditional_t<std::is_unsigned<I>::value, uint32_t,
                                                       std::conditional_t<(sizeof(I) > 4), int64_t, int32_t>>>;
    static_assert(!std::is_unsigned<I>::value || sizeof(I) >= 4 || std::is_enum<I>::value,
                  "small unsigned parameters are not offered to scripts");
    static bool Test(PyObject* obj) {
        Wire w;
        bool overflow;
        return ReadInteger(obj, kMin, kMax, &w, &overflow);
    }
    bool Convert(PyObject* obj, const Ctx& ctx, const std::string& text) {
        Wire w;
        bool overflow;
        if (!ReadInteger(obj, kMin, kMax, &w, &overflow)) {
            if (PyErr_Occurred()) PyErr_Clear();
            ArgumentError(overflow ? PyExc_OverflowError : PyExc_TypeError, ctx, text);
            return false;
        }
        if constexpr (std::is_enum<I>::value)
            value = static_cast<I>(static_cast<std::underlying_type_t<I>>(w));
        else
            value = static_cast<I>(w);
        return true;
    }
    static constexpr long long kMin = static_cast<long long>(std::numeric_limits<Wire>::min());
    static constexpr long long kMax = static_cast<long long>(std::numeric_limits<Wire>::max());
    I value{};
};

template <class H, class = void>
struct HasDeadElementOf : std::false_type {};
template <class H>
struct HasDeadElementOf<H, std::void_t<decltype(std::declval<const H&>().DeadElement())>> : std::true_type {};

}  // namespace detail

// A plain integer parameter does not say how the library declares it.
template <class I>
struct Arg<I, std::enable_if_t<std::is_integral<I>::value && !std::is_same<I, bool>::value &&
                               !std::is_same<I, unsigned char>::value>> {
    static_assert(sizeof(I) == 0,
                  "name the declared type of this integer parameter: Int, Int32, UInt32, UnsignedInt, Int64, "
                  "StdInt64, LongLong, SizeT or StdSizeT");
};

// An enumeration, named as the library declares it.
template <class E>
struct Arg<E, std::enable_if_t<std::is_enum<E>::value>> {
    static bool Test(PyObject* obj) { return detail::IntegerValue<E>::Test(obj); }
    bool Convert(PyObject* obj, const Ctx& ctx) { return integer.Convert(obj, ctx, Text()); }
    E Get() const { return integer.value; }
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() {
        static const std::string text = ReadableName<E>();
        return text;
    }
    detail::IntegerValue<E> integer;
};

// A parameter with its declared spelling: an integer of T's range, or T's
// own conversion with every message naming `Name`.
template <class T, const char* Name>
struct Arg<Declared<T, Name>> {
    static constexpr bool kInteger = std::is_integral<T>::value && !std::is_same<T, bool>::value;
    using Inner = std::conditional_t<kInteger, detail::IntegerValue<T>, Arg<T>>;
    static bool Test(PyObject* obj) { return Inner::Test(obj); }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        Ctx named = ctx;
        named.declared = Name;
        if constexpr (kInteger)
            return inner.Convert(obj, named, Text());
        else
            return inner.Convert(obj, named);
    }
    Declared<T, Name> Get() const {
        if constexpr (kInteger)
            return Declared<T, Name>{inner.value};
        else
            return Declared<T, Name>{inner.Get()};
    }
    bool Alive() const { return true; }
    Handle* DeadLink() const {
        if constexpr (kInteger)
            return nullptr;
        else
            return inner.DeadLink();
    }
    // A list of client objects: its first element whose object died.
    std::size_t DeadElement() const {
        if constexpr (detail::HasDeadElementOf<Inner>::value)
            return inner.DeadElement();
        else
            return kNoElement;
    }
    static const std::string& Text() {
        static const std::string text = Name;
        return text;
    }
    Inner inner;
};

template <>
struct Arg<bool> {
    static bool Test(PyObject* obj) { return obj == Py_True || obj == Py_False; }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        if (!Test(obj)) {
            ArgumentError(PyExc_TypeError, ctx, Text());
            return false;
        }
        value = obj == Py_True;
        return true;
    }
    bool Get() const { return value; }
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() {
        static const std::string text = "bool";
        return text;
    }
    bool value = false;
};

// ---- texts ----

namespace detail {

// A str as UTF-8, or the address of a text-pointer handle. False when `obj`
// is neither, or a str without a UTF-8 form (lone surrogates).
bool ReadText(PyObject* obj, const char** data, Py_ssize_t* size);
bool IsText(PyObject* obj);

enum class NoneRule { Null, NullReference, Refuse };

template <NoneRule Rule>
struct TextArg {
    static bool Test(PyObject* obj) { return obj == Py_None || IsText(obj); }
    bool Load(PyObject* obj, const Ctx& ctx, const std::string& text) {
        if (obj == Py_None) {
            if (Rule == NoneRule::Null) return true;
            if (Rule == NoneRule::NullReference)
                NullReferenceError(ctx, text);
            else
                ArgumentError(PyExc_TypeError, ctx, text);
            return false;
        }
        if (!ReadText(obj, &data, &size)) {
            if (!PyErr_Occurred()) ArgumentError(PyExc_TypeError, ctx, text);
            return false;
        }
        return true;
    }
    const char* data = nullptr;
    Py_ssize_t size = 0;
};

}  // namespace detail

template <>
struct Arg<const char*> {
    static bool Test(PyObject* obj) { return detail::TextArg<detail::NoneRule::Null>::Test(obj); }
    bool Convert(PyObject* obj, const Ctx& ctx) { return text.Load(obj, ctx, Text()); }
    const char* Get() const { return text.data; }
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() {
        static const std::string t = "char const *";
        return t;
    }
    detail::TextArg<detail::NoneRule::Null> text;
};

template <>
struct Arg<const std::string&> {
    static bool Test(PyObject* obj) { return detail::TextArg<detail::NoneRule::NullReference>::Test(obj); }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        if (!text.Load(obj, ctx, Text())) return false;
        value.assign(text.data, static_cast<std::size_t>(text.size));
        return true;
    }
    const std::string& Get() const { return value; }
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() {
        static const std::string t = "std::string const &";
        return t;
    }
    detail::TextArg<detail::NoneRule::NullReference> text;
    std::string value;
};

template <>
struct Arg<std::string> {
    static bool Test(PyObject* obj) { return detail::TextArg<detail::NoneRule::Refuse>::Test(obj); }
    bool Convert(PyObject* obj, const Ctx& ctx) {
        if (!text.Load(obj, ctx, Text())) return false;
        value.assign(text.data, static_cast<std::size_t>(text.size));
        return true;
    }
    std::string Get() const { return value; }
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    static const std::string& Text() {
        static const std::string t = "std::string";
        return t;
    }
    detail::TextArg<detail::NoneRule::Refuse> text;
    std::string value;
};

// A `const std::string&` parameter of an overload whose test refuses None:
// with no overload taking None, the function raises its overload message
// rather than the null reference of its text overload.
struct TextNotNone {
    const std::string& value;
    operator const std::string&() const { return value; }
};
template <>
struct IsMarker<TextNotNone> : std::true_type {};

template <>
struct Arg<TextNotNone> : Arg<const std::string&> {
    static bool Test(PyObject* obj) { return obj != Py_None && Arg<const std::string&>::Test(obj); }
    TextNotNone Get() const { return TextNotNone{value}; }
};

}  // namespace py
}  // namespace kestrix
