// Flat functions: from a callable (member function pointer, function
// pointer or captureless lambda) to a Python C function.
//
// A row's callable is a list of overloads; an overload with trailing defaults
// gives one candidate per accepted count, the full form first. The calling
// convention follows: one candidate without parameters takes none, one
// candidate with one parameter takes the object itself, everything else
// takes a tuple. A call checks the count, picks the first candidate of that
// count whose arguments all pass their tests, converts them, runs the
// library under LibraryMutex(), wraps the result and hands what the library
// logged meanwhile to Python's logging (LogBridge.h). A row's argument counts
// (Arity) are what the runtime module's flat_arity(function) answers.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "python/runtime/Convert.h"
#include "python/runtime/LogBridge.h"
#include "python/runtime/Signals.h"
#include "rpc/ForbidWait.h"

namespace kestrix {
namespace py {

// Row flags.
enum : unsigned {
    kWait = 0,           // may wait on a server: the interpreter lock is released for the call
    kLocal = 1u << 0,    // computes locally: keeps the interpreter lock when the library is free
    kNoLibrary = 1u << 1,  // touches only Python objects (hooks)
    kNew = 1u << 2,      // constructor: the result is a bare owned handle
    kTuple = 1u << 3,    // a vector of objects comes back as a tuple of borrowed instances
    kOperator = 1u << 4,  // a TypeError becomes NotImplemented
    kContainer = 1u << 5,  // out_of_range -> IndexError, invalid_argument -> ValueError
    // computes locally with both the interpreter lock and the library lock
    // held: changes or destroys what other threads read under either lock
    // (lists a library call may be walking, values an argument conversion
    // copies), possibly using Python objects (iterators) on the way
    kBothLocks = 1u << 6,
    // the borrowed result is a part of the instance (a reference into it):
    // its handle carries the instance's identity and dies with it
    kPart = 1u << 7,
};

// The argument counts a flat function takes, the instance included: the
// fewest (every trailing default left out, or the shortest overload) and
// the most (the longest overload, no default left out); and whether the
// first argument of the longest overload is the instance (a class's static
// function takes none).
struct Arity {
    unsigned fewest;
    unsigned most;
    bool instance;
};

// The flags of a destructor row: one that computes locally holds both locks.
constexpr unsigned DestroyFlags(unsigned flags) {
    return (flags & kLocal) != 0 ? (flags & ~unsigned(kLocal)) | kBothLocks : flags;
}

template <class... T>
struct TypeList {
    static constexpr std::size_t size = sizeof...(T);
};

// ---- callables ----

template <class R, class... P>
struct SignatureOf {
    using Result = R;
    using Params = TypeList<P...>;
};

template <class F, class = void>
struct Callable;

template <class L, class R, class... P>
SignatureOf<R, P...> ClosureSignature(R (L::*)(P...) const);
template <class L, class R, class... P>
SignatureOf<R, P...> ClosureSignature(R (L::*)(P...) const noexcept);

template <class F>
struct Callable<F, std::enable_if_t<std::is_class<F>::value>> : decltype(ClosureSignature(&F::operator())) {};
template <class R, class... P>
struct Callable<R (*)(P...)> : SignatureOf<R, P...> {};
template <class R, class... P>
struct Callable<R (*)(P...) noexcept> : SignatureOf<R, P...> {};
template <class R, class C, class... P>
struct Callable<R (C::*)(P...)> : SignatureOf<R, Self<C>, P...> {};
template <class R, class C, class... P>
struct Callable<R (C::*)(P...) const> : SignatureOf<R, Self<const C>, P...> {};
template <class R, class C, class... P>
struct Callable<R (C::*)(P...) noexcept> : SignatureOf<R, Self<C>, P...> {};
template <class R, class C, class... P>
struct Callable<R (C::*)(P...) const noexcept> : SignatureOf<R, Self<const C>, P...> {};

// A member function of a base class called on a D, so that its row takes
// (and names) a D as the instance: As<API::History, &API::History::Clear>.
// The base is reached by a derived-to-base conversion of the instance.
template <class D, class F, F f>
struct Rebased;
template <class D, class R, class B, class... P, R (B::*f)(P...) const>
struct Rebased<D, R (B::*)(P...) const, f> {
    R operator()(This<const D> self, P... args) const { return (static_cast<const B*>(self.p)->*f)(args...); }
};
template <class D, class R, class B, class... P, R (B::*f)(P...)>
struct Rebased<D, R (B::*)(P...), f> {
    R operator()(This<D> self, P... args) const { return (static_cast<B*>(self.p)->*f)(args...); }
};
template <class D, auto F>
constexpr Rebased<D, decltype(F), F> As{};

// ---- overload sets: Defaults, Overloads, Spec(...) ----

template <class F, class... D>
struct Overload {
    F f;
    std::tuple<D...> defaults;
    using Sig = Callable<F>;
    static constexpr std::size_t kParams = Sig::Params::size;
    static constexpr std::size_t kDefaults = sizeof...(D);
    static_assert(kDefaults <= kParams, "more defaults than parameters");
};

// A row's overloads, and how the overload message writes each candidate's
// prototype: the qualified name of what it calls (`head`, or `headOf` the
// row's name; else the row's name, or for a constructor the class's), and
// whether the first parameter is the instance even when it is no Self or
// This (the list types' own rows).
template <class... O>
struct OverloadSet {
    std::tuple<O...> items;
    const char* head = nullptr;
    std::string (*headOf)(const char* row) = nullptr;
    bool instanceFirst = false;
};

template <class F, class... D>
constexpr Overload<F, D...> Defaults(F f, D... d) {
    return Overload<F, D...>{f, std::tuple<D...>(d...)};
}

template <class F>
constexpr Overload<F> AsOverload(F f) {
    return Overload<F>{f, {}};
}
template <class F, class... D>
constexpr Overload<F, D...> AsOverload(Overload<F, D...> o) {
    return o;
}

template <class... F>
constexpr auto Overloads(F... f) {
    return OverloadSet<decltype(AsOverload(f))...>{std::make_tuple(AsOverload(f)...)};
}

template <class F>
constexpr auto Spec(F f) {
    return Overloads(f);
}
template <class... O>
constexpr OverloadSet<O...> Spec(OverloadSet<O...> s) {
    return s;
}

// The overloads of a row named in prototypes as `head` ("API::Kestrix::ServerAdd").
template <class F>
constexpr auto Named(const char* head, F f) {
    auto s = Spec(f);
    s.head = head;
    return s;
}

// The overloads of a row named in prototypes by `headOf`, whose first
// parameter is the instance when `instanceFirst` (the list types' rows).
template <class F>
constexpr auto Headed(std::string (*headOf)(const char* row), bool instanceFirst, F f) {
    auto s = Spec(f);
    s.headOf = headOf;
    s.instanceFirst = instanceFirst;
    return s;
}

// The callables of the named-method rows (KX_METHOD, KX_INHERITED,
// KX_OVERLOADED in Rows.h): each takes the class and the member once, so the
// row's name and the bound method cannot disagree.
template <class T, class C>
C ClassOfMember(T C::*);

// A class's own method (or static member function), with optional trailing
// defaults.
template <class C, auto F, class... D>
constexpr auto BindMethod(D... d) {
    if constexpr (std::is_member_function_pointer<decltype(F)>::value)
        static_assert(std::is_same<decltype(ClassOfMember(F)), C>::value,
                      "the method is inherited: bind it with KX_INHERITED");
    if constexpr (sizeof...(D) == 0)
        return F;
    else
        return Defaults(F, d...);
}

// A method a class inherits, called on (and naming) the class: As<C, F>.
template <class C, auto F, class... D>
constexpr auto BindInherited(D... d) {
    using B = decltype(ClassOfMember(F));
    static_assert(!std::is_same<B, C>::value && std::is_base_of<B, C>::value,
                  "the method is the class's own: bind it with KX_METHOD");
    if constexpr (sizeof...(D) == 0)
        return As<C, F>;
    else
        return Defaults(As<C, F>, d...);
}

// A method a class declares or inherits, or a method of an interface the
// class implements, called on (and naming) the class: rows that classes
// share whichever way each has the method.
template <class C, auto F>
constexpr auto BindMember() {
    using B = decltype(ClassOfMember(F));
    static_assert(std::is_base_of<B, C>::value, "the method is not one of the class");
    return As<C, F>;
}

// A signature as a row declares it (Declared and Removed parameters) and
// as the library's method has it.
template <class P>
struct RawParam {
    using type = P;
};
template <class T, const char* Name>
struct RawParam<Declared<T, Name>> {
    using type = T;
};
template <class T>
struct RawParam<Removed<T>> {
    using type = T&;
};
template <class T>
struct RawParam<ByValue<T>> {
    using type = const T&;
};
template <>
struct RawParam<TextNotNone> {
    using type = const std::string&;
};
template <class S>
struct RawSignature;
template <class R, class... P>
struct RawSignature<R(P...)> {
    using type = R(typename RawParam<P>::type...);
};
template <class R, class... P>
struct RawSignature<R(P...) const> {
    using type = R(typename RawParam<P>::type...) const;
};

template <class M>
struct MemberConst : std::false_type {};
template <class R, class B, class... P>
struct MemberConst<R (B::*)(P...) const> : std::true_type {};

template <class S>
struct SignatureConst : std::false_type {};
template <class R, class... P>
struct SignatureConst<R(P...) const> : std::true_type {};
template <class S>
struct WithConst;
template <class R, class... P>
struct WithConst<R(P...)> {
    using type = R(P...) const;
};

template <class P>
struct IsRemoved : std::false_type {};
template <class T>
struct IsRemoved<Removed<T>> : std::true_type {};

// A method of C, or of its base that M belongs to, called through the
// parameters the row declares, which name themselves in messages:
// Declared<T, Name> passes its T, Removed<T> its object; a Removed object
// no longer there skips the call. The instance is const when the row's
// signature S is, and is converted to the base before the call, as As does.
template <class C, class M, class S, bool Const = SignatureConst<S>::value>
struct DeclaredMember;
template <class C, class M, class R, class... P, bool Const>
struct DeclaredMember<C, M, R(P...), Const> {
    M f;
    using Instance = std::conditional_t<Const, const C, C>;
    using Base = std::conditional_t<MemberConst<M>::value, const decltype(ClassOfMember(M())), decltype(ClassOfMember(M()))>;
    R operator()(This<Instance> self, P... args) const {
        if constexpr ((IsRemoved<P>::value || ...)) {
            if ((Gone(args) || ...)) return R();
        }
        return (static_cast<Base*>(self.p)->*f)(Pass(args)...);
    }
    template <class A>
    static bool Gone(const A& a) {
        if constexpr (IsRemoved<A>::value)
            return a.p == nullptr;
        else
            return false;
    }
    template <class A>
    static decltype(auto) Pass(A& a) {
        if constexpr (IsRemoved<A>::value)
            return (*a.p);
        else
            return (a);
    }
};
template <class C, class M, class R, class... P>
struct DeclaredMember<C, M, R(P...) const, true> : DeclaredMember<C, M, R(P...), true> {};

// One overload per signature S of a method (declared parameter types
// allowed): `pick` casts the method to the member pointer type it is given.
template <class C, class... S, class Pick>
constexpr auto BindOverloads(Pick pick) {
    return Overloads(DeclaredMember<C, typename RawSignature<S>::type C::*, S>{
        pick(static_cast<typename RawSignature<S>::type C::*>(nullptr))}...);
}

// One method through its declared signature S, a member of C or of its
// base B (an interface C implements). A signature without const also
// takes a const method, called on an instance the row names non-const.
template <class C, class S, class B = C, class Pick>
constexpr auto BindDeclared(Pick pick) {
    static_assert(std::is_base_of<B, C>::value, "the interface is not one of the class");
    using Exact = typename RawSignature<S>::type B::*;
    if constexpr (std::is_invocable<Pick, Exact>::value || SignatureConst<S>::value) {
        return DeclaredMember<C, Exact, S>{pick(static_cast<Exact>(nullptr))};
    } else {
        using Const = typename RawSignature<typename WithConst<S>::type>::type B::*;
        return DeclaredMember<C, Const, S>{pick(static_cast<Const>(nullptr))};
    }
}

// Trailing defaults given ahead of the callable they apply to (KX_TYPED).
template <class... D>
struct DefaultValues {
    std::tuple<D...> values;
    template <class F>
    constexpr auto Apply(F f) const {
        if constexpr (sizeof...(D) == 0)
            return f;
        else
            return std::apply([f](auto... d) { return Defaults(f, d...); }, values);
    }
};
template <class... D>
constexpr DefaultValues<D...> TrailingDefaults(D... d) {
    return DefaultValues<D...>{std::tuple<D...>(d...)};
}

// Makes a library object for new_<Class>.
template <class T, class... A>
T* Construct(A... a) {
    return new T(std::forward<A>(a)...);
}

template <class T>
struct IsObjectVector : std::false_type {};
template <class E, class A>
struct IsObjectVector<std::vector<E*, A>> : std::true_type {
    using Element = E;
};

// A vector of client object pointers: its elements have identities.
template <class T, class = void>
struct IsClientVector : std::false_type {};
template <class T>
struct IsClientVector<T, std::enable_if_t<IsObjectVector<T>::value>>
    : std::bool_constant<std::is_class<typename IsObjectVector<T>::Element>::value &&
                         std::is_base_of<API::AbstractObject, std::remove_const_t<typename IsObjectVector<T>::Element>>::value> {};

// The destroy function: deletes only what the handle owned, and only while
// it lives (a client object's owner in the library may have deleted it).
template <class T>
void Destroy(Owned<T> o) {
    if (o.owned && o.ptr && (!o.link || o.link->id.Alive())) {
        if constexpr (IsClientVector<T>::value) ListStamps::Forget(o.ptr);
        delete o.ptr;
        o.link->ptr = nullptr;
    }
}

// The destroy function of an object the library owns: the handle is only
// disowned (by the argument conversion), the object stays.
template <class T>
void Disown(Owned<T>) {}

// ---- results ----

template <class R, unsigned Flags, class = void>
struct Result {
    static_assert(sizeof(R) == 0, "no result conversion for this type");
};

template <unsigned Flags>
struct Result<void, Flags> {
    template <class F>
    void Run(F&& f) {
        f();
    }
    PyObject* Wrap() { Py_RETURN_NONE; }
};

template <unsigned Flags>
struct Result<bool, Flags> {
    template <class F>
    void Run(F&& f) {
        value = f();
    }
    PyObject* Wrap() { return PyBool_FromLong(value); }
    bool value = false;
};

template <class I, unsigned Flags>
struct Result<I, Flags, std::enable_if_t<(std::is_integral<I>::value && !std::is_same<I, bool>::value) || std::is_enum<I>::value>> {
    template <class F>
    void Run(F&& f) {
        value = f();
    }
    PyObject* Wrap() {
        if constexpr (std::is_enum<I>::value)
            return PyLong_FromLong(static_cast<long>(value));
        else if constexpr (std::is_unsigned<I>::value)
            return PyLong_FromUnsignedLongLong(static_cast<unsigned long long>(value));
        else
            return PyLong_FromLongLong(static_cast<long long>(value));
    }
    I value{};
};

template <class D, unsigned Flags>
struct Result<D, Flags, std::enable_if_t<std::is_floating_point<D>::value>> {
    template <class F>
    void Run(F&& f) {
        value = f();
    }
    PyObject* Wrap() { return PyFloat_FromDouble(static_cast<double>(value)); }
    D value{};
};

PyObject* TextResult(const char* data, std::size_t size);

template <unsigned Flags>
struct Result<std::string, Flags> {
    template <class F>
    void Run(F&& f) {
        value = f();
    }
    PyObject* Wrap() { return TextResult(value.data(), value.size()); }
    std::string value;
};

template <unsigned Flags>
struct Result<const char*, Flags> {
    template <class F>
    void Run(F&& f) {
        value = f();
    }
    PyObject* Wrap() {
        if (!value) Py_RETURN_NONE;
        return TextResult(value, std::char_traits<char>::length(value));
    }
    const char* value = nullptr;
};

template <unsigned Flags>
struct Result<Object, Flags> {
    template <class F>
    void Run(F&& f) {
        value = f().obj;
    }
    PyObject* Wrap() { return value; }  // the callable returns a new reference
    PyObject* value = nullptr;
};

// A borrowed object (pointer or reference), or a new owned one (kNew); a
// client object's handle carries its identity either way.
template <class T, unsigned Flags>
struct ObjectResult {
    template <class F>
    void Run(F&& f) {
        if constexpr (std::is_pointer<decltype(f())>::value)
            ptr = const_cast<T*>(f());
        else
            ptr = const_cast<T*>(&f());
        id = IdentityFor<T>(ptr);
    }
    // kPart: the result lives exactly as long as `owner`.
    void PartOf(Identity owner) { id = owner; }
    PyObject* Wrap() {
        if (!ptr) Py_RETURN_NONE;
        PyObject* h = NewHandle(ptr, TypeOf<T>(), (Flags & kNew) != 0, id);
        if (!h || (Flags & kNew)) return h;
        return WrapHandle(h);
    }
    T* ptr = nullptr;
    Identity id;
};

template <class T, unsigned Flags>
struct Result<T*, Flags, std::enable_if_t<std::is_class<T>::value>> : ObjectResult<std::remove_const_t<T>, Flags> {};
template <class T, unsigned Flags>
struct Result<T&, Flags, std::enable_if_t<std::is_class<T>::value && !std::is_same<T, const std::string>::value>>
    : ObjectResult<std::remove_const_t<T>, Flags> {};

// A text returned by reference: copied out like a text returned by value.
template <unsigned Flags>
struct Result<const std::string&, Flags> : Result<std::string, Flags> {};

// Result types with a conversion of their own, not copied as values.
template <class T>
struct OwnResult : std::false_type {};

// A value: a heap copy owned by Python.
template <class T, unsigned Flags>
struct Result<T, Flags,
              std::enable_if_t<std::is_class<T>::value && !std::is_same<T, std::string>::value &&
                               !std::is_same<T, Object>::value && !OwnResult<T>::value &&
                               !(IsObjectVector<T>::value && (Flags & kTuple))>> {
    template <class F>
    void Run(F&& f) {
        value.reset(new T(f()));
        if constexpr (IsClientVector<T>::value) {
            ids.reserve(value->size());
            for (auto* p : *value) ids.push_back(IdentityFor(p));
        }
    }
    PyObject* Wrap() {
        PyObject* h = NewHandle(value.get(), TypeOf<T>(), true);
        if (!h) return nullptr;
        if constexpr (IsClientVector<T>::value) ListStamps::Assign(value.get(), std::move(ids));
        value.release();
        return WrapHandle(h);
    }
    std::unique_ptr<T> value;
    std::vector<Identity> ids;  // of a list of client objects, taken while they lived
};

// Borrowed objects as a Python tuple.
template <class T, unsigned Flags>
struct Result<T, Flags, std::enable_if_t<IsObjectVector<T>::value && (Flags & kTuple)>> {
    using E = std::remove_const_t<typename IsObjectVector<T>::Element>;
    template <class F>
    void Run(F&& f) {
        auto list = f();
        items.reserve(list.size());
        ids.reserve(list.size());
        for (auto* p : list) {
            items.push_back(const_cast<E*>(p));
            ids.push_back(IdentityFor<E>(p));
        }
    }
    PyObject* Wrap() {
        PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(items.size()));
        if (!tuple) return nullptr;
        for (std::size_t i = 0; i < items.size(); ++i) {
            PyObject* item;
            if (!items[i]) {
                item = Py_NewRef(Py_None);
            } else {
                PyObject* h = NewHandle(items[i], TypeOf<E>(), false, ids[i]);
                item = h ? WrapHandle(h) : nullptr;
            }
            if (!item) {
                Py_DECREF(tuple);
                return nullptr;
            }
            PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), item);
        }
        return tuple;
    }
    std::vector<E*> items;
    std::vector<Identity> ids;
};

