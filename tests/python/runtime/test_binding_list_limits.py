"""Counts above the most elements a list holds fail at once, before anything
is allocated or changed: a constructor, assign and resize of every kind of
list (objects, integers, bytes, texts)."""

import os
import subprocess
import sys
import textwrap

import pytest

import _kestrix as kx
import _kestrix_selftest as st

TOO_LONG = "std::length_error: cannot create std::vector larger than max_size()"
RESIZE_TOO_LONG = "std::length_error: vector::_M_default_append"
FILL_TOO_LONG = "std::length_error: vector::_M_fill_insert"
UNSIGNED_INT_MAX = 2**32 - 1  # the largest count the argument takes

# module, list class, most elements, an element, whether the list has assign and resize
LISTS = [
    (kx, "IntegerList", 536870911, 7, False),
    (kx, "StringList", 536870911, "x", False),
    (kx, "Int64List", 268435455, 7, False),
    (kx, "Buffer", 2147483647, 7, False),
    (kx, "KestrixPortList", 536870911, None, False),
    (kx, "PAPProtocolList", 536870911, None, True),
    (st, "StLongList", 268435455, 7, True),
    (st, "StLeafList", 536870911, None, True),
]
IDS = [entry[1] for entry in LISTS]


def operations(module, name, element, standard, target):
    """(label, call with a count, the message above the most) of each operation
    of the list class that takes a count; assign and resize work on `target`."""
    new = getattr(module, "new_" + name)
    made = [
        ("constructor", lambda n: new(n), TOO_LONG),
        ("filled constructor", lambda n: new(n, element), TOO_LONG),
    ]
    if standard:
        assign, resize = getattr(module, name + "_assign"), getattr(module, name + "_resize")
        made += [
            ("assign", lambda n: assign(target, n, element), TOO_LONG),
            ("resize", lambda n: resize(target, n), RESIZE_TOO_LONG),
            ("filled resize", lambda n: resize(target, n, element), FILL_TOO_LONG),
        ]
    return made


def outcome(call):
    try:
        call()
        return "made"
    except RuntimeError as error:
        return str(error)


@pytest.mark.parametrize("module, name, most, element, standard", LISTS, ids=IDS)
def test_a_count_above_the_most_fails_at_once_and_changes_nothing(module, name, most, element, standard):
    target = getattr(module, "new_" + name)(2, element)
    try:
        ops = operations(module, name, element, standard, target)
        counts = (most + 1, UNSIGNED_INT_MAX)
        got = {(label, n): outcome(lambda: call(n)) for label, call, _ in ops for n in counts}
        assert got == {(label, n): message for label, _, message in ops for n in counts}
        assert getattr(module, name + "___len__")(target) == 2
    finally:
        getattr(module, "delete_" + name)(target)


# Runs in a process of its own whose address space leaves no room for a
# list of the most elements: each operation passes the count check and
# fails at the allocation, without taking the memory.
AT_THE_MOST = textwrap.dedent("""
    import resource, sys
    sys.path[:0] = sys.argv[1:]
    import test_binding_list_limits as t
    with open("/proc/self/status") as status:
        size = next(int(line.split()[1]) for line in status if line.startswith("VmSize:")) * 1024
    hard = resource.getrlimit(resource.RLIMIT_AS)[1]
    soft = size + (256 << 20)
    resource.setrlimit(resource.RLIMIT_AS, (soft if hard == resource.RLIM_INFINITY else min(soft, hard), hard))
    for module, name, most, element, standard in t.LISTS:
        target = getattr(module, "new_" + name)(2, element)
        for label, call, _ in t.operations(module, name, element, standard, target):
            print(name, label, t.outcome(lambda: call(most)))
        getattr(module, "delete_" + name)(target)
""")


def test_the_most_elements_pass_the_count_check_and_reach_the_allocation():
    if "asan" in os.environ.get("LD_PRELOAD", ""):
        pytest.skip("an address sanitizer does not run under a limit of the address space")
    paths = [os.path.dirname(__file__), os.path.dirname(kx.__file__), os.path.dirname(st.__file__)]
    done = subprocess.run([sys.executable, "-c", AT_THE_MOST, *paths], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    expected = [f"{name} {label} std::bad_alloc: std::bad_alloc"
                for module, name, most, element, standard in LISTS
                for label, _, _ in operations(module, name, element, standard, None)]
    assert done.stdout.splitlines() == expected
