"""The receive counters of a port from a script: snapshot, counter records,
history and samples, their flat functions and the handles a script keeps
after the objects behind them were released, against the simulated server."""

import time

import pytest

from conftest import run_http_request

import _kestrix as kx
from kestrixll import kestrix


@pytest.fixture
def setup(root, testserver_factory):
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    return server.PortCreate("trunk-1-1"), root, server, ts


def first_ids(entry):
    (kind, items), = entry["args"]["LIST"][0].items()
    return items


def test_snapshot_counts_while_the_port_runs(setup):
    port, _, _, ts = setup
    port.Start()
    snapshot = port.ResultGet()
    assert port.ResultGet().this == snapshot.this
    assert len(ts.journal("Port.GetCounters")) == 1
    rx_all, unicast, broadcast = snapshot.RxAllGet(), snapshot.RxUnicastGet(), snapshot.RxBroadcastGet()
    before = rx_all.PacketCountGet()
    time.sleep(0.03)
    snapshot.Refresh()
    assert rx_all.PacketCountGet() > before
    assert rx_all.PacketCountGet() == unicast.PacketCountGet() + broadcast.PacketCountGet()
    assert rx_all.ByteCountWithCRCGet() == rx_all.ByteCountGet() + 4 * rx_all.PacketCountGet()
    assert snapshot.TimestampGet() == unicast.TimestampGet() == snapshot.RefreshTimestampGet()
    assert rx_all.TimestampFirstGet() <= rx_all.TimestampLastGet()
    assert (rx_all.FramesizeMinimumGet(), rx_all.FramesizeMaximumGet()) == (64, 1514)
    assert snapshot.IntervalDurationGet() == rx_all.IntervalDurationGet() == 1000000000
    assert "KestrixPortResultRxData" in snapshot.DescriptionGet()


def test_missing_counters_are_domain_errors(setup):
    port, _, _, _ = setup
    unicast = port.ResultGet().RxUnicastGet()  # never started: no frame received
    assert unicast.PacketCountGet() == 0
    for getter, name in (("FramesizeMinimumGet", "FramesizeMinimum"), ("TimestampFirstGet", "TimestampFirst"),
                         ("TimestampLastGet", "TimestampLast"), ("FramesizeMaximumGet", "FramesizeMaximum")):
        with pytest.raises(kestrix.DomainError, match="The counter %s is unavailable" % name):
            getattr(unicast, getter)()


def test_counter_type_texts_and_constants():
    assert [kx.KestrixPortResultRxData_CounterType_RxBroadcast, kx.KestrixPortResultRxData_CounterType_RxUnicast,
            kx.KestrixPortResultRxData_CounterType_RxAll] == [0, 1, 2]
    assert [kx.ConvertCounterType(v) for v in (0, 1, 2, 3)] == ["RxBroadcast", "RxUnicast", "RxAll", "UNKNOWN"]


def test_batched_refresh_through_the_root(root, setup):
    port, _, server, ts = setup
    second = server.PortCreate("trunk-1-2")
    results = kestrix.AbstractRefreshableResultList()
    for p in (port, second):
        results.append(p.ResultGet())
        results.append(p.ResultHistoryGet())
    root.ResultsRefresh(results)
    batches = ts.journal("Port.GetCounters/Batch")
    histories = ts.journal("Port.GetHistoryCounters/Batch")
    assert len(batches) == 1 and len(histories) == 1
    assert len(first_ids(batches[0])) == 2 and first_ids(batches[0]) == first_ids(histories[0])
    assert len(ts.journal("Port.GetCounters")) == 2  # the first fetches only


def test_history_flat_functions(setup):
    port, _, _, ts = setup
    port.Start()
    history = port.ResultHistoryGet()
    assert port.ResultHistoryGet().this == history.this
    n = history.IntervalLengthGet()
    assert n >= 1 and history.CumulativeLengthGet() == n
    samples = history.IntervalGet()
    assert isinstance(samples, tuple) and len(samples) == n
    assert isinstance(history.CumulativeGet(), tuple)
    newest = history.CumulativeLatestGet()
    stamp = newest.TimestampGet()
    assert history.CumulativeGetByTime(stamp).this == newest.this
    assert history.CumulativeGetByIndex(n - 1).this == newest.this
    assert newest.IntervalDurationGet() == 1000000000
    assert newest.RxAllGet().PacketCountGet() == (newest.RxUnicastGet().PacketCountGet()
                                                  + newest.RxBroadcastGet().PacketCountGet())
    assert history.RefreshTimestampGet() >= stamp
    with pytest.raises(kestrix.ConfigError):
        history.IntervalGetByIndex(n)
    with pytest.raises(kestrix.ConfigError):
        history.IntervalGetByTime(stamp + 1)

    assert history.SamplingIntervalDurationGet() == 1000000000
    assert history.SamplingBufferLengthGet() == 60
    history.SamplingBufferLengthSet(5)
    assert history.SamplingBufferLengthGet() == 5
    with pytest.raises(kestrix.ConfigError):
        history.SamplingIntervalDurationSet(1)
    assert history.IntervalLengthGet() == n
    history.Clear()
    assert history.IntervalGet() == () and history.CumulativeLengthGet() == 0
    with pytest.raises(kestrix.ConfigError):
        history.IntervalLatestGet()


