// Errors of the RPC library.
//
// An Exception carries a list of type names, most general first, and a
// message. The list, not the C++ class, tells what kind of failure it is:
// a remote error is always rebuilt as a plain Exception whose names are the
// server's. what() returns the last (most specific) name.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "rpc/RecursiveAttribute.h"

namespace Orvanta {
namespace RPC {

class Exception : public virtual std::exception {
public:
    Exception() = default;
    Exception(std::vector<std::string> typeNames, std::string message)
        : typeNames_(std::move(typeNames)), message_(std::move(message)) {}

    // The most specific type name; "Exception" when the list is empty.
    const char* what() const noexcept override;

    const std::string& getMessage() const { return message_; }
    const std::vector<std::string>& getTypeNames() const { return typeNames_; }

    void setMessage(std::string message) { message_ = std::move(message); }
    void setTypeNames(std::vector<std::string> names) { typeNames_ = std::move(names); }

protected:
    // Subclass constructors append their own name after their base's.
    void addTypeName(const char* name) { typeNames_.emplace_back(name); }

private:
    std::vector<std::string> typeNames_;
    std::string message_;
};

// Result codes of a reply. The client's own errors (Client::ConnectionError,
// Client::ConnectionTimeout, Client::BadResultCode) are members of the
// client class (rpc/Client.h), those of the framed connection members of
// MessageProtocol::MessageClient (rpc/Connection.h).
enum class ResultCode : int32_t {
    Success = 100,  // payload is the result
    Error = 101,    // payload is a remote error
};

// A command missing from the server's command list; the message is its wire name.
class UnknownCommand : public Exception {
public:
    explicit UnknownCommand(const std::string& wireName);
};

// Builds a remote error from the payload of a 101 reply:
// LIST[STRING type names, STRING message, ...]. A payload with fewer than two
// children throws std::out_of_range; wrong kinds throw as Unpack does.
template <class E>
E Extract(const RecursiveAttribute& payload);

template <>
Exception Extract<Exception>(const RecursiveAttribute& payload);

}  // namespace RPC
}  // namespace Orvanta
