"""The flat functions of multi-session HTTP objects refusing what they are
given, before anything is sent: argument counts, the object of the wrong
class named by its type text (const or not, as the method is), arguments
that do not convert, and the two overloads of HttpMethodSet. Also their
documentation strings."""

import sys

import pytest

import _kestrix as kx
from kestrixll import kestrix
from test_http_multi import CLIENT_ID, REPLIES, sent

RUNTIME = sys.modules["_kestrix_runtime_v2"]


@pytest.fixture
def objects(root, testserver_factory):
    """{class name: an object of it}, and the simulated server."""
    ts = testserver_factory(scenario={"replies": REPLIES})
    port = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1")
    client, server = port.ProtocolHttpMultiClientAdd(), port.ProtocolHttpMultiServerAdd()
    history = client.ResultHistoryGet()
    return {"HTTPMultiClient": client, "HTTPMultiServer": server, "HTTPMultiResultSnapshot": client.ResultGet(),
            "HTTPMultiResultHistory": history, "HTTPMultiResultData": history.CumulativeLatestGet()}, ts


def refused(objects, function, args):
    """The error of a call whose arguments name objects by class, and what it sent."""
    found, ts = objects
    mark = len(ts.journal())
    with pytest.raises(Exception) as raised:
        getattr(kx, function)(*(found.get(a, a) if type(a) is str else a for a in args))
    return type(raised.value), str(raised.value), sent(ts, mark)


def argument_error(function, position, text):
    return f"in method '{function}', argument {position} of type '{text}'"


ARGUMENT_ERRORS = [
    ("HTTPMultiClient_TcpPragueEnable", ("HTTPMultiClient", 1), TypeError, 2, "bool"),
    ("HTTPMultiServer_ReceiveWindowScalingEnable", ("HTTPMultiServer", None), TypeError, 2, "bool"),
    ("HTTPMultiClient_RemotePortSet", ("HTTPMultiClient", 2**31), OverflowError, 2, "int32_t"),
    ("HTTPMultiClient_FlowLabelSet", ("HTTPMultiClient", -(2**31) - 1), OverflowError, 2, "int32_t"),
    ("HTTPMultiServer_PortSet", ("HTTPMultiServer", 80.0), TypeError, 2, "int32_t"),
    ("HTTPMultiClient_LocalPortRangeSet", ("HTTPMultiClient", 1, "2"), TypeError, 3, "int32_t"),
    ("HTTPMultiClient_DurationSet", ("HTTPMultiClient", 2**63), OverflowError, 2, "int64_t"),
    ("HTTPMultiServer_SamplingBufferLengthSet", ("HTTPMultiServer", "10"), TypeError, 2, "int64_t"),
    ("HTTPMultiResultSnapshot_RxTimestampLastGet", ("HTTPMultiResultSnapshot", None), TypeError, 2, "int64_t"),
    ("HTTPMultiResultHistory_CumulativeGetByTime", ("HTTPMultiResultHistory", 2**63), OverflowError, 2, "int64_t"),
    ("HTTPMultiResultHistory_IntervalGetByIndex", ("HTTPMultiResultHistory", -1), OverflowError, 2, "std::size_t"),
    ("HTTPMultiResultHistory_IntervalGetByIndex", ("HTTPMultiResultHistory", 2**32), OverflowError, 2,
     "std::size_t"),
    ("HTTPMultiResultHistory_CumulativeGetByIndex", ("HTTPMultiResultHistory", 1.0), TypeError, 2, "std::size_t"),
    ("HTTPMultiClient_TcpCongestionAvoidanceAlgorithmSet", ("HTTPMultiClient", 2**31), OverflowError, 2,
     "API::TCPCongestionAvoidanceAlgorithm"),
    ("HTTPMultiServer_TcpCongestionAvoidanceAlgorithmSet", ("HTTPMultiServer", "sack"), TypeError, 2,
     "API::TCPCongestionAvoidanceAlgorithm"),
    ("HTTPMultiClient_RemoteAddressSet", ("HTTPMultiClient", b"10.0.0.1"), TypeError, 2, "std::string const &"),
    ("HTTPMultiClient_RemoteAddressSet", ("HTTPMultiClient", "10.0.0.\udcff"), TypeError, 2,
     "std::string const &"),
    ("HTTPMultiResultData_DebugCountersGetByName", ("HTTPMultiResultData", 200), TypeError, 2,
     "std::string const &"),
    ("HTTPMultiClient_StatusGet", ("HTTPMultiServer",), TypeError, 1, "API::HTTPMultiClient const *"),
    ("HTTPMultiServer_ResultHistoryGet", ("HTTPMultiClient",), TypeError, 1, "API::HTTPMultiServer *"),
    ("HTTPMultiResultData_TxSpeedGet", ("HTTPMultiResultSnapshot",), TypeError, 1,
     "API::HTTPMultiResultData const *"),
]