// ---- the call ----

void DeadObjectAtCall(const char* function, int position, Handle* link);
void DeadElementAtCall(const char* function, int position, const std::string& typeText, std::size_t element);
void ContainerException(std::exception_ptr error) noexcept;

template <class H, class = void>
struct HasDeadElement : std::false_type {};
template <class H>
struct HasDeadElement<H, std::void_t<decltype(std::declval<const H&>().DeadElement())>> : std::true_type {};

// The first argument whose object, or an element of whose list, died.
struct Death {
    Handle* link = nullptr;
    std::size_t element = kNoElement;
    const std::string& (*text)() = nullptr;  // the list's type, for a dead element
    int position = 0;
    explicit operator bool() const { return link || text; }

    template <class H>
    void Check(const H& holder, int at) {
        if (*this) return;
        if ((link = holder.DeadLink())) {
            position = at;
            return;
        }
        if constexpr (HasDeadElement<H>::value) {
            std::size_t i = holder.DeadElement();
            if (i != kNoElement) {
                element = i;
                text = &H::Text;
                position = at;
            }
        }
    }
    // With the interpreter lock held.
    void Raise(const char* name) const {
        if (link)
            DeadObjectAtCall(name, position, link);
        else
            DeadElementAtCall(name, position, text(), element);
    }
};

