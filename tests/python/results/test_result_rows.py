"""The rows result families share, run for the library's families through
the check_interval_fallback fixture (conftest.py); a new family's area
calls the fixture from its own tests."""

import pytest

# (family, command prefix, the history of a new owner on the port)
FALLBACK_FAMILIES = [
    ("stream", "Stream", lambda port: port.TxStreamAdd().ResultHistoryGet()),
    ("frame", "Frame", lambda port: port.TxStreamAdd().FrameAdd().ResultHistoryGet()),
    ("out of sequence", "OutOfSequence", lambda port: port.RxOutOfSequenceBasicAdd().ResultHistoryGet()),
    ("latency", "Latency.Basic", lambda port: port.RxLatencyBasicAdd().ResultHistoryGet()),
]


@pytest.mark.parametrize("prefix, history_of", [f[1:] for f in FALLBACK_FAMILIES],
                         ids=[f[0] for f in FALLBACK_FAMILIES])
def test_sample_without_interval_duration_asks_the_sampling_interval(check_interval_fallback, prefix, history_of):
    check_interval_fallback(prefix, history_of)


def _http_client(port):
    port.Layer2EthIISet().MacSet("02:00:00:00:02:02")
    return port.ProtocolHttpClientAdd()


# (history family, its history on a new port, the type text of its index)
INDEX_TEXTS = [
    ("KestrixPortResultHistory", lambda port: port.ResultHistoryGet(), "size_t"),
    ("StreamResultHistory", lambda port: port.TxStreamAdd().ResultHistoryGet(), "size_t"),
    ("FrameResultHistory", lambda port: port.TxStreamAdd().FrameAdd().ResultHistoryGet(), "size_t"),
    ("InterfaceMonitorResultHistory",
     lambda port: port.ServerGet().InterfaceMonitorCreate("trunk-1-1").ResultHistoryGet(), "size_t"),
    ("TriggerBasicResultHistory", lambda port: port.RxTriggerBasicAdd().ResultHistoryGet(), "std::size_t"),
    ("LatencyBasicResultHistory", lambda port: port.RxLatencyBasicAdd().ResultHistoryGet(), "std::size_t"),
    ("LatencyDistributionResultHistory", lambda port: port.RxLatencyDistributionAdd().ResultHistoryGet(),
     "std::size_t"),
    ("OutOfSequenceResultHistory", lambda port: port.RxOutOfSequenceBasicAdd().ResultHistoryGet(), "std::size_t"),
    ("HTTPResultHistory", lambda port: _http_client(port).ResultHistoryGet(), "std::size_t"),
    ("TCPResultHistory",
     lambda port: _http_client(port).HttpSessionInfoGet().TcpSessionInfoGet().ResultHistoryGet(), "std::size_t"),
    ("HTTPMultiResultHistory", lambda port: port.ProtocolHttpMultiClientAdd().ResultHistoryGet(), "std::size_t"),
]


def test_each_history_family_names_its_index_type(root, testserver):
    """A negative index is refused with the type text the family declares,
    for both sample lists; compared over every traffic history family at
    once."""
    server = root.ServerAdd(testserver.host, testserver.port)
    seen, expected = [], []
    for family, history_of, text in INDEX_TEXTS:
        history = history_of(server.PortCreate("trunk-1-1"))
        assert type(history).__name__ == family
        for kind in ("Cumulative", "Interval"):
            with pytest.raises(OverflowError) as raised:
                getattr(history, kind + "GetByIndex")(-1)
            seen.append(str(raised.value))
            expected.append(f"in method '{family}_{kind}GetByIndex', argument 2 of type '{text}'")
    assert seen == expected
