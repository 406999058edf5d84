"""Basic triggers and frame-size distribution triggers from a script: their
creation and filters (also through the receiver base), the counts of what
started streams sent, snapshots and histories with single and batched
refreshes, the errors of their flat functions, and the handles a script
keeps after the objects behind them were released, against the simulated
server."""

import threading

import pytest

import _kestrix as kx
from conftest import check_examples, requests_since as commands
from kestrixll import kestrix


@pytest.fixture
def site(root, testserver_factory):
    def start(scenario=None):
        ts = testserver_factory(scenario)
        server = root.ServerAdd(ts.host, ts.port)
        return server.PortCreate("trunk-1-1"), ts
    return start


def send(port, sizes):
    """A stream that sends one frame of each size, all at once; frame i's
    bytes are all 0x11 * (i + 1)."""
    stream = port.TxStreamAdd()
    for i, size in enumerate(sizes):
        stream.FrameAdd().BytesSet(("%02x" % (0x11 * (i + 1))) * size)
    stream.NumberOfFramesSet(len(sizes))
    stream.InterFrameGapSet(0)
    stream.Start()
    return stream


def test_adding_sends_create_and_the_empty_filter(site):
    port, ts = site()
    port_id = port.this  # noqa: F841 (kept alive)
    mark = len(ts.journal())
    basic = port.RxTriggerBasicAdd()
    sizes = port.RxTriggerSizeDistributionAdd()
    got = commands(ts, mark)
    basic_id = got[1][1][0]
    sizes_id = got[4][1][0]
    assert [c for c, _ in got] == ["Trigger.CreateBasic", "Trigger.SetFilter", "Trigger.ClearCounters",
                                   "SizeDistribution.Create", "SizeDistribution.SetFilter"]
    assert [args for _, args in got][1:] == [[basic_id, [""]], [basic_id], [got[0][1][0]], [sizes_id, [""]]]
    assert got[0][1] == got[3][1]  # both created on the port
    assert (basic.FilterGet(), sizes.FilterGet()) == ("", "")
    triggers = port.RxTriggerBasicGet()
    assert type(triggers) is kestrix.TriggerBasicList
    assert (triggers.size(), triggers.empty(), triggers[0].this == basic.this) == (1, False, True)
    distributions = port.RxTriggerSizeDistributionGet()
    assert type(distributions) is kestrix.TriggerSizeDistributionList
    assert (distributions.empty(), len(distributions)) == (False, 1)
    assert type(basic) is kestrix.TriggerBasic and type(sizes) is kestrix.TriggerSizeDistribution


# An accepted filter is cached; the basic trigger then clears its counters,
# the size distribution does not. A refused one raises ConfigError and
# changes nothing. Rx_FilterSet reaches each receiver's own filter.
@pytest.mark.parametrize("kind, set_filter, clear", [
    ("basic", "Trigger.SetFilter", ["Trigger.ClearCounters"]),
    ("sizes", "SizeDistribution.SetFilter", []),
])
@pytest.mark.parametrize("through_base", [False, True])
def test_filters_are_cached_on_success(site, kind, set_filter, clear, through_base):
    port, ts = site()
    receiver = port.RxTriggerBasicAdd() if kind == "basic" else port.RxTriggerSizeDistributionAdd()
    set_ = (lambda text: kx.Rx_FilterSet(receiver.this, text)) if through_base else receiver.FilterSet
    mark = len(ts.journal())
    set_("len >= 100")
    assert [c for c, _ in commands(ts, mark)] == [set_filter] + clear
    assert receiver.FilterGet() == kx.Rx_FilterGet(receiver.this) == "len >= 100"
    mark = len(ts.journal())
    with pytest.raises(kestrix.ConfigError) as refused:
        set_("tcp port 65536")
    assert str(refused.value) == "Bad filter: tcp port 65536"
    assert [c for c, _ in commands(ts, mark)] == [set_filter]
    assert receiver.FilterGet() == "len >= 100"


def test_non_ascii_filter_comes_back_equal(site):
    port, _ = site({"replies": {"Trigger.SetFilter": {"payload": {"LIST": []}},
                                "SizeDistribution.SetFilter": {"payload": {"LIST": []}}}})
    for receiver in (port.RxTriggerBasicAdd(), port.RxTriggerSizeDistributionAdd()):
        receiver.FilterSet("host été and ether[0] == 0x11")
        assert receiver.FilterGet() == "host été and ether[0] == 0x11"
        assert kx.Rx_FilterGet(receiver.this) == "host été and ether[0] == 0x11"


