"""The free conversion functions between enumeration values and texts."""

import pytest

import _kestrix as kx
from kestrixll import kestrix

CONFIG_ERROR = kestrix.ConfigError

# (constant prefix, to-text function, parse function or None, texts by constant suffix)
TABLES = [
    ("LinkStatus_", "ConvertLinkStatusToString", "ParseLinkStatus",
     {"Offline": "Offline", "Online": "Online", "Unplugged": "Unplugged", "Unknown": "Unknown"}),
    ("LinkType_", "ConvertLinkTypeToString", "ParseLinkType", {"Ethernet": "Ethernet", "USB": "USB"}),
    ("PhysicalInterfaceType_", "ConvertPhysicalInterfaceTypeToString", "ParsePhysicalInterfaceType",
     {"Trunk": "trunk", "NonTrunk": "nontrunk", "NonTrunkUSB": "usb"}),
    ("TimeUnit_", "ConvertTimeUnitToString", "ParseTimeUnitFromString",
     {"Seconds": "s", "Milliseconds": "ms", "Microseconds": "us", "Nanoseconds": "ns"}),
    ("ScheduleGroupStatus_", "ConvertScheduleGroupStatusToString", None,
     {"Configuration": "configure", "Prepared": "prepared", "Started": "started", "Stopped": "stopped",
      "Error": "error"}),
    ("KestrixPortResultRxData_CounterType_", "ConvertCounterType", None,
     {"RxBroadcast": "RxBroadcast", "RxUnicast": "RxUnicast", "RxAll": "RxAll"}),
    ("StreamRuntimeStatus_transmit_status_", "ConvertRuntimeTransmitStatus", None,
     {"UNKNOWN": "UnknownTransmitStatus", "INACTIVE": "Inactive", "ACTIVE": "Active"}),
    ("StreamRuntimeStatus_transmit_error_status_", "ConvertRuntimeTransmitErrorStatus", None,
     {"UNKNOWN": "UnknownErrorStatus", "NONE": "None", "OUT_OF_RESOURCES": "OutOfResources"}),
    ("StreamRuntimeStatus_transmit_error_source_", "ConvertRuntimeTransmitErrorSource", None,
     {"UNKNOWN": "UnknownErrorSource", "NONE": "None", "INTERFACE_HARDWARE": "Interface",
      "SCHEDULING_CONFLICT": "SchedulingConflict", "TXUSER": "TxUser"}),
    ("IGMPVersion_", "IGMPVersionToString", "ParseIGMPVersion", {"IGMPv1": "1", "IGMPv2": "2", "IGMPv3": "3"}),
    ("MulticastSourceFilter_", "MulticastFilterToString", "ParseMulticastFilter",
     {"Exclude": "exclude", "Include": "include"}),
    ("MLDVersion_", "MLDVersionToString", "ParseMLDVersion", {"MLDv1": "1", "MLDv2": "2"}),
    ("PPPoEStatus_", "ConvertPPPoEStatusToString", None,
     {"Initial": "Initial", "Discovering": "Discovering", "Requesting": "Requesting",
      "SessionActive": "SessionActive", "Terminated": "Terminated"}),
    ("HTTPRequestMethod_", "ConvertHTTPRequestMethodToString", "ParseHTTPRequestMethodFromString",
     {"Undefined": "UNDEFINED", "Options": "OPTIONS", "Get": "GET", "Head": "HEAD", "Post": "POST", "Put": "PUT",
      "Delete": "DELETE", "Trace": "TRACE"}),
    ("HTTPRequestStatus_", "ConvertHTTPRequestStatusToString", "ParseHTTPRequestStatusFromString",
     {"Configuration": "Configuration", "Scheduled": "Scheduled", "Connecting": "Connecting", "Running": "Running",
      "Finished": "Finished", "Stopped": "Stopped", "Error": "Error"}),
    ("HTTPRequestType_", "ConvertHTTPRequestTypeToString", "ParseHTTPRequestTypeFromString",
     {"Size": "Size", "Duration": "Duration"}),
    ("HTTPClient_RequestStartType_", "ConvertRequestStartTypeToString", "ParseRequestStartType",
     {"Direct": "direct", "Scheduled": "scheduled"}),
    ("TCPCongestionAvoidanceAlgorithm_", "ConvertTCPCongestionAvoidanceAlgorithmToString",
     "ParseTCPCongestionAvoidanceAlgorithmFromString",
     {"_None": "none", "NewReno": "newreno", "NewRenoWithCubic": "newreno-with-cubic", "Sack": "sack",
      "SackWithCubic": "sack-with-cubic"}),
    ("TCPConnectionState_", "ConvertTCPConnectionStateToString", "ParseTCPConnectionStateFromString",
     {n: n for n in ("CLOSED", "LISTEN", "SYN_RECEIVED", "SYN_SENT", "ESTABLISHED", "FIN_WAIT_1", "FIN_WAIT_2",
                     "CLOSING", "CLOSE_WAIT", "LAST_ACK", "TIME_WAIT")}),
    ("HTTPMultiClientStatus_", "ConvertHTTPMultiClientStatusToString", None,
     {"Configuration": "Configuration", "Scheduled": "Scheduled", "Running": "Running", "Finished": "Finished",
      "Stopped": "Stopped"}),
    ("LogLevel_", "ConvertToString", "ConvertLogLevelFromString",
     {"Debug": "Debug", "Info": "Info", "Warning": "Warning", "Error": "Error", "Critical": "Critical"}),
    ("NetworkInterfaceType_", "NetworkInterfaceTypeToString", None,
     {"Unknown": "Unknown", "Loopback": "Loopback", "Ethernet": "Ethernet", "WiFi": "WiFi"}),
]

