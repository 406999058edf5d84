"""The generic vector binding, shown on the list types the root uses."""

import pytest

import _kestrix as kx
from kestrixll import kestrix


@pytest.fixture
def groups():
    """A ScheduleGroupList of five distinct groups, and the groups."""
    root = kestrix.KX()
    made = [root.ScheduleGroupCreate() for _ in range(5)]
    listed = kestrix.ScheduleGroupList()
    for g in made:
        listed.append(g)
    return listed, [int(g.this) for g in made]


def addresses(lst):
    return [int(lst[i].this) for i in range(len(lst))]


def test_count_constructor_gives_null_elements():
    ports = kestrix.KestrixPortList(3)
    assert len(ports) == 3 and ports.size() == 3 and not ports.empty()
    assert [ports[i] for i in range(3)] == [None, None, None]
    ports.clear()
    assert ports.empty() and not ports


def test_indices(groups):
    lst, ids = groups
    assert int(lst[-1].this) == ids[-1]
    with pytest.raises(IndexError) as error:
        lst[-6]
    assert str(error.value) == "index out of range"
    with pytest.raises(IndexError, match="index out of range"):
        lst[5]


@pytest.mark.parametrize(
    "index, expected",
    [
        (slice(1, 3), [1, 2]),
        (slice(5, 9), []),
        (slice(3, 99), [3, 4]),
        (slice(None, None, -1), [4, 3, 2, 1, 0]),
        (slice(-2, None), [3, 4]),
        (slice(None, None, 2), [0, 2, 4]),
        (slice(4, 0, -2), [4, 2]),
    ],
)
def test_slice_reading(groups, index, expected):
    lst, ids = groups
    part = lst[index]
    assert type(part) is kestrix.ScheduleGroupList and part.this.own()
    assert addresses(part) == [ids[i] for i in expected]


def test_slice_assignment(groups):
    lst, ids = groups
    lst[0:2] = lst[2:5]  # three elements for two positions: one longer
    assert addresses(lst) == [ids[i] for i in (2, 3, 4, 2, 3, 4)]
    with pytest.raises(ValueError) as error:
        lst[0:4:2] = lst[0:1]
    assert str(error.value) == "attempt to assign sequence of size 1 to extended slice of size 2"
    with pytest.raises(ValueError, match="slice step cannot be zero"):
        lst[::0]
    del lst[::2]
    assert addresses(lst) == [ids[i] for i in (3, 2, 4)]


def test_python_iterables_convert_in_constructors_and_slices(groups):
    lst, ids = groups
    elements = [lst[i] for i in range(len(lst))]
    copy = kestrix.ScheduleGroupList(elements)
    assert addresses(copy) == ids
    copy[1:1] = (e for e in elements[:2])
    assert addresses(copy) == [ids[0], ids[0], ids[1]] + ids[1:]
    with pytest.raises(TypeError):
        kx.new_ScheduleGroupList([1, 2])


def test_two_position_forms(groups):
    lst, ids = groups
    assert addresses(kx.ScheduleGroupList___getslice__(lst, -3, 2)) == ids[:2]
    kx.ScheduleGroupList___delslice__(lst, 1, 3)
    assert addresses(lst) == [ids[0], ids[3], ids[4]]
    kx.ScheduleGroupList___setslice__(lst, 0, 1)
    assert addresses(lst) == ids[3:]


def test_element_conversion_in_overloaded_operations(groups):
    lst, _ = groups
    with pytest.raises(TypeError, match="overloaded function 'ScheduleGroupList___setitem__'"):
        lst[0] = 5
    with pytest.raises(TypeError, match="overloaded function 'new_KestrixPortList'"):
        kx.new_KestrixPortList(-1)