template <class R, unsigned Flags, class Invoke, class Holders, std::size_t... I>
PyObject* CallLibrary(const char* name, Invoke&& invoke, Holders& holders, std::index_sequence<I...>) {
    Result<R, Flags> result;
    std::exception_ptr error;
    Death dead;
    auto run = [&]() {
        result.Run(invoke);
        if constexpr ((Flags & kPart) != 0) result.PartOf(IdentityFor(std::get<0>(holders).ref.ptr()));
    };
    auto body = [&]() noexcept {
        // Objects may have died while this thread waited for the library:
        // they are tested here, under the lock, at the moment of use.
        (dead.Check(std::get<I>(holders), int(I) + 1), ...);
        if (dead) return;
        try {
            if constexpr (Orvanta::RPC::kWaitsChecked && (Flags & (kLocal | kNoLibrary | kBothLocks)) != 0) {
                // A row that keeps the interpreter lock must not wait on a server.
                Orvanta::RPC::ForbidWaitScope scope(name);
                try {
                    run();
                } catch (...) {
                    error = std::current_exception();
                }
                if (!scope.violation().empty())
                    error = std::make_exception_ptr(Orvanta::RPC::WaitForbidden(scope.violation()));
            } else {
                run();
            }
        } catch (...) {
            error = std::current_exception();
        }
    };
    if constexpr ((Flags & kNoLibrary) != 0) {
        body();
    } else if constexpr ((Flags & (kLocal | kBothLocks)) != 0) {
        // The interpreter lock is let go only while the library is busy,
        // and taken again after the library lock, as a waiting call does.
        // A signal handler that raises meanwhile ends the wait (Signals.h).
        std::unique_lock<std::timed_mutex> lock(LibraryMutex(), std::defer_lock);
        if (!LockWithSignals(lock)) return nullptr;
        body();
    } else {
        // A signal handler that raises during a wait for the library or on
        // a server ends the call with its exception (Signals.h).
        PyThreadState* saved = nullptr;
        SignalWatch watch(&saved);
        saved = PyEval_SaveThread();
        {
            std::unique_lock<std::timed_mutex> lock(LibraryMutex(), std::defer_lock);
            if (watch.Acquire(lock)) body();
        }
        PyEval_RestoreThread(saved);
        if (watch.Raise()) return nullptr;
    }
    if (dead) {
        dead.Raise(name);
        return nullptr;
    }
    if (error) {
        if constexpr ((Flags & kContainer) != 0)
            ContainerException(error);
        else
            SetPythonException(error);
        return nullptr;
    }
    return result.Wrap();
}

