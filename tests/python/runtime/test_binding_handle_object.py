"""The handle object itself, used the wrong way: made by the script,
chained into a ring, or told to own an object the library owns. Each is
refused with a Python error; nothing crashes or hangs."""

import pytest

import _kestrix as kx
import _kestrix_selftest as st

HANDLE_TYPE = type(st.st_root())
RING = "Attempt to chain a kestrix handle behind itself: a chain of handles cannot form a ring."


@pytest.fixture
def root():
    yield st.st_root()
    st.st_reset()


@pytest.mark.parametrize(
    "make, error",
    [
        (lambda: HANDLE_TYPE(), "cannot create '_kestrix_runtime_v2.KestrixHandle' instances"),
        (lambda: HANDLE_TYPE.__new__(HANDLE_TYPE), "object.__new__(_kestrix_runtime_v2.KestrixHandle) is not safe, "
                                                   "use _kestrix_runtime_v2.KestrixHandle.__new__()"),
    ],
    ids=["called", "__new__"],
)
def test_a_script_cannot_make_a_handle(root, make, error):
    with pytest.raises(TypeError) as raised:
        make()
    assert str(raised.value) == error


class Holder:
    def __init__(self, this):
        self.this = this


def chain_to_itself(a, b):
    a.append(a)


def close_a_ring(a, b):
    a.append(b)
    b.append(a)


def bind_into_a_ring(a, b):
    a.append(b)
    st.NodeList_init(Holder(a), a)  # the init hook chains behind the last link, b


@pytest.mark.parametrize("ring", [chain_to_itself, close_a_ring, bind_into_a_ring])
def test_a_chain_cannot_close_a_ring(root, ring):
    a, b = st.Node_ChildAdd(root, "a"), st.Node_ChildAdd(root, "b")
    with pytest.raises(ValueError) as error:
        ring(a, b)
    assert str(error.value) == RING
    # Every walk along the chain ends: a match, a miss, the text.
    assert st.Node_NameGet(a) == "a"
    with pytest.raises(TypeError) as error:
        st.st_int(a)
    assert str(error.value) == "in method 'st_int', argument 1 of type 'int'"
    with pytest.raises(TypeError) as error:
        st.st_names(a)
    assert str(error.value) == "in method 'st_names', argument 1 of type 'std::vector<selftest::Node*> const &'"
    chained = repr(b) if a.next() is b else ""
    assert repr(a) == f"<kestrix handle of type 'selftest::Node *' at {hex(int(a))}>{chained}"


def take_ownership(handle):
    handle.acquire()


def set_ownership(handle):
    handle.own(True)


@pytest.mark.parametrize("claim", [take_ownership, set_ownership])
def test_a_borrowed_handle_cannot_own_its_object(root, claim):
    child = st.Node_ChildAdd(root, "kept")
    kept = st.Node_ChildrenGet(root)[0]
    with pytest.raises(ValueError) as error:
        claim(child)
    assert str(error.value) == (
        "Attempt to take ownership of the Node object behind a borrowed kestrix handle: the library owns it.")
    assert child.own() is False
    assert child.own(False) is False  # giving up what it does not have is fine
    del child  # a borrowed handle leaves its object alone
    assert st.Node_NameGet(kept) == "kept"
    assert st.Node_NameGet(st.Node_ChildrenGet(root)[0]) == "kept"


def test_an_owned_handle_may_give_up_and_take_back_its_object():
    error = kx.new_DomainError("mine")
    assert error.own() is True
    error.disown()
    assert error.own(True) is False and error.own() is True
    error.disown()
    error.acquire()
    assert error.own() is True and kx.KestrixAPIException_getInfo(error) == "mine"
    kx.delete_DomainError(error)