@pytest.mark.parametrize("function, args, error, position, text", ARGUMENT_ERRORS,
                         ids=[f"{row[0]}-{row[3]}-{row[1][-1]!r}" for row in ARGUMENT_ERRORS])
def test_an_argument_that_does_not_convert(objects, function, args, error, position, text):
    assert refused(objects, function, args) == (error, argument_error(function, position, text), [])


@pytest.mark.parametrize("function, args", [
    ("HTTPMultiClient_RemoteAddressSet", ("HTTPMultiClient", None)),
    ("HTTPMultiClient_HttpMethodSet", ("HTTPMultiClient", None)),
])
def test_none_for_a_text_is_a_null_reference(objects, function, args):
    assert refused(objects, function, args) == (
        TypeError, "invalid null reference " + argument_error(function, 2, "std::string const &"), [])


COUNT_ERRORS = [
    ("HTTPMultiResultSnapshot_RxTimestampLastGet", ("HTTPMultiResultSnapshot",),
     "HTTPMultiResultSnapshot_RxTimestampLastGet expected 2 arguments, got 1"),
    ("HTTPMultiResultData_RoundTripTimeAverageGet", ("HTTPMultiResultData", 1, 2),
     "HTTPMultiResultData_RoundTripTimeAverageGet expected 2 arguments, got 3"),
    ("HTTPMultiClient_LocalPortRangeSet", ("HTTPMultiClient", 1),
     "HTTPMultiClient_LocalPortRangeSet expected 3 arguments, got 2"),
    ("HTTPMultiServer_PortSet", ("HTTPMultiServer",), "HTTPMultiServer_PortSet expected 2 arguments, got 1"),
    ("HTTPMultiClient_Start", ("HTTPMultiClient", 1), "_kestrix.HTTPMultiClient_Start() takes exactly one argument (2 given)"),
]


@pytest.mark.parametrize("function, args, text", COUNT_ERRORS, ids=[row[2] for row in COUNT_ERRORS])
def test_a_wrong_number_of_arguments(objects, function, args, text):
    assert refused(objects, function, args) == (TypeError, text, [])


HTTP_METHOD_OVERLOADS = (
    "Wrong number or type of arguments for overloaded function 'HTTPMultiClient_HttpMethodSet'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    API::HTTPMultiClient::HttpMethodSet(API::HTTPRequestMethod)\n"
    "    API::HTTPMultiClient::HttpMethodSet(std::string const &)\n"
)


@pytest.mark.parametrize("args, error, text", [
    (("HTTPMultiClient", 1.5), TypeError, HTTP_METHOD_OVERLOADS),
    (("HTTPMultiClient", 2**31), TypeError, HTTP_METHOD_OVERLOADS),
    (("HTTPMultiClient",), TypeError, HTTP_METHOD_OVERLOADS),
    (("HTTPMultiServer", "PUT"), TypeError, HTTP_METHOD_OVERLOADS),
    (("HTTPMultiClient", 5, 5), TypeError,
     "HTTPMultiClient_HttpMethodSet expected at most 2 arguments, got 3\nAdditional information:\n"
     + HTTP_METHOD_OVERLOADS),
    (("HTTPMultiClient", 99), RuntimeError,
     "API::InvalidEnumException<API::HTTPRequestMethod>: localhost\tInvalidEnumException\tAPI::HTTPRequestMethod: 99"),
], ids=["float", "beyond 32 bits", "client alone", "server", "three", "no method"])
def test_http_method_set_refuses(objects, args, error, text):
    assert refused(objects, "HTTPMultiClient_HttpMethodSet", args) == (error, text, [])


def test_http_method_set_takes_either_overload(objects):
    found, ts = objects
    client = found["HTTPMultiClient"]
    for value in (kx.HTTPRequestMethod_Put, True, "Put"):
        kx.HTTPMultiClient_HttpMethodSet(client, value)
    assert [args for _, args in sent(ts, 0) if _ == "HTTP.MultiClient.SetHTTPMethod"] == [
        [CLIENT_ID, "PUT"], [CLIENT_ID, "OPTIONS"], [CLIENT_ID, "PUT"]]


# The methods that may change their object; the others name it const.
CHANGING = {
    "HTTPMultiClient": {"Start", "Stop", "CumulativeConnectionLimitGet", "DurationGet",
                        "MaximumConcurrentConnectionAttemptsGet", "MaximumConcurrentRequestsGet", "SizeGet",
                        "TcpPragueIsEnabled", "ResultGet", "ResultHistoryGet"},
    "HTTPMultiServer": {"Start", "Stop", "TcpPragueIsEnabled", "ResultGet", "ResultHistoryGet"},
    "HTTPMultiResultHistory": {"Clear"},
    "HTTPMultiResultSnapshot": set(),
    "HTTPMultiResultData": set(),
}
CLASS_FUNCTIONS = sorted(
    (cls, name[len(cls) + 1:])
    for cls in CHANGING
    for name in vars(kx)
    if name.startswith(cls + "_") and name != cls + "_register" and name != "HTTPMultiClient_HttpMethodSet"
)