// The head a row's set gives its prototypes, or an empty text.
std::string PrototypeHead(std::string (*headOf)(const char*), const char* head, const char* row);

template <class L>
struct ToTuple;
template <class... T>
struct ToTuple<TypeList<T...>> {
    using type = std::tuple<T...>;
};

// One candidate: overload O of the set, called with its first M parameters.
template <const auto& S, std::size_t O, std::size_t M>
struct Candidate {
    using Item = std::decay_t<decltype(std::get<O>(S.items))>;
    using Sig = typename Item::Sig;
    using R = typename Sig::Result;
    static constexpr std::size_t kCount = M;

    template <std::size_t K>
    using Param = std::tuple_element_t<K, typename ToTuple<typename Sig::Params>::type>;

    template <std::size_t... K>
    static bool TestAll(PyObject* const* items, std::index_sequence<K...>) {
        return (Arg<Param<K>>::Test(items[K]) && ...);
    }
    static bool Test(PyObject* const* items) { return TestAll(items, std::make_index_sequence<M>()); }

    template <std::size_t K>
    static constexpr bool IsInstance() {
        if constexpr (K < Item::kParams)
            return InstanceOf<Param<K>>::kIs || (K == 0 && S.instanceFirst);
        else
            return false;
    }
    template <std::size_t... K>
    static std::string SignatureText(std::string text, std::index_sequence<K...>) {
        text += '(';
        bool first = true;
        ((IsInstance<K>() ? void() : (text += (first ? "" : ","), text += Arg<Param<K>>::Text(), first = false, void())),
         ...);
        text += ')';
        if constexpr (M > 0) {
            if (IsInstance<0>() && (InstanceOf<Param<0>>::kConst || ConstParam<Param<0>>::value)) text += " const";
        }
        return text;
    }
    // The candidate's prototype: what it calls, with the parameters after the instance.
    static std::string Signature(const char* name, bool constructor) {
        std::string head = PrototypeHead(S.headOf, S.head, name);
        if (head.empty()) {
            if constexpr (std::is_pointer<R>::value) {
                if (constructor) head = ConstructorName<std::remove_cv_t<std::remove_pointer_t<R>>>();
            }
            if (head.empty()) head = name;
        }
        return SignatureText(std::move(head), std::make_index_sequence<M>());
    }

