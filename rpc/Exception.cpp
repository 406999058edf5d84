/*
 * Gives Exception its what() text, builds UnknownCommand from a wire name, and rebuilds a remote
 * error from a reply payload.
 */
#include "rpc/Exception.h"

namespace Orvanta {
namespace RPC {

const char* Exception::what() const noexcept {
    return typeNames_.empty() ? "Exception" : typeNames_.back().c_str();
}

UnknownCommand::UnknownCommand(const std::string& wireName) {
    setMessage(wireName);
    addTypeName("UnknownCommand");
}

template <>
Exception Extract<Exception>(const RecursiveAttribute& payload) {
    Exception e;
    const std::vector<RecursiveAttribute>& children = payload.checkedElements<RecursiveAttribute>();
    std::vector<std::string> names;
    // The first child holds the type names and the second the message; at() throws
    // std::out_of_range when either is missing.
    Unpack(children.at(0), names);
    std::string message;
    Unpack(children.at(1), message);
    e.setTypeNames(std::move(names));
    e.setMessage(std::move(message));
    return e;
}

}  // namespace RPC
}  // namespace Orvanta
