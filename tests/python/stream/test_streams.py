"""Transmit streams and their frames from a script, against the simulated
server."""

import pytest

import _kestrix as kx
from kestrixll import kestrix


@pytest.fixture
def port(root, testserver_factory):
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    return server.PortCreate("trunk-1-1"), ts


def args(entry):
    """The values of each argument of a journal entry."""
    return [values for node in entry["args"]["LIST"] for values in node.values()]


SETTINGS = [
    # getter, setter, command, default, accepted, refused
    ("NumberOfFramesGet", "NumberOfFramesSet", "Stream.SetNumberOfFrames", 100, -1, -2),
    ("InterFrameGapGet", "InterFrameGapSet", "Stream.SetInterFrameGap", 10_000_000, 2**40, -1),
    ("InitialTimeToWaitGet", "InitialTimeToWaitSet", "Stream.SetInitialTimeToWait", 0, 5_000_000_000, -5),
]


@pytest.mark.parametrize("get, set_, command, default, accepted, refused", SETTINGS)
def test_stream_settings_are_kept_only_when_accepted(port, get, set_, command, default, accepted, refused):
    p, ts = port
    stream = p.TxStreamAdd()
    assert type(stream).__name__ == "Stream"
    assert isinstance(stream, kestrix.AbstractObject) and isinstance(stream, kestrix.GroupSchedulableObject)
    assert getattr(stream, get)() == default
    getattr(stream, set_)(accepted)
    assert getattr(stream, get)() == accepted
    with pytest.raises(kestrix.ConfigError) as refusal:
        getattr(stream, set_)(refused)
    assert str(refusal.value) == f"Invalid config: {refused}"
    assert getattr(stream, get)() == accepted
    name = "Stream_" + set_
    for bad, error in ((1.5, TypeError), ("1", TypeError), (None, TypeError), (2**63, OverflowError)):
        with pytest.raises(error) as wrong:
            getattr(stream, set_)(bad)
        assert str(wrong.value) == f"in method '{name}', argument 2 of type 'int64_t'"
    with pytest.raises(TypeError) as wrong:
        getattr(kx, "Stream_" + get)(p)
    assert str(wrong.value) == f"in method 'Stream_{get}', argument 1 of type 'API::Stream const *'"
    sent = ts.journal(command)
    assert [entry_args[1:] for entry_args in map(args, sent)] == [[[accepted]], [[refused]]]


def test_start_stop_and_clear_go_to_the_stream(port):
    p, ts = port
    p.Start()
    stream = p.TxStreamAdd()
    stream.FrameAdd()
    stream.Start()
    stream.Stop()
    stream.ResultClear()
    (port_id,) = args(ts.journal("Port.Start")[0])
    assert args(ts.journal("Stream.Create")[0]) == [port_id]
    (stream_id,) = args(ts.journal("Frame.Create")[0])
    for command in ("Stream.Start", "Stream.Stop", "Stream.ClearCounters"):
        assert [args(entry) for entry in ts.journal(command)] == [[stream_id]]
    with pytest.raises(TypeError) as wrong:
        kx.Stream_Start(p)
    assert str(wrong.value) == "in method 'Stream_Start', argument 1 of type 'API::Stream *'"


