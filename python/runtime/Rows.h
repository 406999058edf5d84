// Declaring flat functions and classes, one line each.
//
// How one call travels. A script calls a flat function _kestrix.<row>
// (kestrixll's methods call them). The row's wrapper, Flat<> in Flat.h,
// checks the argument count, picks the first overload whose arguments all
// pass their tests, converts them (Convert.h) and adds the defaults. A kWait
// row releases the interpreter lock (a kLocal row only while it waits for the
// library), takes LibraryMutex() and calls the API method. A method that asks
// its server calls rpc/Client.h: the command's arguments are packed into a
// value tree, encoded with the command name and posted to the connection's
// I/O thread, which frames the body under a fresh message id and writes it;
// the reply that comes back under that id completes the future the caller
// waits on, and is decoded (a 101 reply is thrown as the library exception).
// With the interpreter lock back, the wrapper converts the result to Python,
// or translates the exception (SetPythonException in Core.cpp).
//
//   KX_CLASS(KestrixPort, API::KestrixPort, API::AbstractObject)
//       the scripting class, its C++ type, its direct library bases; also
//       declares the <Class>_register hook.
//   KX_METHOD(KestrixPort, Start, kWait, doc)
//       the row KestrixPort_Start of &API::KestrixPort::Start, a method the
//       class declares itself; further arguments are trailing defaults:
//       KX_METHOD(AbstractObject, DescriptionGet, kWait, nullptr, API::PlainText).
//   KX_INHERITED(KestrixPortResultHistory, IntervalGet, kLocal, doc)
//       the row of a method the class inherits, called on (and naming) the
//       class: As<API::KestrixPortResultHistory, &API::KestrixPortResultHistory::IntervalGet>.
//   KX_OVERLOADED(KestrixServer, PortCreate, kWait, doc, API::KestrixPort*(const std::string&), ...)
//       one row of several overloads of a method, one function type each,
//       its parameters as in KX_TYPED.
//   KX_TYPED(VLANTag, IDSet, kWait, doc, void(Int32))
//       the row of a method through the parameter types the library
//       declares: integers name their declared type (Int32 'int32_t',
//       UInt32 'u_int32', SizeT 'size_t', ... in Convert.h; a plain integer
//       parameter fails the build), Declared<T, Name> any other spelling,
//       Removed<T> the object a Remove takes out of a list, ByValue<T> a
//       'const T&' converted and named as a T by value; further
//       arguments are trailing defaults. The instance is const as the
//       signature says: one without const names it non-const
//       ('API::Frame *') also for a method C++ makes const.
//   KX_MEMBER(StreamResultData, TimestampGet, kLocal, doc)
//       the row of a method the class declares or inherits, for rows that
//       classes share whichever way each has it.
//   KX_INTERFACE(StreamResultHistory, API::ResultHistory<API::StreamResultData>, IntervalGet, kLocal, doc)
//       the row of a method of an interface the class implements, called
//       through the interface on (and naming) the class.
//   KX_INTERFACE_TYPED(StreamResultHistory, API::ResultHistory<API::StreamResultData>,
//                      IntervalGetByIndex, kLocal, doc, API::StreamResultData*(SizeT) const)
//       the same through the parameter types the library declares, as KX_TYPED.
//   KX_ROW(Demangle, kLocal, doc, callable)
//       any other flat function (free functions, lambdas, operators, hooks);
//       the callable is a member function pointer, a function pointer or a
//       captureless lambda, or Defaults(callable, trailing defaults...) or
//       Overloads(...). A row named <Class>_<Method> of &API::<Class>::<Method>
//       is written with KX_METHOD, KX_INHERITED or KX_OVERLOADED instead.
//   KX_CONSTRUCTOR(DataRate, kLocal, doc, &Construct<API::DataRate, API::DataSize, API::Duration>)
//       new_<Class> (a bare owned handle) and the <Class>_init hook.
//   KX_DESTRUCTOR(DataRate, API::DataRate, kLocal)
//       delete_<Class>: destroys what the handle owns.
//   KX_OWNED_CONSTRUCTOR(CapturedFrame, API::CapturedFrame, kLocal, doc, &Construct<...>)
//       KX_CONSTRUCTOR of a class without delete_<Class>: the object is
//       deleted when its owned handle goes.
// The flag kPart on a row that returns a reference into its instance
// (KX_METHOD(CapturedFrame, BufferGet, kLocal | kPart, doc)) makes the
// borrowed result die with the instance: ReferenceError after it.
// Rows join the module's method table when the module starts; the order of
// rows carries no meaning. Each api/<area>/ has its rows in
// python/bindings/<area>.cpp and their census in python/manifest/<area>.txt;
// the rows of the result interfaces that every result family shares come
// from ResultRows.h.
//
// Docstrings. The runtime generates none: a row's doc is the function's
// __doc__ as written (nullptr: None), and kestrixll copies it to its method.
// A row passes nullptr, or ":meta private:" to keep the function out of the
// documentation, or this form:
//   "\n\n<What it does, in sentences.>\n\n[<further paragraphs>\n\n]<fields>"
// where <fields> are reST field lines, each ending in "\n", in the order
// ":param name: ...", ":type name: ...", ":return: ...", ":rtype: ...",
// ":raises Class: ..."; KX_DOC(text, rtype) writes the common case,
// KX_DOC_PARAMS(text, KX_PARAM(name, meaning, type)..., rtype) that case
// with parameters. Every parameter a script passes has both fields. A
// one-line example is a further paragraph written right after the sentences:
// KX_DOC("Returns the filter." KX_EXAMPLE("text = trigger.FilterGet()"), "str").
// The leading "\n\n" stands where the documentation of older releases put the
// signature. The accessors of KestrixAPIException end in "\n\n\n", as
// they always have.
#pragma once

