"""The simulated traffic server that the examples start when no host is given."""

import os
import signal
import subprocess
import sys
from pathlib import Path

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


def stop(process):
    """Stops a server that simulated_server started (None: nothing to do)."""
    if process is None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=STOP_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
