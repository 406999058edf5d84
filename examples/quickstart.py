#!/usr/bin/env python3
"""Connect to a traffic server and show what it offers.

    quickstart.py [HOST [PORT]]

Without a host, a simulated server (kestrix-testserver from the build that
provides the _kestrix module) is started on the loopback interface for the
run. Prints the server's identity and its interfaces with their link status.
"""

import argparse
import os
import signal
import subprocess
import sys
from pathlib import Path

from kestrixll import kestrix

STOP_TIMEOUT_S = 10
DEFAULT_PORT = 9002


def simulated_server():
    """Starts kestrix-testserver; returns (process, host, port)."""
    import _kestrix

    build = Path(_kestrix.__file__).resolve().parent.parent
    exe = os.environ.get("KESTRIX_TESTSERVER") or str(build / "bin" / "kestrix-testserver")
    if not os.access(exe, os.X_OK):
        sys.exit(f"no simulated server at {exe}: build the project or give a host")
    process = subprocess.Popen([exe, "--host", "127.0.0.1", "--port", "0"], stdout=subprocess.PIPE)
    try:
        line = process.stdout.readline().decode().strip()  # "listening on HOST:PORT"
    except BaseException:
        process.kill()
        raise
    if not line.startswith("listening on "):
        process.kill()
        sys.exit(f"the simulated server did not start: {line!r}")
    host, _, port = line[len("listening on "):].rpartition(":")
    return process, host, int(port)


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
        if process is not None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=STOP_TIMEOUT_S)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


if __name__ == "__main__":
    sys.exit(main())
