"""Which rows of the result objects ask the server, checked over every row
of every result family: each row is called on a new object whose caches
are cold (its history's sampling settings never asked) against a server
that leaves out the counters a client fills in from the server (the
interval durations). A row that asks keeps the script's other threads and
Ctrl-C waiting unless it lets the interpreter go: debug and sanitizer
builds refuse its request, and Ctrl-C ends its wait on a server that never
answers."""

import signal
import subprocess
import sys
import textwrap
import time
from pathlib import Path

import pytest

from conftest import LineReader, script_env
from kestrixll import kestrix

WAIT_LIMIT = 30.0  # seconds; bounds every wait for the child script

# The interval duration's id in each kind's counter maps.
OMITTED = {"omit_counters": {"Stream": [170], "Frame": [170], "Trigger": [170], "Port": [170],
                             "OutOfSequence": [190], "Latency.Basic": [220], "Latency.Tracker": [290]}}

# Each result object, made on a port of its own so that nothing else
# warms its owner's caches.
BUILDERS = {
    "StreamResultSnapshot": lambda port: port.TxStreamAdd().ResultGet(),
    "StreamResultHistory": lambda port: port.TxStreamAdd().ResultHistoryGet(),
    "StreamResultData": lambda port: port.TxStreamAdd().ResultHistoryGet().CumulativeLatestGet(),
    "StreamRuntimeStatus": lambda port: port.TxStreamAdd().StatusGet(),
    "FrameResultSnapshot": lambda port: port.TxStreamAdd().FrameAdd().ResultGet(),
    "FrameResultHistory": lambda port: port.TxStreamAdd().FrameAdd().ResultHistoryGet(),
    "FrameResultData": lambda port: port.TxStreamAdd().FrameAdd().ResultHistoryGet().CumulativeLatestGet(),
    "FrameSizeModifierResultSnapshot":
        lambda port: port.TxStreamAdd().FrameAdd().ModifierSizeRandomSet().ResultGet(),
    "TriggerBasicResultSnapshot": lambda port: port.RxTriggerBasicAdd().ResultGet(),
    "TriggerBasicResultHistory": lambda port: port.RxTriggerBasicAdd().ResultHistoryGet(),
    "TriggerBasicResultData": lambda port: port.RxTriggerBasicAdd().ResultHistoryGet().CumulativeLatestGet(),
    "TriggerSizeDistributionResultSnapshot": lambda port: port.RxTriggerSizeDistributionAdd().ResultGet(),
    "KestrixPortResultSnapshot": lambda port: port.ResultGet(),
    "KestrixPortResultRxData": lambda port: port.ResultGet().RxAllGet(),
    "KestrixPortResultHistory": lambda port: port.ResultHistoryGet(),
    "KestrixPortResultData": lambda port: port.ResultHistoryGet().CumulativeLatestGet(),
    "OutOfSequenceResultSnapshot": lambda port: port.RxOutOfSequenceBasicAdd().ResultGet(),
    "OutOfSequenceResultHistory": lambda port: port.RxOutOfSequenceBasicAdd().ResultHistoryGet(),
    "OutOfSequenceResultData":
        lambda port: port.RxOutOfSequenceBasicAdd().ResultHistoryGet().CumulativeLatestGet(),
    "LatencyBasicResultSnapshot": lambda port: port.RxLatencyBasicAdd().ResultGet(),
    "LatencyBasicResultHistory": lambda port: port.RxLatencyBasicAdd().ResultHistoryGet(),
    "LatencyBasicResultData": lambda port: port.RxLatencyBasicAdd().ResultHistoryGet().CumulativeLatestGet(),
    "LatencyDistributionResultSnapshot": lambda port: port.RxLatencyDistributionAdd().ResultGet(),
    "LatencyDistributionResultHistory": lambda port: port.RxLatencyDistributionAdd().ResultHistoryGet(),
    "LatencyDistributionResultData":
        lambda port: port.RxLatencyDistributionAdd().ResultHistoryGet().CumulativeLatestGet(),
}

# Arguments of the rows that take more than the object.
ARGUMENTS = {
    "SamplingIntervalDurationSet": (100_000_000,),
    "SamplingBufferLengthSet": (10,),
    "CumulativeGetByIndex": (0,),
    "IntervalGetByIndex": (0,),
    "CumulativeGetByTime": (0,),
    "IntervalGetByTime": (0,),
}


def methods(obj):
    """The names of the object's methods, its own and inherited, each a row."""
    names = set()
    for cls in type(obj).__mro__[:-1]:
        names.update(name for name, member in vars(cls).items()
                     if callable(member) and not name.startswith("__") and not isinstance(member, staticmethod))
    return sorted(names)


def build(server, kind):
    """A new result object of the kind, with a synchronising request after
    it: every request the build sent is journaled before the caller goes on."""
    obj = BUILDERS[kind](server.PortCreate("trunk-1-1"))
    server.TimestampGet()
    return obj


def call(obj, method):
    return getattr(obj, method)(*ARGUMENTS.get(method, ()))


def label(kind, method):
    return f"{kind}.{method}"


