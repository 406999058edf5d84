"""Port child lists, schedules and schedule groups from a script, against
the simulated server."""

import pytest

import _kestrix as kx
from kestrixll import kestrix


@pytest.fixture
def port(root, testserver_factory):
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    return server.PortCreate("trunk-1-1"), ts


def ids(entry):
    (kind, values), = entry["args"]["LIST"][0].items()
    return values


def scheduled_client(port):
    client = port.ProtocolHttpClientAdd()
    client.RequestStartTypeSet(kx.HTTPClient_RequestStartType_Scheduled)
    return client


FAMILIES = [
    # add, get, remove, list type, class, needs a layer 2
    ("Layer25VlanAdd", "Layer25VlanGet", "Layer25VlanRemove", "Layer25VlanList", "VLANTag", True),
    ("Layer25PPPoEAdd", "Layer25PPPoEGet", "Layer25PPPoERemove", "Layer25PPPoEList", "PPPoEClient", True),
    ("ProtocolHttpServerAdd", "ProtocolHttpServerGet", "ProtocolHttpServerRemove", "HTTPServerList", "HTTPServer", False),
    ("ProtocolHttpClientAdd", "ProtocolHttpClientGet", "ProtocolHttpClientRemove", "HTTPClientList", "HTTPClient", False),
    ("TxStreamAdd", "TxStreamGet", "TxStreamRemove", "StreamList", "Stream", False),
]


@pytest.mark.parametrize("add, get, remove, list_type, cls, layer2", FAMILIES)
def test_child_list_add_get_remove(port, add, get, remove, list_type, cls, layer2):
    p, _ = port
    if layer2:
        with pytest.raises(kestrix.ConfigError):
            getattr(p, add)()
        assert len(getattr(p, get)()) == 0
        p.Layer2EthIISet()
    a, b, c = (getattr(p, add)() for _ in range(3))
    assert type(a).__name__ == cls
    listed = getattr(p, get)()
    assert type(listed).__name__ == list_type
    assert [x.this for x in listed] == [a.this, b.this, c.this]

    del listed[:]
    assert len(getattr(p, get)()) == 3  # each Get is a new list

    getattr(p, remove)(b)
    assert [x.this for x in getattr(p, get)()] == [a.this, c.this]
    name = "KestrixPort_" + remove
    with pytest.raises(TypeError, match=f"invalid null reference in method '{name}', argument 2 of type 'API::{cls} &'"):
        getattr(kx, name)(p, None)
    with pytest.raises(TypeError):
        getattr(kx, name)(p)
    with pytest.raises(TypeError, match=f"in method '{name}', argument 2 of type 'API::{cls} &'"):
        getattr(kx, name)(p, p)
    assert len(getattr(p, get)()) == 2
    # A removed child is no longer in the list: removing it again does
    # nothing, while any other use of its handle says it is gone.
    getattr(p, remove)(b)
    assert [x.this for x in getattr(p, get)()] == [a.this, c.this]
    with pytest.raises(ReferenceError):
        b.DescriptionGet()


def test_schedule_settings_and_commands(port):
    p, ts = port
    client = scheduled_client(p)
    (schedule,) = client.ScheduleGet()
    assert type(schedule).__name__ == "Schedule"  # elements arrive as the list's class
    assert isinstance(schedule, kestrix.Schedule) and isinstance(schedule, kestrix.GroupSchedulableObject)
    assert schedule.InitialTimeToWaitGet() == 0
    schedule.InitialTimeToWaitSet(5_000_000_000)
    assert schedule.InitialTimeToWaitGet() == 5_000_000_000
    sent = len(ts.journal("Schedule.SetInitialTimeToWait"))
    for bad, error in ((1.5, TypeError), ("1", TypeError), (2**63, OverflowError)):
        with pytest.raises(error, match="in method 'Schedule_InitialTimeToWaitSet', argument 2 of type 'int64_t'"):
            schedule.InitialTimeToWaitSet(bad)
    with pytest.raises(kestrix.ConfigError):
        schedule.InitialTimeToWaitSet(-1)  # the server refuses it
    assert len(ts.journal("Schedule.SetInitialTimeToWait")) == sent + 1
    assert schedule.InitialTimeToWaitGet() == 5_000_000_000

    schedule.Prepare()
    schedule.Start()
    schedule.Stop()
    schedule.Stop()
    assert [len(ts.journal(c)) for c in ("Schedule.Prepare", "Schedule.Start", "Schedule.Stop")] == [1, 1, 2]
    with pytest.raises(TypeError, match="in method 'Schedule_Start', argument 1 of type 'API::Schedule \\*'"):
        kx.Schedule_Start(client)
    with pytest.raises(TypeError, match="in method 'Schedule_InitialTimeToWaitGet', argument 1 of type 'API::Schedule const \\*'"):
        kx.Schedule_InitialTimeToWaitGet(client)


