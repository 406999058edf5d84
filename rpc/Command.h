// Command types: one type per remote operation, used only as a type.
//
// A command declares `argument_type` (a std::tuple of its arguments in wire
// order) and `result_type` (void for a command without result). Declare one
// in a single line, in the namespace that gives its wire name:
//
//   namespace Orvanta { namespace Communication { namespace Port {
//   ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId, std::string));  // "Port.Create"
//   ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));                         // "Port.Destroy"
//   }}}
//
// The wire name is the qualified type name without "Orvanta::Communication::"
// and with every "::" written ".". Bound<C> is named like C, Batch<Bound<C>>
// like C followed by "/Batch". Specialise CommandName<Cmd> to give a command
// a fixed name instead.
#pragma once

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "rpc/Demangle.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace RPC {

// Empty tag that selects a command type in overloads.
template <class Cmd>
struct Identity {
    using type = Cmd;
};

}  // namespace RPC

namespace Communication {

// Base of a command type, from its signature: Command<R(Args...)>.
template <class Signature>
struct Command;

template <class R, class... Args>
struct Command<R(Args...)> {
    using argument_type = std::tuple<Args...>;
    using result_type = R;
};

// Declares command `Name` with signature `Result(Arguments...)`.
#define ORVANTA_COMMAND(Name, ...) \
    struct Name : ::Orvanta::Communication::Command<__VA_ARGS__> {}

// C applied to one remote object: the same arguments (the object's remote id
// first) and result, the same wire name. May be nested.
template <class C>
struct Bound {
    using command_type = C;
    using argument_type = typename C::argument_type;
    using result_type = typename C::result_type;
};

namespace Detail {
template <class Tuple>
struct ListsOf;
template <class... Ts>
struct ListsOf<std::tuple<Ts...>> {
    using type = std::tuple<std::vector<Ts>...>;
};
}  // namespace Detail

// Many bound calls of one command in one request: one list per argument
// position, the remote ids first; the i-th elements of all lists form the
// i-th call, so the lists are always equally long. The reply is one result
// per call, in the order of the ids.
//
// Not synchronised; a batch is built and sent by one thread.
template <class B>
class Batch {
public:
    using bound_type = B;
    using call_type = typename B::argument_type;
    using argument_type = typename Detail::ListsOf<call_type>::type;
    using result_type = std::vector<typename B::result_type>;

    static_assert(std::tuple_size<call_type>::value >= 1, "a bound command takes a remote id first");
    static_assert(std::is_same<std::tuple_element_t<0, call_type>, RPC::RemoteId>::value,
                  "a bound command takes a remote id first");
    static_assert(!std::is_void<typename B::result_type>::value, "a batched command must have a result");

    // Adds one call: the object's id and the command's further arguments.
    template <class... Rest>
    void append(const RPC::RemoteId& id, Rest&&... rest) {
        static_assert(sizeof...(Rest) + 1 == std::tuple_size<call_type>::value, "wrong number of arguments");
        appendCall(call_type(id, std::forward<Rest>(rest)...));
    }

    // Adds one call given as the command's whole argument tuple.
    void appendCall(call_type call) {
        constexpr std::size_t n = std::tuple_size<call_type>::value;
        reserveAll(size() + 1, std::make_index_sequence<n>{});
        pushAll(std::move(call), std::make_index_sequence<n>{});
    }

    std::size_t size() const { return std::get<0>(lists_).size(); }
    bool empty() const { return size() == 0; }
    const std::vector<RPC::RemoteId>& ids() const { return std::get<0>(lists_); }
    // The request's argument tuple.
    const argument_type& arguments() const { return lists_; }

private:
    template <std::size_t... I>
    void reserveAll(std::size_t n, std::index_sequence<I...>) {
        (std::get<I>(lists_).reserve(n), ...);
    }
    // After reserveAll, appending moves only; lists stay equally long for
    // element types with non-throwing moves.
    template <std::size_t... I>
    void pushAll(call_type&& call, std::index_sequence<I...>) {
        (std::get<I>(lists_).push_back(std::move(std::get<I>(call))), ...);
    }

    argument_type lists_;
};

template <class T>
struct IsBatch : std::false_type {};
template <class B>
struct IsBatch<Batch<B>> : std::true_type {};

namespace Detail {
inline std::string WireNameFromTypeName(const char* rawName) {
    std::string name = RPC::Demangle(rawName);
    RPC::Replace(name, "Orvanta::Communication::", "");
    RPC::Replace(name, "::", ".");
    return name;
}
}  // namespace Detail

// The wire name of a command; specialise for a fixed name.
template <class Cmd>
struct CommandName {
    static std::string make() { return Detail::WireNameFromTypeName(typeid(Cmd).name()); }
};
template <class C>
struct CommandName<Bound<C>> {
    static std::string make() { return CommandName<C>::make(); }
};
template <class B>
struct CommandName<Batch<B>> {
    static std::string make() { return CommandName<B>::make() + "/Batch"; }
};

// The wire name of Cmd, computed once per command type and valid until the
// process ends: never freed, because destroy commands still go out from
// static destructors at exit. Any thread.
template <class Cmd>
const char* GetTypeName(RPC::Identity<Cmd>) {
    static const std::string* const name = new std::string(CommandName<Cmd>::make());
    return name->c_str();
}

}  // namespace Communication
}  // namespace Orvanta
