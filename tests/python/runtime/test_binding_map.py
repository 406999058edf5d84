"""Int64StringMap: an ordered map from 64-bit keys to texts."""

import pytest

from kestrixll import kestrix


@pytest.fixture
def m():
    return kestrix.Int64StringMap({5: "five", -1: "minus one", 3: "three"})


def test_built_from_a_dictionary_in_key_order(m):
    assert m.keys() == [-1, 3, 5]
    assert m.values() == ["minus one", "three", "five"]
    assert m.items() == [(-1, "minus one"), (3, "three"), (5, "five")]
    assert m.asdict() == {5: "five", -1: "minus one", 3: "three"}
    assert len(m) == 3 and m and not kestrix.Int64StringMap()


def test_item_access(m):
    assert m[3] == "three"
    m[2**63 - 1] = "max"
    m[3] = "drei"
    assert m[3] == "drei" and m.has_key(2**63 - 1) and 2**63 - 1 in m
    del m[-1]
    assert -1 not in m and not m.has_key(-1)
    m.__setitem__(5)  # the one-key form removes
    assert m.keys() == [3, 2**63 - 1]


@pytest.mark.parametrize("operation", [lambda m: m[4], lambda m: m.__delitem__(4)])
def test_missing_key_is_an_index_error(m, operation):
    with pytest.raises(IndexError, match="^key not found$"):
        operation(m)


MAP = "std::map<long, std::string, std::less<long>>"


@pytest.mark.parametrize("bad", [{"k": "v"}, {1: 2}, {2**63: "x"}, {1: "one", 2: b"two"}])
def test_a_dictionary_item_that_does_not_convert_rules_the_candidate_out(bad):
    with pytest.raises(TypeError) as error:
        kestrix.Int64StringMap(bad)
    assert type(error.value) is TypeError
    assert str(error.value) == (
        "Wrong number or type of arguments for overloaded function 'new_Int64StringMap'.\n"
        "  Possible C/C++ prototypes are:\n"
        f"    {MAP}::map()\n"
        f"    {MAP}::map({MAP} const &)\n"
        f"    {MAP}::map({MAP} const &)\n"
    )


def test_copy_and_swap(m):
    copy = kestrix.Int64StringMap(m)
    other = kestrix.Int64StringMap({9: "nine"})
    m.swap(other)
    assert m.keys() == [9] and other.keys() == [-1, 3, 5] and copy.keys() == [-1, 3, 5]


def test_iterators(m):
    assert list(m) == [(-1, "minus one"), (3, "three"), (5, "five")]
    keys = m.key_iterator()
    assert [keys.next(), keys.next(), keys.next()] == [-1, 3, 5]
    with pytest.raises(StopIteration):
        keys.next()
    values = m.value_iterator()
    assert values.next() == "minus one"
    assert m.find(3).value() == (3, "three")
    assert m.lower_bound(4).value() == (5, "five")
    assert m.upper_bound(3).value() == (5, "five")
    assert m.lower_bound(-5).distance(m.find(5)) == 2


def test_positions_past_the_end_raise_index_error(m):
    for it in (m.find(4), m.upper_bound(5), kestrix.Int64StringMap().find(0)):
        with pytest.raises(IndexError, match="iterator out of range"):
            it.value()
        with pytest.raises(IndexError):
            it.next()


def test_iterators_of_different_kinds_are_not_comparable(m):
    with pytest.raises(RuntimeError):
        m.key_iterator().distance(m.value_iterator())
