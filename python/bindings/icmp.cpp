// api/icmp: the ICMP echo protocol objects of a port's layer 3, their echo
// sessions with the session lists, and the sessions' statistics. Every
// object handed out is borrowed: the configuration owns its protocol
// object, which owns its sessions, each of which owns its statistics.
#include <vector>

#include "api/icmp/ICMPEchoSession.h"
#include "api/icmp/ICMPEchoSessionInfo.h"
#include "api/icmp/ICMPProtocol.h"
#include "api/l3/IPv4Configuration.h"
#include "api/l3/IPv6Configuration.h"
#include "python/runtime/ResultRows.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::ICMPEchoSession;
using API::ICMPv6EchoSession;

// Each KX_CLASS row takes three arguments: the Python class name that the later rows refer to, the
// API type behind it, and the base it is declared under. The two protocol classes and the two
// session classes sit on API::AbstractObject. The two Info classes sit on
// API::AbstractRefreshableResult, which matches the KX_RESULT_REFRESHED_ROWS rows in the
// statistics block. None of these classes has a KX_CONSTRUCTOR row, so Python gets the objects
// only from ProtocolIcmpGet, SessionAdd, SessionGet and SessionInfoGet. In this file, the plain
// getters are kLocal, while every add, set, send, loop and SessionInfoGet row is kWait.
KX_CLASS(ICMPProtocol, API::ICMPProtocol, API::AbstractObject)
KX_CLASS(ICMPv6Protocol, API::ICMPv6Protocol, API::AbstractObject)
KX_CLASS(ICMPEchoSession, ICMPEchoSession, API::AbstractObject)
KX_CLASS(ICMPv6EchoSession, ICMPv6EchoSession, API::AbstractObject)
KX_CLASS(ICMPEchoSessionInfo, API::ICMPEchoSessionInfo, API::AbstractRefreshableResult)
KX_CLASS(ICMPv6EchoSessionInfo, API::ICMPv6EchoSessionInfo, API::AbstractRefreshableResult)

namespace {
using EchoSessionVector = std::vector<ICMPEchoSession*>;
using EchoV6SessionVector = std::vector<ICMPv6EchoSession*>;
}  // namespace

// SessionGet's docstring names these list types, ICMPEchoSessionList and ICMPv6EchoSessionList.
// Their elements are raw session pointers, taken from the aliases in the anonymous namespace
// above. The pointers are borrowed from the protocol object, as the header states, so a list never
// owns the sessions it shows.
KX_VECTOR(ICMPEchoSessionList, EchoSessionVector)
KX_VECTOR(ICMPv6EchoSessionList, EchoV6SessionVector)

// Protocol objects
KX_OVERLOADED(ICMPProtocol, SessionAdd, kWait,
              "\n\nAdds an ICMP echo session.\n\n"
              "Without an identifier the next one of the process's counter is taken.\n\n"
              ":param identifier: the application identifier, unique on the host\n:type identifier: int\n"
              ":rtype: ICMPEchoSession\n",
              ICMPEchoSession*(), ICMPEchoSession*(Int32))
KX_METHOD(ICMPProtocol, SessionGet, kLocal,
          "\n\nThe sessions added through this object, in the order of adding. Echo sessions that other "
          "tools run on the port are listed only after SessionAdd with their identifier.\n\n"
          ":rtype: ICMPEchoSessionList\n")
KX_TYPED(ICMPProtocol, SessionDestroy, kWait,
         "\n\nRemoves a session from the server.\n\n:param session: a session of this object\n"
         ":type session: ICMPEchoSession\n",
         void(Removed<ICMPEchoSession>))
KX_OVERLOADED(ICMPv6Protocol, SessionAdd, kWait,
              "\n\nAdds an ICMPv6 echo session.\n\n"
              "Without an identifier the next one of the process's counter is taken.\n\n"
              ":param identifier: the application identifier, unique on the host\n:type identifier: int\n"
              ":rtype: ICMPv6EchoSession\n",
              ICMPv6EchoSession*(), ICMPv6EchoSession*(Int32))
KX_METHOD(ICMPv6Protocol, SessionGet, kLocal,
          "\n\nThe sessions added through this object, in the order of adding.\n\n:rtype: ICMPv6EchoSessionList\n")
KX_TYPED(ICMPv6Protocol, SessionDestroy, kWait,
         "\n\nRemoves a session from the server.\n\n:param session: a session of this object\n"
         ":type session: ICMPv6EchoSession\n",
         void(Removed<ICMPv6EchoSession>))

