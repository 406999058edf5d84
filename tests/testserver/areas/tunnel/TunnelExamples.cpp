// Example requests of the TCP socket and telnet client commands
// (core/Examples.h). Both reach the simulated network's echo host
// (192.0.2.7, port 7): the socket's Receive gets the byte it sent back.
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

KESTRIX_TESTSERVER_EXAMPLES(tunnel) {
    const ExampleArgument socket = Kept("TCP.Socket.Create");
    const ExampleArgument telnet = Kept("Telnet.Client.Create");
    server.examples().add({
        {"TCP.Socket.Create", {Kept("port")}},
        {"TCP.Socket.SetRemotePort", {socket, wire::Int32(7)}},
        {"TCP.Socket.SetRemoteAddress", {socket, wire::Text("192.0.2.7")}},
        {"TCP.Socket.Open", {socket}},
        {"TCP.Socket.Send", {socket, wire::Text("x")}},
        {"TCP.Socket.Shutdown", {socket}},
        {"TCP.Socket.Receive", {socket}},
        {"TCP.Socket.Destroy", {socket}},
        {"Telnet.Client.Create", {Kept("port4")}},
        {"Telnet.Client.SetRemoteAddress", {telnet, wire::Text("192.0.2.7")}},
        {"Telnet.Client.GetRemoteAddress", {telnet}},
        {"Telnet.Client.SetRemotePort", {telnet, wire::Int32(7)}},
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
