"""Field, size and timing modifiers of frames and streams from a script,
against the simulated server."""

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


def test_field_modifiers_of_both_kinds_read_their_settings_back(port):
    p, ts = port
    frame = p.TxStreamAdd().FrameAdd()
    incremental = frame.ModifierFieldIncrementalAdd()
    assert type(incremental).__name__ == "FrameFieldModifierIncremental"
    assert isinstance(incremental, kestrix.FrameFieldModifier) and isinstance(incremental, kestrix.AbstractObject)
    assert [incremental.OffsetGet(), incremental.LengthGet(), incremental.InitialValueGet(), incremental.MinimumGet(),
            incremental.MaximumGet(), incremental.StepGet()] == [56, 2, 0, 0, 65535, 1]
    listed = frame.ModifierFieldIncrementalGet()
    assert type(listed).__name__ == "FrameModifierFieldIncrementalList"
    assert [m.this for m in listed] == [incremental.this]
    assert len(frame.ModifierFieldRandomGet()) == 0

    incremental.InitialValueSet(2**40)  # the server keeps it within the bounds
    assert incremental.InitialValueGet() == 65535
    kx.FrameFieldModifier_OffsetSet(incremental, 88)
    assert kx.FrameFieldModifier_OffsetGet(incremental) == 88 == incremental.OffsetGet()
    with pytest.raises(kestrix.ConfigError) as refusal:
        incremental.StepSet(0)
    assert str(refusal.value) == "Invalid config: 0"
    assert incremental.StepGet() == 1
    assert incremental.DescriptionGet() == (
        "FrameFieldModifierIncremental: {\n  Initial value: 65535\n  Length: 2\n  Maximum value: 65535\n"
        "  Minimum value: 0\n  Offset: 88\n  Step: 1\n}\n")

    frame.ModifierFieldIncrementalDestroy(incremental)
    random = frame.ModifierFieldRandomAdd()
    random.MinimumSet(-10)
    random.MaximumSet(-1)
    assert (random.MinimumGet(), random.MaximumGet()) == (-10, -1)
    assert [m.this for m in frame.ModifierFieldRandomGet()] == [random.this]
    commands = [e["command"] for e in ts.journal() if e["command"].startswith("FrameModifier.")]
    assert commands[-12:] == [
        "FrameModifier.DestroyFieldModifier", "FrameModifier.AddRandomFieldModifier",
        "FrameModifier.GetFieldModifierOffset", "FrameModifier.GetFieldModifierLength",
        "FrameModifier.GetFieldModifierMinimumValue", "FrameModifier.GetFieldModifierMaximumValue",
        "FrameModifier.SetFieldModifierMinimumValue", "FrameModifier.GetFieldModifierMinimumValue",
        "FrameModifier.GetFieldModifierMaximumValue", "FrameModifier.SetFieldModifierMaximumValue",
        "FrameModifier.GetFieldModifierMinimumValue", "FrameModifier.GetFieldModifierMaximumValue"]


def test_a_second_field_modifier_is_a_runtime_error(port):
    p, _ = port
    frame = p.TxStreamAdd().FrameAdd()
    first = frame.ModifierFieldRandomAdd()
    for add in (frame.ModifierFieldIncrementalAdd, frame.ModifierFieldRandomAdd):
        with pytest.raises(RuntimeError) as refusal:
            add()
        assert str(refusal.value) == "Orvanta::Communication::UnsupportedConfig: UnsupportedConfig"
    assert [m.this for m in frame.ModifierFieldRandomGet()] == [first.this]


def test_a_server_without_field_modifiers_refuses_them(root, testserver_factory):
    ts = testserver_factory({"remove_commands": ["FrameModifier.AddRandomFieldModifier"]})
    frame = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1").TxStreamAdd().FrameAdd()
    with pytest.raises(kestrix.UnsupportedFeature) as refusal:
        frame.ModifierFieldRandomAdd()
    assert str(refusal.value) == "Feature not supported by Kestrix server: Frame Field Modifiers"
    assert len(frame.ModifierFieldRandomGet()) == 0
    assert [e["command"] for e in ts.journal() if e["command"].startswith("FrameModifier.")] == []