def commands_sent(ts, before):
    """The commands journaled after the first `before` requests, each run of
    one command once (a port history asks its interval for each sample it
    builds, and how many it builds depends on the clock)."""
    runs = []
    for entry in ts.journal()[before:]:
        if not runs or runs[-1] != entry["command"]:
            runs.append(entry["command"])
    return runs


def refreshed(kind, *commands):
    """The rows of an object that refreshes with `commands`."""
    return {label(kind, "DescriptionGet"): list(commands), label(kind, "Refresh"): list(commands)}


def sampled(kind, prefix, length="IntervalBufferLength", interval_held=False):
    """The sampling settings rows of a history whose commands start with
    `prefix`; one whose samples asked its interval when they were built
    (`interval_held`) reads it without a request."""
    rows = {label(kind, f"Sampling{setting}{way}"): [f"{prefix}.{way}{command}"]
            for setting, command in (("IntervalDuration", "IntervalDuration"), ("BufferLength", length))
            for way in ("Get", "Set")}
    if interval_held:
        del rows[label(kind, "SamplingIntervalDurationGet")]
    return rows


# What each row that asks the server sends when called on a new object,
# against a server that leaves the interval durations out; the rows of
# these objects that are missing here send nothing.
ASKING_ROWS = {
    **refreshed("StreamResultSnapshot", "Stream.GetCounters"),
    **refreshed("StreamResultHistory", "Stream.GetHistoryCounters"),
    **sampled("StreamResultHistory", "Stream"),
    label("StreamResultHistory", "DescriptionGet"):
        ["Stream.GetHistoryCounters", "Stream.GetIntervalBufferLength", "Stream.GetIntervalDuration"],
    label("StreamResultData", "IntervalDurationGet"): ["Stream.GetIntervalDuration"],
    label("StreamResultData", "DescriptionGet"): ["Stream.GetIntervalDuration"],
    **refreshed("StreamRuntimeStatus", "Stream.GetRuntimeStatus"),
    **refreshed("FrameResultSnapshot", "Frame.GetCumulativeSnapshot"),
    **refreshed("FrameResultHistory", "Frame.GetHistoryCounters"),
    **sampled("FrameResultHistory", "Frame"),
    label("FrameResultHistory", "DescriptionGet"):
        ["Frame.GetHistoryCounters", "Frame.GetIntervalBufferLength", "Frame.GetIntervalDuration"],
    label("FrameResultData", "IntervalDurationGet"): ["Frame.GetIntervalDuration"],
    label("FrameResultData", "DescriptionGet"): ["Frame.GetIntervalDuration"],
    **refreshed("FrameSizeModifierResultSnapshot", "Frame.GetFrameSizeModifierResult"),
    # A trigger sample takes the interval when it is built: the history holds it by then.
    **refreshed("TriggerBasicResultSnapshot", "Trigger.GetCounters"),
    **refreshed("TriggerBasicResultHistory", "Trigger.GetHistoryCounters"),
    **sampled("TriggerBasicResultHistory", "Trigger", interval_held=True),
    label("TriggerBasicResultHistory", "DescriptionGet"):
        ["Trigger.GetHistoryCounters", "Trigger.GetIntervalBufferLength"],
    **refreshed("TriggerSizeDistributionResultSnapshot", "SizeDistribution.GetCounters"),
    # Port results take the interval when they are built, and the port history asks it every time.
    **refreshed("KestrixPortResultSnapshot", "Port.GetCounters", "Port.GetIntervalDuration"),
    **refreshed("KestrixPortResultHistory", "Port.GetHistoryCounters", "Port.GetIntervalDuration"),
    **sampled("KestrixPortResultHistory", "Port", "IntervalCount"),
    label("KestrixPortResultHistory", "DescriptionGet"):
        ["Port.GetHistoryCounters", "Port.GetIntervalDuration", "Port.GetIntervalCount", "Port.GetIntervalDuration"],
    **refreshed("OutOfSequenceResultSnapshot", "OutOfSequence.GetCounters"),
    **refreshed("OutOfSequenceResultHistory", "OutOfSequence.GetHistoryCounters"),
    **sampled("OutOfSequenceResultHistory", "OutOfSequence"),
    label("OutOfSequenceResultHistory", "DescriptionGet"):
        ["OutOfSequence.GetHistoryCounters", "OutOfSequence.GetIntervalBufferLength",
         "OutOfSequence.GetIntervalDuration"],
    label("OutOfSequenceResultData", "IntervalDurationGet"): ["OutOfSequence.GetIntervalDuration"],
    label("OutOfSequenceResultData", "DescriptionGet"): ["OutOfSequence.GetIntervalDuration"],
    **refreshed("LatencyBasicResultSnapshot", "Latency.Basic.GetCounters"),
    **refreshed("LatencyBasicResultHistory", "Latency.Basic.GetHistoryCounters"),
    **sampled("LatencyBasicResultHistory", "Latency.Basic"),
    label("LatencyBasicResultHistory", "DescriptionGet"):
        ["Latency.Basic.GetHistoryCounters", "Latency.Basic.GetIntervalBufferLength",
         "Latency.Basic.GetIntervalDuration"],
    label("LatencyBasicResultData", "IntervalDurationGet"): ["Latency.Basic.GetIntervalDuration"],
    label("LatencyBasicResultData", "DescriptionGet"): ["Latency.Basic.GetIntervalDuration"],
    # A latency distribution sample reads its interval from its counters alone.
    **refreshed("LatencyDistributionResultSnapshot", "Latency.Tracker.GetCounters"),
    **refreshed("LatencyDistributionResultHistory", "Latency.Tracker.GetHistoryCounters"),
    **sampled("LatencyDistributionResultHistory", "Latency.Tracker"),
    label("LatencyDistributionResultHistory", "DescriptionGet"):
        ["Latency.Tracker.GetHistoryCounters", "Latency.Tracker.GetIntervalBufferLength",
         "Latency.Tracker.GetIntervalDuration"],
}


