"""The root object's flat functions, on the simulated server."""

import os
import subprocess
import sys
import textwrap
import threading

import pytest

import _kestrix as kx
from kestrixll import kestrix

WAIT_LIMIT = 10.0


def test_instance_is_one_object(root):
    assert kx.KX().this == kx.Kestrix_InstanceGet().this == root.this
    assert type(kestrix.Kestrix_InstanceGet()) is kestrix.Kestrix
    assert not root.this.own()


def test_api_version(root):
    assert root.APIVersionGet() == "2.24.0"


def test_server_remove_needs_its_argument(root):
    with pytest.raises(TypeError) as error:
        kx.Kestrix_ServerRemove(root)
    assert str(error.value) == "Kestrix_ServerRemove expected 2 arguments, got 1"
    with pytest.raises(TypeError, match="invalid null reference in method 'Kestrix_ServerRemove', argument 2"):
        kx.Kestrix_ServerRemove(root, None)


SERVER_ADD_OVERLOADS = (
    "Wrong number or type of arguments for overloaded function 'Kestrix_ServerAdd'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    API::Kestrix::ServerAdd(std::string const &,int32_t,int64_t)\n"
    "    API::Kestrix::ServerAdd(std::string const &,int32_t)\n"
    "    API::Kestrix::ServerAdd(std::string const &)\n"
)


def test_server_add_with_five_arguments(root):
    with pytest.raises(TypeError) as error:
        kx.Kestrix_ServerAdd(root, "localhost", 1, 2, 3)
    assert str(error.value) == (
        "Kestrix_ServerAdd expected at most 4 arguments, got 5\nAdditional information:\n" + SERVER_ADD_OVERLOADS
    )


@pytest.mark.parametrize("args", [("localhost", "9002"), ("localhost", 2**31), ("localhost", 1, 2**63), (), (5,)])
def test_server_add_refused_arguments(root, args):
    with pytest.raises(TypeError) as error:
        root.ServerAdd(*args)
    assert type(error.value) is TypeError and str(error.value) == SERVER_ADD_OVERLOADS
    assert root.ServerCount() == 0


def test_server_add_none_host(root):
    with pytest.raises(TypeError) as error:
        root.ServerAdd(None)
    assert str(error.value) == (
        "invalid null reference in method 'Kestrix_ServerAdd', argument 2 of type 'std::string const &'"
    )


def test_servers_come_and_go(root, testserver):
    before = root.ServerGet()
    server = root.ServerAdd(testserver.host, testserver.port)
    assert type(server) is kestrix.KestrixServer and isinstance(server, kestrix.AbstractObject)
    assert root.ServerCount() == 1
    after = root.ServerGet()
    assert type(after) is kestrix.KestrixServerList and after.this.own()
    assert (len(before), len(after)) == (0, 1)  # each call is its own copy
    assert after[0].this == server.this
    root.ServerRemove(server)
    assert root.ServerCount() == 0 and len(after) == 1
    with pytest.raises(ReferenceError, match="KestrixServer"):
        server.Refresh()


def test_remove_all(root, testserver_factory):
    for _ in range(2):
        server = testserver_factory()
        root.ServerAdd(server.host, server.port, 5_000_000_000)
    assert root.ServerCount() == 2
    root.ServerRemoveAll()
    assert root.ServerCount() == 0


def test_unreachable_server(root, testserver):
    testserver.stop()
    with pytest.raises(kestrix.DomainError) as error:
        root.ServerAdd(testserver.host, testserver.port, 2_000_000_000)
    assert type(error.value) is kestrix.KestrixServerUnreachable
    assert root.ServerCount() == 0


def test_port_lists(root):
    ports = kestrix.KestrixPortList()
    assert root.PortsStart(ports) is None and root.PortsStop(ports) is None
    with pytest.raises(TypeError) as error:
        root.PortsStart([])
    assert str(error.value) == "in method 'Kestrix_PortsStart', argument 2 of type 'std::vector<API::KestrixPort*> const &'"
    with pytest.raises(TypeError, match="element 0 is None"):
        root.PortsStart(kestrix.KestrixPortList(1))
    with pytest.raises(TypeError, match="invalid null reference in method 'Kestrix_PortsStop', argument 2"):
        root.PortsStop(None)


def test_empty_endpoint_start_answers_the_local_time(root):
    started = root.WirelessEndpointsStart(kestrix.WirelessEndpointList())
    assert type(started) is int and started > 10**18  # nanoseconds since the epoch