// IPv4 echo sessions
KX_METHOD(ICMPEchoSession, RemoteAddressSet, kWait,
          "\n\nSets the address the echo requests go to.\n\n:param address: a dotted IPv4 address\n"
          ":type address: str\n"
          ":raises ConfigError: for any other text (\"Bad IP address: <text>\"), before anything is sent\n")
KX_METHOD(ICMPEchoSession, RemoteAddressGet, kLocal, KX_DOC("The address last set; empty until set.", "str"))
KX_TYPED(ICMPEchoSession, TtlSet, kWait,
         "\n\nSets the time-to-live of this session's requests and replies.\n\n"
         ":param ttl: 0 to 255; 255 by default\n:type ttl: int\n",
         void(Int32))
KX_METHOD(ICMPEchoSession, TtlGet, kLocal, KX_DOC("The time-to-live.", "int"))
KX_TYPED(ICMPEchoSession, TypeOfServiceSet, kWait,
         "\n\nSets the type-of-service byte of the IP header; accepted only while the port is not started.\n\n"
         ":param typeOfService: 0 to 255\n:type typeOfService: int\n",
         void(Int32) const)
KX_METHOD(ICMPEchoSession, TypeOfServiceGet, kLocal, KX_DOC("The type of service; 0 by default.", "int"))
KX_METHOD(ICMPEchoSession, IdentifierGet, kLocal, KX_DOC("The identifier chosen or given at SessionAdd.", "int"))
KX_TYPED(ICMPEchoSession, DataSizeSet, kWait,
         "\n\nSets the payload size of the echo requests.\n\n"
         ":param size: bytes, 0 to the port's largest frame less 42; 56 by default\n:type size: int\n",
         void(Int32))
KX_METHOD(ICMPEchoSession, DataSizeGet, kLocal, KX_DOC("The payload size in bytes.", "int"))
KX_METHOD(ICMPEchoSession, EchoRequestSend, kWait,
          "\n\nSends one echo request without waiting for its reply; the remote address must be set.\n")
KX_METHOD(ICMPEchoSession, EchoStatsClear, kWait,
          "\n\nResets the session's counters. Deprecated: destroy the session and add a new one.\n")
KX_TYPED(ICMPEchoSession, EchoLoopIntervalSet, kWait,
         "\n\nSets the time between two requests of the echo loop.\n\n"
         ":param interval: nanoseconds; 1000000000 by default\n:type interval: int\n",
         void(Int64))
KX_METHOD(ICMPEchoSession, EchoLoopIntervalGet, kLocal, KX_DOC("The loop interval in nanoseconds.", "int"))
KX_TYPED(ICMPEchoSession, EchoLoopCountSet, kWait,
         "\n\nSets the number of requests of the echo loop.\n\n"
         ":param count: requests; by default the largest 64-bit value, which means endless\n:type count: int\n",
         void(Int64))
KX_METHOD(ICMPEchoSession, EchoLoopCountGet, kLocal, KX_DOC("The number of requests of the loop.", "int"))
KX_METHOD(ICMPEchoSession, EchoLoopStart, kWait,
          "\n\nStarts the echo loop and returns once it runs; the remote address must be set.\n")
KX_METHOD(ICMPEchoSession, EchoLoopStop, kWait, "\n\nStops the echo loop; no error when none runs.\n")
KX_METHOD(ICMPEchoSession, SessionInfoGet, kWait,
          KX_DOC("The session's statistics, made on the first call.", "ICMPEchoSessionInfo"))

// IPv6 echo sessions
KX_METHOD(ICMPv6EchoSession, RemoteAddressSet, kWait,
          "\n\nSets the address the echo requests go to.\n\n:param address: an IPv6 address\n"
          ":type address: str\n"
          ":raises ConfigError: for any other text but the empty one (\"Bad IP address: <text>\"), before anything "
          "is sent\n"
          ":raises RuntimeError: for the empty text (\"Orvanta::IPv6Address::ParseError: IPv6Address.ParseError\"), "
          "before anything is sent\n")
KX_METHOD(ICMPv6EchoSession, RemoteAddressGet, kLocal, KX_DOC("The address last set; empty until set.", "str"))
KX_TYPED(ICMPv6EchoSession, DataSizeSet, kWait,
         "\n\nSets the payload size of the echo requests.\n\n"
         ":param size: bytes, 0 to the port's largest frame less 62; 56 by default\n:type size: int\n",
         void(Int32))
