"""The list types of history samples, one row per family: lists built from the
samples a history holds (its reply scripted on the simulated server), read,
sliced and changed like any list of objects, refusing samples of another
family, and refusing to hand out a sample its history has released."""

from collections import namedtuple

import pytest

import _kestrix as kx
from kestrixll import kestrix

TIMES = [100, 200, 300]


def counters(t, packets):
    """One sample's counter map: its time stamp (120) and packet count (100)."""
    return {"LIST": [{"INT32": [120, 100]}, {"INT64": [t, packets]}]}


def history_reply(samples):
    """A history reply holding the samples as its cumulative ones."""
    return {"LIST": [{"INT64": [400]}, {"LIST": []}, {"LIST": samples}]}


def distribution_reply(samples):
    """The same for a latency distribution: each sample with its buckets."""
    buckets = [{"INT64": [1, 0]}] * len(samples)
    return {"LIST": [{"INT64": [400]}, {"LIST": []}, {"LIST": samples}, {"LIST": []}, {"LIST": buckets}]}


Family = namedtuple("Family", "list element command reply history_of further")

FAMILIES = [
    Family("StreamResultList", "StreamResultData", "Stream", history_reply,
           lambda port: port.TxStreamAdd().ResultHistoryGet(), ()),
    Family("FrameResultDataList", "FrameResultData", "Frame", history_reply,
           lambda port: port.TxStreamAdd().FrameAdd().ResultHistoryGet(), ()),
    Family("TriggerBasicResultDataList", "TriggerBasicResultData", "Trigger", history_reply,
           lambda port: port.RxTriggerBasicAdd().ResultHistoryGet(), ("empty", "size")),
    Family("OutOfSequenceResultDataList", "OutOfSequenceResultData", "OutOfSequence", history_reply,
           lambda port: port.RxOutOfSequenceBasicAdd().ResultHistoryGet(), ()),
    Family("LatencyBasicResultDataList", "LatencyBasicResultData", "Latency.Basic", history_reply,
           lambda port: port.RxLatencyBasicAdd().ResultHistoryGet(), ()),
    Family("LatencyDistributionResultDataList", "LatencyDistributionResultData", "Latency.Tracker",
           distribution_reply, lambda port: port.RxLatencyDistributionAdd().ResultHistoryGet(), ()),
]
IDS = [f.list for f in FAMILIES]
# Each family with the one after it, whose samples its list must refuse.
PAIRS = [(f, FAMILIES[(i + 1) % len(FAMILIES)]) for i, f in enumerate(FAMILIES)]


