// What the endpointtraffic area's handlers share: the argument readers,
// each refusing what a real server refuses, and handlers that set or read
// one member of an object. Loop thread only.
#pragma once

#include <arpa/inet.h>

#include <cstddef>
#include <limits>
#include <string>

#include "areas/endpointtraffic/EndpointTrafficObjects.h"
#include "communication/Exceptions.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

// A UDP or TCP port: 1 to 65535, else InvalidPortNumber with the value.
inline int PortArgument(const Request& request, std::size_t i) {
    const int port = request.args.int32(i);
    if (port < 1 || port > 65535) Raise<Orvanta::Communication::InvalidPortNumber>(std::to_string(port));
    return port;
}
// A dotted IPv4 address, else BadIPAddress with the text.
inline std::string AddressArgument(const Request& request, std::size_t i) {
    const std::string text = request.args.text(i);
    in_addr parsed{};
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) Raise<Orvanta::Communication::BadIPAddress>(text);
    return text;
}
// The same, or "" (unset).
inline std::string OptionalAddressArgument(const Request& request, std::size_t i) {
    return request.args.text(i).empty() ? std::string() : AddressArgument(request, i);
}
// The others answer InvalidConfig with the value out of their range.
inline long long NonNegativeArgument(const Request& request, std::size_t i) {
    const long long value = request.args.int64(i);
    CheckRange(value, 0, std::numeric_limits<long long>::max());
    return value;
}
inline long long FrameCountArgument(const Request& request, std::size_t i) {  // -1: until stopped
    const long long value = request.args.int64(i);
    CheckRange(value, -1, std::numeric_limits<long long>::max());
    return value;
}
inline long long IntervalArgument(const Request& request, std::size_t i) {  // from 10 ms
    const long long value = request.args.int64(i);
    CheckRange(value, 10000000, std::numeric_limits<long long>::max());
    return value;
}
inline int ByteArgument(const Request& request, std::size_t i) {
    const int value = request.args.int32(i);
    CheckRange(value, 0, 255);
    return value;
}
inline bool FlagArgument(const Request& request, std::size_t i) {
    const int flag = request.args.int32(i);
    CheckRange(flag, 0, 1);
    return flag != 0;
}

inline Orvanta::RPC::RecursiveAttribute WireOf(int value) { return wire::Int32(value); }
inline Orvanta::RPC::RecursiveAttribute WireOf(bool value) { return wire::Int32(value ? 1 : 0); }
inline Orvanta::RPC::RecursiveAttribute WireOf(long long value) { return wire::Int64(value); }
inline Orvanta::RPC::RecursiveAttribute WireOf(const std::string& value) { return wire::Text(value); }

// [id of a T, value] -> empty: stores Read's value in the member Field.
template <class T, auto Field, auto Read>
Orvanta::RPC::RecursiveAttribute SetMember(Request& request) {
    auto object = Target<T>(request, 2);
    (*object).*Field = Read(request, 1);
    return wire::List();
}
// [id of a T] -> the member Field.
template <class T, auto Field>
Orvanta::RPC::RecursiveAttribute GetMember(Request& request) {
    return WireOf(Target<T>(request, 1).get()->*Field);
}

// Brings the endpoints' runs up to now (EndpointTrafficObjects.h), then
// answers Handler.
template <Orvanta::RPC::RecursiveAttribute (*Handler)(Request&)>
Orvanta::RPC::RecursiveAttribute Current(Request& request) {
    UpdateMobileRuns(request.state, ServerState::Now());
    return Handler(request);
}

}  // namespace testserver
}  // namespace kestrix
