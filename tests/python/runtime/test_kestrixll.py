"""The companion package: classes built from the module's flat functions."""

import _kestrix as kx
import _kestrix_selftest as st
from kestrixll import kestrix


def test_one_class_per_registered_class():
    registered = {n[: -len("_register")] for n in vars(kx) if n.endswith("_register")}
    assert registered <= set(vars(kestrix))
    assert all(isinstance(getattr(kestrix, n), type) for n in registered)


def test_inheritance_follows_the_library():
    assert kestrix.KestrixAPIException.__bases__ == (Exception,)
    assert kestrix.PortNumberAlreadyUsed.__mro__[1:4] == (kestrix.ConfigError, kestrix.DomainError, kestrix.KestrixAPIException)
    assert issubclass(kestrix.TCPConnectionRefused, kestrix.InitializationError)
    assert issubclass(kestrix.Capability, kestrix.AbstractObject)
    assert issubclass(kestrix.AbstractRefreshableResult, kestrix.AbstractObject)
    assert not issubclass(kestrix.DataRate, kestrix.AbstractObject)


def test_methods_and_destroy_functions():
    assert kestrix.DomainError.__destroy__ is kx.delete_DomainError
    assert not hasattr(kestrix.CapabilityValue, "__destroy__")
    assert callable(kestrix.KestrixAPIException.getMessage)
    assert kestrix.KestrixAPIException.getInfo.__doc__ == kx.KestrixAPIException_getInfo.__doc__
    assert callable(kestrix.DataRate.toString)


def test_construction():
    error = kestrix.DomainError("x")
    assert error.getInfo() == "x" and error.this.own()
    assert str(error) == error.what()
    try:
        kestrix.Capability()
    except AttributeError as refused:
        assert "No constructor" in str(refused)
    else:
        raise AssertionError("Capability was constructed")


def test_values_from_the_library_arrive_as_instances(capfd):
    rate = kestrix.DataRate(st.st_data_size(2000), st.st_duration(2_000_000_000))
    assert rate.ByteRateGet() == 1000.0 and rate.BitRateGet() == 8000.0
    assert rate.KbpsGet() == rate.BitRateGet() / 1000
    assert rate.bitrate() == rate.BitRateGet() and rate.byterate() == rate.ByteRateGet()
    assert rate.toString() == "1000.00 B/s"
    zero = kestrix.DataRate(st.st_data_size(100), st.st_duration(0))
    assert zero.ByteRateGet() == 100.0 and zero.BitRateGet() == 800.0
    del rate, zero
    out = capfd.readouterr().out
    assert "DataRate" not in out  # destroyed through the registered class


def test_free_functions_and_constants_are_exported():
    assert kestrix.ToNanoseconds(kestrix.TimeUnit_Milliseconds) == 1000000
    assert kestrix.Demangle("not mangled") == "not mangled"
    assert kestrix.Demangle("N3API8DataRateE") == "API::DataRate"
    assert kestrix.cvar is kx.cvar
    assert kestrix.Kestrix_DefaultTimeout == 10000000000


def test_operator_function_returns_not_implemented():
    assert kestrix.__lshift__(1, 2) is NotImplemented


def test_function_owner_is_the_longest_class_prefix():
    classes = {"A", "A_B", "A_", "KestrixPort", "KestrixPortList"}
    cases = [
        ("KestrixPortList_append", "KestrixPortList"),
        ("KestrixPort_Start", "KestrixPort"),
        ("KestrixPortListX_y", None),
        ("A_B_c", "A_B"),
        ("A_Bc_d", "A"),
        ("A__x", "A_"),
        ("A_", "A"),
        ("A", None),
        ("_A_x", None),
        ("Free", None),
    ]
    assert [(name, kestrix._owner(name, classes)) for name, _ in cases] == cases


def test_list_methods_go_to_the_list_class():
    assert callable(kestrix.KestrixPortList.append) and not hasattr(kestrix.KestrixPort, "List_append")
    assert kestrix.KestrixPortList.__iter__ is kestrix.KestrixPortList.iterator