def test_schedulable_object_operations(port):
    p, ts = port
    client = scheduled_client(p)
    other = scheduled_client(p)
    assert client.ServerGet().this == p.ServerGet().this
    listed = client.ScheduleGet()
    assert type(listed).__name__ == "ScheduleList" and len(listed) == 1

    client.ScheduleStart()
    client.ScheduleStop()
    assert len(ts.journal("Schedule.Start")) == 1 and len(ts.journal("Schedule.Stop")) == 1

    client.ScheduleRemove(other.ScheduleGet()[0])  # another owner's: nothing happens
    assert len(other.ScheduleGet()) == 1
    with pytest.raises(TypeError, match="invalid null reference in method 'SchedulableObject_ScheduleRemove', "
                                        "argument 2 of type 'API::Schedule &'"):
        client.ScheduleRemove(None)

    schedule = client.ScheduleGet()[0]
    client.ScheduleRemoveAll()
    assert len(client.ScheduleGet()) == 0
    assert len(ts.wait_journal("Schedule.Destroy")) == 1
    with pytest.raises(ReferenceError):
        schedule.Start()
    client.ScheduleRemoveAll()
    assert len(ts.journal("Schedule.Destroy")) == 1

    # delete_ on an object the port owns only lets go of the handle.
    kx.delete_SchedulableObject(other)
    kx.delete_GroupSchedulableObject(p.ProtocolHttpClientGet()[0])
    assert len(p.ProtocolHttpClientGet()) == 2
    assert not ts.journal("HTTP.Client.Destroy")


def test_schedule_group_operations(root, port):
    p, ts = port
    client = scheduled_client(p)
    schedule = client.ScheduleGet()[0]
    group = root.ScheduleGroupCreate()
    assert group.StatusGet() == kx.ScheduleGroupStatus_Configuration and group.MembersLengthGet() == 0
    with pytest.raises(kestrix.ConfigError, match="You must prepare the ScheduleGroup before trying to start it"):
        group.Start()

    group.MembersAdd(schedule)
    group.MembersAdd(client)
    members = group.MembersGet()
    assert isinstance(members, tuple) and [m.this for m in members] == [client.this]
    assert group.MembersLengthGet() == 1

    group.Prepare()
    group.Start()
    group.Stop()
    assert group.StatusGet() == kx.ScheduleGroupStatus_Stopped
    for command in ("ScheduleGroup.Prepare", "ScheduleGroup.Start", "ScheduleGroup.Stop"):
        (entry,) = ts.journal(command)
        assert len(ids(entry)) == 2  # the client and its schedule, in one request
    assert kx.ConvertScheduleGroupStatusToString(group.StatusGet()) == "stopped"

    members_add = (
        "Wrong number or type of arguments for overloaded function 'ScheduleGroup_MembersAdd'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    API::ScheduleGroup::MembersAdd(API::Schedule &)\n"
        "    API::ScheduleGroup::MembersAdd(API::HTTPClient &)\n"
        "    API::ScheduleGroup::MembersAdd(API::Stream &)\n"
    )
    for args in ((group, p), (group,), (group, None)):
        with pytest.raises(TypeError) as error:
            kx.ScheduleGroup_MembersAdd(*args)
        assert str(error.value) == members_add

    client.SetScheduleGroup(group)
    with pytest.raises(TypeError, match="invalid null reference in method 'GroupSchedulableObject_SetScheduleGroup', "
                                        "argument 2 of type 'API::ScheduleGroup &'"):
        client.SetScheduleGroup(None)
    other = root.ScheduleGroupCreate()
    client.SetScheduleGroup(other)  # leaves the former group
    assert group.MembersLengthGet() == 0
    group.MembersRemove(schedule)
    group.MembersRemove(schedule)
    client.UnsetScheduleGroup()


def test_group_with_a_removed_member_and_a_removed_server(root, port, testserver_factory):
    p, ts = port
    client = scheduled_client(p)
    kept = scheduled_client(p)
    group = root.ScheduleGroupCreate()
    for member in (client, client.ScheduleGet()[0], kept):
        group.MembersAdd(member)
    client.SetScheduleGroup(group)
    schedule = client.ScheduleGet()[0]
    p.ProtocolHttpClientRemove(client)
    assert [m.this for m in group.MembersGet()] == [kept.this]
    # Handles that died with the client stand for objects no longer listed:
    # removing them does nothing; any other use still raises.
    group.MembersRemove(client)
    group.MembersRemove(schedule)
    kept.ScheduleRemove(schedule)
    p.ProtocolHttpClientRemove(client)
    assert [m.this for m in group.MembersGet()] == [kept.this] and len(kept.ScheduleGet()) == 1
    with pytest.raises(ReferenceError) as error:
        group.MembersAdd(schedule)
    assert str(error.value) == (
        "in method 'ScheduleGroup_MembersAdd', argument 2: the Schedule object behind this handle no longer exists"
    )
    group.Prepare()
    assert len(ids(ts.journal("ScheduleGroup.Prepare")[0])) == 1  # kept alone

    ts2 = testserver_factory()
    server2 = root.ServerAdd(ts2.host, ts2.port)
    far = scheduled_client(server2.PortCreate("trunk-1-1"))
    group.MembersAdd(far)
    root.ServerRemove(server2)
    root.ServerRemove(server2)  # no longer in the root's list: nothing happens
    assert [s.this for s in root.ServerGet()] == [p.ServerGet().this]
    with pytest.raises(ReferenceError) as error:
        server2.PortCreate("trunk-1-1")
    assert str(error.value) == (
        "in method 'KestrixServer_PortCreate', argument 1: the KestrixServer object behind this handle no longer exists"
    )
    assert group.MembersLengthGet() == 1
    group.Prepare()
    assert len(ts.journal("ScheduleGroup.Prepare")) == 2
    assert not ts2.journal("ScheduleGroup.Prepare")
