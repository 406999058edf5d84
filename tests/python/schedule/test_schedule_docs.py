"""What the documentation of the schedule functions says each call sends,
held against the requests the simulated server receives: the commands a
text quotes are the ones sent, in order, and a text that says the call
sends nothing is right about it."""

from types import SimpleNamespace

import pytest

import _kestrix as kx
from conftest import commands_sent, doc_journal_tests


@pytest.fixture
def world(root, testserver_factory):
    """An HTTP client with its page-request schedule and a transmit stream
    on one port, and a schedule group of the root."""
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    port = server.PortCreate("trunk-1-1")
    client = port.ProtocolHttpClientAdd()
    client.RequestStartTypeSet(kx.HTTPClient_RequestStartType_Scheduled)
    return SimpleNamespace(ts=ts, root=root, server=server, port=port, client=client,
                           schedule=client.ScheduleGet()[0], stream=port.TxStreamAdd(),
                           group=root.ScheduleGroupCreate())


def nothing(w):
    pass


def members(w):
    w.group.MembersAdd(w.stream)
    w.group.MembersAdd(w.client)


def prepared(w):
    members(w)
    w.group.Prepare()


def started(w):
    prepared(w)
    w.group.Start()


# (function, what to do before the call, the call): the text quotes
# exactly the commands the call sends.
QUOTED = [
    ("Schedule_Prepare", nothing, lambda w: w.schedule.Prepare()),
    ("Schedule_Start", nothing, lambda w: w.schedule.Start()),
    ("Schedule_Stop", nothing, lambda w: w.schedule.Stop()),
    ("Schedule_InitialTimeToWaitSet", nothing, lambda w: w.schedule.InitialTimeToWaitSet(5000000000)),
    ("SchedulableObject_ScheduleStart", nothing, lambda w: w.client.ScheduleStart()),
    ("SchedulableObject_ScheduleStop", nothing, lambda w: w.client.ScheduleStop()),
    ("SchedulableObject_ScheduleRemove", nothing, lambda w: w.client.ScheduleRemove(w.schedule)),
    ("ScheduleGroup_Prepare", members, lambda w: w.group.Prepare()),
    ("ScheduleGroup_Start", prepared, lambda w: w.group.Start()),
    ("ScheduleGroup_Stop", started, lambda w: w.group.Stop()),
    ("Kestrix_SchedulesStart", nothing, lambda w: w.root.SchedulesStart(w.client.ScheduleGet())),
    ("Kestrix_SchedulesStop", nothing, lambda w: w.root.SchedulesStop(w.client.ScheduleGet())),
]

# The calls whose text says that they send nothing.
SILENT = [
    ("Schedule_InitialTimeToWaitGet", nothing, lambda w: w.schedule.InitialTimeToWaitGet()),
    ("SchedulableObject_ScheduleGet", nothing, lambda w: w.client.ScheduleGet()),
    ("SchedulableObject_ServerGet", nothing, lambda w: w.client.ServerGet()),
    ("ScheduleGroup_MembersAdd", nothing, members),
    ("ScheduleGroup_MembersRemove", members, lambda w: w.group.MembersRemove(w.stream)),
    ("ScheduleGroup_MembersClear", members, lambda w: w.group.MembersClear()),
    ("ScheduleGroup_MembersGet", members, lambda w: w.group.MembersGet()),
    ("ScheduleGroup_MembersLengthGet", members, lambda w: w.group.MembersLengthGet()),
    ("ScheduleGroup_StatusGet", prepared, lambda w: w.group.StatusGet()),
    ("GroupSchedulableObject_SetScheduleGroup", nothing, lambda w: w.stream.SetScheduleGroup(w.group)),
    ("GroupSchedulableObject_UnsetScheduleGroup", nothing, lambda w: w.stream.UnsetScheduleGroup()),
    ("Kestrix_ScheduleGroupCreate", nothing, lambda w: w.root.ScheduleGroupCreate()),
    ("Kestrix_ScheduleGroupGet", nothing, lambda w: w.root.ScheduleGroupGet()),
]


def sent_by(w, prepare, call):
    prepare(w)
    return commands_sent(w.ts, lambda: call(w), w.server.TimestampGet, "Server.GetCurrentTimestamp")


test_the_text_quotes_the_commands_sent, test_a_call_said_to_send_nothing_sends_nothing = doc_journal_tests(
    QUOTED, SILENT, sent_by)
