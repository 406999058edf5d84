// api/tunnel: the TCP tunnels and telnet clients of a port (the port's rows
// that add, list and remove them, too), with their list types. Every object
// handed out is borrowed: the port owns them.
#include <vector>

#include "api/port/KestrixPort.h"
#include "api/tunnel/TCPTunnel.h"
#include "api/tunnel/TelnetClient.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::TCPTunnel;
using API::TelnetClient;

// Both classes are listed with AbstractObject only. The port rows below add, list and remove them:
// adding a tunnel is kLocal while adding a telnet client is kWait, and both removals are KX_TYPED
// rows whose single argument is typed Removed<TCPTunnel> or Removed<TelnetClient> rather than the
// plain class. Per the docstrings, removing a tunnel first stops it if it runs, and removing a
// client first closes its session on the server. PortGet is typed with the signature
// API::KestrixPort*(), handing back the port the client runs on.
KX_CLASS(TCPTunnel, TCPTunnel, API::AbstractObject)
KX_CLASS(TelnetClient, TelnetClient, API::AbstractObject)

namespace {
using TCPTunnelVector = std::vector<TCPTunnel*>;
using TelnetClientVector = std::vector<TelnetClient*>;
}  // namespace

// Each list wraps a std::vector of raw pointers, so the tunnels and clients it yields stay owned
// by the port; both Get rows return them in the order of adding. A telnet session goes
// RemoteAddressSet, Open, then Send and Receive, and Close before another Open; the port and
// address setters raise InProgressError while a session is open, and Send and Receive raise
// ConfigError when none is. A remote port never set reads 23.
KX_VECTOR(TCPTunnelList, TCPTunnelVector)
KX_VECTOR_EMPTY(TCPTunnelList, TCPTunnelVector)
KX_VECTOR_SIZE(TCPTunnelList, TCPTunnelVector)
KX_VECTOR(TelnetClientList, TelnetClientVector)
KX_VECTOR_EMPTY(TelnetClientList, TelnetClientVector)
KX_VECTOR_SIZE(TelnetClientList, TelnetClientVector)

// The port's tunnels and telnet clients
KX_METHOD(KestrixPort, TunnelTcpAdd, kLocal,
          "\n\nAdds a TCP tunnel, which forwards a TCP port of this machine through the port's server to an "
          "address in the test network; its description may be printed at once.\n\n:rtype: TCPTunnel\n")
KX_METHOD(KestrixPort, TunnelTcpGet, kLocal, KX_DOC("The port's tunnels, in the order of adding.", "TCPTunnelList"))
KX_TYPED(KestrixPort, TunnelTcpRemove, kWait,
         "\n\nStops the tunnel if it runs and removes it.\n\n:param tunnel: a tunnel of this port\n"
         ":type tunnel: TCPTunnel\n",
         void(Removed<TCPTunnel>))
KX_METHOD(KestrixPort, ProtocolTelnetClientAdd, kWait,
          "\n\nAdds a telnet client application on the port, to contact a telnet server of the network under "
          "test (for example to read a router's statistics); needs a layer 3.\n\n:rtype: TelnetClient\n")
KX_METHOD(KestrixPort, ProtocolTelnetClientGet, kLocal,
          KX_DOC("The port's telnet clients, in the order of adding.", "TelnetClientList"))
KX_TYPED(KestrixPort, ProtocolTelnetClientRemove, kWait,
         "\n\nCloses the client's session on the server and removes the client.\n\n"
         ":param client: a telnet client of this port\n:type client: TelnetClient\n",
         void(Removed<TelnetClient>))

// TCP tunnels. Their setters and Start end a tunnel whose relay thread has
// ended first, which may send, so they wait.
KX_TYPED(TCPTunnel, LocalPortSet, kWait,
         "\n\nSets the local TCP port of the mapping, on 127.0.0.1.\n\n:param port: 1 to 65535\n:type port: int\n"
         ":raises InProgressError: while the tunnel is started\n:raises ConfigError: for a port outside 1 to 65535\n",
         void(Int32))
