"""Lists of integers, bytes and texts, and the 64-bit pair."""

import pytest

import _kestrix as kx
from kestrixll import kestrix


@pytest.mark.parametrize(
    "cls, values",
    [
        (kestrix.StringList, ["a", "b\u00e9", "", "zz"]),
        (kestrix.Int64List, [-(2**63), 0, 2**63 - 1, 5]),
        (kestrix.IntegerList, [-(2**31), 0, 2**31 - 1, 7]),
        (kestrix.Buffer, [0, 1, 255, 128]),
    ],
)
def test_values_round_trip(cls, values):
    lst = cls(values)
    assert len(lst) == 4 and list(lst) == values
    assert list(lst[::-1]) == values[::-1] and list(lst[1:3]) == values[1:3]
    lst[0] = values[3]
    assert lst[0] == values[3] and lst[-1] == values[3]
    del lst[1:3]
    assert list(lst) == [values[3], values[3]]


@pytest.mark.parametrize(
    "cls, default",
    [(kestrix.StringList, ""), (kestrix.Int64List, 0), (kestrix.IntegerList, 0), (kestrix.Buffer, 0)],
)
def test_count_constructor_gives_empty_values(cls, default):
    assert list(cls(3)) == [default] * 3
    assert list(cls(2, cls([default])[0])) == [default] * 2


@pytest.mark.parametrize(
    "cls, bad",
    [
        (kestrix.Buffer, 256),
        (kestrix.Buffer, -1),
        (kestrix.IntegerList, 2**31),
        (kestrix.Int64List, 2**63),
        (kestrix.StringList, b"bytes"),
        (kestrix.IntegerList, 1.0),
    ],
)
def test_element_out_of_range_or_wrong_type(cls, bad):
    lst = cls(1)
    with pytest.raises(TypeError, match="Wrong number or type of arguments for overloaded function"):
        lst[0] = bad
    with pytest.raises(TypeError):
        cls([bad])


@pytest.mark.parametrize("cls", [kestrix.StringList, kestrix.Int64List, kestrix.IntegerList, kestrix.Buffer])
def test_index_errors(cls):
    lst = cls(2)
    for index in (2, -3, 2**31 - 1):
        with pytest.raises(IndexError, match="^index out of range$"):
            lst[index]
    with pytest.raises(IndexError):
        cls()[0]
    with pytest.raises(ValueError, match="slice step cannot be zero"):
        lst[::0]
    with pytest.raises(ValueError, match="attempt to assign sequence of size 1 to extended slice of size 2"):
        four = cls(4)
        four[::2] = cls(1)
    assert len(cls(5)[::2]) == 3


def test_extended_slice_size_mismatch_leaves_the_list():
    lst = kestrix.IntegerList([1, 2, 3, 4])
    with pytest.raises(ValueError, match="of size 1 to extended slice of size 2"):
        lst[::2] = [9]
    assert list(lst) == [1, 2, 3, 4]
    lst[1:3] = [7, 8, 9]
    assert list(lst) == [1, 7, 8, 9, 4]


def test_string_list_operations():
    names = kestrix.StringList()
    names.append("x")
    names.append("grüße")
    assert names.size() == 2 and names[1] == "grüße"
    names.clear()
    assert names.size() == 0 and not names
    with pytest.raises(TypeError, match="in method 'StringList_append', argument 2"):
        names.append(None)


def test_value_lists_are_refused_as_python_lists_where_a_list_object_is_expected():
    with pytest.raises(TypeError, match="argument 1"):
        kx.StringList_size(["a"])


def test_int64_pair():
    pair = kestrix.Int64Pair()
    assert (pair.first_get(), pair.second_get()) == (0, 0)
    pair = kestrix.Int64Pair(-(2**63), 2**63 - 1)
    assert (pair.first_get(), pair.second_get()) == (-(2**63), 2**63 - 1)
    copy = kestrix.Int64Pair(pair)
    copy.first_set(5)
    copy.second_set(6)
    assert (copy.first_get(), copy.second_get(), pair.first_get()) == (5, 6, -(2**63))
    with pytest.raises(OverflowError):
        pair.first_set(2**63)
    with pytest.raises(TypeError, match="Wrong number or type of arguments for overloaded function 'new_Int64Pair'"):
        kestrix.Int64Pair(1)


@pytest.mark.parametrize("make", [lambda: (3, -4), lambda: [3, -4], lambda: kestrix.Int64List([3, -4])])
def test_int64_pair_from_a_two_element_sequence(make):
    pair = kestrix.Int64Pair(make())
    assert (pair.first_get(), pair.second_get()) == (3, -4)


@pytest.mark.parametrize("items", [(1, 2, 3), (1,), "ab", (1, "x"), (1, 2**63)])
def test_int64_pair_refuses_other_sequences(items):
    with pytest.raises((TypeError, OverflowError)):
        kestrix.Int64Pair(items)