#include "python/runtime/Flat.h"

namespace kestrix {
namespace py {

// Thrown by row callables that touch Python and found an error pending.
struct PythonError {};

struct Row {
    Row(const char* name, PyCFunction function, int convention, const char* doc, Arity arity);
    PyMethodDef def;
    Arity arity;  // as the runtime module's flat_arity tells it
    Row* next;
};

// The rows of this module, newest first.
Row* RowList();

template <class D, class B>
void* UpCast(void* p) {
    return static_cast<B*>(static_cast<D*>(p));
}

struct ClassDeclBase {
    ClassDeclBase(TypeInfo* type, const char* name);
};

template <class T, class... Bases>
struct ClassDecl : ClassDeclBase {
    explicit ClassDecl(const char* name) : ClassDeclBase(TypeOf<T>(), name) {
        static_assert((std::is_base_of<Bases, T>::value && ...), "a declared base is not a base");
        (AddBase(TypeOf<T>(), TypeOf<Bases>(), &UpCast<T, Bases>), ...);
    }
};

template <class T>
void Register(Object cls) {
    RegisterClass(TypeOf<T>(), cls.obj);
}

void Init(Object instance, Object handle);

template <class T>
void ReleaseAs(void* p) {
    delete static_cast<T*>(p);
}

template <class T>
struct ReleaseDecl {
    ReleaseDecl() { SetRelease(TypeOf<T>(), &ReleaseAs<T>); }
};

}  // namespace py
}  // namespace kestrix

#define KX_ROW(Name, Flags, Doc, ...)                                                                     \
    namespace {                                                                                           \
    constexpr auto kx_spec_##Name = ::kestrix::py::Spec(__VA_ARGS__);                                   \
    constexpr char kx_name_##Name[] = #Name;                                                             \
    using kx_flat_##Name = ::kestrix::py::Flat<kx_spec_##Name, kx_name_##Name, (Flags)>;                 \
    ::kestrix::py::Row kx_row_##Name(kx_name_##Name, &kx_flat_##Name::Call, kx_flat_##Name::kConvention, \
                                     Doc, kx_flat_##Name::kArity);                                        \
    }

// The row <Class>_<Method> of a method of API::<Class>; see the top.
#define KX_METHOD(Class, Name, Flags, Doc, ...)           \
    KX_ROW(Class##_##Name, Flags, Doc,                    \
           ::kestrix::py::Named("API::" #Class "::" #Name, \
                                ::kestrix::py::BindMethod<API::Class, &API::Class::Name>(__VA_ARGS__)))
#define KX_INHERITED(Class, Name, Flags, Doc, ...)        \
    KX_ROW(Class##_##Name, Flags, Doc,                    \
           ::kestrix::py::Named("API::" #Class "::" #Name, \
                                ::kestrix::py::BindInherited<API::Class, &API::Class::Name>(__VA_ARGS__)))
