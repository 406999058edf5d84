"""PyIterator: the iterator of every list."""

import threading
import time

import pytest

import _kestrix as kx
import _kestrix_selftest as st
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


def test_an_iterator_is_iterable(numbers):
    it = numbers.iterator()
    assert iter(it) is it
    assert ", ".join(str(n) for n in it) == "10, 20, 30"
    assert list(it) == []  # used up, as Python iterators are
    assert ", ".join(kestrix.StringList(["a", "b"]).iterator()) == "a, b"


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


# The self-test module's lists, so that the holding call and the list
# operations queue for the same library lock.
@pytest.mark.parametrize("make, delete, first", [
    (lambda: st.new_StLongList([7, 8]), st.delete_StLongList, 7),
    (lambda: st.new_StLeafList(2), st.delete_StLeafList, None),
])
def test_a_read_waiting_for_the_library_sees_its_list_destroyed(make, delete, first):
    # While another call holds the library, a deletion and then a read of
    # the same list queue for it; whichever goes first, the read gives the
    # element or the destroyed list's error, never the freed list.
    for _ in range(10):
        listed = make()
        it = st.StLongList_iterator(listed) if delete is st.delete_StLongList else st.StLeafList_iterator(listed)
        results = []

        def read():
            try:
                results.append(kx.PyIterator_value(it))
            except ReferenceError as error:
                results.append(str(error))

        holder = threading.Thread(target=st.st_wait, args=(300,))
        holder.start()
        deadline = time.monotonic() + 10
        while st.st_inside() != 1:
            assert time.monotonic() < deadline, "the holding call did not start"
            time.sleep(0.005)
        deleter = threading.Thread(target=delete, args=(listed,))
        deleter.start()
        time.sleep(0.05)
        reader = threading.Thread(target=read)
        reader.start()
        for thread in (holder, deleter, reader):
            thread.join(10)
            assert not thread.is_alive()
        assert results in ([first], ["the list behind this iterator no longer exists"])
