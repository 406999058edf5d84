#!/usr/bin/env python3
"""Carry a TCP connection through a port's TCP tunnel to a service on the
loopback interface: a local program connects to the tunnel's local port,
and the port's server opens the connection to the service.

    tunnel.py [HOST [PORT]]

Without a host, a simulated server is started on the loopback interface for
the run. The service, started here on 127.0.0.1, answers each line with
the line in capitals; a server on another machine reaches it only if it
runs there too. The port is created on the server's first logical
interface and destroyed at the end.
"""

import socket
import sys
import threading

from simulated import run

LINES = [b"hello through the tunnel\n", b"and back again\n"]
TIMEOUT_SECONDS = 10


def first_interface(server):
    for physical in server.PhysicalInterfacesGet():
        for interface in physical.KestrixInterfaceGet():
            return interface.NameGet()
    sys.exit("the server has no logical interface")


class CapitalsService:
    """Answers each line with the line in capitals, one connection at a time, until closed."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:  # closed
                return
            with connection, connection.makefile("rb") as lines:
                for line in lines:
                    connection.sendall(line.upper())

    def close(self):
        self.listener.close()


def free_local_port():
    with socket.create_server(("127.0.0.1", 0)) as probe:
        return probe.getsockname()[1]


def run_tunnel(root, server):
    service = CapitalsService()
    port = server.PortCreate(first_interface(server))
    tunnel = port.TunnelTcpAdd()
    try:
        local_port = free_local_port()
        tunnel.LocalPortSet(local_port)
        tunnel.RemoteAddressSet("127.0.0.1")
        tunnel.RemotePortSet(service.port)
        tunnel.Start()  # listens on 127.0.0.1:local_port
        print(f"Tunnel of the port on {port.InterfaceNameGet()}: 127.0.0.1:{local_port} to the service at "
              f"127.0.0.1:{service.port}")
        with socket.create_connection(("127.0.0.1", local_port), timeout=TIMEOUT_SECONDS) as connection, \
                connection.makefile("rb") as replies:
            for line in LINES:
                connection.sendall(line)
                print(f"  sent     {line.decode().rstrip()}")
                print(f"  received {replies.readline().decode().rstrip()}")
            # A clean end both ways before the stop, which would reset the
            # connection: ours first, then the service's.
            connection.shutdown(socket.SHUT_WR)
            replies.read()
        tunnel.Stop()
    finally:
        service.close()
    server.PortDestroy(port)


def main():
    return run("Carry a TCP connection through a port's tunnel to a loopback service.", run_tunnel)


if __name__ == "__main__":
    sys.exit(main())
