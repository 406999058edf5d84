#!/usr/bin/env python3
"""Let a wireless endpoint send UDP datagrams to a traffic port and count
them there with a trigger whose filter keeps one destination port.

    endpoint_trigger.py [HOST [RENDEZVOUS_PORT [TRAFFIC_PORT]]]

Without a host, one simulated server is started on the loopback interface
for the run, in both roles over one world (a rendezvous server listing the
endpoints and a traffic server whose ports they reach). The endpoint is the
first one the rendezvous server lists; it sends 4 datagrams to 10.0.0.10
port 6000 and 2 to port 7000, and the port holding 10.0.0.10 counts them
with two triggers: one with the filter "udp and dst port 6000", one
without a filter. The port is destroyed and the endpoint unlocked at the
end.
"""

import sys
import time

from kestrixll import kestrix
from simulated import run_world

ADDRESS = "10.0.0.10"
DATAGRAMS = {6000: 4, 7000: 2}  # destination port: datagrams
FILTER = "udp and dst port 6000"
WAIT_SECONDS = 10


def first_interface(server):
    for physical in server.PhysicalInterfacesGet():
        for interface in physical.KestrixInterfaceGet():
            return interface.NameGet()
    sys.exit("the traffic server has no logical interface")


def add_stream(endpoint, destination_port, count):
    stream = endpoint.TxStreamAdd()
    stream.FrameAdd().PayloadSet("ab" * 100)  # 100 bytes of UDP payload
    stream.NumberOfFramesSet(count)
    stream.InterFrameGapSet(1_000_000)
    stream.SourcePortSet(4000)
    stream.DestinationPortSet(destination_port)
    stream.DestinationAddressSet(ADDRESS)


def run_endpoint(root, rallex, server):
    identifiers = list(rallex.DeviceIdentifiersGet())
    if not identifiers:
        sys.exit("the rendezvous server lists no endpoint")
    endpoint = rallex.DeviceGet(identifiers[0])
    port = server.PortCreate(first_interface(server))
    port.Layer2EthIISet().MacSet("02:00:00:00:01:01")
    port.Layer3IPv4Set().IpSet(ADDRESS)
    kept = port.RxTriggerBasicAdd()
    kept.FilterSet(FILTER)
    everything = port.RxTriggerBasicAdd()
    for destination_port, count in DATAGRAMS.items():
        add_stream(endpoint, destination_port, count)
    sends = " and ".join(f"{count} to port {number}" for number, count in DATAGRAMS.items())
    print(f"Endpoint {endpoint.DeviceIdentifierGet()} sends UDP datagrams to {ADDRESS}: {sends}")

    endpoint.Lock(True)
    try:
        endpoint.Prepare()
        endpoint.Start()
        deadline = time.monotonic() + WAIT_SECONDS
        while everything.ResultGet().PacketCountGet() < sum(DATAGRAMS.values()) and time.monotonic() < deadline:
            time.sleep(0.02)
            # One request per server and result class for both triggers.
            root.ResultsRefresh(kestrix.AbstractRefreshableResultList([kept.ResultGet(), everything.ResultGet()]))
    finally:
        endpoint.Lock(False)
    print(f"Triggers of the port on {port.InterfaceNameGet()}:")
    for label, trigger in ((f'filter "{FILTER}"', kept), ("no filter", everything)):
        result = trigger.ResultGet()
        print(f"  {label:<32} {result.PacketCountGet():>3} frames {result.ByteCountGet():>6} bytes")
    server.PortDestroy(port)


def main():
    return run_world("Count an endpoint's datagrams with a port's trigger.", run_endpoint)


if __name__ == "__main__":
    sys.exit(main())