def test_frames_keep_their_order_and_identity(port):
    p, ts = port
    stream = p.TxStreamAdd()
    other = p.TxStreamAdd()
    a, b, c = (stream.FrameAdd() for _ in range(3))
    foreign = other.FrameAdd()
    assert type(a).__name__ == "Frame"
    assert a.StreamGet().this == stream.this
    frames = stream.FrameGet()
    assert type(frames).__name__ == "FrameList" and frames.this.own()
    assert [f.this for f in frames] == [a.this, b.this, c.this]

    stream.FrameDestroy(foreign)  # another stream's: nothing happens
    assert [f.this for f in other.FrameGet()] == [foreign.this]
    stream.FrameDestroy(b)
    assert [f.this for f in stream.FrameGet()] == [a.this, c.this]
    assert len(frames) == 3  # the earlier list is a copy
    assert len(ts.wait_journal("Frame.Destroy")) == 1
    with pytest.raises(TypeError) as wrong:
        stream.FrameDestroy(None)
    assert str(wrong.value) == "invalid null reference in method 'Stream_FrameDestroy', argument 2 of type 'API::Frame &'"

    # A frame or stream held after its owner released it is refused.
    with pytest.raises(ReferenceError):
        b.BytesGet()
    with pytest.raises(ReferenceError):
        frames[1].BytesGet()
    p.TxStreamRemove(stream)
    with pytest.raises(ReferenceError):
        stream.Start()
    for gone in (a, c):
        with pytest.raises(ReferenceError):
            gone.StreamGet()
    assert [e["command"] for e in ts.wait_journal("Stream.Destroy")] == ["Stream.Destroy"]
    destroys = [e["command"] for e in ts.journal() if e["command"] in ("Frame.Destroy", "Stream.Destroy")]
    assert destroys == ["Frame.Destroy", "Frame.Destroy", "Frame.Destroy", "Stream.Destroy"]


BYTES = [
    # text, BytesGet afterwards, or the exception's text
    ("0x01 0x02\t0x03", "010203"),
    ("AbCd", "abcd"),
    ("100x20", "1020"),
    ("", ""),
    ("0X01", "Value outside of allowed range: Byte string contains non-hexadecimal characters: 0X01"),
    ("abc", "Invalid argument: Byte string length is not an even number: abc"),
    ("a\nb", "Invalid argument: Byte string length is not an even number: a\nb"),
    ("a\nbc", "Value outside of allowed range: Byte string contains non-hexadecimal characters: a\nbc"),
]


@pytest.mark.parametrize("text, outcome", BYTES)
def test_bytes_set_parses_hex_text_or_refuses_it_before_sending(port, text, outcome):
    p, ts = port
    frame = p.TxStreamAdd().FrameAdd()
    assert frame.BytesGet() == "0" * 120
    frame.BytesSet("ffee")
    if " " not in outcome:
        frame.BytesSet(text)
        assert frame.BytesGet() == outcome
        assert len(ts.journal("Frame.SetBytes")) == 2
        return
    with pytest.raises(kestrix.ConfigError) as refusal:
        frame.BytesSet(text)
    assert str(refusal.value) == outcome
    assert frame.BytesGet() == "ffee"
    assert len(ts.journal("Frame.SetBytes")) == 1


def test_content_and_switches_the_server_refuses_are_not_kept(port):
    p, ts = port
    frame = p.TxStreamAdd().FrameAdd()
    frame.BytesSet("0102")
    with pytest.raises(kestrix.ConfigError) as refusal:
        frame.BytesSet("ab" * 9019)
    assert str(refusal.value) == "Frame size exceeds MDL of 9018"
    assert frame.BytesGet() == "0102"
    assert frame.DescriptionGet() == ("Frame: {\n  Contents: 0102\n  EnableL3AutoChecksum: 0\n  EnableL3AutoLength: 0\n"
                                      "  EnableL4AutoChecksum: 0\n  EnableL4AutoLength: 0\n}\n")
    for bad in (1, None, b"01"):
        with pytest.raises(TypeError) as wrong:
            frame.BytesSet(bad)
        expected = "std::string const &"
        prefix = "invalid null reference in method" if bad is None else "in method"
        assert str(wrong.value) == f"{prefix} 'Frame_BytesSet', argument 2 of type '{expected}'"


