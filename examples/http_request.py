#!/usr/bin/env python3
"""Serve web pages from one port and let another port GET one, then print
the session's results as its client and as its server saw them.

    http_request.py [HOST [PORT]]

Without a host, a simulated server is started on the loopback interface for
the run. The ports are created on the server's first two logical interfaces
(both on the first when it has only one), with addresses 10.0.0.10 (the web
server) and 10.0.0.20 (the client), and destroyed at the end.
"""

import sys
import time

from kestrixll import kestrix
from simulated import run

REQUEST_SIZE = 100_000  # bytes
RATE_LIMIT = 1_000_000  # bytes per second: a tenth of a second for the page
WAIT_SECONDS = 10


def interfaces(server):
    names = [interface.NameGet() for physical in server.PhysicalInterfacesGet()
             for interface in physical.KestrixInterfaceGet()]
    if not names:
        sys.exit("the server has no logical interface")
    return names[:2]


def port_at(server, interface, mac, address):
    port = server.PortCreate(interface)
    port.Layer2EthIISet().MacSet(mac)
    port.Layer3IPv4Set().IpSet(address)
    return port


def wait_until_done(client):
    """Polls the request's status until it is neither scheduled nor running (at most WAIT_SECONDS)."""
    deadline = time.monotonic() + WAIT_SECONDS
    status = client.RequestStatusGet()
    while status in (kestrix.HTTPRequestStatus_Scheduled, kestrix.HTTPRequestStatus_Running):
        if time.monotonic() > deadline:
            break
        time.sleep(0.02)
        status = client.RequestStatusGet()
    return kestrix.ConvertHTTPRequestStatusToString(status)


def show(side, result):
    print(f"  {side}  received {result.RxByteCountHeaderGet():>6} header + {result.RxByteCountPayloadGet():>6} "
          f"payload bytes, sent {result.TxByteCountHeaderGet():>6} header + {result.TxByteCountPayloadGet():>6} "
          f"payload bytes, average {result.AverageDataSpeedGet().toString()}")


def run_http(root, server):
    names = interfaces(server)
    web_port = port_at(server, names[0], "02:00:00:00:01:01", "10.0.0.10")
    client_port = port_at(server, names[-1], "02:00:00:00:01:02", "10.0.0.20")
    web = web_port.ProtocolHttpServerAdd()
    client = client_port.ProtocolHttpClientAdd()
    client.RemoteAddressSet("10.0.0.10")
    client.RequestSizeSet(REQUEST_SIZE)
    client.RequestRateLimitSet(RATE_LIMIT)
    client.RequestStartTypeSet(kestrix.HTTPClient_RequestStartType_Scheduled)
    print(f"GET of {REQUEST_SIZE} bytes at most {RATE_LIMIT} bytes/s: client 10.0.0.20 on "
          f"{client_port.InterfaceNameGet()}, server 10.0.0.10 on {web_port.InterfaceNameGet()}")

    client.ScheduleGet()[0].Start()  # the client's page-request schedule
    status = wait_until_done(client)
    print(f"  status  {status}{': ' + client.ErrorMessageGet() if status == 'Error' else ''}")
    info = client.HttpSessionInfoGet()
    method = kestrix.ConvertHTTPRequestMethodToString(info.RequestMethodGet())
    print(f"  request {method}, {info.RequestSizeGet()} bytes asked")
    show("client", client.ResultGet())
    show("server", web.ResultGet(client.ServerClientIdGet()))  # the server's view of this client's session

    server.PortDestroy(client_port)
    server.PortDestroy(web_port)


def main():
    return run("Request a web page from one port to another and show the session's results.", run_http)


if __name__ == "__main__":
    sys.exit(main())