def test_schedule_groups(root):
    group = root.ScheduleGroupCreate()
    assert type(group) is kestrix.ScheduleGroup
    groups = root.ScheduleGroupGet()
    assert type(groups) is kestrix.ScheduleGroupList and groups[len(groups) - 1].this == group.this


def test_other_threads_run_while_server_add_waits(root, testserver_factory):
    slow = testserver_factory(scenario={"delays": {"Server.GetInterfaces": 3000}})
    done = threading.Event()
    errors = []

    def connect():
        try:
            root.ServerAdd(slow.host, slow.port)
        except Exception as error:  # reported below
            errors.append(error)
        done.set()

    worker = threading.Thread(target=connect)
    worker.start()
    # This thread polls the journal while the worker waits for the delayed reply.
    slow.wait_journal("Server.GetInterfaces", timeout=WAIT_LIMIT)
    progressed_while_waiting = not done.is_set()
    worker.join(WAIT_LIMIT)
    assert not worker.is_alive() and errors == []
    assert progressed_while_waiting
    assert root.ServerCount() == 1


def test_destroy_instance():
    code = """
        from kestrixll import kestrix
        root = kestrix.KX()
        kestrix.Kestrix_DestroyInstance()
        for call in (kestrix.KX, kestrix.Kestrix_InstanceGet):
            try:
                call()
            except RuntimeError as error:
                print(str(error).endswith("KX Instance already destroyed."))
        try:
            root.APIVersionGet()
        except ReferenceError as error:
            print("Kestrix" in str(error))
        """
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(code)], env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["True", "True", "True"]


def test_exit_with_a_port_alive_destroys_it_after_the_one_destroyed_before(testserver_factory):
    # Run as a script of its own: the root goes at interpreter exit, after the
    # script destroyed one port (under the sanitizer build the environment
    # carries the preloaded runtimes, so a use after free fails the exit).
    replies = [{"payload": {"INT64": [id]}, "once": True} for id in (501, 502)]
    server = testserver_factory(scenario={"replies": {"Port.Create": replies, "Port.Destroy": {"code": 100}}})
    code = f"""
        from kestrixll import kestrix
        server = kestrix.KX().ServerAdd("{server.host}", {server.port})
        first = server.PortCreate("trunk-1-1")
        second = server.PortCreate("trunk-1-2")
        server.PortDestroy(first)
        """
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(code)], env=env, capture_output=True, text=True, timeout=60)
    assert (done.returncode, done.stdout, done.stderr) == (0, "", "")
    destroyed = server.wait_journal("Port.Destroy", count=2, timeout=WAIT_LIMIT)
    assert [entry["args"] for entry in destroyed] == [{"LIST": [{"INT64": [501]}]}, {"LIST": [{"INT64": [502]}]}]


# A Remove or Destroy given a handle whose object is gone finds nothing in
# its list and does nothing; every other use of the handle raises.
@pytest.mark.parametrize("destroy", ["KestrixServer_PortDestroy", "KestrixInterface_PortDestroy"])
def test_destroying_a_destroyed_port_does_nothing(root, testserver, destroy):
    server = root.ServerAdd(testserver.host, testserver.port)
    interface = server.InterfaceGetByName("trunk-1-1")
    port, kept = interface.PortCreate(), interface.PortCreate()
    owner = server if destroy.startswith("KestrixServer_") else interface
    getattr(kx, destroy)(owner, port)
    testserver.wait_journal("Port.Destroy")
    getattr(kx, destroy)(owner, port)
    assert [p.this for p in interface.PortGet()] == [kept.this]
    assert len(testserver.journal("Port.Destroy")) == 1
    with pytest.raises(ReferenceError) as error:
        port.Start()
    assert str(error.value) == (
        "in method 'KestrixPort_Start', argument 1: the KestrixPort object behind this handle no longer exists"
    )


def test_removing_a_removed_server_does_nothing(root, testserver_factory):
    first_ts, second_ts = testserver_factory(), testserver_factory()
    first = root.ServerAdd(first_ts.host, first_ts.port)
    second = root.ServerAdd(second_ts.host, second_ts.port)
    root.ServerRemove(first)
    root.ServerRemove(first)
    assert [s.this for s in root.ServerGet()] == [second.this]
    with pytest.raises(ReferenceError) as error:
        first.TimestampGet()
    assert str(error.value) == (
        "in method 'KestrixServer_TimestampGet', argument 1: the KestrixServer object behind this handle no longer exists"
    )