@pytest.mark.parametrize("function, args, error, text", [
    ("KestrixPortResultHistory_IntervalGetByTime", ("x",), TypeError,
     "in method 'KestrixPortResultHistory_IntervalGetByTime', argument 2 of type 'std::int64_t'"),
    ("KestrixPortResultHistory_CumulativeGetByTime", (2 ** 63,), OverflowError,
     "in method 'KestrixPortResultHistory_CumulativeGetByTime', argument 2 of type 'std::int64_t'"),
    ("KestrixPortResultHistory_IntervalGetByIndex", (-1,), OverflowError,
     "in method 'KestrixPortResultHistory_IntervalGetByIndex', argument 2 of type 'size_t'"),
    ("KestrixPortResultHistory_CumulativeGetByIndex", (2 ** 32,), OverflowError,
     "in method 'KestrixPortResultHistory_CumulativeGetByIndex', argument 2 of type 'size_t'"),
    ("KestrixPortResultHistory_CumulativeGetByIndex", (1.0,), TypeError,
     "in method 'KestrixPortResultHistory_CumulativeGetByIndex', argument 2 of type 'size_t'"),
    ("KestrixPortResultHistory_SamplingIntervalDurationSet", ("x",), TypeError,
     "in method 'KestrixPortResultHistory_SamplingIntervalDurationSet', argument 2 of type 'int64_t'"),
    ("KestrixPortResultHistory_SamplingBufferLengthSet", (2 ** 63,), OverflowError,
     "in method 'KestrixPortResultHistory_SamplingBufferLengthSet', argument 2 of type 'int64_t'"),
    ("KestrixPortResultHistory_IntervalGetByTime", (1, 2), TypeError,
     "KestrixPortResultHistory_IntervalGetByTime expected 2 arguments, got 3"),
])
def test_history_argument_errors(setup, function, args, error, text):
    port, _, _, _ = setup
    history = port.ResultHistoryGet()
    with pytest.raises(error) as raised:
        getattr(kx, function)(history.this, *args)
    assert type(raised.value) is error and str(raised.value) == text


def test_wrong_instance_names_the_declared_type(setup):
    port, _, _, _ = setup
    with pytest.raises(TypeError) as error:
        kx.KestrixPortResultHistory_IntervalLengthGet(port.this)
    assert str(error.value) == (
        "in method 'KestrixPortResultHistory_IntervalLengthGet', argument 1 of type 'API::KestrixPortResultHistory const *'"
    )
    with pytest.raises(TypeError) as error:
        kx.KestrixPortResultSnapshot_Clear(port.this)
    assert str(error.value) == "in method 'KestrixPortResultSnapshot_Clear', argument 1 of type 'API::KestrixPortResultSnapshot *'"


def test_samples_in_a_result_data_list(setup):
    port, _, _, _ = setup
    port.Start()
    history = port.ResultHistoryGet()
    samples = history.IntervalGet()
    listed = kestrix.KestrixPortResultDataList(samples)
    assert type(listed) is kestrix.KestrixPortResultDataList and listed.this.own()
    assert [type(x) for x in listed] == [kestrix.KestrixPortResultData] * len(samples)
    assert [x.this for x in listed] == [x.this for x in samples]
    assert listed[-1].TimestampGet() == samples[-1].TimestampGet()
    assert [x.this for x in listed[::-1]] == [x.this for x in reversed(samples)]
    # Samples released by the history are refused, not read.
    history.Clear()
    with pytest.raises(ReferenceError) as error:
        listed[0]
    assert str(error.value) == "the list element's object no longer exists"
    with pytest.raises(TypeError) as error:
        kestrix.KestrixPortResultDataList([port])
    assert str(error.value) == (
        "Wrong number or type of arguments for overloaded function 'new_KestrixPortResultDataList'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    std::vector<API::KestrixPortResultData*>::vector()\n"
        "    std::vector<API::KestrixPortResultData*>::vector(unsigned int)\n"
        "    std::vector<API::KestrixPortResultData*>::vector(std::vector<API::KestrixPortResultData*> const &)\n"
        "    std::vector<API::KestrixPortResultData*>::vector(unsigned int,API::KestrixPortResultData *)\n"
    )