    template <std::size_t... K>
    static void MarkIterablesAt(bool* want, std::index_sequence<K...>) {
        ((want[K] = want[K] || TakesIterable<Param<K>>::value), ...);
    }
    static void MarkIterables(bool* want) { MarkIterablesAt(want, std::make_index_sequence<M>()); }

    template <unsigned Flags, std::size_t... K>
    static PyObject* RunAll(const char* name, PyObject* const* items, std::index_sequence<K...> seq) {
        std::tuple<Arg<Param<K>>...> holders;
        if (!(std::get<K>(holders).Convert(items[K], Ctx{name, int(K) + 1, (Flags & kContainer) != 0}) && ...)) return nullptr;
        auto invoke = [&]() -> decltype(auto) { return InvokeWith(holders, seq, std::make_index_sequence<Item::kParams - M>()); };
        return CallLibrary<R, Flags>(name, invoke, holders, seq);
    }

    template <class H, std::size_t... K, std::size_t... D>
    static decltype(auto) InvokeWith(H& holders, std::index_sequence<K...>, std::index_sequence<D...>) {
        constexpr const auto& item = std::get<O>(S.items);
        constexpr std::size_t kFirstDefault = Item::kDefaults - (Item::kParams - M);
        return std::invoke(item.f, std::get<K>(holders).Get()..., std::get<kFirstDefault + D>(item.defaults)...);
    }

