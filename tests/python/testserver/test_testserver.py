"""The simulated server seen through a raw socket: frames and PbMessage
bodies are built and read here by hand, independently of the library."""

import json
import socket
import struct
import subprocess
import zlib

import pytest

from conftest import server_executable


LIST, INT32, INT64, DOUBLE, STRING = 1, 2, 3, 4, 5


def varint(n):
    n &= (1 << 64) - 1  # negative numbers as 64-bit two's complement
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        if n:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def encode(kind, items=()):
    """A PbMessage: (LIST, [child bytes...]) or (STRING, [bytes...]) or (INT32/INT64, [ints])."""
    out = b"\x08" + varint(kind)
    if kind == LIST:
        for child in items:
            out += b"\x12" + varint(len(child)) + child
    elif kind == STRING:
        for text in items:
            out += b"\x32" + varint(len(text)) + text
    elif kind in (INT32, INT64) and items:
        payload = b"".join(varint(v) for v in items)
        out += (b"\x1a" if kind == INT32 else b"\x22") + varint(len(payload)) + payload
    return out


def read_varint(data, pos):
    shift = value = 0
    while True:
        byte = data[pos]
        pos += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            return value, pos


def signed(value, bits):
    value &= (1 << bits) - 1
    return value - (1 << bits) if value >> (bits - 1) else value


def decode(data):
    """A PbMessage as (kind, items); LIST items are decoded children."""
    kind, items, pos = None, [], 0
    while pos < len(data):
        key, pos = read_varint(data, pos)
        field, wire_type = key >> 3, key & 7
        if wire_type == 0:
            value, pos = read_varint(data, pos)
            assert field == 1
            kind = value
            continue
        assert wire_type == 2
        length, pos = read_varint(data, pos)
        chunk = data[pos:pos + length]
        pos += length
        if field == 2:
            items.append(decode(chunk))
        elif field == 6:
            items.append(chunk)
        elif field in (3, 4):
            p = 0
            while p < len(chunk):
                v, p = read_varint(chunk, p)
                items.append(signed(v, 32 if field == 3 else 64))
        elif field == 5:
            items.extend(struct.unpack(f"<{len(chunk) // 8}d", chunk))
    return kind, items


def request(name, args=None):
    return encode(LIST, [encode(STRING, [name.encode()]), args if args is not None else encode(LIST)])


def frame(body, message_id):
    return struct.pack(">BBHII", 1, 0, 0, message_id, 12 + len(body)) + body


def recv_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise ConnectionError("closed by the server")
        data += chunk
    return data


def call(sock, name, message_id, args=None):
    """Sends one request and returns (reply id, code, payload)."""
    sock.sendall(frame(request(name, args), message_id))
    version, flags, options, reply_id, length = struct.unpack(">BBHII", recv_exact(sock, 12))
    assert (version, options) == (1, 0) and flags in (0, 1)
    body = recv_exact(sock, length - 12)
    if flags:  # a body past 9999 bytes travels as a zlib stream
        body = zlib.decompress(body)
    kind, (code, payload) = decode(body)
    assert kind == LIST and code[0] == INT32
    return reply_id, code[1][0], payload


def connect(server):
    return socket.create_connection((server.host, server.port), timeout=10)


def registered_commands(rendezvous=False):
    """The commands the areas register for a role, as the server prints them."""
    args = [str(server_executable()), "--list-commands"] + (["--rendezvous"] if rendezvous else [])
    done = subprocess.run(args, capture_output=True, timeout=10, check=True)
    return done.stdout.decode().splitlines()


def test_command_list_over_a_raw_socket_is_journaled(testserver):
    with connect(testserver) as sock:
        reply_id, code, payload = call(sock, "RPC.Server.GetCommands", 7)
        assert (reply_id, code) == (7, 100)
        registered = registered_commands()
        assert registered == sorted(set(registered))
        assert payload == (STRING, [name.encode() for name in registered])

        reply_id, code, payload = call(sock, "Interface.GetSpeed", 8, encode(LIST, [encode(STRING, [b"\xff"])]))
        assert (reply_id, code) == (8, 101)
        assert payload[1][0] == (STRING, [b"DomainError", b"ConfigError", b"InvalidConfig"])

    assert testserver.journal() == [
        {"id": 7, "command": "RPC.Server.GetCommands", "args": {"LIST": []}},
        {"id": 8, "command": "Interface.GetSpeed", "args": {"LIST": [{"STRING": ["\udcff"]}]}},
    ]


