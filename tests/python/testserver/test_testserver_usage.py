"""The simulated server's document (tests/testserver/README.md) held to the
server: its --help text, every command line it shows, its script and every
scenario example, each taken from the document and run as written."""

import json
import os
import re
import shlex
import signal
import socket
import struct
import subprocess
import sys
import zlib

import pytest

from conftest import REPO_ROOT, LineReader, build_dir, server_executable
from test_testserver import STRING, call, frame, recv_exact, request, decode

DOC = REPO_ROOT / "tests" / "testserver" / "README.md"
START_TIMEOUT = 10


def fenced_blocks(language):
    """(label, text) of each ```language block of the document; the label is
    the last non-empty line before the block."""
    found, label, block = [], "", None
    for line in DOC.read_text().splitlines():
        if block is not None:
            if line.startswith("```"):
                found.append((label, "\n".join(block) + "\n"))
                block = None
            else:
                block.append(line)
        elif line == "```" + language:
            block = []
        elif line.strip():
            label = line.strip()
    return found


def named_block(language, label):
    texts = [text for found, text in fenced_blocks(language) if found == label]
    assert len(texts) == 1, f"the document has {len(texts)} {language} blocks after {label!r}"
    return texts[0]


def invocations():
    """The server's command lines in the document's sh blocks, comments dropped."""
    lines = []
    for _, text in fenced_blocks("sh"):
        for line in text.splitlines():
            words = shlex.split(line, comments=True)
            if words and words[0] == "kestrix-testserver":
                lines.append(words[1:])
    return lines


def options_main_accepts():
    source = (REPO_ROOT / "tests" / "testserver" / "main.cpp").read_text()
    return set(re.findall(r'arg == "(--[a-z-]+)"', source))


def scenario_keys():
    """(where, keys) of every key list the scenario parser checks; where is
    the text of its second argument ('"top level"' for the file's own)."""
    source = (REPO_ROOT / "tests" / "testserver" / "core" / "Scenario.cpp").read_text()
    return [(where.strip(), set(re.findall(r'"([a-z_]+)"', listed)))
            for where, listed in re.findall(r"CheckKeys\([^;{)]*?,([^;{)]*?),\s*\{([^}]*)\}", source)]


def run_server(*args, cwd=None):
    return subprocess.run([str(server_executable()), *args], capture_output=True, text=True, timeout=10, cwd=cwd)


def listed_commands(*role):
    done = run_server("--list-commands", *role)
    assert (done.returncode, done.stderr) == (0, "")
    return done.stdout.splitlines()


def test_help_exits_zero_with_the_documented_text_and_every_option():
    done = run_server("--help")
    assert (done.returncode, done.stderr) == (0, "")
    assert done.stdout == named_block("text", "`kestrix-testserver --help` prints:")
    helped = {line.split()[0] for line in done.stdout.splitlines() if line.startswith("  --")}
    tabled = set(re.findall(r"^\| `(--[a-z-]+)", DOC.read_text(), re.MULTILINE))
    usage = set(re.findall(r"--[a-z-]+", done.stdout.splitlines()[0]))
    assert helped == tabled == usage == options_main_accepts()
    assert {"--both", "--rendezvous", "--scenario", "--journal", "--list-commands"} <= helped


def test_the_document_shows_every_option_and_the_three_roles_in_its_command_lines():
    shown = {word for words in invocations() for word in words if word.startswith("--")}
    assert shown == options_main_accepts() - {"--host"}  # the default host is the only one a test can use
    started = [words for words in invocations() if not {"--help", "--list-commands"} & set(words)]
    roles = {"both" if "--both" in words else "rendezvous" if "--rendezvous" in words else "traffic"
             for words in started}
    assert roles == {"traffic", "rendezvous", "both"}


def scenario_examples():
    return [json.loads(text) for _, text in fenced_blocks("json")]


def all_keys(value):
    if isinstance(value, dict):
        return set(value) | {key for child in value.values() for key in all_keys(child)}
    if isinstance(value, list):
        return {key for child in value for key in all_keys(child)}
    return set()


def test_every_scenario_key_has_an_example_the_server_accepts(tmp_path):
    examples = scenario_examples()
    lists = scenario_keys()
    top_level = [keys for where, keys in lists if where == '"top level"']
    assert len(top_level) == 1 and {"delays", "replies", "endpoints"} <= top_level[0], lists
    assert {key for example in examples for key in example} == top_level[0]
    shown = set().union(*(all_keys(example) for example in examples))
    assert {"delay_ms", "device_id", "shape", "machine_id", "link_status", "description"} <= set().union(
        *(keys for _, keys in lists))
    assert [(where, keys - shown) for where, keys in lists if keys - shown] == []
    for n, example in enumerate(examples):
        path = tmp_path / f"example{n}.json"
        path.write_text(json.dumps(example))
        done = run_server("--scenario", str(path), "--list-commands")
        assert (done.returncode, done.stderr) == (0, ""), example
        assert done.stdout.splitlines() == [
            c for c in listed_commands() if c not in example.get("remove_commands", [])], example


