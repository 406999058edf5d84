"""The _kestrix module itself: constants, the global variables object `cvar`,
keyword refusal, the argument counts the runtime tells of a flat function
(of _kestrix and of _kestrix_selftest alike), the census of flat functions
against the manifest, a folder with one slice per binding source
(python/manifest/<area>.txt for python/bindings/<area>.cpp), and against the
documented list of every function of the registered classes, one slice per
area (tests/python/<area>/flat_functions.txt; the module's own value types
in flat_functions.txt beside this file)."""

import re
import sys
from pathlib import Path

import pytest

import _kestrix
import _kestrix_selftest

RUNTIME = sys.modules["_kestrix_runtime_v2"]
REPO_ROOT = Path(__file__).resolve().parents[3]
MANIFEST = REPO_ROOT / "python" / "manifest"
BINDINGS = REPO_ROOT / "python" / "bindings"


def module_constants():
    return {name: value for name, value in vars(_kestrix).items() if type(value) is int}


@pytest.mark.parametrize(
    "name, value",
    [
        ("ORVANTA_ARCHLIB_HAVE_COMPAT_WARNINGS", 0),
        ("Kestrix_DefaultTimeout", 10000000000),
        ("TCPCongestionAvoidanceAlgorithm__None", 0),
        ("TCPConnectionState_CLOSED", 1),
        ("TCPConnectionState_TIME_WAIT", 11),
        ("StreamRuntimeStatus_transmit_error_status_UNKNOWN", -1),
        ("StreamRuntimeStatus_transmit_error_source_UNKNOWN", -1),
        ("StreamRuntimeStatus_transmit_status_UNKNOWN", -1),
        ("IGMPVersion_IGMPv1", 1),
        ("MLDVersion_MLDv1", 1),
        ("FrameSizeModifier_DEFAULT_MIN_SIZE", 60),
        ("FrameSizeModifier_DEFAULT_MAX_SIZE", 1514),
        ("HTTPClient_RequestStartType_Scheduled", 1),
        ("KestrixPortResultRxData_CounterType_RxAll", 2),
        ("CapabilityValue_Type_STRING", 2),
        ("WiFiBand_Band_2_4_GHz", 1),
        ("DeviceOsType_Unknown", 5),
        ("DescriptionFormat_PlainText", 0),
        ("TimeUnit_Nanoseconds", 3),
    ],
)
def test_constant_values(name, value):
    assert getattr(_kestrix, name) == value


def test_constant_set():
    constants = module_constants()
    assert len(constants) == 153
    compat = sorted(n for n in constants if n.startswith("ORVANTA_"))
    assert len(compat) == 4 and all(constants[n] == 0 for n in compat)
    assert sum(1 for n in compat if n.startswith("ORVANTA_COMPAT_HAS_")) == 3
    assert not [n for n in constants if n.startswith("TCPConnectionState_") and constants[n] == 0]
    assert min(v for n, v in constants.items() if n.startswith(("IGMPVersion_", "MLDVersion_"))) == 1
    assert not [v for v in vars(_kestrix).values() if isinstance(v, type)]


def test_cvar_values():
    cvar = _kestrix.cvar
    assert cvar.MAX_U_INT16 == 65535
    assert cvar.MAX_INT16 == cvar.MAX_U_INT16
    assert cvar.MAX_U_INT32 == 4294967295
    assert cvar.MAX_INT32 == 2147483647
    assert cvar.MAX_U_INT64 == 18446744073709551615
    assert cvar.MAX_INT64 == 9223372036854775807
    assert type(cvar.MAX_U_INT64) is int


def test_cvar_text_forms():
    assert str(_kestrix.cvar) == "(MAX_INT64, MAX_INT32, MAX_INT16, MAX_U_INT64, MAX_U_INT32, MAX_U_INT16)"
    assert repr(_kestrix.cvar).startswith("<") and repr(_kestrix.cvar).endswith(">")


@pytest.mark.parametrize("name", ["MAX_INT64", "MAX_INT32", "MAX_INT16", "MAX_U_INT64", "MAX_U_INT32", "MAX_U_INT16"])
def test_cvar_is_read_only(name):
    before = getattr(_kestrix.cvar, name)
    with pytest.raises(AttributeError) as error:
        setattr(_kestrix.cvar, name, 0)
    assert str(error.value) == f"Variable {name} is read-only."
    assert getattr(_kestrix.cvar, name) == before


def test_cvar_unknown_name():
    with pytest.raises(AttributeError, match="'MAX_FLOAT'"):
        _kestrix.cvar.MAX_FLOAT
    with pytest.raises(AttributeError, match="'MAX_FLOAT'"):
        _kestrix.cvar.MAX_FLOAT = 1


