#!/usr/bin/env python3
"""Run a port for a moment, read its receive counters, and start an HTTP
client's page request through a schedule group.

    port_counters.py [HOST [PORT]]

Without a host, a simulated server is started on the loopback interface for
the run. The port is created on the server's first logical interface and
destroyed at the end.
"""

import sys
import time

from kestrixll import kestrix
from simulated import run

RUN_SECONDS = 0.5
SAMPLE_NS = 100_000_000  # 100 ms history samples


def first_interface(server):
    for physical in server.PhysicalInterfacesGet():
        for interface in physical.KestrixInterfaceGet():
            return interface.NameGet()
    sys.exit("the server has no logical interface")


def counters(root, port):
    snapshot = port.ResultGet()
    history = port.ResultHistoryGet()
    history.SamplingIntervalDurationSet(SAMPLE_NS)
    port.ResultClear()

    port.Start()
    time.sleep(RUN_SECONDS)
    port.Stop()
    # One request per server for all the results given.
    root.ResultsRefresh(kestrix.AbstractRefreshableResultList([snapshot, history]))

    for name, record in (("unicast", snapshot.RxUnicastGet()), ("broadcast", snapshot.RxBroadcastGet()),
                         ("all", snapshot.RxAllGet())):
        print(f"  {name:<10} {record.PacketCountGet():>8} frames {record.ByteCountGet():>10} bytes")
    samples = history.IntervalGet()
    print(f"  {len(samples)} interval samples of {SAMPLE_NS // 1_000_000} ms; "
          f"frames per sample: {[s.RxAllGet().PacketCountGet() for s in samples]}")


def scheduled_request(root, port):
    client = port.ProtocolHttpClientAdd()
    client.RequestStartTypeSet(kestrix.HTTPClient_RequestStartType_Scheduled)
    schedule = client.ScheduleGet()[0]
    schedule.InitialTimeToWaitSet(1_000_000_000)

    group = root.ScheduleGroupCreate()
    group.MembersAdd(client)
    group.MembersAdd(schedule)
    for step in (group.Prepare, group.Start, group.Stop):
        step()  # one request per server holding members
        print(f"  group {kestrix.ConvertScheduleGroupStatusToString(group.StatusGet())}")


def run_port(root, server):
    port = server.PortCreate(first_interface(server))
    port.Layer2EthIISet().MacSet("02:00:00:00:01:01")
    print(f"Port on {port.InterfaceNameGet()}:")
    counters(root, port)
    scheduled_request(root, port)
    server.PortDestroy(port)


def main():
    return run("Read a port's receive counters and run a schedule group.", run_port)


if __name__ == "__main__":
    sys.exit(main())