def test_scenario_shapes_the_command_list_and_replies(testserver_factory):
    server = testserver_factory({
        "remove_commands": ["Server.GetMachineId"],
        "replies": {"Server.GetVersion": {"error": "BadMACAddress", "message": "no", "once": True}},
        "identity": {"version": "7.1"},
    })
    with connect(server) as sock:
        _, _, (_, names) = call(sock, "RPC.Server.GetCommands", 1)
        assert b"Server.GetMachineId" not in names and b"Server.GetVersion" in names
        assert names == [name.encode() for name in registered_commands() if name != "Server.GetMachineId"]

        _, code, (_, (names, message)) = call(sock, "Server.GetVersion", 2)
        assert code == 101
        assert names == (STRING, [b"DomainError", b"ConfigError", b"BadMACAddress"])
        assert message == (STRING, [b"no"])

        assert call(sock, "Server.GetVersion", 3)[1:] == (100, (STRING, [b"7.1"]))
        _, code, (_, (names, message)) = call(sock, "Server.GetMachineId", 4)
        assert (code, names, message) == (101, (STRING, [b"UnknownCommand"]), (STRING, [b"Server.GetMachineId"]))


def test_rendezvous_role_shares_only_the_command_list_and_the_endpoint_traffic_families(testserver_factory):
    server = testserver_factory(rendezvous=True)
    registered = registered_commands(rendezvous=True)
    with connect(server) as sock:
        assert call(sock, "RPC.Server.GetCommands", 1)[1:] == (100, (STRING, [name.encode() for name in registered]))
    # An endpoint's traffic objects speak the command families of a port's.
    shared = set(registered) & set(registered_commands())
    assert sorted({name.rsplit(".", 1)[0] for name in shared}) == [
        "Frame", "HTTP.Client", "HTTP.SessionInfo", "Latency.Basic", "Latency.Tracker", "RPC.Server", "Stream",
        "Trigger"]


def test_close_after_ends_the_connection_without_a_reply(testserver_factory):
    server = testserver_factory({"close_after": 1})
    with connect(server) as sock:
        assert call(sock, "Server.GetVersion", 1)[1] == 100
        sock.sendall(frame(request("Server.GetVersion"), 2))
        assert sock.recv(1) == b""
    assert [e["id"] for e in server.wait_journal("Server.GetVersion", 2)] == [1, 2]


def usage_line():
    done = subprocess.run([str(server_executable()), "--help"], capture_output=True, text=True, timeout=10)
    return done.stdout.splitlines(keepends=True)[0]


# A scenario naming a command that the role's listeners do not have (a
# misspelt name, a traffic command on the rendezvous role) would shape
# nothing: it is refused at start like an unknown key, naming the command.
@pytest.mark.parametrize("scenario, role, refused", [
    ({"delays": {"Port.Create": 500, "Port.Craete": 2000}}, [], 'delays: unknown command "Port.Craete"'),
    ({"delays": {"Port.Create": 500}}, ["--rendezvous"], 'delays: unknown command "Port.Create"'),
    ({"remove_commands": ["Server.GetMachineID"]}, [], 'remove_commands: unknown command "Server.GetMachineID"'),
    ({"replies": {"Server.GetVersoin": []}}, [], 'replies: unknown command "Server.GetVersoin"'),
    # Accepted: a command of either listener with --both, and one the scenario's own replies add.
    ({"delays": {"Port.Create": 500, "MobileDevice.StateGet": 100}}, ["--both"], None),
    ({"replies": {"Port.Craete": {}}, "delays": {"Port.Craete": 100}, "remove_commands": ["Port.Craete"]}, [],
     None),
])
def test_a_scenario_naming_a_command_the_server_lacks_is_refused_at_start(tmp_path, scenario, role, refused):
    path = tmp_path / "scenario.json"
    path.write_text(json.dumps(scenario))
    done = subprocess.run([str(server_executable()), "--scenario", str(path), "--list-commands", *role],
                          capture_output=True, text=True, timeout=10)
    if refused is None:
        assert (done.returncode, done.stderr) == (0, "")
    else:
        assert (done.returncode, done.stdout, done.stderr) == (
            2, "", f"kestrix-testserver: scenario: {refused}\n" + usage_line())


# A binary text as the journal writes it, copied into a scenario's payload
# (through Python's json, as the fixture writes scenarios), is sent back
# byte for byte.
def test_a_binary_payload_copied_from_the_journal_replays_byte_for_byte(testserver, testserver_factory):
    raw = b"\xff\x00a\xc3\xa9\xc3\xe2\x82z\xc0\x80\xed\xa0\x80\xf0\x9f\x92\x80\x80\xfe"
    with connect(testserver) as sock:
        # Refused (the command takes no argument), and journaled all the same.
        assert call(sock, "Server.GetVersion", 1, encode(LIST, [encode(STRING, [raw])]))[:2] == (1, 101)
    args = testserver.wait_journal("Server.GetVersion")[0]["args"]
    assert args == {"LIST": [{"STRING": [raw.decode("utf-8", "surrogateescape")]}]}
    replay = testserver_factory({"replies": {"Server.GetVersion": {"payload": args["LIST"][0]}}})
    with connect(replay) as sock:
        assert call(sock, "Server.GetVersion", 1) == (1, 100, (STRING, [raw]))
