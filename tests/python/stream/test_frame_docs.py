"""What the documentation of the frame functions says each call sends,
held against the requests the simulated server receives: the commands a
text quotes are the ones sent, in order, and a text that says the call
sends nothing is right about it."""

from types import SimpleNamespace

import pytest

from conftest import commands_sent, doc_journal_tests


@pytest.fixture
def world(root, testserver_factory):
    ts = testserver_factory()
    port = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1")
    return SimpleNamespace(ts=ts, port=port, frame=port.TxStreamAdd().FrameAdd())


SWITCHES = ("L3AutoChecksum", "L3AutoLength", "L4AutoChecksum", "L4AutoLength")

# (function, the call): the text quotes exactly the commands the call sends.
QUOTED = [("Frame_BytesSet", lambda f: f.BytesSet("ffffffffffff 001122334455 0800" + "00" * 46)),
          ("Frame_ResultClear", lambda f: f.ResultClear())]
QUOTED += [(f"Frame_{s}Enable", lambda f, s=s: getattr(f, s + "Enable")(True)) for s in SWITCHES]
QUOTED += [(f"Frame_Set{s}", lambda f, s=s: getattr(f, "Set" + s)(True)) for s in SWITCHES]

# The calls whose text says that they send nothing.
SILENT = [("Frame_BytesGet", lambda f: f.BytesGet()), ("Frame_StreamGet", lambda f: f.StreamGet())]
SILENT += [(f"Frame_{s}Get", lambda f, s=s: getattr(f, s + "Get")()) for s in SWITCHES]
SILENT += [(f"Frame_Is{s}Enabled", lambda f, s=s: getattr(f, "Is" + s + "Enabled")()) for s in SWITCHES]


def sent_by(w, call):
    return commands_sent(w.ts, lambda: call(w.frame), w.port.MDLGet, "Port.GetMDL")


test_the_text_quotes_the_commands_sent, test_a_call_said_to_send_nothing_sends_nothing = doc_journal_tests(
    QUOTED, SILENT, sent_by)