FIELD_ARGUMENTS = [
    # function, a value, the declared type
    ("FrameFieldModifierIncremental_OffsetSet", 2**31, "std::int32_t"),
    ("FrameFieldModifierRandom_LengthSet", "2", "std::int32_t"),
    ("FrameFieldModifier_LengthSet", 1.0, "std::int32_t"),
    ("FrameFieldModifierIncremental_StepSet", 2**63, "std::int64_t"),
    ("FrameFieldModifierRandom_MinimumSet", None, "std::int64_t"),
]


@pytest.mark.parametrize("function, value, declared", FIELD_ARGUMENTS)
def test_field_modifier_arguments_name_their_declared_types(port, function, value, declared):
    p, _ = port
    frame = p.TxStreamAdd().FrameAdd()
    modifier = frame.ModifierFieldIncrementalAdd() if "Incremental" in function or function.startswith(
        "FrameFieldModifier_") else frame.ModifierFieldRandomAdd()
    with pytest.raises((TypeError, OverflowError)) as wrong:
        getattr(kx, function)(modifier, value)
    assert str(wrong.value) == f"in method '{function}', argument 2 of type '{declared}'"


def test_a_released_modifier_raises_reference_error(port):
    p, _ = port
    stream = p.TxStreamAdd()
    frame = stream.FrameAdd()
    field = frame.ModifierFieldIncrementalAdd()
    frame.ModifierFieldIncrementalDestroy(field)
    with pytest.raises(ReferenceError):
        field.OffsetGet()
    growing = frame.ModifierSizeGrowingSet()
    frame.ModifierSizeRandomSet()
    with pytest.raises(ReferenceError):
        growing.MinimumGet()
    burst = stream.MultipleBurstModifierAdd()
    stream.NormalDistributionTimingModifierAdd()
    with pytest.raises(ReferenceError):
        burst.BurstSizeGet()
    size = stream.GrowingSizeModifierAdd()
    stream.ModifierFrameDestroy()
    with pytest.raises(ReferenceError):
        size.StepSet(2)


def test_frame_size_modifiers_check_sizes_against_the_port(port):
    p, ts = port
    frame = p.TxStreamAdd().FrameAdd()
    assert frame.ModifierSizeGet() is None
    growing = frame.ModifierSizeGrowingSet()
    assert type(growing).__name__ == "FrameSizeModifierGrowing"
    assert isinstance(growing, kestrix.FrameSizeModifier)
    assert type(frame.ModifierSizeGet()).__name__ == "FrameSizeModifier"
    assert [growing.MinimumGet(), growing.MaximumGet(), growing.StepGet(), growing.IterationGet()] == [
        kx.FrameSizeModifier_DEFAULT_MIN_SIZE, kx.FrameSizeModifier_DEFAULT_MAX_SIZE,
        kx.FrameSizeModifierGrowing_DEFAULT_STEP_SIZE, kx.FrameSizeModifierGrowing_DEFAULT_ITERATION]
    for value, text in ((59, "Frame too small: 59"), (9019, "Frame size exceeds MDL of 9018")):
        with pytest.raises(kestrix.ConfigError) as refusal:
            growing.MaximumSet(value)
        assert str(refusal.value) == text
    growing.MaximumSet(9018)
    (entry,) = ts.journal("Frame.SetGrowingSizeModifier")[-1:]
    assert args(entry)[1:] == [[60], [9018], [1], [1]]
    with pytest.raises(OverflowError) as wrong:
        growing.StepSet(2**31)
    assert str(wrong.value) == "in method 'FrameSizeModifierGrowing_StepSet', argument 2 of type 'int32_t'"
    random = frame.ModifierSizeRandomSet()
    assert frame.ModifierSizeGrowingGet() is None
    assert random.StreamGet().this == frame.StreamGet().this
    with pytest.raises(TypeError) as wrong:
        kx.FrameSizeModifierGrowing_MinimumGet(random)
    assert str(wrong.value) == (
        "in method 'FrameSizeModifierGrowing_MinimumGet', argument 1 of type 'API::FrameSizeModifierGrowing const *'")