@pytest.mark.parametrize(
    "function, args",
    [
        (_kestrix.ToNanoseconds, (0,)),  # one object
        (_kestrix.new_DomainError, ("x",)),  # tuple
        (_kestrix.new_KestrixAPIException, ()),  # none
    ],
)
def test_keyword_arguments_are_refused(function, args):
    with pytest.raises(TypeError, match="takes no keyword arguments"):
        function(*args, unit=0)


# ---- the argument counts of a flat function ----


@pytest.mark.parametrize(
    "module, name, arity",
    [
        (_kestrix, "Kestrix_InstanceGet", (0, 0, False)),  # no arguments
        (_kestrix, "KestrixPort_Start", (1, 1, True)),  # the instance alone
        (_kestrix, "KestrixInterface_PortCountGet", (1, 1, True)),  # a callable taking the instance
        (_kestrix, "AbstractObject_DescriptionGet", (1, 2, True)),  # a trailing default
        (_kestrix, "KestrixServer_PortCreate", (2, 3, True)),  # overloads of one and two arguments
        (_kestrix, "Kestrix_ServerAdd", (2, 4, True)),
        (_kestrix, "EthernetConfiguration_IsValidMacAddress", (1, 1, False)),  # a static function
        (_kestrix, "new_DataRate", (2, 2, False)),
        (_kestrix, "delete_DataRate", (1, 1, False)),
        (_kestrix, "KestrixPortList___getitem__", (2, 2, True)),  # an object list
        (_kestrix, "Int64List___setitem__", (2, 3, True)),  # a value list
        (_kestrix_selftest, "Node_ChildAdd", (2, 2, True)),
        (_kestrix_selftest, "st_int", (1, 1, False)),
        (_kestrix_selftest, "st_reset", (0, 0, False)),
    ],
)
def test_flat_arity_of_a_function(module, name, arity):
    assert RUNTIME.flat_arity(getattr(module, name)) == arity


def test_the_most_arguments_are_what_a_call_counts_against():
    # One more argument than the most is refused by the count, before any
    # conversion: the message's first line names the same number (an
    # overloaded function lists its prototypes below it). An operator row
    # answers NotImplemented instead.
    wrong = {}
    for name, value in sorted(vars(_kestrix).items()):
        if not callable(value) or isinstance(value, type) or RUNTIME.flat_convention(value) != "varargs":
            continue
        _, most, _ = RUNTIME.flat_arity(value)
        try:
            answer = value(*[None] * (most + 1))
        except TypeError as refused:
            answer = str(refused).split("\n")[0]
        if answer not in (f"{name} expected {most} arguments, got {most + 1}",
                          f"{name} expected at most {most} arguments, got {most + 1}", NotImplemented):
            wrong[name] = answer
    assert wrong == {}


@pytest.mark.parametrize(
    "value, error",
    [
        (len, (ValueError, "not a flat function of this runtime")),
        (object(), (TypeError, "not a built-in function")),
    ],
)
def test_flat_arity_of_something_else(value, error):
    with pytest.raises(error[0]) as raised:
        RUNTIME.flat_arity(value)
    assert str(raised.value) == error[1]


def read_slices():
    """{slice name: [(function, convention), ...] in file order}; the name is
    the slice's path under the manifest folder without .txt, e.g. port/results."""
    slices = {}
    for path in sorted(MANIFEST.rglob("*.txt")):
        rows = []
        for line in path.read_text().splitlines():
            if line.strip() and not line.startswith("#"):
                name, convention = line.split()
                rows.append((name, convention))
        slices[path.relative_to(MANIFEST).with_suffix("").as_posix()] = rows
    return slices


def read_manifest():
    rows = {}
    for slice_name, items in read_slices().items():
        for name, convention in items:
            assert name not in rows, f"{name} listed twice ({rows[name][1]}, {slice_name})"
            rows[name] = (convention, slice_name)
    return {name: convention for name, (convention, _) in rows.items()}


def test_manifest_slices_follow_the_binding_sources():
    slices = read_slices()
    sources = {p.relative_to(BINDINGS).with_suffix("").as_posix() for p in BINDINGS.rglob("*.cpp")}
    assert sorted(set(slices) - sources) == [], "a slice without a binding source"
    for slice_name, items in slices.items():
        names = [name for name, _ in items]
        assert items, f"{slice_name}: empty slice"
        assert names == sorted(names), f"{slice_name}: not sorted"