def read_replies(sock, count):
    """(reply id, code) of the next `count` replies, in the order they arrive."""
    replies = []
    for _ in range(count):
        _, flags, _, reply_id, length = struct.unpack(">BBHII", recv_exact(sock, 12))
        body = recv_exact(sock, length - 12)
        _, (code, _) = decode(zlib.decompress(body) if flags else body)  # the command list travels compressed
        replies.append((reply_id, code[1][0]))
    return replies


def check_listener(host, port, commands, delays):
    """The command list answered over a raw socket, and each delayed command
    the listener offers answered after a request sent behind it. Returns the
    journal entries these requests make."""
    with socket.create_connection((host, port), timeout=10) as sock:
        reply_id, code, payload = call(sock, "RPC.Server.GetCommands", 1)
        assert (reply_id, code, payload) == (1, 100, (STRING, [name.encode() for name in commands]))
        sent = [{"args": {"LIST": []}, "command": "RPC.Server.GetCommands", "id": 1}]
        for delayed in sorted(set(delays) & set(commands)):
            first, second = len(sent) + 1, len(sent) + 2
            # No arguments: the refusal is delayed as any reply is.
            sock.sendall(frame(request(delayed), first) + frame(request("RPC.Server.GetCommands"), second))
            assert read_replies(sock, 2) == [(second, 100), (first, 101)]
            sent += [{"args": {"LIST": []}, "command": delayed, "id": first},
                     {"args": {"LIST": []}, "command": "RPC.Server.GetCommands", "id": second}]
    return sent


@pytest.mark.parametrize("words", invocations(), ids=" ".join)
def test_documented_command_lines_run_as_the_document_says(words, tmp_path):
    args, scenario, journal = [], {}, None
    for n, word in enumerate(words):
        previous = words[n - 1] if n else ""
        if previous in ("--port", "--traffic-port"):
            word = "0"  # the system's choice, so that tests run side by side
        elif previous == "--scenario":
            scenario = json.loads(named_block("json", f"`{word}`:"))
            (tmp_path / word).write_text(json.dumps(scenario))
        elif previous == "--journal":
            journal = tmp_path / word
        args.append(word)
    if "--help" in args:
        done = run_server(*args)
        assert (done.returncode, done.stdout) == (0, named_block("text", "`kestrix-testserver --help` prints:"))
        return
    role = ["--rendezvous"] if "--rendezvous" in args or "--both" in args else []
    if "--list-commands" in args:
        done = run_server(*args, cwd=tmp_path)
        assert (done.returncode, done.stderr) == (0, "")
        assert done.stdout.splitlines() == listed_commands(*role)
        return

    process = subprocess.Popen([str(server_executable()), *args], cwd=tmp_path, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, start_new_session=True)
    try:
        line = LineReader(process.stdout, START_TIMEOUT).next()
        if "--both" in args:
            shown = named_block("text", "and with `--both`, the rendezvous listener first:")
            pattern = r"listening on 127\.0\.0\.1:(\d+), traffic on 127\.0\.0\.1:(\d+)"
        else:
            shown = named_block("text", "Once it listens it prints one line, with the port it got:")
            pattern = r"listening on 127\.0\.0\.1:(\d+)"
        assert re.fullmatch(pattern, shown.strip())
        ports = [int(p) for p in re.fullmatch(pattern, line or "").groups()]
        delays = scenario.get("delays", {})
        sent = check_listener("127.0.0.1", ports[0], listed_commands(*role), delays)
        if "--both" in args:
            sent += check_listener("127.0.0.1", ports[1], listed_commands(), delays)
        process.send_signal(signal.SIGTERM)
        assert process.wait(timeout=10) == 0
        if journal is not None:
            assert [json.loads(entry) for entry in journal.read_text().splitlines()] == sent
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        process.stdout.close()
        process.stderr.close()


def test_the_documented_script_prints_what_the_document_shows(tmp_path):
    script = named_block("python", "`Port.Create` the server answers half a second late:")
    (tmp_path / "delayed.json").write_text(named_block("json", "`delayed.json`:"))
    (tmp_path / "script.py").write_text(script)
    # The test's own environment (a sanitizer build needs its preloaded runtime).
    env = dict(os.environ, PYTHONPATH=str(build_dir() / "python"), KESTRIX_TESTSERVER=str(server_executable()))
    done = subprocess.run([sys.executable, "script.py"], cwd=tmp_path, env=env, capture_output=True, text=True,
                          timeout=60)
    assert (done.returncode, done.stderr) == (0, "")
    assert done.stdout == named_block("text", "It prints:")


def test_the_documented_refusal_of_a_misspelt_command_is_printed_as_shown(tmp_path):
    label, shown = next((label, text) for label, text in fenced_blocks("text") if "Port.Craete" in label)
    (tmp_path / "misspelt.json").write_text(re.search(r"`(\{.*\})`", label).group(1))
    done = run_server("--scenario", "misspelt.json", cwd=tmp_path)
    usage = run_server("--help").stdout.splitlines(keepends=True)[0]
    assert (done.returncode, done.stdout, done.stderr) == (2, "", shown + usage)