#define KX_OVERLOADED(Class, Name, Flags, Doc, ...)                                                          \
    KX_ROW(Class##_##Name, Flags, Doc,                                                                       \
           ::kestrix::py::Named("API::" #Class "::" #Name,                                                    \
                                ::kestrix::py::BindOverloads<API::Class, __VA_ARGS__>(                        \
                                    [](auto p) { return static_cast<decltype(p)>(&API::Class::Name); })))
#define KX_TYPED(Class, Name, Flags, Doc, Signature, ...) \
    KX_INTERFACE_TYPED(Class, API::Class, Name, Flags, Doc, Signature, __VA_ARGS__)
#define KX_MEMBER(Class, Name, Flags, Doc) KX_INTERFACE(Class, API::Class, Name, Flags, Doc)
#define KX_INTERFACE(Class, Interface, Name, Flags, Doc) \
    KX_ROW(Class##_##Name, Flags, Doc,                    \
           ::kestrix::py::Named("API::" #Class "::" #Name, ::kestrix::py::BindMember<API::Class, &Interface::Name>()))
#define KX_INTERFACE_TYPED(Class, Interface, Name, Flags, Doc, Signature, ...)                              \
    KX_ROW(Class##_##Name, Flags, Doc,                                                                       \
           ::kestrix::py::Named("API::" #Class "::" #Name,                                                    \
                                ::kestrix::py::TrailingDefaults(__VA_ARGS__)                                \
                                    .Apply(::kestrix::py::BindDeclared<API::Class, Signature, Interface>(     \
                                        [](auto p) -> decltype(static_cast<decltype(p)>(&Interface::Name)) { \
                                            return static_cast<decltype(p)>(&Interface::Name);               \
                                        }))))

// A docstring of one sentence and a result type (see the top).
#define KX_DOC(Text, RType) "\n\n" Text "\n\n:rtype: " RType "\n"
// The same with the fields of its parameters (KX_PARAM, in order) before
// the result type.
#define KX_DOC_PARAMS(Text, Params, RType) "\n\n" Text "\n\n" Params ":rtype: " RType "\n"
// The two fields of one parameter: what it is, and its type.
#define KX_PARAM(Name, Meaning, Type) ":param " Name ": " Meaning "\n:type " Name ": " Type "\n"
// A docstring's one-line example (see the top); rows shared by families
// whose documentation has examples and families whose has none take one of
// the two.
#define KX_EXAMPLE(Code) "\n\nExample::\n\n    " Code
#define KX_NO_EXAMPLE(Code)
// The field of a row that waits for a traffic server's reply.
#define KX_RAISES_UNREACHABLE ":raises KestrixServerUnreachable: when the connection to the server has ended\n"

#define KX_CLASS(PyName, ...)                                                                 \
    namespace {                                                                               \
    ::kestrix::py::ClassDecl<__VA_ARGS__> kx_class_##PyName(#PyName);                         \
    }                                                                                         \
    KX_ROW(PyName##_register, ::kestrix::py::kNoLibrary, nullptr,                             \
           &::kestrix::py::Register<typename ::kestrix::py::ClassDeclType<__VA_ARGS__>::type>)

#define KX_CONSTRUCTOR(PyName, Flags, Doc, ...)                               \
    KX_ROW(new_##PyName, (Flags) | ::kestrix::py::kNew, Doc, __VA_ARGS__)    \
    KX_ROW(PyName##_init, ::kestrix::py::kNoLibrary, nullptr, &::kestrix::py::Init)

// new_<Class> of a client object that belongs to its Python object without
// a destroy function: the object is deleted when its owned handle goes.
#define KX_OWNED_CONSTRUCTOR(PyName, Type, Flags, Doc, ...) \
    KX_CONSTRUCTOR(PyName, Flags, Doc, __VA_ARGS__)          \
    namespace {                                              \
    ::kestrix::py::ReleaseDecl<Type> kx_release_##PyName;    \
    }

// A destructor holds both locks: other threads read handles and values
// under either one.
#define KX_DESTRUCTOR(PyName, Type, Flags) \
    KX_ROW(delete_##PyName, ::kestrix::py::DestroyFlags(Flags), nullptr, &::kestrix::py::Destroy<Type>)
// delete_<Class> of a library-owned class: disowns the handle only.
#define KX_DISOWNING_DESTRUCTOR(PyName, Type, Flags) \
    KX_ROW(delete_##PyName, Flags, nullptr, &::kestrix::py::Disown<Type>)

namespace kestrix {
namespace py {
template <class T, class... Bases>
struct ClassDeclType {
    using type = T;
};
}  // namespace py
}  // namespace kestrix