def declared_areas():
    """The areas the top CMakeLists.txt declares, bottom up."""
    text = (REPO_ROOT / "CMakeLists.txt").read_text()
    return [m.group(1) for m in re.finditer(r"^kestrix_area\(([\w/]+)", text, re.M)]


def slice_area(slice_name, areas):
    """The area of a slice: its name, or the part before "_" (stream_results);
    None for the module's own slices."""
    for candidate in (slice_name, slice_name.split("_")[0]):
        if candidate in areas:
            return candidate
    return None


def test_class_rows_are_in_the_class_slice_or_above():
    # Every row of a class (<Class>_..., new_<Class>, delete_<Class>) is in the
    # slice that registers the class (<Class>_register), or in the slice of an
    # area declared after that one: an area may add rows to a class below it
    # (the protocol getters of a layer-3 configuration, a port's family).
    areas = declared_areas()
    rank = {area: i for i, area in enumerate(areas)}
    where = {name: slice_name for slice_name, items in read_slices().items() for name, _ in items}
    classes = sorted((n[: -len("_register")] for n in where if n.endswith("_register")), key=len, reverse=True)
    misplaced = {}
    for name, slice_name in where.items():
        bare = name[len("new_"):] if name.startswith("new_") else name[len("delete_"):] if name.startswith("delete_") else name
        owner = next((c for c in classes if bare == c or bare.startswith(c + "_")), None)
        if owner is None or where[owner + "_register"] == slice_name:
            continue
        here, home = slice_area(slice_name, areas), slice_area(where[owner + "_register"], areas)
        if here is None or home is None or rank[here] <= rank[home]:
            misplaced[name] = (slice_name, where[owner + "_register"])
    assert misplaced == {}


def test_census_matches_manifest():
    declared = read_manifest()
    present = {
        name: RUNTIME.flat_convention(value)
        for name, value in vars(_kestrix).items()
        if callable(value) and not isinstance(value, type) and name not in ("__loader__",)
    }
    assert sorted(set(declared) - set(present)) == [], "in the manifest but not in the module"
    assert sorted(set(present) - set(declared)) == [], "in the module but not in the manifest"
    differing = {n: (declared[n], present[n]) for n in declared if declared[n] != present[n]}
    assert differing == {}


def test_census_conventions_follow_the_rules():
    rows = read_manifest()
    for name, convention in rows.items():
        if name.endswith("_register") or name.startswith("delete_"):
            assert convention == "o", name
        if name.endswith("_init"):
            assert convention == "varargs", name
    assert sorted(n for n, c in rows.items() if c == "noargs") == sorted(
        n for n in ("new_KestrixAPIException", "Kestrix_InstanceGet", "Kestrix_DestroyInstance", "KX") if n in rows
    )


# ---- census against the documented list of flat functions ----

TESTS = Path(__file__).resolve().parents[1]


def read_flat_functions():
    """{name: the area that brings it later, or None}, from every slice; a
    mark names the slice's own area."""
    listed = {}
    for path in sorted(TESTS.rglob("flat_functions.txt")):
        area = path.parent.relative_to(TESTS).as_posix()
        for line in path.read_text().splitlines():
            if not line.strip() or line.startswith("#"):
                continue
            name, *mark = line.split()
            assert name not in listed, f"{name} listed twice"
            later = mark[0][len("later:"):] if mark else None
            assert later in (None, area), f"{name}: marked for {later} in the slice of {area}"
            listed[name] = later
    return listed


def module_functions():
    return {
        name
        for name, value in vars(_kestrix).items()
        if callable(value) and not isinstance(value, type) and name not in ("__loader__",)
    }


def test_every_registered_class_has_its_functions_and_no_other():
    listed = read_flat_functions()
    present = module_functions()
    classes = sorted((n[: -len("_register")] for n in present if n.endswith("_register")), key=len, reverse=True)

    def owner(name):
        bare = name[len("new_"):] if name.startswith("new_") else name[len("delete_"):] if name.startswith("delete_") else name
        return next((c for c in classes if bare == c or bare.startswith(c + "_")), None)

    assert sorted(c for c in classes if c + "_register" not in listed) == [], "a registered class the list lacks"
    assert sorted(present - set(listed)) == [], "in the module but not in the list"
    missing = sorted(name for name, later in listed.items() if later is None and name not in present)
    assert missing == [], "listed, not marked for a later area, but missing"
    stale = sorted(name for name, later in listed.items() if later is not None and name in present)
    assert stale == [], "present: drop its later: mark"
    # Each mark belongs to a class the module registers already.
    assert sorted(name for name, later in listed.items() if later is not None and owner(name) is None) == []
