#!/usr/bin/env python3
"""Send a stream of frames from one running port to another and compare
the frames the stream sent with what the receiving port's counters show.

    frames_received.py [HOST [PORT]]

Without a host, a simulated server is started on the loopback interface for
the run. The ports are created on the server's first two logical interfaces
and destroyed at the end. The receiving port counts every frame it receives,
the stream's and any other traffic, so it shows at least what was sent.
"""

import sys
import time

from kestrixll import kestrix
from simulated import run

FRAMES = 1000
FRAME_BYTES = 100
GAP_NS = 20_000  # 20 ms for all of them
WAIT_TRIES = 500


def interfaces(server):
    names = [interface.NameGet() for physical in server.PhysicalInterfacesGet()
             for interface in physical.KestrixInterfaceGet()]
    if len(names) < 2:
        sys.exit("the server has fewer than two logical interfaces")
    return names[:2]


def counts(record):
    return record.PacketCountGet(), record.ByteCountGet()


def run_stream(root, server):
    sending, receiving = interfaces(server)
    sender = server.PortCreate(sending)
    receiver = server.PortCreate(receiving)
    for port in (sender, receiver):
        port.Start()  # a port's start starts its streams too: this one has none yet
    stream = sender.TxStreamAdd()
    # To the unicast MAC 02:00:00:00:02:01, the rest padding.
    stream.FrameAdd().BytesSet("020000000201" + "00" * (FRAME_BYTES - 6))
    stream.NumberOfFramesSet(FRAMES)
    stream.InterFrameGapSet(GAP_NS)
    print(f"Stream of {FRAMES} frames from {sender.InterfaceNameGet()} to {receiver.InterfaceNameGet()}, "
          "both ports running:")

    snapshot = receiver.ResultGet()
    before = counts(snapshot.RxUnicastGet())
    stream.Start()
    sent = stream.ResultGet()
    for _ in range(WAIT_TRIES):
        sent.Refresh()
        if sent.PacketCountGet() == FRAMES:
            break
        time.sleep(0.01)
    # One request per server and result class for both results.
    root.ResultsRefresh(kestrix.AbstractRefreshableResultList([sent, snapshot]))
    after = counts(snapshot.RxUnicastGet())
    received = tuple(a - b for a, b in zip(after, before))

    print(f"  sent     {sent.PacketCountGet():>6} frames {sent.ByteCountGet():>9} bytes")
    print(f"  received {received[0]:>6} frames {received[1]:>9} bytes (unicast, with the port's other traffic)")
    every = received[0] >= sent.PacketCountGet() and received[1] >= sent.ByteCountGet()
    print(f"  every frame sent was received: {'yes' if every else 'no'}")

    for port in (sender, receiver):
        port.Stop()
        server.PortDestroy(port)


def main():
    return run("Compare the frames a stream sent with the frames another port received.", run_stream)


if __name__ == "__main__":
    sys.exit(main())
