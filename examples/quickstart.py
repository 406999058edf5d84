#!/usr/bin/env python3
"""Connect to a traffic server and show what it offers.

    quickstart.py [HOST [PORT]]

Without a host, a simulated server (kestrix-testserver from the build that
provides the _kestrix module) is started on the loopback interface for the
run. Prints the server's identity and its interfaces with their link status.
"""

import sys

from kestrixll import kestrix
from simulated import run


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
    return run("Show a traffic server's identity and interfaces.", lambda root, server: show(server))


if __name__ == "__main__":
    sys.exit(main())