SWITCHES = [
    # setter, its twin, getter, its twin, command
    ("SetL3AutoChecksum", "L3AutoChecksumEnable", "IsL3AutoChecksumEnabled", "L3AutoChecksumGet",
     "Frame.SetL3AutoChecksumEnabled"),
    ("SetL3AutoLength", "L3AutoLengthEnable", "IsL3AutoLengthEnabled", "L3AutoLengthGet",
     "Frame.SetL3AutoLengthEnabled"),
    ("SetL4AutoChecksum", "L4AutoChecksumEnable", "IsL4AutoChecksumEnabled", "L4AutoChecksumGet",
     "Frame.SetL4AutoChecksumEnabled"),
    ("SetL4AutoLength", "L4AutoLengthEnable", "IsL4AutoLengthEnabled", "L4AutoLengthGet",
     "Frame.SetL4AutoLengthEnabled"),
]


@pytest.mark.parametrize("set_, enable, is_, get, command", SWITCHES)
def test_switches_change_both_getters_only_when_accepted(root, testserver_factory, set_, enable, is_, get, command):
    ts = testserver_factory({"replies": {command: [{"error": "InvalidConfig", "message": "no", "once": True}]}})
    frame = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1").TxStreamAdd().FrameAdd()
    with pytest.raises(kestrix.ConfigError):
        getattr(frame, set_)(True)
    assert (getattr(frame, is_)(), getattr(frame, get)()) == (False, False)
    getattr(frame, enable)(True)
    assert (getattr(frame, is_)(), getattr(frame, get)()) == (True, True)
    for bad in (1, 0, None):
        with pytest.raises(TypeError) as wrong:
            getattr(frame, set_)(bad)
        assert str(wrong.value) == f"in method 'Frame_{set_}', argument 2 of type 'bool'"
    assert [args(e)[1:] for e in ts.journal(command)] == [[[1]], [[1]]]


def test_groups_hold_streams(root, port, testserver_factory):
    p, ts = port
    ts2 = testserver_factory()
    far = root.ServerAdd(ts2.host, ts2.port).PortCreate("trunk-1-1").TxStreamAdd()
    near = p.TxStreamAdd()
    near.FrameAdd()
    (near_id,) = args(ts.journal("Frame.Create")[0])
    client = p.ProtocolHttpClientAdd()
    group = root.ScheduleGroupCreate()
    for member in (client, near, far):
        group.MembersAdd(member)
    # The HTTP clients, then the streams (in no set order).
    members = [m.this for m in group.MembersGet()]
    assert members in ([client.this, near.this, far.this], [client.this, far.this, near.this])
    group.Prepare()
    group.Start()
    group.Stop()
    for command in ("ScheduleGroup.Prepare", "ScheduleGroup.Start", "ScheduleGroup.Stop"):
        # One request per server; the stream before the client.
        (entry,) = ts.journal(command)
        (ids,) = args(entry)
        assert len(ids) == 2 and ids[0] == near_id[0]
        (far_entry,) = ts2.journal(command)
        assert len(args(far_entry)[0]) == 1
    assert not ts.journal("Stream.Start")

    group.MembersRemove(near)
    assert [m.this for m in group.MembersGet()] == [client.this, far.this]
    group.MembersAdd(near)
    p.TxStreamRemove(near)  # a removed stream is skipped
    assert [m.this for m in group.MembersGet()] == [client.this, far.this]


def test_a_group_names_the_stream_overload_when_no_overload_fits(root):
    group = root.ScheduleGroupCreate()
    with pytest.raises(TypeError) as wrong:
        kx.ScheduleGroup_MembersAdd(group, 1)
    assert str(wrong.value) == (
        "Wrong number or type of arguments for overloaded function 'ScheduleGroup_MembersAdd'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    API::ScheduleGroup::MembersAdd(API::Schedule &)\n"
        "    API::ScheduleGroup::MembersAdd(API::HTTPClient &)\n"
        "    API::ScheduleGroup::MembersAdd(API::Stream &)\n")


