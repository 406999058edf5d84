// Declaring flat functions and classes, one line each.
//
//   KX_CLASS(KestrixPort, API::KestrixPort, API::AbstractObject)
//       the scripting class, its C++ type, its direct library bases; also
//       declares the <Class>_register hook.
//   KX_ROW(KestrixPort_Start, kWait, doc, &API::KestrixPort::Start)
//       one flat function; the callable is a member function pointer, a
//       function pointer or a captureless lambda, or
//       Defaults(callable, trailing defaults...) or Overloads(...).
//   KX_CONSTRUCTOR(DataRate, kLocal, doc, &Construct<API::DataRate, API::DataSize, API::Duration>)
//       new_<Class> (a bare owned handle) and the <Class>_init hook.
//   KX_DESTRUCTOR(DataRate, API::DataRate, kLocal)
//       delete_<Class>: destroys what the handle owns.
// Rows join the module's method table when the module starts; the order of
// rows carries no meaning.
#pragma once

#include "python/runtime/Flat.h"

namespace kestrix {
namespace py {

// Thrown by row callables that touch Python and found an error pending.
struct PythonError {};

struct Row {
    Row(const char* name, PyCFunction function, int convention, const char* doc);
    PyMethodDef def;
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
        if constexpr (std::is_base_of<API::AbstractObject, T>::value && std::is_base_of<proxy::Proxiable<T>, T>::value)
            AddProxiableClass(&TryMakeBox<T>);
    }
};

template <class T>
void Register(Object cls) {
    RegisterClass(TypeOf<T>(), cls.obj);
}

void Init(Object instance, Object handle);

}  // namespace py
}  // namespace kestrix

#define KX_ROW(Name, Flags, Doc, ...)                                                                     \
    namespace {                                                                                           \
    constexpr auto kx_spec_##Name = ::kestrix::py::Spec(__VA_ARGS__);                                   \
    constexpr char kx_name_##Name[] = #Name;                                                             \
    using kx_flat_##Name = ::kestrix::py::Flat<kx_spec_##Name, kx_name_##Name, (Flags)>;                 \
    ::kestrix::py::Row kx_row_##Name(kx_name_##Name, &kx_flat_##Name::Call, kx_flat_##Name::kConvention, \
                                     Doc);                                                                \
    }

#define KX_CLASS(PyName, ...)                                                                 \
    namespace {                                                                               \
    ::kestrix::py::ClassDecl<__VA_ARGS__> kx_class_##PyName(#PyName);                         \
    }                                                                                         \
    KX_ROW(PyName##_register, ::kestrix::py::kNoLibrary, nullptr,                             \
           &::kestrix::py::Register<typename ::kestrix::py::ClassDeclType<__VA_ARGS__>::type>)

#define KX_CONSTRUCTOR(PyName, Flags, Doc, ...)                               \
    KX_ROW(new_##PyName, (Flags) | ::kestrix::py::kNew, Doc, __VA_ARGS__)    \
    KX_ROW(PyName##_init, ::kestrix::py::kNoLibrary, nullptr, &::kestrix::py::Init)

#define KX_DESTRUCTOR(PyName, Type, Flags) KX_ROW(delete_##PyName, Flags, nullptr, &::kestrix::py::Destroy<Type>)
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