KX_METHOD(ICMPv6EchoSession, DataSizeGet, kLocal, KX_DOC("The payload size in bytes.", "int"))
KX_METHOD(ICMPv6EchoSession, IdentifierGet, kLocal, KX_DOC("The identifier chosen or given at SessionAdd.", "int"))
KX_METHOD(ICMPv6EchoSession, EchoRequestSend, kWait,
          "\n\nSends one echo request without waiting for its reply; the remote address must be set.\n")
KX_METHOD(ICMPv6EchoSession, EchoStatisticsClear, kWait,
          "\n\nResets the session's counters. Deprecated: destroy the session and add a new one.\n")
KX_TYPED(ICMPv6EchoSession, EchoLoopIntervalSet, kWait,
         "\n\nSets the time between two requests of the echo loop.\n\n"
         ":param interval: nanoseconds; 1000000000 by default\n:type interval: int\n",
         void(Int64))
KX_METHOD(ICMPv6EchoSession, EchoLoopIntervalGet, kLocal, KX_DOC("The loop interval in nanoseconds.", "int"))
KX_TYPED(ICMPv6EchoSession, EchoLoopCountSet, kWait,
         "\n\nSets the number of requests of the echo loop.\n\n"
         ":param count: requests; by default the largest 64-bit value, which means endless\n:type count: int\n",
         void(Int64))
KX_METHOD(ICMPv6EchoSession, EchoLoopCountGet, kLocal, KX_DOC("The number of requests of the loop.", "int"))
KX_METHOD(ICMPv6EchoSession, EchoLoopStart, kWait,
          "\n\nStarts the echo loop and returns once it runs; the remote address must be set.\n")
KX_METHOD(ICMPv6EchoSession, EchoLoopStop, kWait, "\n\nStops the echo loop; no error when none runs.\n")
KX_TYPED(ICMPv6EchoSession, HopLimitSet, kWait,
         "\n\nSets the hop limit of this session's packets.\n\n:param hopLimit: up to 255; 128 by default\n"
         ":type hopLimit: int\n",
         void(Int32))
KX_METHOD(ICMPv6EchoSession, HopLimitGet, kLocal, KX_DOC("The hop limit.", "int"))
KX_TYPED(ICMPv6EchoSession, TrafficClassSet, kWait,
         "\n\nSets the traffic-class byte of the IP header; accepted only while the port is not started.\n\n"
         ":param trafficClass: 0 to 255\n:type trafficClass: int\n",
         void(Int32))
KX_METHOD(ICMPv6EchoSession, TrafficClassGet, kLocal, KX_DOC("The traffic class; 0 by default.", "int"))
KX_METHOD(ICMPv6EchoSession, SessionInfoGet, kWait,
          KX_DOC("The session's statistics, made on the first call.", "ICMPv6EchoSessionInfo"))

// Statistics: the values of the last refresh.
KX_METHOD(ICMPEchoSessionInfo, TxEchoRequestsGet, kLocal, KX_DOC("Echo requests the session sent.", "int"))
KX_METHOD(ICMPEchoSessionInfo, TxEchoRepliesGet, kLocal, KX_DOC("Echo replies the session sent.", "int"))
KX_METHOD(ICMPEchoSessionInfo, RxEchoRequestsGet, kLocal, KX_DOC("Echo requests the session received.", "int"))
KX_METHOD(ICMPEchoSessionInfo, RxEchoRepliesGet, kLocal, KX_DOC("Echo replies the session received.", "int"))
KX_RESULT_REFRESHED_ROWS(ICMPEchoSessionInfo)
KX_METHOD(ICMPv6EchoSessionInfo, TxEchoRequestsGet, kLocal, KX_DOC("Echo requests the session sent.", "int"))
KX_METHOD(ICMPv6EchoSessionInfo, TxEchoRepliesGet, kLocal, KX_DOC("Echo replies the session sent.", "int"))
KX_METHOD(ICMPv6EchoSessionInfo, RxEchoRequestsGet, kLocal, KX_DOC("Echo requests the session received.", "int"))
KX_METHOD(ICMPv6EchoSessionInfo, RxEchoRepliesGet, kLocal, KX_DOC("Echo replies the session received.", "int"))
KX_RESULT_REFRESHED_ROWS(ICMPv6EchoSessionInfo)

// The layer-3 configurations' getters of this protocol (rows of their
// classes).
KX_METHOD(IPv4Configuration, ProtocolIcmpGet, kLocal, KX_DOC("The port's ICMP echo protocol object.", "ICMPProtocol"))
KX_METHOD(IPv6Configuration, ProtocolIcmpGet, kLocal,
          KX_DOC("The object through which ICMPv6 echo sessions are created.", "ICMPv6Protocol"))
