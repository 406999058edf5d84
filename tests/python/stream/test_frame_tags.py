"""A frame's transmit tags and their format and metrics from a script,
against the simulated server."""

import pytest

import _kestrix as kx
from kestrixll import kestrix


@pytest.fixture
def frame(root, testserver_factory):
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    return server.PortCreate("trunk-1-1").TxStreamAdd().FrameAdd(), ts


def tag_commands(ts):
    """(command, arguments after the frame id) of every tag command sent."""
    return [
        (entry["command"], [v for node in entry["args"]["LIST"][1:] for values in node.values() for v in values])
        for entry in ts.journal()
        if "Tag" in entry["command"]
    ]


def test_each_tag_comes_once_switched_off(frame):
    f, ts = frame
    time, sequence = f.FrameTagTimeGet(), f.FrameTagSequenceGet()
    assert type(time).__name__ == "FrameTagTx"
    assert isinstance(time, kestrix.FrameTag) and isinstance(time, kestrix.AbstractObject)
    assert f.FrameTagTimeGet().this == time.this and sequence.this != time.this
    assert (time.TypeGet(), sequence.TypeGet()) == (kx.FrameTagType_TimeStamp, kx.FrameTagType_SequenceNumber)
    assert (time.IsEnabled(), sequence.IsEnabled()) == (False, False)
    time.Enable(True)
    assert time.IsEnabled() is True
    assert tag_commands(ts) == [("Frame.EnableTag", [0, 0]), ("Frame.EnableTag", [1, 0]), ("Frame.EnableTag", [0, 1])]


def test_enable_takes_a_bool_only(frame):
    f, ts = frame
    tag = f.FrameTagTimeGet()
    for bad in (1, 0, None, "yes"):
        with pytest.raises(TypeError) as wrong:
            tag.Enable(bad)
        assert str(wrong.value) == "in method 'FrameTagTx_Enable', argument 2 of type 'bool'"
    assert tag_commands(ts) == [("Frame.EnableTag", [0, 0])]


@pytest.mark.parametrize("function", ["FrameTagTx_PositionSet", "FrameTag_PositionSet"])
def test_position_is_an_unsigned_32_bit_number_kept_by_the_server(frame, function):
    f, ts = frame
    tag = f.FrameTagSequenceGet()
    set_position = getattr(kx, function)
    assert tag.PositionGet() == 16
    set_position(tag, 4294967295)
    assert tag.PositionGet() == 4294967295 and kx.FrameTag_PositionGet(tag) == 4294967295
    for bad, error in ((-1, OverflowError), (2**32, OverflowError), ("1", TypeError), (1.0, TypeError)):
        with pytest.raises(error) as wrong:
            set_position(tag, bad)
        assert str(wrong.value) == f"in method '{function}', argument 2 of type 'API::FrameTag::frame_position_type'"
    with pytest.raises(kestrix.ConfigError) as refusal:
        set_position(tag, 5)
    assert str(refusal.value) == "Invalid config: 5"
    tag.PositionAutomaticSet()
    assert tag.PositionGet() == 16
    assert tag_commands(ts) == [
        ("Frame.EnableTag", [1, 0]),
        ("Frame.GetTagPosition", [1]),
        ("Frame.SetTagPosition", [1, -1]),
        ("Frame.GetTagPosition", [1]),
        ("Frame.GetTagPosition", [1]),
        ("Frame.SetTagPosition", [1, 5]),
        ("Frame.SetAutomaticTagPosition", [1]),
        ("Frame.GetTagPosition", [1]),
    ]


