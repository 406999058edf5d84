"""The optional operations of the generic vector binding (standard set and
erase), on the self-test module's StLongList, and erase on the endpoint and port lists."""

import threading
import time

import pytest

import _kestrix as kx
import _kestrix_selftest as st
from kestrixll import kestrix


@pytest.fixture
def make():
    made = []

    def new(values=()):
        lst = st.new_StLongList(list(values))
        made.append(lst)
        return lst

    yield new
    for lst in made:
        st.delete_StLongList(lst)


def values(lst):
    return [st.StLongList___getitem__(lst, i) for i in range(st.StLongList___len__(lst))]


def test_front_back_pop(make):
    lst = make([1, 2, 3])
    assert (st.StLongList_front(lst), st.StLongList_back(lst)) == (1, 3)
    assert st.StLongList_pop(lst) == 3
    st.StLongList_pop_back(lst)
    assert values(lst) == [1]


@pytest.mark.parametrize(
    "operation, message",
    [
        (st.StLongList_front, "index out of range"),
        (st.StLongList_back, "index out of range"),
        (st.StLongList_pop, "pop from empty container"),
        (st.StLongList_pop_back, "pop from empty container"),
    ],
)
def test_empty_list_access_is_an_index_error(make, operation, message):
    with pytest.raises(IndexError) as error:
        operation(make())
    assert str(error.value) == message


def test_assign_resize_reserve_swap(make):
    a, b = make([1, 2]), make([7])
    st.StLongList_assign(a, 3, 9)
    assert values(a) == [9, 9, 9]
    st.StLongList_resize(a, 5, 4)
    st.StLongList_resize(b, 2)
    assert values(a) == [9, 9, 9, 4, 4] and values(b) == [7, 0]
    st.StLongList_reserve(a, 100)
    assert st.StLongList_capacity(a) >= 100
    st.StLongList_swap(a, b)
    assert values(a) == [7, 0] and len(values(b)) == 5


def test_begin_end_and_reverse_iterators(make):
    lst = make([1, 2, 3])
    it = st.StLongList_begin(lst)
    assert kx.PyIterator_next(it) == 1 and kx.PyIterator_value(it) == 2
    end = st.StLongList_end(lst)
    assert kx.PyIterator_distance(st.StLongList_begin(lst), end) == 3
    with pytest.raises(IndexError, match="iterator out of range"):
        kx.PyIterator_value(end)
    r = st.StLongList_rbegin(lst)
    assert [kx.PyIterator_next(r) for _ in range(3)] == [3, 2, 1]
    assert kx.PyIterator_equal(r, st.StLongList_rend(lst))
    with pytest.raises(IndexError):
        kx.PyIterator_next(r)  # one before the first element: never read
    kx.PyIterator_advance(r, -10**6)
    with pytest.raises(IndexError):
        kx.PyIterator_value(r)


def test_empty_list_iterators_never_read(make):
    lst = make()
    for it in (st.StLongList_begin(lst), st.StLongList_rbegin(lst), st.StLongList_end(lst)):
        with pytest.raises(IndexError):
            kx.PyIterator_value(it)


def test_insert_and_erase(make):
    lst = make([1, 2, 3])
    at = st.StLongList_insert(lst, kx.PyIterator___add__(st.StLongList_begin(lst), 1), 7)
    assert kx.PyIterator_value(at) == 7 and values(lst) == [1, 7, 2, 3]
    st.StLongList_insert(lst, st.StLongList_end(lst), 2, 0)
    assert values(lst) == [1, 7, 2, 3, 0, 0]
    after = st.StLongList_erase(lst, st.StLongList_begin(lst))
    assert kx.PyIterator_value(after) == 7 and values(lst) == [7, 2, 3, 0, 0]
    first = kx.PyIterator___add__(st.StLongList_begin(lst), 1)
    after = st.StLongList_erase(lst, first, kx.PyIterator___sub__(st.StLongList_end(lst), 1))
    assert values(lst) == [7, 0] and kx.PyIterator_value(after) == 0


def test_erase_refuses_positions_outside_and_other_lists(make):
    lst, other = make([1]), make([1, 2])
    bad = [
        (st.StLongList_end(lst),),
        (st.StLongList_begin(other),),
        (st.StLongList_rbegin(lst),),
        (st.StLongList_end(lst), st.StLongList_begin(lst)),
    ]
    for args in bad:
        with pytest.raises(IndexError, match="iterator out of range"):
            st.StLongList_erase(lst, *args)
    with pytest.raises(IndexError):
        st.StLongList_insert(lst, kx.PyIterator___add__(st.StLongList_end(lst), 1), 5)
    assert values(lst) == [1]


