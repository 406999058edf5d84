"""The documentation of the methods a script calls: every method of a
library class carries a text unless the table below names it, the table's
functions carry none, a method's help shows its whole text, the entry
points of a script show a two-line example, every argument of a method has
its described ":param" and its ":type" line, and every class a text says a
function raises is one a script can catch."""

import builtins
import inspect
import pydoc
import re
import sys

import pytest

import _kestrix as kx
from kestrixll import kestrix

RUNTIME = sys.modules["_kestrix_runtime_v2"]

# The functions of library classes that carry no documentation text (None
# or empty), with the reason. The list, map, pair and iterator types are
# left out as a whole: they are no library classes (see container_types).
NO_TEXT = {
    "PhysicalInterface_NameGet": "its text is empty",
    "NetworkInterface_WiFiLinkGet": "none",
    "TriggerBasicResultData_TypeGet": "none",
    "LatencyDistributionResultHistory_IntervalCompletedGet": "none",
    "LatencyDistributionResultHistory_CumulativeCompletedGet": "none",
    "IGMPIPMulticastListen_SourceFilterSet": "the IGMP schedule functions carry none",
    "IGMPIPMulticastListen_SourceFilterGet": "the IGMP schedule functions carry none",
    "IGMPIPMulticastListen_MulticastSourcesSet": "the IGMP schedule functions carry none",
    "IGMPIPMulticastListen_MulticastSourcesGet": "the IGMP schedule functions carry none",
    "Capture_Start": "the functions of Capture carry none",
    "Capture_Stop": "the functions of Capture carry none",
    "Capture_FileNameRemoteGet": "the functions of Capture carry none",
    "Capture_ResultGet": "the functions of Capture carry none",
    "IGMPMemberSessionInfo_RxVersion1ReportsGet": "no sentence given",
    "IGMPMemberSessionInfo_RxVersion2ReportsGet": "no sentence given",
    "MLDMulticastListenerSessionInfo_TxVersion1ListenerDonesGet": "no sentence given",
    "MLDMulticastListenerSessionInfo_TxVersion2ListenerReportsGet": "no sentence given",
    "MLDProtocolInfo_TxGet": "none",
    "MLDProtocolInfo_TxListenerReportsGet": "none",
}


# The functions whose whole text is the marker that keeps them out of the
# generated documentation.
PRIVATE = ["KestrixPort_ServerGet", "KestrixPort_Layer25VlanRemove", "KestrixPort_Layer25PPPoERemove",
           "KestrixInterface_GetPhysicalInterface", "FrameFieldModifier_FrameGet", "FrameSizeModifier_FrameGet",
           "FrameSizeModifierRandom_StreamGet", "Rx_FilterSet", "Rx_FilterGet", "LatencyDistributionMobile_FilterSet"]


def class_names():
    return sorted(name[: -len("_register")] for name in vars(kx) if name.endswith("_register"))


def container_types():
    """The list, map, pair and iterator types: the classes with a length
    row, the pair and the iterator."""
    return {name for name in class_names() if hasattr(kx, name + "___len__")} | {"Int64Pair", "PyIterator"}


def library_methods():
    """{flat function name: (class, method)} of every method that the
    classes of kestrixll build from a flat function of the module."""
    containers = container_types()
    methods = {}
    for name in class_names():
        if name in containers:
            continue
        for method in vars(getattr(kestrix, name)):
            if hasattr(kx, f"{name}_{method}") and not method.startswith("__"):
                methods[f"{name}_{method}"] = (name, method)
    return methods


def test_every_method_of_a_library_class_has_a_text():
    texts = {name: getattr(kx, name).__doc__ for name in library_methods()}
    missing = sorted(name for name, text in texts.items() if not (text or "").strip() and name not in NO_TEXT)
    assert missing == [], "methods without a documentation text:\n  " + "\n  ".join(missing)


def test_the_functions_of_the_table_carry_no_text():
    methods = library_methods()
    assert sorted(name for name in NO_TEXT if name not in methods) == [], "not a method of a library class"
    assert {name: getattr(kx, name).__doc__ or "" for name in NO_TEXT} == {name: "" for name in NO_TEXT}


def test_private_functions_keep_the_marker_alone():
    assert {name: getattr(kx, name).__doc__ for name in PRIVATE} == {name: ":meta private:" for name in PRIVATE}


def test_help_of_a_method_shows_its_whole_text():
    # As help() renders it: the text without its leading blank lines,
    # every line indented by four blanks.
    wrong = []
    for name, (cls, method) in sorted(library_methods().items()):
        text = inspect.cleandoc(getattr(kx, name).__doc__ or "")
        if not text:
            continue
        shown = "\n".join("    " + line for line in text.split("\n")).rstrip()
        if shown not in pydoc.render_doc(getattr(getattr(kestrix, cls), method), renderer=pydoc.plaintext):
            wrong.append(name)
    assert wrong == []