KX_TYPED(TCPTunnel, RemotePortSet, kWait,
         "\n\nSets the remote TCP port to which the data is forwarded.\n\n:param port: 1 to 65535\n"
         ":type port: int\n:raises InProgressError: while the tunnel is started\n"
         ":raises ConfigError: for a port outside 1 to 65535\n",
         void(Int32))
KX_METHOD(TCPTunnel, RemoteAddressSet, kWait,
          "\n\nSets the IP address of the remote endpoint, as the port's server reaches it.\n\n"
          ":param address: an IP address\n:type address: str\n:raises InProgressError: while the tunnel is started\n")
KX_METHOD(TCPTunnel, Start, kWait,
          "\n\nActivates the mapping: programs of this machine (a download tool, a secure shell client, a web "
          "browser, the socket module) then reach the remote endpoint by connecting to the local port on "
          "127.0.0.1.\n\n"
          ":raises InProgressError: when started already\n:raises ConfigError: when a setting is missing or the "
          "local port cannot be opened\n")
KX_METHOD(TCPTunnel, Stop, kWait, "\n\nStops the mapping and closes its connections.\n\n")

// Telnet clients
KX_TYPED(TelnetClient, PortGet, kLocal, KX_DOC("The port the client runs on.", "KestrixPort"), API::KestrixPort*())
KX_METHOD(TelnetClient, RemoteAddressSet, kWait,
          "\n\nSets the address of the telnet server: an IPv4 or IPv6 address of the port's IP version (no host "
          "names). No session opens, and nothing is sent, before an address is set.\n\n"
          ":param address: an IP address\n:type address: str\n"
          ":raises ConfigError: for an invalid address or one of the other IP version\n"
          ":raises InProgressError: while a session is open\n")
KX_METHOD(TelnetClient, RemoteAddressGet, kWait,
          "\n\nThe address of the telnet server; the server reports an error while none is set.\n\n:rtype: str\n")
KX_TYPED(TelnetClient, RemotePortSet, kWait,
         "\n\nSets the TCP port of the telnet server (23 when never set); the server wraps a port beyond 65535 "
         "into the valid range.\n\n:param port: 1 or more\n:type port: int\n"
         ":raises ConfigError: for a port below 1\n:raises InProgressError: while a session is open\n",
         void(Int32))
KX_METHOD(TelnetClient, RemotePortGet, kWait, KX_DOC("The remote port; 23 when never set.", "int"))
KX_TYPED(TelnetClient, LocalPortSet, kWait,
         "\n\nSets the client's local TCP port; when never set the server chooses one that is unique on the "
         "port. Wraps as the remote port.\n\n:param port: 1 or more\n:type port: int\n"
         ":raises ConfigError: for a port below 1\n:raises InProgressError: while a session is open\n",
         void(Int32))
KX_METHOD(TelnetClient, LocalPortGet, kWait, KX_DOC("The local port, set or chosen by the server.", "int"))
KX_METHOD(TelnetClient, Open, kWait,
          "\n\nOpens a session with a new TCP connection and resets the byte counters; returns without waiting "
          "for the connection, and data sent meanwhile goes out once it is up. Nothing happens while a session "
          "is open.\n\n:raises ConfigError: while no remote address is set\n")
KX_METHOD(TelnetClient, Send, kWait,
          "\n\nSends data to the telnet server.\n\n:param data: the text to send\n:type data: str\n"
          ":raises ConfigError: while no session is open\n")
KX_METHOD(TelnetClient, Receive, kWait,
          "\n\nThe data received since the previous call; what still arrives comes with a later call.\n\n"
          ":rtype: str\n:raises ConfigError: while no session is open\n")
KX_METHOD(TelnetClient, Close, kWait,
          "\n\nCloses the session and its TCP connection, so that a new one may be opened; nothing happens "
          "without a session. Does not wait for the server.\n\n")
KX_METHOD(TelnetClient, ConnectionStateGet, kWait,
          KX_DOC("The state of the session's TCP connection, a TCPConnectionState value.", "int"))
