"""The rows result families share, from a script: a history sample without
its interval duration counter takes the history's sampling interval, asked
of the server while the history does not hold it yet (so its row waits:
builds that check refuse a wait to a row that keeps the interpreter lock)."""

import pytest


def counters(ids, values):
    return {"LIST": [{"INT32": list(ids)}, {"INT64": list(values)}]}


# (family, command prefix, the history of a new owner on the port)
FALLBACK_FAMILIES = [
    ("stream", "Stream", lambda port: port.TxStreamAdd().ResultHistoryGet()),
    ("frame", "Frame", lambda port: port.TxStreamAdd().FrameAdd().ResultHistoryGet()),
    ("out of sequence", "OutOfSequence", lambda port: port.RxOutOfSequenceBasicAdd().ResultHistoryGet()),
    ("latency", "Latency.Basic", lambda port: port.RxLatencyBasicAdd().ResultHistoryGet()),
]


@pytest.mark.parametrize("prefix, history_of", [f[1:] for f in FALLBACK_FAMILIES],
                         ids=[f[0] for f in FALLBACK_FAMILIES])
def test_sample_without_interval_duration_asks_the_sampling_interval(root, testserver_factory, prefix, history_of):
    # One cumulative sample with a time stamp (120) and a packet count (100), no interval duration.
    reply = {"LIST": [{"INT64": [5]}, {"LIST": []}, {"LIST": [counters([120, 100], [100, 3])]}]}
    ts = testserver_factory({"replies": {prefix + ".GetHistoryCounters": {"payload": reply, "once": True}}})
    port = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1")
    history = history_of(port)
    sample = history.CumulativeLatestGet()
    assert (sample.TimestampGet(), sample.PacketCountGet()) == (100, 3)
    assert ts.journal(prefix + ".GetIntervalDuration") == []
    assert sample.IntervalDurationGet() == 1000000000
    assert sample.IntervalDurationGet() == history.SamplingIntervalDurationGet() == 1000000000
    assert len(ts.journal(prefix + ".GetIntervalDuration")) == 1
