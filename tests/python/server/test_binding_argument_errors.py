"""One table of refused arguments across the parameter kinds of _kestrix's
rows: each message names the parameter's type as the library declares it,
in full, and nothing reaches the server."""

import pytest

import _kestrix as kx


@pytest.fixture
def objects(root, testserver):
    server = root.ServerAdd(testserver.host, testserver.port)
    port = server.PortCreate("trunk-1-1")
    eth = port.Layer2EthIISet()
    tag = port.Layer25VlanAdd()
    return {
        "root": root,
        "server": server,
        "port": port,
        "eth": eth,
        "tag": tag,
        "group": root.ScheduleGroupCreate(),
        "history": port.ResultHistoryGet(),
        "ts": testserver,
    }


class Obj:
    """An argument that is one of the fixture's objects."""

    def __init__(self, key):
        self.key = key


def message(function, position, type_text):
    return f"in method '{function}', argument {position} of type '{type_text}'"


# (function, instance, the arguments after it, error, full text); the
# instance is a key of `objects`, or None for a free function.
REFUSED = [
    # signed 32-bit, declared int32_t
    ("VLANTag_IDSet", "tag", ("7",), TypeError, message("VLANTag_IDSet", 2, "int32_t")),
    ("VLANTag_IDSet", "tag", (2**31,), OverflowError, message("VLANTag_IDSet", 2, "int32_t")),
    ("VLANTag_PrioritySet", "tag", (1.0,), TypeError, message("VLANTag_PrioritySet", 2, "int32_t")),
    ("VLANTag_ProtocolIDSet", "tag", (-(2**31) - 1,), OverflowError, message("VLANTag_ProtocolIDSet", 2, "int32_t")),
    # unsigned 32-bit, declared u_int32
    ("KestrixPort_MDLSet", "port", (-1,), OverflowError, message("KestrixPort_MDLSet", 2, "u_int32")),
    ("KestrixPort_MDLSet", "port", (2**32,), OverflowError, message("KestrixPort_MDLSet", 2, "u_int32")),
    ("KestrixPort_MDLSet", "port", (None,), TypeError, message("KestrixPort_MDLSet", 2, "u_int32")),
    # signed 64-bit, declared int64_t and std::int64_t
    ("KestrixPortResultHistory_SamplingIntervalDurationSet", "history", (2**63,), OverflowError,
     message("KestrixPortResultHistory_SamplingIntervalDurationSet", 2, "int64_t")),
    ("KestrixPortResultHistory_IntervalGetByTime", "history", ("0",), TypeError,
     message("KestrixPortResultHistory_IntervalGetByTime", 2, "std::int64_t")),
    # size, declared size_t (unsigned 32-bit)
    ("KestrixPortResultHistory_IntervalGetByIndex", "history", (-1,), OverflowError,
     message("KestrixPortResultHistory_IntervalGetByIndex", 2, "size_t")),
    # boolean
    ("VLANTag_DropEligibleSet", "tag", (1,), TypeError, message("VLANTag_DropEligibleSet", 2, "bool")),
    # enumerations
    ("EthernetConfiguration_TypeSet", "eth", ("DIX",), TypeError,
     message("EthernetConfiguration_TypeSet", 2, "API::EthernetEncoding")),
    ("ConvertLinkStatusToString", None, (2**40,), OverflowError, message("ConvertLinkStatusToString", 1, "API::LinkStatus")),
    # texts
    ("KestrixServer_InterfaceGetByName", "server", (5,), TypeError,
     message("KestrixServer_InterfaceGetByName", 2, "std::string const &")),
    ("KestrixServer_InterfaceGetByName", "server", (None,), TypeError,
     "invalid null reference " + message("KestrixServer_InterfaceGetByName", 2, "std::string const &")),
    ("ParseLinkStatus", None, (None,), TypeError, message("ParseLinkStatus", 1, "std::string")),
    ("EthernetConfiguration_MacSet", "eth", (b"0a1b2c3d4e5f",), TypeError,
     message("EthernetConfiguration_MacSet", 2, "std::string const &")),
    # the instance, const or not
    ("KestrixPort_Start", "server", (), TypeError, message("KestrixPort_Start", 1, "API::KestrixPort *")),
    ("KestrixPort_InterfaceNameGet", "tag", (), TypeError, message("KestrixPort_InterfaceNameGet", 1, "API::KestrixPort const *")),
    # objects by reference
    ("Kestrix_ServerRemove", "root", (Obj("port"),), TypeError, message("Kestrix_ServerRemove", 2, "API::KestrixServer &")),
    ("Kestrix_ServerRemove", "root", (None,), TypeError,
     "invalid null reference " + message("Kestrix_ServerRemove", 2, "API::KestrixServer &")),
    ("KestrixPort_Layer25VlanRemove", "port", (None,), TypeError,
     "invalid null reference " + message("KestrixPort_Layer25VlanRemove", 2, "API::VLANTag &")),
    # library lists: only list objects
    ("Kestrix_PortsStart", "root", ([],), TypeError,
     message("Kestrix_PortsStart", 2, "std::vector<API::KestrixPort*> const &")),
    # an overloaded row: the overload message, not the argument's
    ("ScheduleGroup_MembersAdd", "group", (5,), TypeError,
     "Wrong number or type of arguments for overloaded function 'ScheduleGroup_MembersAdd'.\n"
     "  Possible C/C++ prototypes are:\n"
     "    API::ScheduleGroup::MembersAdd(API::Schedule &)\n"
     "    API::ScheduleGroup::MembersAdd(API::HTTPClient &)\n"
     "    API::ScheduleGroup::MembersAdd(API::Stream &)\n"),
    ("KestrixServer_PortCreate", "server", ("trunk-1", 2**31), TypeError,
     "Wrong number or type of arguments for overloaded function 'KestrixServer_PortCreate'.\n"
     "  Possible C/C++ prototypes are:\n"
     "    API::KestrixServer::PortCreate(API::KestrixInterface &)\n"
     "    API::KestrixServer::PortCreate(std::string const &)\n"
     "    API::KestrixServer::PortCreate(API::PhysicalInterface &,int)\n"),
]


@pytest.mark.parametrize("function, instance, args, error, text", REFUSED,
                         ids=[f"{r[0]}-{i}" for i, r in enumerate(REFUSED)])
def test_refused_argument(objects, function, instance, args, error, text):
    args = tuple(objects[a.key] if isinstance(a, Obj) else a for a in args)
    before = len(objects["ts"].journal())
    with pytest.raises(error) as raised:
        if instance is None:
            getattr(kx, function)(*args)
        else:
            getattr(kx, function)(objects[instance], *args)
    assert type(raised.value) is error
    assert str(raised.value) == text
    assert len(objects["ts"].journal()) == before