@pytest.mark.parametrize("make", [kestrix.WirelessEndpointList, kestrix.KestrixPortList])
def test_object_list_erase(make):
    lst = make(3)
    after = lst.erase(lst.iterator())
    assert len(lst) == 2 and type(after) is kestrix.PyIterator
    with pytest.raises(IndexError):
        lst.erase(lst.iterator() + 2)


@pytest.fixture
def leaves():
    root = st.st_root()
    yield [st.st_as_leaf(st.Node_ChildAdd(root, "leaf%d" % i)) for i in range(3)]
    st.st_reset()


def leaf_names(lst):
    items = [st.StLeafList___getitem__(lst, i) for i in range(st.StLeafList___len__(lst))]
    return [None if item is None else st.Node_NameGet(item) for item in items]


def test_object_list_standard_operations(leaves):
    a, b = st.new_StLeafList(leaves), st.new_StLeafList()
    try:
        assert [st.Node_NameGet(f(a)) for f in (st.StLeafList_front, st.StLeafList_back)] == ["leaf0", "leaf2"]
        assert st.Node_NameGet(st.StLeafList_pop(a)) == "leaf2"
        st.StLeafList_pop_back(a)
        st.StLeafList_resize(a, 3, leaves[1])
        st.StLeafList_resize(b, 1)
        assert leaf_names(a) == ["leaf0", "leaf1", "leaf1"] and leaf_names(b) == [None]
        st.StLeafList_assign(b, 2, leaves[2])
        st.StLeafList_swap(a, b)
        assert leaf_names(a) == ["leaf2", "leaf2"] and leaf_names(b) == ["leaf0", "leaf1", "leaf1"]
        st.StLeafList_reserve(a, 50)
        assert st.StLeafList_capacity(a) >= 50
        r = st.StLeafList_rbegin(b)
        assert [st.Node_NameGet(kx.PyIterator_next(r)) for _ in range(3)] == ["leaf1", "leaf1", "leaf0"]
        assert kx.PyIterator_equal(r, st.StLeafList_rend(b))
        assert kx.PyIterator_distance(st.StLeafList_begin(b), st.StLeafList_end(b)) == 3
        at = st.StLeafList_insert(b, kx.PyIterator___add__(st.StLeafList_begin(b), 1), leaves[2])
        assert st.Node_NameGet(kx.PyIterator_value(at)) == "leaf2"
        st.StLeafList_insert(b, st.StLeafList_end(b), 2, None)
        assert leaf_names(b) == ["leaf0", "leaf2", "leaf1", "leaf1", None, None]
        after = st.StLeafList_erase(b, st.StLeafList_begin(b), kx.PyIterator___add__(st.StLeafList_begin(b), 3))
        assert leaf_names(b) == ["leaf1", None, None] and st.Node_NameGet(kx.PyIterator_value(after)) == "leaf1"
        with pytest.raises(IndexError) as error:
            st.StLeafList_erase(b, st.StLeafList_end(a))
        assert str(error.value) == "iterator out of range"
        st.Node_ChildRemove(st.st_root(), leaves[2])
        with pytest.raises(ReferenceError) as error:
            st.StLeafList_front(a)
        assert str(error.value) == "the list element's object no longer exists"
    finally:
        st.delete_StLeafList(a)
        st.delete_StLeafList(b)


@pytest.mark.parametrize("change, expected", [
    (lambda lst: st.StLongList_insert(lst, st.StLongList_begin(lst), 10), [10, 1, 2]),
    (lambda lst: st.StLongList_insert(lst, st.StLongList_end(lst), 3, 0), [1, 2, 0, 0, 0]),
    (lambda lst: st.StLongList_erase(lst, st.StLongList_begin(lst)), [2]),
])
def test_insert_and_erase_wait_for_a_call_that_walks_the_list(make, change, expected):
    lst = make([1, 2])
    sums = []
    walker = threading.Thread(target=lambda: sums.append(st.st_sum_slowly(lst, 100)))
    walker.start()
    deadline = time.monotonic() + 10
    while st.st_inside() != 1:
        assert time.monotonic() < deadline, "the walking call did not start"
        time.sleep(0.005)
    change(lst)  # waits for the walk: the list it walks does not move under it
    walker.join(10)
    assert not walker.is_alive()
    assert (sums, values(lst)) == ([3], expected)
