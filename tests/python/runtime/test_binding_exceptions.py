"""Translation of library exceptions into Python exceptions, and the flat
functions of the exception classes. The classes are those that kestrixll
registers at import."""

import os
import subprocess
import sys
import textwrap

import pytest

import _kestrix as kx
import _kestrix_selftest as st
from kestrixll import kestrix

PUBLIC = [
    "KestrixServerUnreachable", "RallexUnreachable", "KestrixServerIncompatible", "UnsupportedFeature",
    "ResponseTimeout", "AddressResolutionFailed", "DHCPFailed", "RouterRequired", "RouterSolicitationFailed",
    "TCPAlreadyConnected", "TCPConnectionRefused", "TCPConnectionTimeout", "TCPConnectionResetByPeer",
    "TCPConnectionAborted", "PortNumberAlreadyUsed", "ConfigError", "InitializationError", "InProgressError",
    "TechnicalError", "DomainError",
]


@pytest.mark.parametrize("name", PUBLIC)
def test_public_class_is_raised_as_its_own_registered_class(name):
    with pytest.raises(kestrix.KestrixAPIException) as error:
        st.st_throw(name)
    assert type(error.value) is getattr(kestrix, name)
    assert error.value.getInfo() == "thrown " + name
    assert error.value.this.own()


@pytest.mark.parametrize(
    "kind, raised_as, info",
    [("BadIPAddress", "ConfigError", "not-an-address"), ("NotImplemented", "TechnicalError", "later")],
)
def test_specific_class_is_raised_as_its_public_base(kind, raised_as, info):
    with pytest.raises(kestrix.KestrixAPIException) as error:
        st.st_throw(kind)
    assert type(error.value) is getattr(kestrix, raised_as)
    assert error.value.getInfo() == info
    assert kind in error.value.getMessage() or info in error.value.getMessage()
    assert str(error.value) == error.value.getMessage()


def test_except_clause_on_a_base_class():
    with pytest.raises(kestrix.InitializationError):
        st.st_throw("TCPConnectionRefused")
    try:
        kestrix.ParseTimeUnitFromString("MS")
    except kestrix.ConfigError as error:
        assert error.getMessage() == (
            "Failed to parse enum string: Failed to parse TimeUnit: MS. Valid units are: s, ms, us and ns."
        )
    else:
        pytest.fail("no ConfigError")


@pytest.mark.parametrize(
    "kind, text",
    [
        ("InvalidEnum", "API::InvalidEnumException<API::TimeUnit>: localhost\tInvalidEnumException\tAPI::TimeUnit: 9"),
        ("UnknownCommand", "Orvanta::RPC::UnknownCommand: UnknownCommand"),
        ("runtime_error", "std::runtime_error: broken"),
        ("Exception", "API::Exception: localhost\tplain"),
        ("int", "C++ anonymous exception"),
    ],
)
def test_other_exceptions_become_runtime_errors(kind, text):
    with pytest.raises(RuntimeError) as error:
        st.st_throw(kind)
    assert type(error.value) is RuntimeError
    assert str(error.value) == text


def test_conversion_functions_raise_library_errors():
    with pytest.raises(RuntimeError) as error:
        kx.ToNanoseconds(4)
    assert str(error.value) == "API::InvalidEnumException<API::TimeUnit>: localhost\tInvalidEnumException\tAPI::TimeUnit: 4"
    assert kx.ToNanoseconds(0) == 1000000000 and kx.ToNanoseconds(3) == 1
    assert kx.ParseTimeUnitFromString("ms") == 1
    assert kx.ConvertTimeUnitToString(True) == "ms"


def test_each_translation_makes_its_own_copy():
    errors = []
    for _ in range(2):
        try:
            st.st_throw("DomainError")
        except kestrix.DomainError as error:
            errors.append(error)
    assert int(errors[0].this) != int(errors[1].this)
    assert [e.getInfo() for e in errors] == ["thrown DomainError"] * 2


def run_isolated(code):
    """Runs code in a fresh interpreter, where registrations start empty."""
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(code)], env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return done.stdout


def test_unregistered_class_falls_back_to_runtime_error():
    out = run_isolated(
        """
        import _kestrix, _kestrix_selftest as st
        class DomainError(Exception):
            __destroy__ = _kestrix.delete_DomainError
        _kestrix.DomainError_register(DomainError)
        try:
            st.st_throw("ConfigError")
        except RuntimeError as error:
            (handle,) = error.args
            print(type(handle).__name__, repr(handle).startswith("<kestrix handle of type 'API::ConfigError"), handle.own())
            print(_kestrix.KestrixAPIException_getInfo(handle))
            _kestrix.delete_ConfigError(handle)
        try:
            st.st_throw("DomainError")
        except DomainError as error:
            print("registered", type(error).__name__)
        """
    )
    assert out.splitlines() == ["KestrixHandle True True", "thrown ConfigError", "registered DomainError"]


# ---- the exception classes' own functions ----


def test_constructors_and_accessors():
    made = kx.new_DomainError("why")
    assert kx.KestrixAPIException_getInfo(made) == "why"
    assert "why" in kx.KestrixAPIException_getMessage(made)
    assert kx.KestrixAPIException_what(made) == kx.KestrixAPIException_getMessage(made)
    empty = kx.new_DomainError()
    assert kx.KestrixAPIException_getInfo(empty) == ""
    base = kx.new_KestrixAPIException()
    assert kx.KestrixAPIException_what(base) == "localhost" == kx.KestrixAPIException_getMessage(base)
    assert kx.KestrixAPIException_getInfo(base) == ""
    for handle, delete in ((made, kx.delete_DomainError), (empty, kx.delete_DomainError), (base, kx.delete_KestrixAPIException)):
        delete(handle)


def test_derived_objects_are_accepted_by_base_destroy_functions():
    for delete in (kx.delete_PortNumberAlreadyUsed, kx.delete_ConfigError, kx.delete_DomainError, kx.delete_KestrixAPIException):
        handle = kx.new_PortNumberAlreadyUsed()
        assert delete(handle) is None and not handle.own()


def test_destroy_function_of_an_unrelated_class():
    assert kx.delete_TechnicalError(None) is None
    domain = kx.new_DomainError()
    with pytest.raises(TypeError) as error:
        kx.delete_TechnicalError(domain)
    assert str(error.value) == "in method 'delete_TechnicalError', argument 1 of type 'API::TechnicalError *'"
    assert domain.own()
    kx.delete_DomainError(domain)


def test_constructor_counts_and_overloads():
    with pytest.raises(TypeError, match=r"^new_DomainError expected at most 1 arguments, got 2\nAdditional information:\n"):
        kx.new_DomainError("a", "b")
    with pytest.raises(TypeError) as error:
        kx.new_DomainError(1)
    assert str(error.value).startswith("Wrong number or type of arguments for overloaded function 'new_DomainError'.")
    with pytest.raises(TypeError, match="invalid null reference in method 'new_DomainError', argument 1"):
        kx.new_DomainError(None)


def test_zero_byte_in_information():
    made = kx.new_DomainError("a\0b")
    assert kx.KestrixAPIException_getInfo(made) == "a\0b"
    assert "\0" not in kx.KestrixAPIException_what(made)
    kx.delete_DomainError(made)


def test_accessors_have_documentation():
    assert kx.KestrixAPIException_what.__doc__ == "\n\nGet a description of the error\n\n:rtype: str\n\n\n"
    assert kx.KestrixAPIException_getInfo.__doc__ == "\n\nGets some additional info of the error\n\n:rtype: str\n\n\n"
    assert kx.new_DomainError.__doc__ is None
