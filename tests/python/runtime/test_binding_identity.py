"""A handle names its object, not the object's address: after the object
died and another one (of the same or another class) took its address, the
old handle, the list element and the iterator that held it stay dead. The
rows of _kestrix_selftest build objects in one place in turn
(st_slot_leaf, st_slot_plain), so the new object always takes the old one's
address, also under AddressSanitizer, whose allocator never would."""

import pytest

import _kestrix as kx
import _kestrix_selftest as st

DEAD_ELEMENT = "the list element's object no longer exists"
NAME_GET = {st.st_slot_leaf: st.Node_NameGet, st.st_slot_plain: st.Plain_NameGet}


@pytest.fixture
def root():
    yield st.st_root()
    st.st_reset()


@pytest.fixture
def slot():
    yield
    st.st_slot_drop()


@pytest.fixture
def made():
    """Lists and iterators the test made, destroyed at its end."""
    lists, iterators = [], []
    yield lists, iterators
    for handle in lists:
        st.delete_StLeafList(handle)
    for handle in iterators:
        kx.delete_PyIterator(handle)


def dead_handle(fn, cls):
    return f"in method '{fn}', argument 1: the {cls} object behind this handle no longer exists"


def dead_in_list(element):
    return ("in method 'st_leaf_names', argument 1 of type 'std::vector<selftest::Leaf*> const &': "
            f"the object of element {element} no longer exists")


def leaf_calls(handle):
    base = st.Node_AsBase(handle)
    return [(st.Node_NameGet, handle, "Leaf"), (st.st_base_name, handle, "Leaf"), (st.st_base_name, base, "AbstractObject")]


def plain_calls(handle):
    return [(st.Plain_NameGet, handle, "Plain"), (st.st_base_name, handle, "Plain")]


# (old object, the calls through its handle, new object at its address)
SUCCESSORS = [
    pytest.param(st.st_slot_plain, plain_calls, st.st_slot_plain, id="same class"),
    pytest.param(st.st_slot_plain, plain_calls, st.st_slot_leaf, id="another class"),
    pytest.param(st.st_slot_leaf, leaf_calls, st.st_slot_plain, id="from a class with weak handles"),
]


@pytest.mark.parametrize("old, calls, new", SUCCESSORS)
def test_a_dead_handle_stays_dead(slot, old, calls, new):
    cases = calls(old("old"))
    st.st_slot_drop()
    successor = new("new")
    assert int(successor) == int(cases[0][1])  # the same address
    for fn, handle, cls in cases:
        with pytest.raises(ReferenceError) as error:
            fn(handle)
        assert str(error.value) == dead_handle(fn.__name__, cls)
    assert NAME_GET[new](successor) == "new"


@pytest.mark.parametrize("old, calls, new", SUCCESSORS)
def test_a_dead_handle_is_not_equal_to_its_successor(slot, old, calls, new):
    # The handles themselves: a result of a class that kestrixll registered
    # arrives in an instance of that class.
    handles = [getattr(handle, "this", handle) for _, handle, _ in calls(old("old"))]
    first = handles[0]
    for handle in handles:  # one object, through every handle of it
        assert (handle == first, handle != first, hash(handle) == hash(first)) == (True, False, True)
    st.st_slot_drop()
    successor = new("new")
    assert int(successor) == int(first)  # the same address
    for handle in handles:
        assert (handle == successor, handle != successor, successor == handle) == (False, True, False)
        assert len({handle, successor}) == 2
        assert {handle: "old", successor: "new"}[successor] == "new"
        assert {handle: "old"}.get(successor) is None


@pytest.mark.parametrize("new", [st.st_slot_leaf, st.st_slot_plain], ids=["same class", "another class"])
def test_a_dead_list_element_stays_dead(root, slot, made, new):
    lists, iterators = made
    first = st.st_as_leaf(st.Node_ChildAdd(root, "leaf-first"))
    old = st.st_slot_leaf("old")
    leaves = st.new_StLeafList()
    st.StLeafList_append(leaves, first)
    st.StLeafList_append(leaves, old)
    copies = [st.StLeafList___getitem__(leaves, slice(0, 2)), st.StLeafList___getslice__(leaves, 0, 2),
              st.new_StLeafList(leaves)]
    lists += [leaves] + copies
    forward, backward = st.StLeafList_iterator(leaves), st.StLeafList_rbegin(leaves)
    iterators += [forward, backward]
    assert kx.PyIterator_next(forward) == first
    assert st.st_leaf_names(leaves) == "leaf-first;old;"
    st.st_slot_drop()
    successor = new("new")
    assert int(successor) == int(old)
    for target in [leaves] + copies:
        with pytest.raises(ReferenceError) as error:
            st.StLeafList___getitem__(target, 1)
        assert str(error.value) == DEAD_ELEMENT
        with pytest.raises(ReferenceError) as error:
            st.st_leaf_names(target)
        assert str(error.value) == dead_in_list(1)
        assert st.StLeafList___getitem__(target, 0) == first
    for read in (lambda: kx.PyIterator_next(forward), lambda: kx.PyIterator_value(backward),
                 lambda: st.StLeafList_back(leaves), lambda: st.StLeafList_pop(leaves)):
        with pytest.raises(ReferenceError) as error:
            read()
        assert str(error.value) == DEAD_ELEMENT
    if new is st.st_slot_leaf:
        # Putting the new object in the old one's place makes the element live.
        st.StLeafList___setitem__(leaves, 1, successor)
        assert st.st_leaf_names(leaves) == "leaf-first;new;"


def test_an_element_keeps_its_identity_through_list_operations(root, slot, made):
    lists, iterators = made
    old = st.st_slot_leaf("old")
    other = st.st_as_leaf(st.Node_ChildAdd(root, "leaf-other"))
    leaves, moved, one = st.new_StLeafList(2, other), st.new_StLeafList(), st.new_StLeafList(1, old)
    lists += [leaves, moved, one]
    iterators.append(st.StLeafList_insert(leaves, st.StLeafList_begin(leaves), old))  # old other other
    st.StLeafList___setitem__(leaves, slice(1, 2), one)  # old old other
    st.StLeafList_swap(leaves, moved)
    st.StLeafList_resize(moved, 4, other)  # old old other other
    iterators.append(st.StLeafList_erase(moved, st.StLeafList_begin(moved)))  # old other other
    st.st_slot_drop()
    st.st_slot_leaf("new")
    tails = [st.StLeafList___getitem__(moved, slice(i, i + 1)) for i in (1, 2)]
    lists += tails
    assert [st.st_leaf_names(tail) for tail in tails] == ["leaf-other;", "leaf-other;"]
    with pytest.raises(ReferenceError) as error:
        st.st_leaf_names(moved)
    assert str(error.value) == dead_in_list(0)
    assert st.StLeafList___len__(leaves) == 0