    template <unsigned Flags>
    static PyObject* Run(const char* name, PyObject* const* items) {
        return RunAll<Flags>(name, items, std::make_index_sequence<M>());
    }
};

template <class... L>
struct Concat;
template <>
struct Concat<> {
    using type = TypeList<>;
};
template <class... A>
struct Concat<TypeList<A...>> {
    using type = TypeList<A...>;
};
template <class... A, class... B, class... Rest>
struct Concat<TypeList<A...>, TypeList<B...>, Rest...> : Concat<TypeList<A..., B...>, Rest...> {};

template <const auto& S, std::size_t O>
using ItemAt = std::decay_t<decltype(std::get<O>(S.items))>;

template <const auto& S, std::size_t O, std::size_t... J>
TypeList<Candidate<S, O, ItemAt<S, O>::kParams - J>...> ItemCandidates(std::index_sequence<J...>);

template <const auto& S, std::size_t... O>
typename Concat<decltype(ItemCandidates<S, O>(std::make_index_sequence<ItemAt<S, O>::kDefaults + 1>()))...>::type
AllCandidates(std::index_sequence<O...>);

template <class... C>
constexpr std::size_t MaxCount(TypeList<C...>) {
    std::size_t m = 0;
    ((m = C::kCount > m ? C::kCount : m), ...);
    return m;
}