# Handles a script keeps after the objects behind them were released raise
# ReferenceError instead of reading freed memory.
@pytest.mark.parametrize("release", ["history_clear", "interval_set", "result_clear"])
def test_sample_held_across_a_release_raises_reference_error(setup, release):
    port, _, _, _ = setup
    history = port.ResultHistoryGet()
    sample = history.CumulativeLatestGet()
    record = sample.RxAllGet()
    assert sample.TimestampGet() > 0
    if release == "history_clear":
        history.Clear()
    elif release == "interval_set":
        history.SamplingIntervalDurationSet(500000000)
    else:
        port.ResultClear()
    with pytest.raises(ReferenceError):
        sample.TimestampGet()
    with pytest.raises(ReferenceError):
        record.PacketCountGet()
    history.Refresh()
    assert history.CumulativeLatestGet().TimestampGet() > 0


def test_records_held_across_snapshot_clear_raise_reference_error(setup):
    port, _, _, ts = setup
    snapshot = port.ResultGet()
    old = snapshot.RxUnicastGet()
    assert old.PacketCountGet() == 0
    snapshot.Clear()
    with pytest.raises(ReferenceError):
        old.PacketCountGet()
    assert snapshot.RefreshTimestampGet() == 0
    with pytest.raises(kestrix.DomainError):
        snapshot.TimestampGet()
    with pytest.raises(kestrix.DomainError):
        snapshot.RxAllGet().PacketCountGet()


def test_result_clear_resets_the_server_counts(setup):
    port, _, _, ts = setup
    port.Start()
    snapshot = port.ResultGet()
    time.sleep(0.05)
    snapshot.Refresh()
    counted = snapshot.RxUnicastGet().PacketCountGet()
    assert counted > 10
    port.ResultClear()
    assert len(ts.journal("Port.ResetCounters")) == 1
    with pytest.raises(kestrix.DomainError):
        snapshot.RxUnicastGet().PacketCountGet()
    snapshot.Refresh()
    assert snapshot.RxUnicastGet().PacketCountGet() < counted


STREAM_FRAMES = 3000
FRAME_BYTES = 100
BACKGROUND_NS_PER_FRAME = 1_000_000  # the simulated server's unicast background: 1000 frames a second


def received(snapshot):
    """(time stamp, unicast frames, unicast bytes, broadcast frames, broadcast bytes) of a refreshed snapshot."""
    snapshot.Refresh()
    unicast, broadcast = snapshot.RxUnicastGet(), snapshot.RxBroadcastGet()
    return (snapshot.TimestampGet(), unicast.PacketCountGet(), unicast.ByteCountGet(), broadcast.PacketCountGet(),
            broadcast.ByteCountGet())


def test_a_stream_raises_the_receiving_port_counts_beyond_the_background(setup):
    """Frames sent equal frames received: the 3000 frames a stream sends from
    one started port raise the counts of another started port by as many,
    on top of what its background counts over the same interval."""
    sender, _, server, _ = setup
    receiver = server.PortCreate("trunk-1-2")
    for port in (sender, receiver):
        port.Start()
    stream = sender.TxStreamAdd()
    stream.FrameAdd().BytesSet("020000000201" + "00" * (FRAME_BYTES - 6))  # to a unicast MAC
    stream.NumberOfFramesSet(STREAM_FRAMES)
    stream.InterFrameGapSet(10_000)  # 30 ms for all of them
    trigger = receiver.RxTriggerBasicAdd()
    snapshot = receiver.ResultGet()
    before = received(snapshot)
    stream.Start()
    sent = stream.ResultGet()
    for _ in range(500):
        sent.Refresh()
        if sent.PacketCountGet() == STREAM_FRAMES:
            break
        time.sleep(0.01)
    after = received(snapshot)
    trigger.Refresh()
    background = (after[0] - before[0]) // BACKGROUND_NS_PER_FRAME  # unicast frames of 500 bytes
    beyond = (after[1] - before[1] - background, after[2] - before[2] - 500 * background)
    # The background's count may step once more within the interval than its length says.
    assert beyond in ((STREAM_FRAMES, STREAM_FRAMES * FRAME_BYTES),
                      (STREAM_FRAMES + 1, STREAM_FRAMES * FRAME_BYTES + 500))
    assert ((sent.PacketCountGet(), sent.ByteCountGet()), (trigger.ResultGet().PacketCountGet(),
            trigger.ResultGet().ByteCountGet())) == ((STREAM_FRAMES, STREAM_FRAMES * FRAME_BYTES),) * 2


