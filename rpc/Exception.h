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

// Result codes of a reply.
enum class ResultCode : int32_t {
    Success = 100,  // payload is the result
    Error = 101,    // payload is a remote error
};

// The client's connect and request errors. The client class names them
// Client::ConnectionError and Client::ConnectionTimeout.
class ClientConnectionError : public Exception {
public:
    ClientConnectionError(const std::string& host, int port);
};

class ClientConnectionTimeout : public ClientConnectionError {
public:
    ClientConnectionTimeout(const std::string& host, int port);
};

// A reply whose result code is neither 100 nor 101 (Client::BadResultCode).
// The message is the code as an unsigned 32-bit decimal number.
class BadResultCode : public Exception {
public:
    explicit BadResultCode(ResultCode code);
};

// A command missing from the server's command list; the message is its wire name.
class UnknownCommand : public Exception {
public:
    explicit UnknownCommand(const std::string& wireName);
};

// Transport errors of the framed connection (MessageClient::ConnectionError
// and MessageClient::ConnectionTimeout). They stand outside the Exception
// family and carry no type names.
class TransportConnectionError : public virtual std::exception {
public:
    TransportConnectionError(std::string host, int port) : host_(std::move(host)), port_(port) {}
    const char* what() const noexcept override { return "ConnectionError"; }
    const std::string& host() const { return host_; }
    int port() const { return port_; }

private:
    std::string host_;
    int port_;
};

class TransportConnectionTimeout : public TransportConnectionError {
public:
    using TransportConnectionError::TransportConnectionError;
    const char* what() const noexcept override { return "ConnectionTimeout"; }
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
