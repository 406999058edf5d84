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
