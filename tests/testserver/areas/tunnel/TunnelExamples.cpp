// Example requests of the TCP socket and telnet client commands
// (core/Examples.h). Both connect to the simulated server's own listening
// socket, a real service on the loopback address: the socket sends a byte
// that is no request and closes its sending side, so the server closes
// the connection and the socket's Receive is answered (empty).
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

KESTRIX_TESTSERVER_EXAMPLES(tunnel) {
    const int port = server.port();
    const ExampleArgument socket = Kept("TCP.Socket.Create");
    const ExampleArgument telnet = Kept("Telnet.Client.Create");
    server.examples().add({
        {"TCP.Socket.Create", {Kept("port")}},
        {"TCP.Socket.SetRemotePort", {socket, wire::Int32(port)}},
        {"TCP.Socket.SetRemoteAddress", {socket, wire::Text("127.0.0.1")}},
        {"TCP.Socket.Open", {socket}},
        {"TCP.Socket.Send", {socket, wire::Text("x")}},
        {"TCP.Socket.Shutdown", {socket}},
        {"TCP.Socket.Receive", {socket}},
        {"TCP.Socket.Destroy", {socket}},
        {"Telnet.Client.Create", {Kept("port4")}},
        {"Telnet.Client.SetRemoteAddress", {telnet, wire::Text("127.0.0.1")}},
        {"Telnet.Client.GetRemoteAddress", {telnet}},
        {"Telnet.Client.SetRemotePort", {telnet, wire::Int32(port)}},
        {"Telnet.Client.GetRemotePort", {telnet}},
        {"Telnet.Client.SetLocalPort", {telnet, wire::Int32(2323)}},
        {"Telnet.Client.GetLocalPort", {telnet}},
        {"Telnet.Client.Open", {telnet}},
        {"Telnet.Client.Send", {telnet, wire::Text("x")}},
        {"Telnet.Client.Receive", {telnet}},
        {"Telnet.Client.GetConnectionState", {telnet}},
        {"Telnet.Client.GetByteCounters", {telnet}},
        {"Telnet.Client.Close", {telnet}},
        {"Telnet.Client.Destroy", {telnet}},
    });
}

}  // namespace testserver
}  // namespace kestrix
