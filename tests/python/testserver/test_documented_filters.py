"""Every filter the documentation shows (the module's docstrings, the
READMEs, the headers and the examples) set on every receiver whose filter
the simulated server checks: each is accepted and read back as given."""

import re

import pytest

import _kestrix as kx
from conftest import REPO_ROOT

# FilterSet("..."), RxFilterSet('...'), also escaped inside C++ strings.
FILTER_CALL = re.compile(r"""\w*FilterSet\(\\?(["'])(.*?)\\?\1\)""")


def docstring_filters():
    found = set()
    for name in dir(kx):
        doc = getattr(getattr(kx, name), "__doc__", None) or ""
        found |= {text for _, text in FILTER_CALL.findall(doc)}
    return found


def source_filters():
    files = [REPO_ROOT / "README.md", REPO_ROOT / "tests" / "testserver" / "README.md"]
    for folder, pattern in (("api", "*.h"), ("python", "*.h"), ("python", "*.cpp"), ("rpc", "*.h"),
                            ("communication", "*.h"), ("examples", "*.py")):
        files += sorted((REPO_ROOT / folder).rglob(pattern))
    found = set()
    for path in files:
        found |= {text for _, text in FILTER_CALL.findall(path.read_text())}
    return found


def test_the_documentation_shows_filters():
    # Guards the search itself: these are in the docstrings of the trigger, capture and monitor rows.
    assert {"udp and dst port 9000", "tcp port 80", "udp"} <= docstring_filters() <= source_filters()


RECEIVERS = {
    "TriggerBasic": lambda server, port: port.RxTriggerBasicAdd(),
    "TriggerSizeDistribution": lambda server, port: port.RxTriggerSizeDistributionAdd(),
    "CaptureRawPacket": lambda server, port: port.RxCaptureBasicAdd(),
    "LatencyBasic": lambda server, port: port.RxLatencyBasicAdd(),
    "LatencyDistribution": lambda server, port: port.RxLatencyDistributionAdd(),
    "OutOfSequence": lambda server, port: port.RxOutOfSequenceBasicAdd(),
    "PacketDump": lambda server, port: server.PacketDumpCreate("trunk-1-2"),
}


@pytest.mark.parametrize("text", sorted(source_filters() - {""}))
def test_each_documented_filter_is_accepted_by_every_receiver(root, testserver, text):
    server = root.ServerAdd(testserver.host, testserver.port)
    port = server.PortCreate("trunk-1-1")
    accepted = {}
    for kind, make in RECEIVERS.items():
        receiver = make(server, port)
        receiver.FilterSet(text)
        accepted[kind] = receiver.FilterGet()
    assert accepted == {kind: text for kind in RECEIVERS}
