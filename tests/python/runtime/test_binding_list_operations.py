"""The optional operations of the generic vector binding (standard set and
erase), on the self-test module's StLongList, and erase on the endpoint list."""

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


def test_endpoint_list_erase():
    lst = kestrix.WirelessEndpointList(3)
    after = lst.erase(lst.iterator())
    assert len(lst) == 2 and type(after) is kestrix.PyIterator
    with pytest.raises(IndexError):
        lst.erase(lst.iterator() + 2)