STREAM_DOC_FIRST_LINES = [
    ("NumberOfFramesGet", "Gets the configured number of frames the stream needs to transmit"),
    ("NumberOfFramesSet", "Sets the number of frames the stream needs to transmit."),
    ("InterFrameGapGet", "Returns the inter-frame gap for the stream."),
    ("InterFrameGapSet", "Sets the inter-frame gap for the stream."),
    ("InitialTimeToWaitGet", "Returns the time to wait before the first frame will be sent."),
    ("InitialTimeToWaitSet", "Sets a delay before sending the first frame."),
    ("Start", "Starts the stream."),
    ("Stop", "Stops the stream."),
    ("ResultClear", "Resets the current result counters to zero and empties the ResultHistory."),
    ("ResultGet", "Returns the current result counters."),
    ("ResultHistoryGet", "Returns the current History counters."),
    ("FrameAdd", "Adds a frame to the stream."),
    ("FrameGet", "Returns list of frames on this stream."),
    ("FrameDestroy", "Removes a frame from the stream"),
    ("RandomSizeModifierAdd", "Adds a Random Size modifier to the stream"),
    ("GrowingSizeModifierAdd", "Adds a Growing Size modifier to the stream"),
    ("MultipleBurstModifierAdd", "Sets a burst modifier on the stream."),
    ("NormalDistributionTimingModifierAdd", "Sets a normal distribution modifier on the stream."),
    ("ModifierFrameGet", "Gets the configured frame modifier"),
    ("ModifierFrameDestroy", "Destroys a frame modifier (e.g. size-modfier)."),
    ("ModifierTimingGet", "Gets the configured timing modifier"),
    ("ModifierTimingDestroy", "Removes a timing modifier"),
    ("StatusGet", "Returns status information."),
]


@pytest.mark.parametrize("method, first", STREAM_DOC_FIRST_LINES)
def test_stream_documentation_first_lines(method, first):
    doc = getattr(kx, "Stream_" + method).__doc__
    assert doc.startswith("\n\n")
    assert doc[2:].split("\n")[0] == first


# The instance's class as argument errors name it: the pointer to a
# constant only for the functions that read a setting or a switch.
INSTANCE_TYPES = [
    ("Stream_FrameGet", "API::Stream *"),
    ("Stream_ModifierFrameGet", "API::Stream *"),
    ("Stream_ModifierTimingGet", "API::Stream *"),
    ("Stream_ResultGet", "API::Stream *"),
    ("Stream_ResultHistoryGet", "API::Stream *"),
    ("Stream_StatusGet", "API::Stream *"),
    ("Stream_InterFrameGapGet", "API::Stream const *"),
    ("Frame_StreamGet", "API::Frame *"),
    ("Frame_ModifierFieldIncrementalGet", "API::Frame *"),
    ("Frame_ModifierFieldRandomGet", "API::Frame *"),
    ("Frame_ModifierSizeGet", "API::Frame *"),
    ("Frame_ModifierSizeGrowingGet", "API::Frame *"),
    ("Frame_ModifierSizeRandomGet", "API::Frame *"),
    ("Frame_FrameTagTimeGet", "API::Frame *"),
    ("Frame_ResultHistoryGet", "API::Frame *"),
    ("Frame_BytesGet", "API::Frame const *"),
    ("Frame_IsL4AutoLengthEnabled", "API::Frame const *"),
    ("Frame_L3AutoChecksumGet", "API::Frame const *"),
    ("FrameSizeModifier_FrameGet", "API::FrameSizeModifier *"),
    ("FrameSizeModifierRandom_StreamGet", "API::FrameSizeModifierRandom *"),
    ("FrameSizeModifierRandom_MaximumGet", "API::FrameSizeModifierRandom const *"),
]


@pytest.mark.parametrize("function, declared", INSTANCE_TYPES)
def test_a_wrong_instance_names_the_declared_class(port, function, declared):
    p, ts = port
    mark = len(ts.journal())
    with pytest.raises(TypeError) as wrong:
        getattr(kx, function)(p)
    assert str(wrong.value) == f"in method '{function}', argument 1 of type '{declared}'"
    assert len(ts.journal()) == mark
