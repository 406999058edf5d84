#!/usr/bin/env python3
"""Connect to a traffic server and show what it offers.

    quickstart.py [HOST [PORT]]

Without a host, a simulated server (kestrix-testserver from the build that
provides the _kestrix module) is started on the loopback interface for the
run. Prints the server's identity and its interfaces with their link status.
"""

import argparse
import sys

from kestrixll import kestrix
from simulated import DEFAULT_PORT, simulated_server, stop


def show(server):
    info = server.ServiceInfoGet()
    print(f"Server {info.ConnectionHostGet()}:{info.ConnectionPortNumberGet()}")
    print(f"  type     {info.TypeGet()}")
    print(f"  series   {info.SeriesGet()}")
    print(f"  version  {info.VersionGet()}")
    print(f"  machine  {info.MachineIDGet()}")
    print("Interfaces:")
    for physical in server.PhysicalInterfacesGet():
        kind = kestrix.ConvertPhysicalInterfaceTypeToString(physical.TypeGet())
        link = kestrix.ConvertLinkStatusToString(physical.LinkStatusGet())
        print(f"  {physical.NameGet():<12} {kind:<9} {physical.MacAddressGet()}  link {link}")
        for interface in physical.KestrixInterfaceGet():
            print(f"    {interface.NameGet():<14} {interface.SpeedGet() // 1_000_000} Mbit/s")


def main():
    parser = argparse.ArgumentParser(description="Show a traffic server's identity and interfaces.")
    parser.add_argument("host", nargs="?", help="traffic server (default: a simulated server started here)")
    parser.add_argument("port", nargs="?", type=int, default=DEFAULT_PORT, help=f"TCP port (default {DEFAULT_PORT})")
    args = parser.parse_args()

    process = None
    host, port = args.host, args.port
    if host is None:
        process, host, port = simulated_server()
    root = kestrix.KX()
    try:
        server = root.ServerAdd(host, port, 5_000_000_000)
        show(server)
        return 0
    except kestrix.KestrixServerUnreachable:
        print(f"Cannot reach a traffic server at {host}:{port}: is it running, and is the port right?", file=sys.stderr)
        return 2
    except kestrix.KestrixServerIncompatible as error:
        print(f"The server at {host}:{port} is too old for this library: {error}", file=sys.stderr)
        return 2
    except kestrix.DomainError as error:
        print(f"Cannot use the traffic server at {host}:{port}: {error}", file=sys.stderr)
        return 2
    finally:
        root.ServerRemoveAll()
        stop(process)


if __name__ == "__main__":
    sys.exit(main())
