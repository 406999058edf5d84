"""What the examples share: the command line, the simulated server they
start when no host is given (a traffic server, or both roles over one
world), and the messages for servers they cannot use."""

import argparse
import os
import signal
import subprocess
import sys
from pathlib import Path

STOP_TIMEOUT_S = 10
DEFAULT_PORT = 9002
DEFAULT_RENDEZVOUS_PORT = 9101
CONNECT_TIMEOUT_NS = 5_000_000_000


def simulated_server(both=False):
    """Starts kestrix-testserver; returns (process, host, port), and with
    `both` (both roles over one world) (process, host, rendezvous port,
    traffic port). The server runs in a session of its own, so that a Ctrl-C
    typed in the terminal interrupts the script and not the server: the
    caller ends it with stop()."""
    import _kestrix

    build = Path(_kestrix.__file__).resolve().parent.parent
    exe = os.environ.get("KESTRIX_TESTSERVER") or str(build / "bin" / "kestrix-testserver")
    if not os.access(exe, os.X_OK):
        sys.exit(f"no simulated server at {exe}: build the project or give a host")
    args = [exe, "--host", "127.0.0.1", "--port", "0"] + (["--both"] if both else [])
    process = subprocess.Popen(args, stdout=subprocess.PIPE, start_new_session=True)
    try:
        line = process.stdout.readline().decode().strip()  # "listening on HOST:PORT[, traffic on HOST:PORT]"
        if not line.startswith("listening on "):
            sys.exit(f"the simulated server did not start: {line!r}")
    except BaseException:
        process.kill()
        process.wait()
        process.stdout.close()
        raise
    first, _, traffic = line[len("listening on "):].partition(", traffic on ")
    host, _, port = first.rpartition(":")
    if both:
        return process, host, int(port), int(traffic.rpartition(":")[2])
    return process, host, int(port)


def stop(process):
    """Stops a server that simulated_server started (None: nothing to do);
    one that does not stop in time, or whose wait is interrupted, is killed."""
    if process is None:
        return
    try:
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=STOP_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        pass
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        process.stdout.close()


def fail(message):
    """Writes the message as one line on stderr; returns exit status 2."""
    print(" ".join(message.splitlines()), file=sys.stderr)
    return 2


def guarded(call, traffic_at, servers):
    """Calls call() and returns the exit status: 0, or 2 with a one-line
    message naming `servers` (or, for a server too old, the traffic server
    at `traffic_at`) when a server cannot be reached or used or a connection
    fails."""
    from kestrixll import kestrix

    try:
        call()
        return 0
    except (kestrix.KestrixServerUnreachable, kestrix.RallexUnreachable) as error:
        return fail(f"{error} (is it running, and is the port right?)")
    except kestrix.KestrixServerIncompatible as error:
        return fail(f"The server at {traffic_at} is too old for this library: {error}")
    except kestrix.KestrixAPIException as error:
        return fail(f"Cannot use {servers}: {error}")
    except RuntimeError as error:
        # The library's transport errors once connected: a connection lost
        # while a call waits, an unreadable reply. (A connection lost during
        # the set-up is one of the errors above.)
        return fail(f"The connection to {servers} failed: {error}")


def run(description, body):
    """Parses [HOST [PORT]], connects (starting a simulated server when no
    host is given), calls body(root, server) and returns the exit status: 0,
    or 2 with a one-line message when the server cannot be reached or used
    or the connection fails."""
    from kestrixll import kestrix

    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("host", nargs="?", help="traffic server (default: a simulated server started here)")
    parser.add_argument("port", nargs="?", type=int, default=DEFAULT_PORT, help=f"TCP port (default {DEFAULT_PORT})")
    args = parser.parse_args()

    process = None
    host, port = args.host, args.port
    try:
        if host is None:
            process, host, port = simulated_server()
        root = kestrix.KX()
        try:
            return guarded(lambda: body(root, root.ServerAdd(host, port, CONNECT_TIMEOUT_NS)),
                           f"{host}:{port}", f"the traffic server at {host}:{port}")
        finally:
            root.ServerRemoveAll()
    finally:
        stop(process)  # also when the script ends by an exception or a Ctrl-C


def run_world(description, body):
    """As run(), with a rendezvous server beside the traffic server: parses
    [HOST [RENDEZVOUS_PORT [TRAFFIC_PORT]]] (without a host, one simulated
    server in both roles over one world), connects to both and calls
    body(root, rallex, server)."""
    from kestrixll import kestrix

    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("host", nargs="?", help="rendezvous and traffic server (default: a simulated server in both "
                        "roles started here)")
    parser.add_argument("rendezvous_port", nargs="?", type=int, default=DEFAULT_RENDEZVOUS_PORT,
                        help=f"rendezvous TCP port (default {DEFAULT_RENDEZVOUS_PORT})")
    parser.add_argument("traffic_port", nargs="?", type=int, default=DEFAULT_PORT,
                        help=f"traffic TCP port (default {DEFAULT_PORT})")
    args = parser.parse_args()

    process = None
    host, rendezvous_port, traffic_port = args.host, args.rendezvous_port, args.traffic_port
    try:
        if host is None:
            process, host, rendezvous_port, traffic_port = simulated_server(both=True)
        root = kestrix.KX()
        where = f"{host}:{rendezvous_port} and {host}:{traffic_port}"

        def connected():
            rallex = root.RallexAdd(host, rendezvous_port, CONNECT_TIMEOUT_NS)
            body(root, rallex, root.ServerAdd(host, traffic_port, CONNECT_TIMEOUT_NS))

        try:
            return guarded(connected, f"{host}:{traffic_port}", f"the servers at {where}")
        finally:
            try:
                root.ServerRemoveAll()
            finally:
                root.RallexRemoveAll()
    finally:
        stop(process)  # also when the script ends by an exception or a Ctrl-C