def object_type_text(cls, method):
    changes = method in CHANGING[cls] or method.endswith(("Set", "Enable"))
    return f"API::{cls} *" if changes else f"API::{cls} const *"


def test_an_object_of_another_class_is_named_by_the_type_text(objects):
    def call(cls, method):
        function = f"{cls}_{method}"
        wrong = "HTTPMultiServer" if cls == "HTTPMultiClient" else "HTTPMultiClient"
        convention = RUNTIME.flat_convention(getattr(kx, function))
        count = 1 if convention == "o" else 3 if method == "LocalPortRangeSet" else 2
        return refused(objects, function, (wrong,) + (0,) * (count - 1))

    assert {f"{c}_{m}": call(c, m) for c, m in CLASS_FUNCTIONS} == {
        f"{c}_{m}": (TypeError, argument_error(f"{c}_{m}", 1, object_type_text(c, m)), []) for c, m in CLASS_FUNCTIONS}


def test_results_are_new_python_objects_over_the_same_library_objects(objects):
    found, _ = objects
    client, snapshot = found["HTTPMultiClient"], found["HTTPMultiResultSnapshot"]
    first, second = client.ResultGet(), client.ResultGet()
    assert (first is not second, first.this == second.this == snapshot.this) == (True, True)
    rates = snapshot.TxSpeedGet(), snapshot.TxSpeedGet()
    assert (rates[0] is not rates[1], rates[0].this != rates[1].this) == (True, True)
    del rates
    assert snapshot.TxSpeedGet().ByteRateGet() == 0.0


DOCUMENTED = [
    ("HTTPMultiClient_DurationSet",
     "\n\nSets the total duration of the flow.\n\nExample::\n\n    client.DurationSet(10000000000)\n\n"
     ":param duration: nanoseconds; 0 means no limit\n:type duration: int\n"),
    ("HTTPMultiClient_SessionRateLimitGet",
     "\n\nReturns the rate limit of each request, in bytes per second; 0 means no limit. Answered from the value "
     "last set; sends nothing.\n\nExample::\n\n    rate = client.SessionRateLimitGet()\n\n:rtype: int\n"),
    ("HTTPMultiClient_Start",
     "\n\nStarts the flow: the client keeps up to the maximum number of concurrent requests running towards the "
     "remote address and port until its duration, size or connection limit is reached.\n\nExample::\n\n"
     "    client.Start()\n\n:raises ConfigError: when the configuration is incomplete (remote address or remote "
     "port not set)\n"),
    ("HTTPMultiServer_PortSet",
     "\n\nSets the TCP port the server listens on.\n\nExample::\n\n    server.PortSet(8080)\n\n"
     ":param port: TCP port, 1 to 65535\n:type port: int\n:raises ConfigError: outside 1 to 65535\n"),
    ("HTTPMultiResultData_RoundTripTimeAverageGet",
     "\n\nReturns the average TCP round-trip time, in nanoseconds; the default while there is no sample.\n\n"
     "Example::\n\n    t = result.RoundTripTimeAverageGet(-1)\n\n:param default: the value returned without one\n"
     ":type default: int\n:rtype: int\n:raises DomainError: when the counter is unavailable\n"),
    ("HTTPMultiResultHistory_IntervalGetByTime",
     "\n\nReturns the first interval sample received whose time stamp is exactly the one given.\n\nExample::\n\n"
     "    sample = history.IntervalGetByTime(timestamp)\n\n:param timestamp: nanoseconds since the epoch\n"
     ":type timestamp: int\n:rtype: HTTPMultiResultData\n:raises ConfigError: when the history holds no such "
     "sample\n"),
]


@pytest.mark.parametrize("function, doc", DOCUMENTED, ids=[row[0] for row in DOCUMENTED])
def test_documentation(function, doc):
    assert getattr(kx, function).__doc__ == doc
    cls, method = function.split("_", 1)
    assert getattr(getattr(kestrix, cls), method).__doc__ == doc


def test_every_function_is_documented_with_an_example():
    functions = [f"{c}_{m}" for c, m in CLASS_FUNCTIONS] + ["HTTPMultiClient_HttpMethodSet"]
    docs = {f: getattr(kx, f).__doc__ or "" for f in functions}
    malformed = [f for f, doc in docs.items()
                 if not (doc.startswith("\n\n") and doc.endswith("\n") and "\n\nExample::\n\n    " in doc)]
    assert malformed == []