template <class... C>
constexpr std::size_t MinCount(TypeList<C...>) {
    std::size_t m = MaxCount(TypeList<C...>());
    ((m = C::kCount < m ? C::kCount : m), ...);
    return m;
}

// Whether the first candidate with `most` arguments takes the instance first.
template <std::size_t Most, class... C>
constexpr bool LongestTakesInstance(TypeList<C...>) {
    bool found = false, instance = false;
    ((!found && C::kCount == Most ? (found = true, instance = C::template IsInstance<0>(), 0) : 0), ...);
    return instance;
}

template <class L>
struct FirstOf;
template <class C, class... Rest>
struct FirstOf<TypeList<C, Rest...>> {
    using type = C;
};

void CountError(const char* name, bool atMost, std::size_t expected, Py_ssize_t got);
// A new tuple of the items of `obj` when it is an iterable other than a
// list, tuple, text, bytes or library object; else null (with the error of
// a failed iteration set, if any).
PyObject* ItemsOfIterable(PyObject* obj);
// Raises the overload message; a pending TypeError is kept and extended.
void OverloadError(const char* name, const std::vector<std::string>& signatures);
PyObject* NotATuple();

// The body of a row's Python C function, with the row's name given at run
// time (rows that share one body, such as the object lists, pass theirs).
template <const auto& S, unsigned Flags>
struct FlatCore {
    static constexpr std::size_t kItems = std::tuple_size<decltype(S.items)>::value;
    using Candidates = decltype(AllCandidates<S>(std::make_index_sequence<kItems>()));
    using First = typename FirstOf<Candidates>::type;
    static constexpr bool kOverloaded = Candidates::size > 1;
    static constexpr std::size_t kMaxArgs = MaxCount(Candidates());
    static constexpr Arity kArity{static_cast<unsigned>(MinCount(Candidates())), static_cast<unsigned>(kMaxArgs),
                                  LongestTakesInstance<kMaxArgs>(Candidates())};
    static constexpr int kConvention = kOverloaded           ? METH_VARARGS
                                       : First::kCount == 0 ? METH_NOARGS
                                       : First::kCount == 1 ? METH_O
                                                            : METH_VARARGS;