def test_help_of_a_port_function():
    shown = pydoc.render_doc(kestrix.KestrixPort.TxStreamAdd, renderer=pydoc.plaintext)
    assert shown.split("\n", 3)[3] == (
        "    Adds a transmit stream to the port: sends \"Stream.Create\" and waits for the server's reply. The port "
        "keeps it until it is removed or the port goes.\n"
        "    \n"
        "    Example::\n"
        "    \n"
        "        stream = port.TxStreamAdd()\n"
        "        frame = stream.FrameAdd()\n"
        "    \n"
        "    :rtype: Stream\n"
        "    :raises KestrixServerUnreachable: when the connection to the server has ended\n")


# The entry points of a script, each with an example of two lines that calls it.
ENTRY_POINTS = ["Kestrix_ServerAdd", "KestrixServer_PortCreate", "KestrixPort_TxStreamAdd",
                "KestrixPort_ProtocolHttpClientAdd", "Kestrix_ResultsRefresh",
                "HTTPClient_RequestStartTypeSet", "HTTPClient_RequestSizeSet", "HTTPClient_RequestDurationSet",
                "HTTPClient_RequestRateLimitSet", "HTTPClient_RequestInitialTimeToWaitSet",
                "HTTPClient_HttpMethodSet", "HTTPClient_RemoteAddressSet"]


@pytest.mark.parametrize("name", ENTRY_POINTS)
def test_entry_points_show_a_two_line_example(name):
    text = getattr(kx, name).__doc__
    example = re.search(r"\n\nExample::\n\n((?:    .+\n){2})\n:", text)
    assert example, text
    code = inspect.cleandoc(example.group(1))
    compile(code, name, "exec")
    assert "." + name.split("_", 1)[1] + "(" in code


# ---- the fields of the texts ----

PARAM = re.compile(r"^:param (\w+):(.*)$", re.M)
TYPE = re.compile(r"^:type (\w+):", re.M)
RAISES = re.compile(r"^:raises ([^:]*):", re.M)


def documented_methods():
    """{flat function name: text} of the library methods that carry a text:
    neither none nor the private marker alone (the functions of PRIVATE, and
    others that keep themselves out of the documentation so)."""
    texts = {name: getattr(kx, name).__doc__ or "" for name in library_methods()}
    return {name: text for name, text in texts.items()
            if text.strip() not in ("", ":meta private:") and name not in NO_TEXT and name not in PRIVATE}


def script_arguments(name):
    """The arguments a script passes to the method: those of the flat
    function's longest overload, less the instance (a static function of a
    class has none). An overloaded function documents its longest argument
    list, one :param per position, the alternatives of each in its :type
    ("KestrixInterface or str")."""
    _, most, instance = RUNTIME.flat_arity(getattr(kx, name))
    return most - instance


def test_every_argument_of_a_method_has_a_described_param_line():
    # {name: (arguments, the :param names with a description, those without)}
    wrong = {}
    for name, text in sorted(documented_methods().items()):
        params = PARAM.findall(text)
        described = sorted({param for param, description in params if description.strip()})
        empty = sorted({param for param, description in params if not description.strip()})
        if len(described) != script_arguments(name) or empty:
            wrong[name] = (script_arguments(name), described, empty)
    assert wrong == {}, "arguments, described and empty :param names:\n  " + "\n  ".join(
        f"{name}: {entry}" for name, entry in wrong.items())


def test_every_param_line_has_a_type_line():
    wrong = {}
    for name, text in sorted(documented_methods().items()):
        params, types = sorted(param for param, _ in PARAM.findall(text)), sorted(TYPE.findall(text))
        if params != types:
            wrong[name] = (params, types)
    assert wrong == {}, ":param and :type names:\n  " + "\n  ".join(f"{name}: {entry}" for name, entry in wrong.items())


def exception_class(name):
    """The class of that name a script catches: one of kestrixll (the
    library's exceptions are built there over the module's <Class>_register
    rows, derived from KestrixAPIException) or a built-in exception."""
    for where in (kestrix, builtins):
        cls = getattr(where, name, None)
        if isinstance(cls, type) and issubclass(cls, BaseException):
            return cls
    return None


def test_every_raised_class_is_one_a_script_catches():
    # Every text of the module, the free functions' too.
    texts = {name: value.__doc__ or "" for name, value in vars(kx).items()
             if callable(value) and not isinstance(value, type)}
    unknown = sorted((name, cls) for name, text in texts.items() for cls in RAISES.findall(text)
                     if exception_class(cls) is None)
    assert unknown == [], "no such exception class:\n  " + "\n  ".join(f"{name}: {cls}" for name, cls in unknown)


@pytest.mark.parametrize("name, cls", [
    ("ConfigError", kestrix.ConfigError),
    ("KestrixAPIException", kestrix.KestrixAPIException),
    ("RuntimeError", RuntimeError),
    ("BadIPAddress", None),  # a class of the library that scripts never see
    ("KestrixPort", None),  # a class, but no exception
    ("len", None),
])
def test_exception_class_of_a_name(name, cls):
    assert exception_class(name) is cls
