"""A server removed (or a port destroyed) by one script thread while eight
others use its objects, single and in lists, against the simulated server:
every call runs either before the removal and succeeds, or after it and
raises ReferenceError naming the argument; none reaches a freed object (run
it under the AddressSanitizer build to see that)."""

import threading

import pytest

from kestrixll import kestrix

WORKERS = 8
ROUNDS = 3
CALLS = 40  # per worker and round, at most
WAIT_LIMIT = 30.0  # seconds; bounds every wait in this file

DEAD_RESULT = ("in method 'Kestrix_ResultsRefresh', argument 2 of type "
               "'std::vector<API::AbstractRefreshableResult*> const &': the object of element 0 no longer exists")
DEAD_PORT_IN_LIST = ("in method 'Kestrix_PortsStart', argument 2 of type "
                     "'std::vector<API::KestrixPort*> const &': the object of element 0 no longer exists")
DEAD_PORT = "in method 'KestrixPort_InterfaceNameGet', argument 1: the KestrixPort object behind this handle no longer exists"


def remove_the_server(root, server, port):
    root.ServerRemove(server)


def destroy_the_port(root, server, port):
    server.PortDestroy(port)


def one_round(root, ts, remove):
    server = root.ServerAdd(ts.host, ts.port)
    ports = kestrix.KestrixPortList()
    results = kestrix.AbstractRefreshableResultList()
    for name in ("trunk-1-1", "trunk-1-2"):
        port = server.PortCreate(name)
        ports.append(port)
        results.append(port.ResultGet())
    port = ports[0]
    calls = (
        (lambda: root.ResultsRefresh(results), DEAD_RESULT),
        (lambda: root.PortsStart(ports), DEAD_PORT_IN_LIST),
        (lambda: port.InterfaceNameGet(), DEAD_PORT),
    )
    started = threading.Barrier(WORKERS + 1, timeout=WAIT_LIMIT)
    seen = [[] for _ in range(WORKERS)]

    def work(index):
        outcome = seen[index]
        for n in range(CALLS):
            call, dead_text = calls[(index + n) % len(calls)]
            try:
                call()
                outcome.append("ok")
            except ReferenceError as error:
                outcome.append("dead" if str(error) == dead_text else f"wrong text: {error}")
            if n == 0:
                started.wait()
            if outcome.count("dead") >= len(calls):
                return

    workers = [threading.Thread(target=work, args=(i,)) for i in range(WORKERS)]
    for w in workers:
        w.start()
    started.wait()  # every worker has made a call; most wait for the library now
    remove(root, server, port)
    for w in workers:
        w.join(WAIT_LIMIT)
        assert not w.is_alive()
    for call, dead_text in calls:
        with pytest.raises(ReferenceError) as error:
            call()
        assert str(error.value) == dead_text
    root.ServerRemoveAll()
    return seen


@pytest.mark.parametrize("remove", [remove_the_server, destroy_the_port])
def test_objects_die_while_other_threads_use_them(root, testserver, remove):
    for _ in range(ROUNDS):
        seen = one_round(root, testserver, remove)
        for outcome in seen:
            # Calls before the removal succeed, every call after it is refused.
            assert set(outcome) <= {"ok", "dead"}, outcome
            assert outcome[0] == "ok"
            assert outcome == sorted(outcome, key=lambda o: o == "dead")