@pytest.fixture
def port(root, testserver_factory):
    """A port whose families' histories each receive three samples first."""
    samples = [counters(t, t // 100) for t in TIMES]
    replies = {f.command + ".GetHistoryCounters": {"payload": f.reply(samples), "once": True} for f in FAMILIES}
    ts = testserver_factory({"replies": replies})
    return root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1")


def held(port, family):
    """A new history of the family and the samples it holds."""
    history = family.history_of(port)
    samples = history.CumulativeGet()
    assert [s.TimestampGet() for s in samples] == TIMES
    return history, samples


def ids(listed):
    return [None if x is None else x.this for x in listed]


def vector(family):
    return f"std::vector<API::{family.element}*>"


def overload_message(function, *prototypes):
    return (
        f"Wrong number or type of arguments for overloaded function '{function}'.\n"
        "  Possible C/C++ prototypes are:\n" + "".join(f"    {p}\n" for p in prototypes)
    )


@pytest.mark.parametrize("family", FAMILIES, ids=IDS)
def test_construction_reading_and_slicing(port, family):
    history, samples = held(port, family)
    cls, element = getattr(kestrix, family.list), getattr(kestrix, family.element)
    listed = cls(samples)
    assert type(listed) is cls and listed.this.own()
    assert len(listed) == 3 and bool(listed) and not cls()
    assert [type(x) for x in listed] == [element] * 3
    assert ids(listed) == ids(samples)
    assert [x.TimestampGet() for x in listed] == TIMES
    assert listed[-1].this == samples[2].this and listed[-3].this == samples[0].this
    assert ids(cls(listed)) == ids(samples)
    assert ids(cls(2)) == [None, None]
    assert ids(cls(2, samples[1])) == [samples[1].this] * 2
    for index, expected in [(slice(1, None), [1, 2]), (slice(None, None, -1), [2, 1, 0]), (slice(3, 9), []),
                            (slice(-2, 99), [1, 2]), (slice(None, None, 2), [0, 2])]:
        part = listed[index]
        assert type(part) is cls and part.this.own()
        assert ids(part) == [samples[i].this for i in expected], index
    assert ids(getattr(kx, family.list + "___getslice__")(listed, -5, 2)) == ids(samples[:2])
    listed[0:1] = listed[1:3]  # two elements for one position: one longer
    assert [x.TimestampGet() for x in listed] == [200, 300, 200, 300]
    listed[1] = samples[0]
    del listed[::2]
    assert ids(listed) == [samples[0].this, samples[2].this]
    assert [hasattr(listed, op) for op in ("empty", "size")] == [op in family.further for op in ("empty", "size")]
    if family.further:
        assert (listed.size(), listed.empty(), cls().empty()) == (2, False, True)


@pytest.mark.parametrize("family", FAMILIES, ids=IDS)
def test_positions_outside_and_bad_slices(port, family):
    _, samples = held(port, family)
    listed = getattr(kestrix, family.list)(samples)
    for reach in (lambda: listed[3], lambda: listed[-4], lambda: listed.__setitem__(3, samples[0]),
                  lambda: listed.__delitem__(-4)):
        with pytest.raises(IndexError) as error:
            reach()
        assert str(error.value) == "index out of range"
    with pytest.raises(ValueError) as error:
        listed[::0]
    assert str(error.value) == "slice step cannot be zero"
    with pytest.raises(ValueError) as error:
        listed[0:3:2] = samples[:1]
    assert str(error.value) == "attempt to assign sequence of size 1 to extended slice of size 2"
    assert ids(listed) == ids(samples)


@pytest.mark.parametrize("family, other", PAIRS, ids=IDS)
def test_samples_of_another_family_are_refused(port, family, other):
    _, samples = held(port, family)
    _, foreign = held(port, other)
    cls, name, v = getattr(kestrix, family.list), family.list, vector(family)
    listed = cls(samples)
    with pytest.raises(TypeError) as error:
        cls([samples[0], foreign[0]])
    assert str(error.value) == overload_message(
        "new_" + name, f"{v}::vector()", f"{v}::vector(unsigned int)", f"{v}::vector({v} const &)",
        f"{v}::vector(unsigned int,API::{family.element} *)")
    with pytest.raises(TypeError) as error:
        listed[0] = foreign[0]
    assert str(error.value) == overload_message(
        name + "___setitem__", f"{v}::__setitem__(PySliceObject *,{v} const &)", f"{v}::__setitem__(PySliceObject *)",
        f"{v}::__setitem__(int,API::{family.element} *)")
    with pytest.raises(TypeError) as error:
        getattr(kx, name + "___len__")(getattr(kestrix, other.list)(foreign))
    assert str(error.value) == f"in method '{name}___len__', argument 1 of type '{v} const &'"
    assert ids(listed) == ids(samples)


@pytest.mark.parametrize("family", FAMILIES, ids=IDS)
def test_samples_released_by_their_history_are_not_handed_out(port, family):
    history, samples = held(port, family)
    listed = getattr(kestrix, family.list)(samples)
    history.Clear()
    assert len(listed) == 3
    for read in (lambda: listed[0], lambda: listed[-1], lambda: list(listed)):
        with pytest.raises(ReferenceError) as error:
            read()
        assert str(error.value) == "the list element's object no longer exists"
