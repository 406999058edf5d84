// How multi-session HTTP clients and servers send their commands and hold
// the settings they sent or read. Every command names the object by its
// remote id first and waits for the reply; a value is held only once the
// server accepted or answered it, so a failed command leaves what was held.
#pragma once

#include <optional>
#include <tuple>

namespace API {
namespace Detail {

// Sends Cmd with `object`'s remote id and `args`, waits and returns the
// decoded reply.
template <class Cmd, class Object, class... Args>
auto SendTo(const Object& object, const Args&... args) {
    return object.getClient().template do_send<Cmd>(std::make_tuple(object.getRemoteId(), args...));
}

// Sends Cmd with the id and `wire`, then holds `value`.
template <class Cmd, class Object, class Held, class Wire, class Value>
void SendThenHold(const Object& object, Held& held, const Wire& wire, const Value& value) {
    SendTo<Cmd>(object, wire);
    held = value;
}
template <class Cmd, class Object, class Held, class Value>
void SendThenHold(const Object& object, Held& held, const Value& value) {
    SendThenHold<Cmd>(object, held, value, value);
}

// Passes a reply on unchanged.
struct AsReceived {
    template <class T>
    T operator()(T value) const {
        return value;
    }
};

// The held value; when none is, Cmd's answer read by `decode`, which is
// then held.
template <class Cmd, class Object, class T, class Decode = AsReceived>
T HeldOrFetched(const Object& object, std::optional<T>& held, Decode decode = Decode()) {
    if (!held) held = decode(SendTo<Cmd>(object));
    return *held;
}
// The same for a plain field whose value `unknown` stands for none held.
template <class Cmd, class Object, class T>
T HeldOrFetched(const Object& object, T& held, const T& unknown) {
    if (held == unknown) held = SendTo<Cmd>(object);
    return held;
}

// The held value; when none is, Cmd's answer, which is not held.
template <class Cmd, class Object, class T>
T HeldOrAsked(const Object& object, const std::optional<T>& held) {
    return held ? *held : static_cast<T>(SendTo<Cmd>(object));
}

}  // namespace Detail
}  // namespace API
