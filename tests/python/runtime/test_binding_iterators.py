"""PyIterator: the iterator of every list."""

import pytest

import _kestrix as kx
from kestrixll import kestrix


@pytest.fixture
def numbers():
    return kestrix.IntegerList([10, 20, 30])


def test_iteration_ends_with_stop_iteration(numbers):
    it = numbers.iterator()
    assert type(it) is kestrix.PyIterator and it.this.own()
    assert [it.__next__(), it.next(), it.next()] == [10, 20, 30]
    for _ in range(2):  # stays at the end
        with pytest.raises(StopIteration):
            it.next()
        with pytest.raises(StopIteration):
            it.value()
    assert list(numbers) == [10, 20, 30] and [x for x in kestrix.StringList(["a", "b"])] == ["a", "b"]


def test_empty_list_iterator():
    it = kestrix.Buffer().iterator()
    for step in (it.value, it.next, it.previous):
        with pytest.raises(StopIteration):
            step()
    assert list(kestrix.Int64List()) == []


def test_previous_and_bounded_steps(numbers):
    it = numbers.iterator()
    with pytest.raises(StopIteration):
        it.previous()
    assert it.value() == 10
    assert it.incr(2) is it and it.value() == 30
    with pytest.raises(StopIteration):
        it.incr(5)
    with pytest.raises(StopIteration):
        it.value()  # stopped at the end bound
    assert it.previous() == 30 and it.decr().value() == 20
    with pytest.raises(StopIteration):
        it.decr(9)
    assert it.value() == 10


def test_free_moves_never_read_outside(numbers):
    it = numbers.iterator()
    it.advance(7)
    with pytest.raises(StopIteration):
        it.value()
    it.advance(-9)
    with pytest.raises(StopIteration):
        it.previous()
    it += 4
    assert it.value() == 30
    it -= 1
    assert it.value() == 20


def test_arithmetic_and_comparison(numbers):
    a = numbers.iterator()
    b = a + 2
    assert b.value() == 30 and a.value() == 10  # __add__ leaves the original
    assert b - a == 2 and a.distance(b) == 2 and b.distance(a) == -2
    assert (b - 1).value() == 20
    assert a != b and not a.equal(b) and (b - 2) == a
    c = a.copy()
    c.next()
    assert c.value() == 20 and a.value() == 10
    assert a.__add__("x") is NotImplemented and a.__eq__(5) is NotImplemented


def test_iterators_of_different_lists_are_not_comparable(numbers):
    other = kestrix.IntegerList([10, 20, 30])
    with pytest.raises(RuntimeError, match="different lists"):
        numbers.iterator().distance(other.iterator())
    with pytest.raises(RuntimeError):
        numbers.iterator() == other.iterator()


def test_iterator_keeps_its_list_alive():
    it = kestrix.StringList(["kept"]).iterator()
    assert it.next() == "kept"


def test_shrinking_list_under_an_iterator(numbers):
    it = numbers.iterator()
    it.incr(2)
    del numbers[0:3]
    with pytest.raises(StopIteration):
        it.value()


def test_object_list_iteration(numbers):
    root = kestrix.KX()
    groups = [root.ScheduleGroupCreate() for _ in range(2)]
    listed = kestrix.ScheduleGroupList(groups)
    assert [g.this for g in listed] == [g.this for g in groups]
    assert list(kestrix.KestrixPortList(2)) == [None, None]


def test_iterators_of_a_destroyed_list_raise():
    numbers = kestrix.StringList(["a", "b", "c"])
    first, second = numbers.iterator(), numbers.iterator()
    assert first.next() == "a"
    kx.delete_StringList(numbers)
    for use in (first.next, first.value, second.value, lambda: first == second):
        with pytest.raises(ReferenceError, match="the list behind this iterator no longer exists"):
            use()
    pairs = kestrix.Int64StringMap()
    pairs[1] = "a"
    items = pairs.iterator()
    kx.delete_Int64StringMap(pairs)
    with pytest.raises(ReferenceError):
        items.next()
