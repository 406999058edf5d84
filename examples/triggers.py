#!/usr/bin/env python3
"""Send a stream of a few frames from one port for a second, count them with
a basic trigger and sort them by size with a frame-size distribution on
another port, and print frames sent against frames counted.

    triggers.py [HOST [PORT]]

Without a host, a simulated server is started on the loopback interface for
the run. The ports are created on the server's first two logical interfaces
(one port for both roles when the server has only one) and destroyed at the
end.
"""

import sys
import time

from kestrixll import kestrix
from simulated import run

RUN_SECONDS = 1.0
GAP_NS = 10_000_000  # one frame every 10 ms
FRAME_SIZES = (64, 128, 512, 1518)


def interfaces(server):
    names = [interface.NameGet() for physical in server.PhysicalInterfacesGet()
             for interface in physical.KestrixInterfaceGet()]
    if not names:
        sys.exit("the server has no logical interface")
    return names[:2]


def add_stream(port):
    stream = port.TxStreamAdd()
    for i, size in enumerate(FRAME_SIZES):
        # Destination 02:00:00:00:02:0i, the rest padding up to the size.
        stream.FrameAdd().BytesSet(("0200000002%02x" % (i + 1)) + "00" * (size - 6))
    stream.NumberOfFramesSet(-1)  # until stopped
    stream.InterFrameGapSet(GAP_NS)
    return stream


def run_triggers(root, server):
    names = interfaces(server)
    sender = server.PortCreate(names[0])
    receiver = server.PortCreate(names[-1]) if len(names) > 1 else sender
    stream = add_stream(sender)
    trigger = receiver.RxTriggerBasicAdd()
    sizes = receiver.RxTriggerSizeDistributionAdd()
    print(f"Stream on {sender.InterfaceNameGet()}, triggers on {receiver.InterfaceNameGet()}:")

    stream.Start()
    time.sleep(RUN_SECONDS)
    stream.Stop()

    sent = stream.ResultGet()
    counted = trigger.ResultGet()
    buckets = sizes.ResultGet()
    # One request per server and result class for all the results given.
    root.ResultsRefresh(kestrix.AbstractRefreshableResultList([sent, counted, buckets]))
    print(f"  sent     {sent.PacketCountGet():>6} frames {sent.ByteCountGet():>9} bytes")
    print(f"  counted  {counted.PacketCountGet():>6} frames {counted.ByteCountGet():>9} bytes")
    for size in FRAME_SIZES:
        print(f"  {size:>5} bytes {buckets.PacketCountGet(size):>6} frames")
    print(f"  below the size range {buckets.PacketCountBelowMinimumGet()}, "
          f"above it {buckets.PacketCountAboveMaximumGet()}")

    for port in {sender.this: sender, receiver.this: receiver}.values():
        server.PortDestroy(port)


def main():
    return run("Count and sort by size the frames a stream sent.", run_triggers)


if __name__ == "__main__":
    sys.exit(main())
