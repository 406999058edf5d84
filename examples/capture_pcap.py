#!/usr/bin/env python3
"""Capture the UDP datagrams for port 9000 that one port receives from
another, list the frames and save them as a PCAP file (capture.pcap in the
current directory), which tcpdump, wireshark and the like read.

    capture_pcap.py [HOST [PORT]]

Without a host, a simulated server is started on the loopback interface for
the run. The ports are created on the server's first two logical interfaces
(one port for both roles when the server has only one) and destroyed at the
end. The sending port sends six datagrams from 10.0.0.20 port 4000 to
10.0.0.10, to ports 9000 and 9001 in turn; the capture's filter keeps those
for port 9000.
"""

import struct
import sys
import time

from kestrixll import kestrix
from simulated import run

PCAP_FILE = "capture.pcap"
FILTER = "udp and dst port 9000"
DATAGRAMS = 6
WAIT_SECONDS = 10
SOURCE = ("02:00:00:00:01:02", "10.0.0.20", 4000)
DESTINATION = ("02:00:00:00:01:01", "10.0.0.10")


def interfaces(server):
    names = [interface.NameGet() for physical in server.PhysicalInterfacesGet()
             for interface in physical.KestrixInterfaceGet()]
    if not names:
        sys.exit("the server has no logical interface")
    return names[:2]


def checksum(header):
    total = sum(struct.unpack(f"!{len(header) // 2}H", header))
    while total > 0xffff:
        total = (total & 0xffff) + (total >> 16)
    return ~total & 0xffff


def udp_frame(destination_port, payload):
    """An Ethernet frame of an IPv4 UDP datagram from SOURCE to DESTINATION, as hexadecimal text."""
    mac = lambda text: bytes.fromhex(text.replace(":", ""))
    address = lambda text: bytes(int(part) for part in text.split("."))
    udp = struct.pack("!HHHH", SOURCE[2], destination_port, 8 + len(payload), 0) + payload
    ip = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), 0, 0, 64, 17, 0, address(SOURCE[1]),
                     address(DESTINATION[1]))
    ip = ip[:10] + struct.pack("!H", checksum(ip)) + ip[12:]
    frame = mac(DESTINATION[0]) + mac(SOURCE[0]) + b"\x08\x00" + ip + udp
    return (frame + bytes(max(0, 60 - len(frame)))).hex()  # padded to the shortest Ethernet frame


def run_capture(root, server):
    names = interfaces(server)
    sender = server.PortCreate(names[-1])
    receiver = server.PortCreate(names[0]) if len(names) > 1 else sender
    capture = receiver.RxCaptureBasicAdd()
    capture.FilterSet(FILTER)
    print(f"Capture on {receiver.InterfaceNameGet()} with filter \"{capture.FilterGet()}\", "
          f"{DATAGRAMS} datagrams sent from {sender.InterfaceNameGet()}:")

    stream = sender.TxStreamAdd()
    for port in (9000, 9001):
        stream.FrameAdd().BytesSet(udp_frame(port, b"hello port %d" % port))
    stream.NumberOfFramesSet(DATAGRAMS)  # the frames take turns
    stream.InterFrameGapSet(1_000_000)
    capture.Start()
    stream.Start()
    snapshot = capture.ResultGet()
    deadline = time.monotonic() + WAIT_SECONDS
    while snapshot.PacketCountGet() < DATAGRAMS // 2 and time.monotonic() < deadline:
        time.sleep(0.02)
        snapshot.Refresh()  # downloads the frames captured since
    capture.Stop()
    snapshot.Refresh()

    first = None
    for frame in snapshot.FramesGet():
        data = bytes.fromhex(frame.BytesGet())
        first = first or frame.TimestampGet()
        source, destination = struct.unpack("!HH", data[34:38])
        print(f"  +{(frame.TimestampGet() - first) / 1e6:7.3f} ms  {frame.LengthGet()} bytes  "
              f"{'.'.join(map(str, data[26:30]))}:{source} > {'.'.join(map(str, data[30:34]))}:{destination}")
    print(f"  {snapshot.PacketCountGet()} frames, {snapshot.ByteCountGet()} bytes")
    snapshot.PcapSave(PCAP_FILE)
    print(f"Saved to {snapshot.PcapLastFileNameGet()}; read it back with: tcpdump -r {PCAP_FILE} -nn")

    for port in {sender.this: sender, receiver.this: receiver}.values():
        server.PortDestroy(port)


def main():
    return run("Capture frames and save them as a PCAP file.", run_capture)


if __name__ == "__main__":
    sys.exit(main())