def test_stream_size_modifiers_push_into_every_frame(port):
    p, ts = port
    stream = p.TxStreamAdd()
    frames = [stream.FrameAdd(), stream.FrameAdd()]
    assert stream.ModifierFrameGet() is None
    modifier = stream.GrowingSizeModifierAdd()
    assert type(stream.ModifierFrameGet()).__name__ == "AbstractModifier"
    modifier.StepSet(4)
    assert [f.ModifierSizeGrowingGet().StepGet() for f in frames] == [4, 4]
    with pytest.raises(kestrix.ConfigError) as refusal:
        modifier.StepSet(2**32)
    assert str(refusal.value) == "Value outside of allowed range: 4294967296"
    with pytest.raises(kestrix.ConfigError) as refusal:
        modifier.MinimumSet(-1)
    assert str(refusal.value) == "Frame size exceeds MDL of 9018"
    assert modifier.StepGet() == 4 and modifier.MinimumGet() == 60
    late = stream.FrameAdd()
    assert late.ModifierSizeGet() is None
    modifier.ReCommitValues(late)
    assert late.ModifierSizeGrowingGet().StepGet() == 4
    with pytest.raises(TypeError) as wrong:
        modifier.ReCommitValues(None)
    assert str(wrong.value) == (
        "invalid null reference in method 'StreamGrowingSizeModifier_ReCommitValues', argument 2 of type 'API::Frame &'")
    assert modifier.DescriptionGet() == "StreamGrowingSizeModifier: {\n  Iteration: 1\n  Maximum: 1514\n  Minimum: 60\n  Step: 4\n}\n"
    random = stream.RandomSizeModifierAdd()
    random.MaximumSet(100)
    assert [f.ModifierSizeRandomGet().MaximumGet() for f in frames] == [100, 100]


def test_a_failed_push_leaves_the_stream_and_its_frames_as_they_were(root, testserver_factory):
    # Creation sends three settings to each frame, then MaximumSet two to the
    # first frame before the second frame refuses.
    replies = [{"code": 100, "once": True}] * 8 + [{"error": "BadFrameLength", "message": "no", "once": True}]
    ts = testserver_factory({"replies": {"Frame.SetRandomSizeModifier": replies}})
    stream = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1").TxStreamAdd()
    frames = [stream.FrameAdd(), stream.FrameAdd()]
    modifier = stream.RandomSizeModifierAdd()
    with pytest.raises(kestrix.ConfigError) as refusal:
        modifier.MaximumSet(2000)
    assert str(refusal.value) == "Bad frame length: no"
    assert modifier.MaximumGet() == 1514
    assert [f.ModifierSizeRandomGet().MaximumGet() for f in frames] == [1514, 1514]
    assert [args(e)[1:] for e in ts.journal("Frame.SetRandomSizeModifier")[-4:]] == [
        [[60], [1514]], [[60], [2000]], [[60], [1514]], [[60], [1514]]]


def test_timing_modifiers_send_their_whole_setting(port):
    p, ts = port
    stream = p.TxStreamAdd()
    with pytest.raises(RuntimeError) as empty:
        stream.ModifierTimingGet()
    assert str(empty.value) == "std::runtime_error: API::ChildObject<API::AbstractModifier>*: value not set."
    burst = stream.MultipleBurstModifierAdd()
    assert isinstance(burst, kestrix.AbstractModifier)
    burst.InterBurstGapSet(5000)
    burst.BurstSizeSet(7)
    assert [args(e)[1:] for e in ts.journal("Stream.SetMultipleBurstModifier")] == [
        [[1000000000], [100]], [[5000], [100]], [[5000], [7]]]
    assert kx.AbstractObject_DescriptionGet(burst) == "MultipleBurstModifier: {\n  BurstSize: 7\n  InterBurstGap: 5.00us\n}\n"
    held = stream.ModifierTimingGet()
    assert type(held).__name__ == "AbstractModifier"
    with pytest.raises(TypeError) as wrong:
        kx.MultipleBurstModifier_BurstSizeGet(held)
    assert str(wrong.value) == (
        "in method 'MultipleBurstModifier_BurstSizeGet', argument 1 of type 'API::MultipleBurstModifier const *'")
    with pytest.raises(TypeError) as wrong:
        burst.BurstSizeSet("7")
    assert str(wrong.value) == "in method 'MultipleBurstModifier_BurstSizeSet', argument 2 of type 'int64_t'"
    normal = stream.NormalDistributionTimingModifierAdd()
    assert normal.VarianceGet() == 10000000
    with pytest.raises(kestrix.ConfigError):
        normal.VarianceSet(-1)
    assert normal.VarianceGet() == 10000000
    stream.ModifierTimingDestroy()
    assert [e["command"] for e in ts.journal() if e["command"].startswith("Stream.Set")] == [
        "Stream.SetMultipleBurstModifier"] * 3 + ["Stream.SetNormalDistributionModifier"] * 2