ROUND_TRIPS = [
    pytest.param(prefix + suffix, to_text, parse, text, id=prefix + suffix)
    for prefix, to_text, parse, texts in TABLES
    for suffix, text in texts.items()
]


@pytest.mark.parametrize("constant, to_text, parse, text", ROUND_TRIPS)
def test_round_trip_over_every_constant(constant, to_text, parse, text):
    value = getattr(kx, constant)
    assert getattr(kx, to_text)(value) == text
    if parse:
        assert getattr(kx, parse)(text) == value


@pytest.mark.parametrize("prefix, to_text, parse, texts", TABLES, ids=[t[0] for t in TABLES])
def test_tables_cover_every_constant(prefix, to_text, parse, texts):
    constants = {n[len(prefix):] for n, v in vars(kx).items() if n.startswith(prefix) and type(v) is int}
    assert constants == set(texts)


@pytest.mark.parametrize(
    "function, value, enum",
    [
        ("ConvertLinkStatusToString", 7, "API::LinkStatus"),
        ("ConvertTCPConnectionStateToString", 0, "API::TCPConnectionState"),
        ("ConvertRuntimeTransmitStatus", -2, "API::StreamRuntimeStatus::transmit_status"),
        ("ConvertRuntimeTransmitErrorSource", 4, "API::StreamRuntimeStatus::transmit_error_source"),
        ("IGMPVersionToString", 4, "API::IGMPVersion"),
        ("ConvertRequestStartTypeToString", 2, "API::HTTPClient::RequestStartType"),
        ("ConvertRequestStartTypeToString", -1, "API::HTTPClient::RequestStartType"),
        ("ConvertHTTPRequestMethodToString", 8, "API::HTTPRequestMethod"),
        ("ConvertHTTPRequestStatusToString", 7, "API::HTTPRequestStatus"),
        ("ConvertHTTPRequestTypeToString", 2, "API::HTTPRequestType"),
        ("ConvertHTTPMultiClientStatusToString", 5, "API::HTTPMultiClientStatus"),
        ("ConvertTCPCongestionAvoidanceAlgorithmToString", 5, "API::TCPCongestionAvoidanceAlgorithm"),
        ("ConvertTCPCongestionAvoidanceAlgorithmToString", -1, "API::TCPCongestionAvoidanceAlgorithm"),
        ("ConvertPPPoEStatusToString", 5, "API::PPPoEStatus"),
        ("ConvertScheduleGroupStatusToString", 5, "API::ScheduleGroupStatus"),
        ("ConvertToString", -1, "API::LogLevel"),
        ("ToNanoseconds", 4, "API::TimeUnit"),
    ],
)
def test_value_outside_the_table(function, value, enum):
    with pytest.raises(RuntimeError) as error:
        getattr(kx, function)(value)
    assert type(error.value) is RuntimeError
    assert str(error.value) == (
        f"API::InvalidEnumException<{enum}>: localhost\tInvalidEnumException\t{enum}: {value}"
    )


@pytest.mark.parametrize(
    "function, value, text",
    [
        ("NetworkInterfaceTypeToString", 9, "unknown"),
        ("NetworkInterfaceTypeToString", 0, "Unknown"),
        ("ConvertCounterType", 5, "UNKNOWN"),
        ("ConvertCounterType", -1, "UNKNOWN"),
        ("IGMPVersionToString", 257, "1"),
        ("MLDVersionToString", 258, "2"),
        ("MulticastFilterToString", 256, "exclude"),
        ("ConvertLinkStatusToString", True, "Online"),
        ("ToNanoseconds", 0, 1000000000),
        ("ToNanoseconds", 3, 1),
    ],
)
def test_values_that_do_not_raise(function, value, text):
    assert getattr(kx, function)(value) == text