def test_format_and_metrics_describe_the_tag_as_the_server_has_it(frame):
    f, ts = frame
    time, sequence = f.FrameTagTimeGet(), f.FrameTagSequenceGet()
    fmt = time.FormatGet()
    assert type(fmt).__name__ == "FrameTagFormat"
    assert (fmt.TypeGet(), fmt.TimeStampFormatGet(), fmt.FormatStringGet()) == (
        kx.FrameTagType_TimeStamp, kx.TimeStampFormat_TenNanoseconds, "TimeStamp-10Nanoseconds")
    with pytest.raises(kestrix.TechnicalError) as wrong:
        fmt.SequenceNumberFormatGet()
    assert str(wrong.value) == "BadCastException: KestrixPacketTagFormat::SequenceNumberFormat"
    assert sequence.FormatStringGet() == "SequenceNumber-0_CRC"
    assert sequence.FormatGet().SequenceNumberFormatGet() == kx.SequenceNumberFormat_SequenceNumber_0_CRC
    metrics = time.MetricsGet()
    assert (metrics.LengthGet(), metrics.AlignmentGet()) == (10, 2)
    owner = metrics.FrameTagGet()
    assert type(owner).__name__ == "FrameTag" and owner.this == time.this
    assert time.DescriptionGet() == (
        "FrameTagTx: {\n  Enabled: 0\n  Position: 10\n  Type: TimeStamp\n"
        "  FrameTagFormat: {\n    Format: TimeStamp-10Nanoseconds\n    Type: TimeStamp\n  }\n"
        "  FrameTagMetrics: {\n    Alignment: 2\n    Length: 10\n  }\n}\n")
    assert [c for c, _ in tag_commands(ts)].count("Frame.GetTagFormat") == 2


def test_a_dropped_format_or_metrics_object_is_a_dead_handle(frame):
    f, ts = frame
    tag = f.FrameTagTimeGet()
    fmt, metrics = tag.FormatGet(), tag.MetricsGet()
    tag.FormatDestroy()
    with pytest.raises(ReferenceError) as dead:
        fmt.FormatStringGet()
    assert str(dead.value) == (
        "in method 'FrameTagFormat_FormatStringGet', argument 1: "
        "the FrameTagFormat object behind this handle no longer exists")
    assert metrics.LengthGet() == 10
    f.StreamGet().FrameDestroy(f)
    with pytest.raises(ReferenceError) as dead:
        metrics.LengthGet()
    assert str(dead.value) == (
        "in method 'FrameTagMetrics_LengthGet', argument 1: "
        "the FrameTagMetrics object behind this handle no longer exists")
    with pytest.raises(ReferenceError) as dead:
        tag.IsEnabled()
    assert str(dead.value) == (
        "in method 'FrameTagTx_IsEnabled', argument 1: the FrameTagTx object behind this handle no longer exists")


def test_a_format_reply_of_unknown_tag_type_raises_and_the_next_read_asks_again(root, testserver_factory):
    ts = testserver_factory(scenario={"replies": {"Frame.GetTagFormat": {
        "payload": {"LIST": [{"INT32": [5]}, {"INT32": [0]}]}, "once": True}}})
    tag = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1").TxStreamAdd().FrameAdd().FrameTagTimeGet()
    with pytest.raises(kestrix.TechnicalError) as wrong:
        tag.FormatStringGet()
    assert str(wrong.value) == "Technical error: Frame tag format of unknown tag type 5"
    assert tag.FormatStringGet() == "TimeStamp-10Nanoseconds"


RX_FUNCTIONS = [
    ("FrameTagRx_PositionGet", (), "API::FrameTagRx const *"),
    ("FrameTagRx_PositionSet", (1,), "API::FrameTagRx *"),
    ("FrameTagRx_FormatSet", (None,), "API::FrameTagRx *"),
    ("FrameTagRx_FormatSetFromString", ("x",), "API::FrameTagRx *"),
    ("FrameTagRx_FormatDefaultSet", (), "API::FrameTagRx *"),
    ("FrameTagRx_MetricsSet", (None,), "API::FrameTagRx *"),
    ("FrameTagRx_MetricsDefaultSet", (), "API::FrameTagRx *"),
    ("FrameTagRx_PositionDefaultSet", (), "API::FrameTagRx *"),
]


@pytest.mark.parametrize("name, rest, declared", RX_FUNCTIONS)
def test_receive_tag_functions_refuse_a_transmit_tag(frame, name, rest, declared):
    f, ts = frame
    tag = f.FrameTagTimeGet()
    with pytest.raises(TypeError) as wrong:
        getattr(kx, name)(tag, *rest)
    assert str(wrong.value) == f"in method '{name}', argument 1 of type '{declared}'"
    assert tag_commands(ts) == [("Frame.EnableTag", [0, 0])]