# ---- deep, long and huge filters ----

WAIT_LIMIT = 60.0  # seconds; a megabyte filter takes milliseconds
LARGEST_BODY = 100 * 1048576 - 12  # the largest request body a peer inflates


def side_by_side(*calls):
    """Runs the calls on threads of their own; their outcomes, ("returned",
    value) or ("raised", exception). Fails when one still waits after
    WAIT_LIMIT seconds."""
    outcomes = [None] * len(calls)

    def run(n, call):
        try:
            outcomes[n] = ("returned", call())
        except Exception as e:  # noqa: BLE001 (the outcome is compared)
            outcomes[n] = ("raised", e)

    threads = [threading.Thread(target=run, args=(n, call), daemon=True) for n, call in enumerate(calls)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(WAIT_LIMIT)
    assert [thread.is_alive() for thread in threads] == [False] * len(calls), "a call still waits"
    return outcomes


# Parentheses 20,000 deep are refused; a filter of a megabyte and one of
# 40,000 "not" are taken and count frames, while another connection is
# served.
def test_deep_and_megabyte_filters_leave_the_server_answering(site, root):
    port, ts = site()
    server = port.ServerGet()
    trigger = port.RxTriggerBasicAdd()
    sender = server.PortCreate("trunk-1-2")
    deep = "(" * 20000 + "ip" + ")" * 20000
    chain = "len < 0 or " * 95000 + "ether[0] = 0x22"  # every term is read for every frame
    nots = "not " * 40000 + "ether[0] = 0x11"
    mark = len(ts.journal())
    with pytest.raises(kestrix.ConfigError) as refused:
        trigger.FilterSet(deep)
    assert str(refused.value) == "Bad filter: " + deep[:256] + "... (40002 bytes)"
    other = root.ServerAdd(ts.host, ts.port)
    outcomes = side_by_side(lambda: trigger.FilterSet(chain), lambda: other.PortCreate("trunk-1-3").InterfaceNameGet())
    assert outcomes == [("returned", None), ("returned", "trunk-1-3")]
    counts = []
    for text in (chain, nots):
        if text != chain:
            trigger.FilterSet(text)
        send(sender, [60, 60, 60])  # frames of 0x11, 0x22 and 0x33 bytes
        result = trigger.ResultGet()
        result.Refresh()
        counts.append((trigger.FilterGet() == text, result.PacketCountGet()))
    assert counts == [(True, 1), (True, 1)]
    assert [(c, args[1:]) for c, args in commands(ts, mark) if c.startswith("Trigger.")] == [
        ("Trigger.SetFilter", [[deep]]), ("Trigger.SetFilter", [[chain]]), ("Trigger.ClearCounters", []),
        ("Trigger.GetCounters", []), ("Trigger.GetCounters", []),
        ("Trigger.SetFilter", [[nots]]), ("Trigger.ClearCounters", []), ("Trigger.GetCounters", [])]


# A refused filter 59 bytes under the request limit: the refusal quotes
# its start, so the reply stays far below the limit and the connection
# serves the next call.
def test_a_refused_filter_just_under_the_request_limit_keeps_the_connection(site):
    port, ts = site()
    trigger = port.RxTriggerBasicAdd()
    # The request, with the command name and the trigger's id, stays just
    # within the limit; a refusal repeating the text whole would not.
    text = "len == " + "1" * (LARGEST_BODY - 59 - 7)
    mark = len(ts.journal())
    with pytest.raises(kestrix.ConfigError) as refused:
        trigger.FilterSet(text)
    assert str(refused.value) == f"Bad filter: {text[:256]}... ({len(text)} bytes)"
    trigger.FilterSet("udp")
    assert trigger.FilterGet() == "udp"
    assert [(c, args[1:]) for c, args in commands(ts, mark)] == [
        ("Trigger.SetFilter", [[text]]), ("Trigger.SetFilter", [["udp"]]), ("Trigger.ClearCounters", [])]


# What streams of another port sent, counted and sorted by size.
def test_counts_and_size_buckets(site):
    port, ts = site()
    sender = port.ServerGet().PortCreate("trunk-1-2")
    basic = port.RxTriggerBasicAdd()
    large = port.RxTriggerBasicAdd()
    large.FilterSet("len >= 100")
    sizes = port.RxTriggerSizeDistributionAdd()
    send(sender, [40, 60, 100, 100, 2000])
    rows = [(basic.ResultGet(), 5, 2300, 40, 2000), (large.ResultGet(), 3, 2200, 100, 2000),
            (sizes.ResultGet(), 5, 2300, 40, 2000)]
    assert [(r.PacketCountGet(), r.ByteCountGet(), r.FramesizeMinimumGet(), r.FramesizeMaximumGet())
            for r, *_ in rows] == [tuple(expected) for _, *expected in rows]
    buckets = sizes.ResultGet()
    assert [buckets.PacketCountGet(n) for n in (40, 59, 60, 100, 1518, 2000)] == [0, 0, 1, 2, 0, 0]
    assert (buckets.PacketCountBelowMinimumGet(), buckets.PacketCountAboveMaximumGet()) == (1, 1)
    assert buckets.RefreshTimestampGet() == buckets.TimestampGet()
    assert buckets.TimestampFirstGet() <= buckets.TimestampLastGet()
    snapshot = basic.ResultGet()
    assert snapshot.IntervalDurationGet() == 1000000000
    assert snapshot.TimestampGet() == snapshot.RefreshTimestampGet()
    newest = basic.ResultHistoryGet().CumulativeLatestGet()
    assert (newest.PacketCountGet(), newest.ByteCountGet()) == (5, 2300)


# FilterSet clears the basic trigger's results (the samples held die, then
# "Trigger.ClearCounters" follows); the size
# distribution's snapshot keeps its values until refreshed.
def test_filter_set_clears_only_the_basic_trigger(site):
    port, ts = site()
    basic = port.RxTriggerBasicAdd()
    sizes = port.RxTriggerSizeDistributionAdd()
    send(port, [60, 100])
    snapshot = basic.ResultGet()
    sample = basic.ResultHistoryGet().CumulativeLatestGet()
    buckets = sizes.ResultGet()
    mark = len(ts.journal())
    basic.FilterSet("len == 60")
    sizes.FilterSet("len == 60")
    assert [c for c, _ in commands(ts, mark)] == ["Trigger.SetFilter", "Trigger.ClearCounters",
                                                  "SizeDistribution.SetFilter"]
    with pytest.raises(ReferenceError):
        sample.PacketCountGet()
    assert basic.ResultHistoryGet().CumulativeLengthGet() == 0
    with pytest.raises(kestrix.DomainError) as cleared:
        snapshot.PacketCountGet()
    assert str(cleared.value) == "The counter PacketCount is unavailable"
    assert snapshot.RefreshTimestampGet() == 0
    assert (buckets.PacketCountGet(), buckets.PacketCountGet(100)) == (2, 1)
    buckets.Refresh()
    assert (buckets.PacketCountGet(), buckets.PacketCountGet(100)) == (1, 0)


def test_history_samples_and_their_types(site):
    port, ts = site({"replies": {"Trigger.GetHistoryCounters": [
        {"payload": {"LIST": [{"INT64": [9]}, {"LIST": []}, {"LIST": []}]}, "once": True},
        {"payload": {"LIST": [{"INT64": [10]},
                              {"LIST": [{"LIST": [{"INT32": [120, 100, 170]}, {"INT64": [100, 1, 5]}]},
                                        {"LIST": [{"INT32": [100]}, {"INT64": [7]}]},
                                        {"LIST": [{"INT32": [120, 100, 170]}, {"INT64": [200, 2, 5]}]}]},
                              {"LIST": [{"LIST": [{"INT32": [120, 100, 170]}, {"INT64": [100, 3, 5]}]}]}]},
         "once": True}]}})
    history = port.RxTriggerBasicAdd().ResultHistoryGet()
    assert history.IntervalGet() == () and history.CumulativeGet() == ()
    history.Refresh()  # the map without a time stamp is skipped
    assert history.RefreshTimestampGet() == 10
    samples = history.IntervalGet()
    again = history.IntervalGet()
    assert samples is not again and [s.this == t.this for s, t in zip(samples, again)] == [True, True]
    assert type(samples) is tuple and [type(s) for s in samples] == [kestrix.TriggerBasicResultData] * 2
    assert [s.TimestampGet() for s in samples] == [100, 200]
    assert history.IntervalLatestGet().TimestampGet() == 100
    assert [kx.TriggerBasicResultData_TypeGet(s.this) for s in (history.CumulativeLatestGet(), samples[0])] == [0, 1]
    assert kx.TriggerBasicResultData_TypeGet.__doc__ is None
    assert history.IntervalGetByTime(200).PacketCountGet() == 2
    assert history.CumulativeGetByIndex(0).IntervalDurationGet() == 5
    history.Refresh()  # the simulated answer, merged after the fixed ones
    assert history.RefreshTimestampGet() > 10
    singles = ts.journal("Trigger.GetHistoryCounters")
    assert len(singles) == 3 and ts.journal("Trigger.GetHistoryCounters/Batch") == []
    assert [e["args"] for e in singles[1:]] == [singles[0]["args"]] * 2


def test_sampling_settings(site):
    port, ts = site()
    trigger = port.RxTriggerBasicAdd()
    history = trigger.ResultHistoryGet()
    assert history.SamplingIntervalDurationGet() == history.SamplingIntervalDurationGet() == 1000000000
    assert history.SamplingBufferLengthGet() == 60
    assert (len(ts.journal("Trigger.GetIntervalDuration")), len(ts.journal("Trigger.GetIntervalBufferLength"))) == (1, 1)
    history.SamplingBufferLengthSet(10)
    history.SamplingIntervalDurationSet(20000000)
    assert (history.SamplingBufferLengthGet(), history.SamplingIntervalDurationGet()) == (10, 20000000)
    with pytest.raises(kestrix.ConfigError) as refused:
        history.SamplingIntervalDurationSet(5)
    assert str(refused.value) == "Invalid config: 5"
    assert history.SamplingIntervalDurationGet() == 20000000
    assert [args for _, args in commands(ts, 0) if _ == "Trigger.SetIntervalDuration"][0][1] == [20000000]


# Snapshots and histories of triggers refreshed through the root: one
# request per result class when the server offers the batched command,
# one per object otherwise.
@pytest.mark.parametrize("offered", [True, False])
def test_batched_refresh_through_the_root(root, testserver_factory, offered):
    names = ["Trigger.GetCounters", "Trigger.GetHistoryCounters", "SizeDistribution.GetCounters"]
    ts = testserver_factory(None if offered else {"remove_commands": [c + "/Batch" for c in names]})
    port = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1")
    results = kestrix.AbstractRefreshableResultList()
    ids = {name: [] for name in names}
    for _ in range(3):
        basic = port.RxTriggerBasicAdd()
        sizes = port.RxTriggerSizeDistributionAdd()
        for result in (basic.ResultGet(), basic.ResultHistoryGet(), sizes.ResultGet()):
            results.append(result)
    for name in names:
        ids[name] = [commands_ids for commands_ids in (e["args"]["LIST"][0]["INT64"] for e in ts.journal(name))]
    root.ResultsRefresh(results)
    for name in names:
        batches = ts.journal(name + "/Batch")
        singles = ts.journal(name)
        firsts = [ids_[0] for ids_ in ids[name]]
        if offered:
            assert (len(batches), len(singles)) == (1, 3), name
            assert batches[0]["args"]["LIST"][0]["INT64"] == firsts
        else:
            assert (len(batches), len(singles)) == (0, 6), name
            assert [s["args"]["LIST"][0]["INT64"][0] for s in singles[3:]] == firsts


@pytest.mark.parametrize("function, args, error, text", [
    ("TriggerBasic_FilterSet", (), TypeError, "TriggerBasic_FilterSet expected 2 arguments, got 1"),
    ("TriggerBasic_FilterSet", ("a", "b"), TypeError, "TriggerBasic_FilterSet expected 2 arguments, got 3"),
    ("TriggerBasic_FilterSet", (None,), TypeError,
     "invalid null reference in method 'TriggerBasic_FilterSet', argument 2 of type 'std::string const &'"),
    ("TriggerBasic_FilterSet", (5,), TypeError,
     "in method 'TriggerBasic_FilterSet', argument 2 of type 'std::string const &'"),
    ("TriggerBasicResultHistory_IntervalGetByIndex", (-1,), OverflowError,
     "in method 'TriggerBasicResultHistory_IntervalGetByIndex', argument 2 of type 'std::size_t'"),
    ("TriggerBasicResultHistory_IntervalGetByIndex", ("0",), TypeError,
     "in method 'TriggerBasicResultHistory_IntervalGetByIndex', argument 2 of type 'std::size_t'"),
    ("TriggerBasicResultHistory_IntervalGetByTime", (2 ** 63,), OverflowError,
     "in method 'TriggerBasicResultHistory_IntervalGetByTime', argument 2 of type 'std::int64_t'"),
    ("TriggerBasicResultHistory_SamplingBufferLengthSet", ("x",), TypeError,
     "in method 'TriggerBasicResultHistory_SamplingBufferLengthSet', argument 2 of type 'int64_t'"),
    ("TriggerSizeDistributionResultSnapshot_PacketCountGet", (2 ** 31,), TypeError,
     "Wrong number or type of arguments for overloaded function 'TriggerSizeDistributionResultSnapshot_PacketCountGet'.\n"
     "  Possible C/C++ prototypes are:\n"
     "    API::TriggerSizeDistributionResultSnapshot::PacketCountGet() const\n"
     "    API::TriggerSizeDistributionResultSnapshot::PacketCountGet(int32_t) const\n"),
    ("TriggerSizeDistributionResultSnapshot_PacketCountGet", ("64",), TypeError,
     "Wrong number or type of arguments for overloaded function 'TriggerSizeDistributionResultSnapshot_PacketCountGet'.\n"
     "  Possible C/C++ prototypes are:\n"
     "    API::TriggerSizeDistributionResultSnapshot::PacketCountGet() const\n"
     "    API::TriggerSizeDistributionResultSnapshot::PacketCountGet(int32_t) const\n"),
    ("TriggerSizeDistributionResultSnapshot_PacketCountGet", (1, 2, 3), TypeError,
     "TriggerSizeDistributionResultSnapshot_PacketCountGet expected at most 2 arguments, got 4\n"
     "Additional information:\n"
     "Wrong number or type of arguments for overloaded function 'TriggerSizeDistributionResultSnapshot_PacketCountGet'.\n"
     "  Possible C/C++ prototypes are:\n"
     "    API::TriggerSizeDistributionResultSnapshot::PacketCountGet() const\n"
     "    API::TriggerSizeDistributionResultSnapshot::PacketCountGet(int32_t) const\n"),
])
def test_argument_errors(site, function, args, error, text):
    port, _ = site()
    basic = port.RxTriggerBasicAdd()
    sizes = port.RxTriggerSizeDistributionAdd()
    target = {"TriggerBasic_": basic, "TriggerBasicResultHistory_": basic.ResultHistoryGet(),
              "TriggerSizeDistributionResultSnapshot_": sizes.ResultGet()}[function[:function.index("_") + 1]]
    with pytest.raises(error) as raised:
        getattr(kx, function)(target.this, *args)
    assert type(raised.value) is error and str(raised.value) == text


def test_wrong_instance_names_the_declared_type(site):
    port, _ = site()
    basic = port.RxTriggerBasicAdd()
    sizes = port.RxTriggerSizeDistributionAdd()
    stream = port.TxStreamAdd()
    cases = [
        (kx.TriggerBasic_ResultGet, basic.ResultGet(), "in method 'TriggerBasic_ResultGet', argument 1 of type 'API::TriggerBasic *'"),
        (kx.TriggerBasic_FilterGet, sizes, "in method 'TriggerBasic_FilterGet', argument 1 of type 'API::TriggerBasic const *'"),
        (kx.TaggedRx_FrameTagGet, basic, "in method 'TaggedRx_FrameTagGet', argument 1 of type 'API::TaggedRx *'"),
        (kx.Rx_FilterGet, stream, "in method 'Rx_FilterGet', argument 1 of type 'API::Rx const *'"),
        (kx.TriggerBasicResultHistory_Clear, basic, "in method 'TriggerBasicResultHistory_Clear', argument 1 of type 'API::TriggerBasicResultHistory *'"),
        (kx.TriggerSizeDistributionResultSnapshot_ByteCountGet, basic.ResultGet(),
         "in method 'TriggerSizeDistributionResultSnapshot_ByteCountGet', argument 1 of type 'API::TriggerSizeDistributionResultSnapshot const *'"),
    ]
    for function, instance, text in cases:
        with pytest.raises(TypeError) as error:
            function(instance.this)
        assert str(error.value) == text
    with pytest.raises(TypeError) as error:
        kx.Rx_FilterSet(stream.this, "")
    assert str(error.value) == "in method 'Rx_FilterSet', argument 1 of type 'API::Rx *'"


# Handles a script keeps after the objects behind them were released raise
# ReferenceError instead of reading freed memory.
@pytest.mark.parametrize("release", ["history_clear", "interval_set", "result_clear", "filter_set", "removed"])
def test_results_held_across_a_release_raise_reference_error(site, release):
    port, _ = site()
    trigger = port.RxTriggerBasicAdd()
    sizes = port.RxTriggerSizeDistributionAdd()
    send(port, [60])
    history = trigger.ResultHistoryGet()
    sample = history.CumulativeLatestGet()
    snapshot = trigger.ResultGet()
    buckets = sizes.ResultGet()
    assert sample.PacketCountGet() == 1
    if release == "history_clear":
        history.Clear()
    elif release == "interval_set":
        history.SamplingIntervalDurationSet(500000000)
    elif release == "result_clear":
        trigger.ResultClear()
    elif release == "filter_set":
        trigger.FilterSet("")
    else:
        port.RxTriggerBasicRemove(trigger)
        port.RxTriggerSizeDistributionRemove(sizes)
    with pytest.raises(ReferenceError):
        sample.PacketCountGet()
    if release == "removed":
        for call in (snapshot.PacketCountGet, history.IntervalLengthGet, buckets.PacketCountGet, trigger.FilterGet):
            with pytest.raises(ReferenceError):
                call()
        assert port.RxTriggerBasicGet().empty() and port.RxTriggerSizeDistributionGet().empty()
    else:
        history.Refresh()
        assert history.CumulativeLatestGet().TimestampGet() > 0
        assert buckets.PacketCountGet(60) == 1


TRIGGER_CLASSES = ["TriggerBasic", "TriggerBasicResultSnapshot", "TriggerBasicResultData", "TriggerBasicResultHistory",
                   "TriggerSizeDistribution", "TriggerSizeDistributionResultSnapshot", "TaggedRx", "Rx"]


def test_every_documented_trigger_function_has_a_one_line_example():
    check_examples(kx, TRIGGER_CLASSES, 58, {"TriggerBasicResultData_TypeGet": None, "Rx_FilterSet": ":meta private:",
                                             "Rx_FilterGet": ":meta private:"})


TRIGGER_DOCS = dict([
    ("TriggerBasic_FilterGet",
     "\n\nReturns the trigger's current filter.\n\nExample::\n\n    text = trigger.FilterGet()\n\n:rtype: str\n"),
    ("TriggerSizeDistribution_ResultClear",
     "\n\nResets the receiver's counters on the server, then the snapshot held locally.\n\n"
     "Example::\n\n    trigger.ResultClear()\n"),
    ("TriggerSizeDistributionResultSnapshot_PacketCountGet",
     "\n\nReturns the number of frames received, or of frames of one size.\n\n"
     "Example::\n\n    n = result.PacketCountGet(64)\n\n"
     ":param size: frame size in bytes (optional)\n:type size: int\n:rtype: int\n"),
    ("TriggerBasicResultHistory_IntervalGetByIndex",
     "\n\nReturns the interval sample at a position, 0 being the oldest.\n\n"
     "Example::\n\n    sample = history.IntervalGetByIndex(0)\n\n"
     ":param index: position\n:type index: int\n:rtype: TriggerBasicResultData\n"
     ":raises ConfigError: when the history holds no such sample\n"),
    ("TaggedRx_FrameTagGet",
     "\n\nReturns the receive-side frame tag, through which the receiver's tag handling is configured.\n\n"
     "Example::\n\n    tag = receiver.FrameTagGet()\n\n:rtype: FrameTagRx\n"),
    # A row the triggers share with a family whose documentation has no examples.
    ("FrameSizeModifierResultSnapshot_PacketCountGet",
     "\n\nReturns the number of frames sent, or of frames of one size.\n\n"
     ":param size: frame size in bytes (optional)\n:type size: int\n:rtype: int\n"),
])


@pytest.mark.parametrize("function", TRIGGER_DOCS)
def test_trigger_documentation(function):
    assert getattr(kx, function).__doc__ == TRIGGER_DOCS[function]