@pytest.mark.parametrize(
    "function, text, message",
    [
        ("ParseLinkStatus", "Bogus", "LinkStatus: Bogus"),
        ("ParseTimeUnitFromString", "MS", "Failed to parse TimeUnit: MS. Valid units are: s, ms, us and ns."),
        ("ParseTCPConnectionStateFromString", "established", "established"),
        ("ParseIGMPVersion", "v1", "Not a valid IGMP version: v1"),
        ("ParseMLDVersion", " 1", "Not a valid MLD version:  1"),
        ("ParseMulticastFilter", "Both", "Not a valid Multicast filter: Both"),
        ("ParseHTTPRequestMethodFromString", "Patch", "Patch"),
        ("ParseHTTPRequestStatusFromString", "Done", "HTTPRequestStatus: Done"),
        ("ParseHTTPRequestTypeFromString", "Count", "Count"),
        ("ParseRequestStartType", "Later", "RequestStartType: Later"),
        ("ConvertLogLevelFromString", "Verbose", "Verbose"),
    ],
)
def test_parse_errors(function, text, message):
    with pytest.raises(CONFIG_ERROR) as error:
        getattr(kx, function)(text)
    assert kx.KestrixAPIException_getMessage(error.value) == "Failed to parse enum string: " + message


@pytest.mark.parametrize("text", ["Cubic", "newreno_with_cubic", ""])
def test_congestion_avoider_error(text):
    with pytest.raises(CONFIG_ERROR) as error:
        kx.ParseTCPCongestionAvoidanceAlgorithmFromString(text)
    assert type(error.value) is CONFIG_ERROR
    assert kx.KestrixAPIException_getMessage(error.value) == (
        "Invalid TCP congestion avoidance algorithm" + (": " + text if text else "")
    )


@pytest.mark.parametrize(
    "function, text, value",
    [
        ("ParseLinkStatus", "online", 1),
        ("ParseMulticastFilter", "INCLUDE", 1),
        ("ParseTCPCongestionAvoidanceAlgorithmFromString", "SACK-WITH-CUBIC", 4),
        ("ParseHTTPRequestMethodFromString", "delete", 6),
        ("ParseHTTPRequestTypeFromString", "DURATION", 1),
        ("ParseHTTPRequestTypeFromString", "size", 0),
        ("ParseHTTPRequestStatusFromString", "finished", 4),
        ("ParseRequestStartType", "SCHEDULED", 1),
        ("ParseRequestStartType", "Direct", 0),
        ("ParseTCPCongestionAvoidanceAlgorithmFromString", "NewReno", 1),
        ("ParseTCPCongestionAvoidanceAlgorithmFromString", "None", 0),
        ("ConvertLogLevelFromString", "CRITICAL", 4),
        ("ParseTimeUnitFromString", "ms", 1),
    ],
)
def test_parse_ignores_case_where_it_should(function, text, value):
    assert getattr(kx, function)(text) == value


@pytest.mark.parametrize(
    "function, value, error",
    [
        ("ConvertLinkStatusToString", 1.0, TypeError),
        ("ConvertLinkStatusToString", "1", TypeError),
        ("ConvertLinkStatusToString", 2**40, OverflowError),
        ("IGMPVersionToString", 2**31, OverflowError),
    ],
)
def test_value_argument_errors(function, value, error):
    with pytest.raises(error) as raised:
        getattr(kx, function)(value)
    enum = {"ConvertLinkStatusToString": "API::LinkStatus", "IGMPVersionToString": "API::IGMPVersion"}[function]
    assert str(raised.value) == f"in method '{function}', argument 1 of type '{enum}'"


@pytest.mark.parametrize("function", ["ParseLinkStatus", "ParseTCPCongestionAvoidanceAlgorithmFromString"])
def test_by_value_text_refuses_none(function):
    with pytest.raises(TypeError) as error:
        getattr(kx, function)(None)
    assert str(error.value).startswith(f"in method '{function}', argument 1 of type")


@pytest.mark.parametrize("function", ["ParsePhysicalInterfaceType", "ParseTCPConnectionStateFromString"])
def test_reference_text_refuses_none(function):
    with pytest.raises(TypeError) as error:
        getattr(kx, function)(None)
    assert str(error.value).startswith(f"invalid null reference in method '{function}', argument 1 of type")


@pytest.mark.parametrize("function", ["ParseLinkStatus", "ParsePhysicalInterfaceType"])
def test_bytes_are_not_text(function):
    with pytest.raises(TypeError, match=f"in method '{function}', argument 1"):
        getattr(kx, function)(b"Online")


def test_demangle_refuses_none():
    with pytest.raises(TypeError):
        kx.Demangle(None)
    assert kx.Demangle("not mangled") == "not mangled"