def http_session_ports(root, testserver_factory):
    """Two ports that do not run (no background): a web port at 10.0.0.10
    with an HTTP server, and a client port whose HTTP client GETs 4000
    bytes of it at 200,000 bytes/s once its schedule starts."""
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    web_port = server.PortCreate("trunk-1-1")
    web_port.Layer2EthIISet().MacSet("02:00:00:00:02:01")
    web_port.Layer3IPv4Set().IpSet("10.0.0.10")
    web_port.ProtocolHttpServerAdd()
    client_port = server.PortCreate("trunk-1-2")
    client_port.Layer2EthIISet().MacSet("02:00:00:00:02:02")
    client = client_port.ProtocolHttpClientAdd()
    client.RemoteAddressSet("10.0.0.10")
    client.RequestSizeSet(4000)
    client.RequestRateLimitSet(200000)
    client.RequestStartTypeSet(kx.HTTPClient_RequestStartType_Scheduled)
    return web_port, client_port, client


def http_counts(port):
    rx = port.ResultGet().RxUnicastGet()
    sizes = (rx.FramesizeMinimumGet(), rx.FramesizeMaximumGet()) if rx.PacketCountGet() else None
    return rx.PacketCountGet(), rx.ByteCountGet(), sizes, port.ResultGet().RxBroadcastGet().PacketCountGet()


# What the server's port receives of the GET: the SYN, the ACK, the 120-byte
# request header and two segments of the close.
HTTP_SERVER_SIDE = (5, 60 + 60 + 174 + 60 + 60, (60, 174), 0)


def test_an_http_session_counts_its_segments_on_both_ports(root, testserver_factory):
    """A GET of 4000 bytes between two ports: the client's port receives the
    SYN-ACK, the 180-byte response header and the payload in segments of
    1460 bytes and two segments of the close; the server's port as
    HTTP_SERVER_SIDE. Each frame holds 54 header bytes, 60 at least."""
    web_port, client_port, client = http_session_ports(root, testserver_factory)
    run_http_request(client)
    time.sleep(0.05)  # the close's last segment arrives 4 ms after the transfer's end

    assert {"client": http_counts(client_port), "server": http_counts(web_port)} == {
        "client": (6, 60 + 1514 + 1514 + 1314 + 60 + 60, (60, 1514), 0),
        "server": HTTP_SERVER_SIDE}


def test_the_server_port_counts_a_session_whose_client_nobody_asked_about(root, testserver_factory):
    """Only the web port is read after the schedule starts: its counts still
    take in the session the client opened when its wait was over."""
    web_port, client_port, client = http_session_ports(root, testserver_factory)
    client.ScheduleGet()[0].Start()
    for _ in range(500):
        web_port.ResultGet().Refresh()
        if http_counts(web_port)[0] >= HTTP_SERVER_SIDE[0]:
            break
        time.sleep(0.01)
    time.sleep(0.05)  # the close's last segment arrives 4 ms after the transfer's end
    web_port.ResultGet().Refresh()
    assert http_counts(web_port) == HTTP_SERVER_SIDE


def test_multi_session_http_runs_count_their_segments_on_both_ports(root, testserver_factory):
    """Two GET sessions of 3000 bytes, one after the other, between two
    ports that do not run (no background): the client's port receives per
    session the SYN-ACK, the payload in frames of 1514, 1514 and 134 bytes
    and the FIN and ACK of the close; the server's port the SYN, the ACK,
    the FIN and the ACK. These are the segments each side's counters count."""
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    web_port = server.PortCreate("trunk-1-1")
    web_port.Layer2EthIISet().MacSet("02:00:00:00:02:01")
    web_port.Layer3IPv4Set().IpSet("10.0.0.10")
    web = web_port.ProtocolHttpMultiServerAdd()
    web.Start()
    client_port = server.PortCreate("trunk-1-2")
    client = client_port.ProtocolHttpMultiClientAdd()
    client.RemoteAddressSet("10.0.0.10")
    client.RemotePortSet(80)
    client.SessionSizeSet(3000)
    client.CumulativeConnectionLimitSet(2)
    client.Start()
    for _ in range(500):
        if client.StatusGet() == kx.HTTPMultiClientStatus_Finished:
            break
        time.sleep(0.01)
    time.sleep(0.01)

    def counts(port, side):
        rx = port.ResultGet().RxUnicastGet()
        sizes = (rx.FramesizeMinimumGet(), rx.FramesizeMaximumGet()) if rx.PacketCountGet() else None
        return (rx.PacketCountGet(), rx.ByteCountGet(), sizes, port.ResultGet().RxBroadcastGet().PacketCountGet(),
                side.ResultGet().TcpRxSegmentCountGet())

    assert {"status": client.StatusGet(), "client": counts(client_port, client), "server": counts(web_port, web)} == {
        "status": kx.HTTPMultiClientStatus_Finished,
        "client": (12, 2 * (60 + 1514 + 1514 + 134 + 60 + 60), (60, 1514), 0, 12),
        "server": (8, 8 * 60, (60, 60), 0, 8)}