    static PyObject* Call(const char* name, PyObject* arg) {
        PyObject* result = Dispatch(name, arg);
        // What the library logged meanwhile, on this or another thread.
        DeliverLogLines();
        if constexpr ((Flags & kOperator) != 0) {
            if (!result && PyErr_ExceptionMatches(PyExc_TypeError)) {
                PyErr_Clear();
                Py_RETURN_NOTIMPLEMENTED;
            }
        }
        return result;
    }

private:
    static PyObject* Dispatch(const char* name, PyObject* arg) {
        if constexpr (kConvention == METH_NOARGS) {
            return First::template Run<Flags>(name, nullptr);
        } else if constexpr (kConvention == METH_O) {
            return First::template Run<Flags>(name, &arg);
        } else {
            if (!arg) {
                CountError(name, kOverloaded, kOverloaded ? kMaxArgs : First::kCount, -1);
                return nullptr;
            }
            if (!PyTuple_Check(arg)) return NotATuple();
            Py_ssize_t n = PyTuple_GET_SIZE(arg);
            PyObject* const* items = reinterpret_cast<PyTupleObject*>(arg)->ob_item;
            if constexpr (!kOverloaded) {
                if (n != static_cast<Py_ssize_t>(First::kCount)) {
                    CountError(name, false, First::kCount, n);
                    return nullptr;
                }
                return First::template Run<Flags>(name, items);
            } else {
                if (n > static_cast<Py_ssize_t>(kMaxArgs)) {
                    CountError(name, true, kMaxArgs, n);
                } else {
                    // Iterables that a candidate takes as a list are read once,
                    // so that every candidate tests all their items.
                    PyObject* view[kMaxArgs + 1] = {};
                    PyObject* owned[kMaxArgs + 1] = {};
                    bool want[kMaxArgs + 1] = {};
                    MarkIterables(n, want, Candidates());
                    bool failed = false;
                    for (Py_ssize_t k = 0; k < n; ++k) {
                        view[k] = items[k];
                        if (want[k] && !failed) {
                            owned[k] = ItemsOfIterable(items[k]);
                            if (owned[k]) view[k] = owned[k];
                            failed = PyErr_Occurred() != nullptr;
                        }
                    }
                    PyObject* r = failed ? nullptr : Select(name, n, view, Candidates());
                    for (Py_ssize_t k = 0; k < n; ++k) Py_XDECREF(owned[k]);
                    if (r || PyErr_Occurred()) return r;
                }
                OverloadError(name, Signatures(name, Candidates()));
                return nullptr;
            }
        }
    }

    // Null without an error when no candidate takes the arguments.
    template <class... C>
    static PyObject* Select(const char* name, Py_ssize_t n, PyObject* const* items, TypeList<C...>) {
        PyObject* result = nullptr;
        bool found = false;
        ((found || (static_cast<Py_ssize_t>(C::kCount) == n && C::Test(items) &&
                    (found = true, result = C::template Run<Flags>(name, items), true))),
         ...);
        return result;
    }

    template <class... C>
    static void MarkIterables(Py_ssize_t n, bool* want, TypeList<C...>) {
        ((static_cast<Py_ssize_t>(C::kCount) == n ? C::MarkIterables(want) : void()), ...);
    }

    template <class... C>
    static std::vector<std::string> Signatures(const char* name, TypeList<C...>) {
        return {C::Signature(name, (Flags & kNew) != 0)...};
    }
};

// The Python C function of one row.
template <const auto& S, const char* Name, unsigned Flags>
struct Flat {
    static constexpr int kConvention = FlatCore<S, Flags>::kConvention;
    static constexpr Arity kArity = FlatCore<S, Flags>::kArity;
    static PyObject* Call(PyObject*, PyObject* arg) { return FlatCore<S, Flags>::Call(Name, arg); }
};

}  // namespace py
}  // namespace kestrix