@pytest.fixture
def omitting(root, testserver_factory):
    ts = testserver_factory(OMITTED)
    return ts, root.ServerAdd(ts.host, ts.port)


def test_every_row_of_a_result_object_that_asks_the_server_lets_the_interpreter_go(omitting):
    ts, server = omitting
    asked = {}
    refused = {}
    for kind in BUILDERS:
        for method in methods(build(server, kind)):
            obj = build(server, kind)
            before = len(ts.journal())
            try:
                call(obj, method)
            except RuntimeError as error:
                if "must be flagged kWait" in str(error):
                    refused[label(kind, method)] = str(error)
            except kestrix.KestrixAPIException:
                pass  # a counter the server left out, or no sample of that kind
            if commands := commands_sent(ts, before):
                asked[label(kind, method)] = commands
    assert refused == {}
    assert asked == ASKING_ROWS


# The sampling settings commands of the kinds whose objects are built
# without asking them; the server below never answers them. Among the rows
# that ask them are the samples' IntervalDurationGet, which once kept the
# interpreter lock while they asked.
HELD = {f"{prefix}.{way}{setting}" for prefix in ("Stream", "Frame", "OutOfSequence", "Latency.Basic", "Latency.Tracker")
        for way in ("Get", "Set") for setting in ("IntervalDuration", "IntervalBufferLength")}
QUIET_KINDS = ["StreamResultHistory", "StreamResultData", "FrameResultHistory", "FrameResultData",
               "OutOfSequenceResultHistory", "OutOfSequenceResultData", "LatencyBasicResultHistory",
               "LatencyBasicResultData", "LatencyDistributionResultHistory"]


def held_rows(kind):
    """The rows of the kind that wait on a held command, in ASKING_ROWS order."""
    return [row for row, commands in ASKING_ROWS.items()
            if row.startswith(kind + ".") and any(command in HELD for command in commands)]


# The child takes Python's own Ctrl-C handler even when the tests run with
# SIGINT ignored (started in the background by a shell without job control).
CHILD = """
    import os
    import signal
    import sys
    signal.signal(signal.SIGINT, signal.default_int_handler)
    sys.path.insert(0, {here!r})
    import test_result_row_waits as rows
    from kestrixll import kestrix

    server = kestrix.KX().ServerAdd({host!r}, {port})
    for row in {rows!r}:
        kind, method = row.split(".")
        obj = rows.build(server, kind)
        print("calling", row, flush=True)
        try:
            rows.call(obj, method)
        except KeyboardInterrupt:
            print("interrupted", flush=True)
        except BaseException as error:
            print("raised", type(error).__name__, error, flush=True)
        else:
            print("returned", flush=True)
    os._exit(0)  # without waiting for the replies the server holds
    """


@pytest.mark.parametrize("kind", QUIET_KINDS)
def test_ctrl_c_ends_the_wait_of_each_row_on_a_server_that_does_not_answer(testserver_factory, tmp_path, kind):
    ts = testserver_factory({**OMITTED, "delays": {command: 3_600_000 for command in HELD}})
    rows = held_rows(kind)
    script = tmp_path / "rows.py"
    script.write_text(textwrap.dedent(CHILD.format(here=str(Path(__file__).parent), host=ts.host, port=ts.port,
                                                   rows=rows)))
    process = subprocess.Popen([sys.executable, str(script)], env=script_env(),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out, err = LineReader(process.stdout, WAIT_LIMIT), LineReader(process.stderr, WAIT_LIMIT)
    outcomes = []
    try:
        for held, row in enumerate(rows, start=1):
            assert out.next() == f"calling {row}", err.rest()
            deadline = time.monotonic() + WAIT_LIMIT
            early = None
            while len([e for e in ts.journal() if e["command"] in HELD]) < held and early is None:
                assert time.monotonic() < deadline, f"{row} sent no held request"
                early = out.next(timeout=0.01)
            if early is None:
                process.send_signal(signal.SIGINT)
            outcomes.append((row, early or out.next() or "kept waiting after Ctrl-C"))
            if outcomes[-1][1] != "interrupted":
                break
        assert outcomes == [(row, "interrupted") for row in rows]
        process.wait(timeout=WAIT_LIMIT)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    assert (process.returncode, err.rest()) == (0, [])
