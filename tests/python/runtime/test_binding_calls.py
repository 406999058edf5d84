"""Calling rules of flat functions, shown on the rows of the test-only module
_kestrix_selftest (which shares its runtime with _kestrix): argument counts,
overloads, conversions and their messages, results and their ownership,
stale handles, and the library lock."""

import gc
import threading
import time

import pytest

import _kestrix as kx
import _kestrix_selftest as st

WAIT_LIMIT = 10.0  # seconds; bounds every wait in this file


@pytest.fixture
def root():
    yield st.st_root()
    st.st_reset()


def message(fn, position, type_text):
    return f"in method '{fn}', argument {position} of type '{type_text}'"


# ---- counts ----


@pytest.mark.parametrize("args, got", [((1,), 1), ((), 0), ((1, "a", 2), 3)])
def test_count_of_a_function_without_overloads(args, got):
    with pytest.raises(TypeError) as error:
        st.st_two(*args)
    assert str(error.value) == f"st_two expected 2 arguments, got {got}"


def test_one_object_functions_take_exactly_one_argument():
    with pytest.raises(TypeError, match="exactly one argument"):
        st.st_int()
    with pytest.raises(TypeError, match="exactly one argument"):
        st.st_int(1, 2)


# ---- integers, booleans, enumerations ----

INT32 = "int"
UINT32 = "unsigned int"


@pytest.mark.parametrize(
    "fn, value, expected",
    [
        (st.st_int, 7, 7),
        (st.st_int, True, 1),
        (st.st_int, -(2**31), -(2**31)),
        (st.st_int, 2**31 - 1, 2**31 - 1),
        (st.st_uint, 2**32 - 1, 2**32 - 1),
        (st.st_uint, 0, 0),
        (st.st_size, 2**32 - 1, 2**32 - 1),
        (st.st_int64, 2**63 - 1, 2**63 - 1),
        (st.st_int64, -(2**63), -(2**63)),
        (st.st_int32, -(2**31), -(2**31)),
        (st.st_u_int32, 2**32 - 1, 2**32 - 1),
        (st.st_std_int64, 2**63 - 1, 2**63 - 1),
        (st.st_long_long, -(2**63), -(2**63)),
        (st.st_std_size, 2**32 - 1, 2**32 - 1),
        (st.st_bool, True, True),
        (st.st_bool, False, False),
        (st.st_time_unit, 2, 2),
        (st.st_time_unit, 99, 99),  # enumerations are not range-checked
        (st.st_small_enum, 257, 1),  # an 8-bit enumeration keeps its low byte
    ],
)
def test_accepted_numbers(fn, value, expected):
    result = fn(value)
    assert result == expected and type(result) is type(expected)


@pytest.mark.parametrize(
    "fn, value, error, type_text",
    [
        (st.st_int, 2**31, OverflowError, INT32),
        (st.st_int, -(2**31) - 1, OverflowError, INT32),
        (st.st_int, 1.0, TypeError, INT32),
        (st.st_int, "1", TypeError, INT32),
        (st.st_int, None, TypeError, INT32),
        (st.st_uint, -1, OverflowError, UINT32),
        (st.st_uint, 2**32, OverflowError, UINT32),
        (st.st_size, -1, OverflowError, "size_t"),
        (st.st_int64, 2**63, OverflowError, "int64_t"),
        (st.st_int64, 2.5, TypeError, "int64_t"),
        (st.st_bool, 1, TypeError, "bool"),
        (st.st_bool, 0, TypeError, "bool"),
        (st.st_bool, None, TypeError, "bool"),
        (st.st_time_unit, 2**31, OverflowError, "API::TimeUnit"),
        (st.st_time_unit, 1.0, TypeError, "API::TimeUnit"),
        # Every integer names the type the library declares, whatever its width.
        (st.st_int32, 2**31, OverflowError, "int32_t"),
        (st.st_int32, "1", TypeError, "int32_t"),
        (st.st_u_int32, -1, OverflowError, "u_int32"),
        (st.st_u_int32, 2**32, OverflowError, "u_int32"),
        (st.st_u_int32, 1.0, TypeError, "u_int32"),
        (st.st_std_int64, 2**63, OverflowError, "std::int64_t"),
        (st.st_std_int64, "1", TypeError, "std::int64_t"),
        (st.st_long_long, -(2**63) - 1, OverflowError, "long long"),
        (st.st_std_size, 2**32, OverflowError, "std::size_t"),
        (st.st_std_size, None, TypeError, "std::size_t"),
        (st.st_size, "1", TypeError, "size_t"),
        # A container names itself as declared, not as its C++ type.
        (st.st_string_vector, ["a"], TypeError, "std::vector< std::string,std::allocator< std::string > > const &"),
    ],
)
def test_refused_numbers(fn, value, error, type_text):
    with pytest.raises(error) as raised:
        fn(value)
    assert type(raised.value) is error
    assert str(raised.value) == message(fn.__name__, 1, type_text)


def test_declared_container_parameter():
    declared = "std::vector< std::string,std::allocator< std::string > > const &"
    texts = kx.new_StringList(["a", "b"])
    try:
        assert st.st_string_vector(texts) == 2
    finally:
        kx.delete_StringList(texts)
    with pytest.raises(TypeError) as error:
        st.st_string_vector(None)
    assert str(error.value) == "invalid null reference " + message("st_string_vector", 1, declared)


def test_argument_position_counts_from_one():
    with pytest.raises(TypeError) as error:
        st.st_two(1, 2)
    assert str(error.value) == message("st_two", 2, "std::string const &")


# ---- texts ----


@pytest.mark.parametrize("fn", [st.st_text_value, st.st_text_ref, st.st_text_ptr])
def test_text_round_trip(fn):
    assert fn("grüße") == "grüße"


@pytest.mark.parametrize(
    "fn, type_text", [(st.st_text_value, "std::string"), (st.st_text_ref, "std::string const &"), (st.st_text_ptr, "char const *")]
)
def test_text_refuses_other_objects(fn, type_text):
    for value in (b"bytes", 1, ["x"]):
        with pytest.raises(TypeError) as error:
            fn(value)
        assert str(error.value) == message(fn.__name__, 1, type_text)


def test_none_as_text():
    assert st.st_text_ptr(None) == "<null>"
    with pytest.raises(TypeError) as error:
        st.st_text_value(None)
    assert str(error.value) == message("st_text_value", 1, "std::string")
    with pytest.raises(TypeError) as error:
        st.st_text_ref(None)
    assert str(error.value) == "invalid null reference " + message("st_text_ref", 1, "std::string const &")


def test_zero_byte_inside_a_text():
    assert st.st_text_ref("a\0b") == "a\0b"
    assert st.st_text_ptr("a\0b") == "a"


def test_text_pointer_handle_is_a_text():
    handle = st.st_text_handle()
    assert st.st_text_ref(handle) == "from a text pointer"
    assert st.st_text_ptr(handle) == "from a text pointer"


# ---- results ----


def test_plain_results():
    assert st.st_raw_bytes() == "ok\udcff\udcfe"  # undecodable bytes arrive as surrogates
    assert st.st_unsigned_big() == 4000000000
    assert st.st_double() == 0.5


# ---- overloads ----

OVERLOAD_MESSAGE = (
    "Wrong number or type of arguments for overloaded function 'st_overloaded'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    st_overloaded(int)\n"
    "    st_overloaded(std::string const &)\n"
    "    st_overloaded(int,bool)\n"
)


@pytest.mark.parametrize("args, result", [((5,), "int:5"), (("x",), "text:x"), ((5, False), "int,bool:5F")])
def test_overload_selection(args, result):
    assert st.st_overloaded(*args) == result


@pytest.mark.parametrize("args", [(), (2**31,), (1.0,), (1, 2), (None, True)])
def test_no_matching_overload(args):
    # An out-of-range integer only rules its candidate out.
    with pytest.raises(TypeError) as error:
        st.st_overloaded(*args)
    assert type(error.value) is TypeError
    assert str(error.value) == OVERLOAD_MESSAGE


def test_too_many_arguments_for_an_overloaded_function():
    with pytest.raises(TypeError) as error:
        st.st_overloaded(1, True, 3)
    assert str(error.value) == (
        "st_overloaded expected at most 2 arguments, got 3\nAdditional information:\n" + OVERLOAD_MESSAGE
    )


def test_defaults_fill_trailing_parameters():
    assert st.st_defaults(1) == "1,10000000000,dflt"
    assert st.st_defaults(1, 2) == "1,2,dflt"
    assert st.st_defaults(1, 2, "c") == "1,2,c"
    with pytest.raises(TypeError) as error:
        st.st_defaults(1, "2")
    assert "\n    st_defaults(int,int64_t,std::string const &)\n    st_defaults(int,int64_t)\n    st_defaults(int)\n" in str(
        error.value
    )


# ---- texts without a UTF-8 form ----

LONE = "ok\udcff"  # a lone surrogate: a str that has no UTF-8 form


def overloaded(fn, *prototypes):
    return (
        f"Wrong number or type of arguments for overloaded function '{fn}'.\n"
        "  Possible C/C++ prototypes are:\n" + "".join(f"    {p}\n" for p in prototypes)
    )


def text_list(fn, slice_forms=False):
    vector = "std::vector<std::string>"
    if slice_forms:
        return overloaded(fn, f"{vector}::__setitem__(PySliceObject *,{vector} const &)",
                          f"{vector}::__setitem__(PySliceObject *)", f"{vector}::__setitem__(int,std::string)")
    return overloaded(fn, f"{vector}::vector()", f"{vector}::vector(unsigned int)",
                      f"{vector}::vector({vector} const &)", f"{vector}::vector(unsigned int,std::string)")


TEXT_MAP = "std::map<long, std::string, std::less<long>>"
NEW_TEXT_MAP = overloaded("new_Int64StringMap", f"{TEXT_MAP}::map()", f"{TEXT_MAP}::map({TEXT_MAP} const &)",
                          f"{TEXT_MAP}::map({TEXT_MAP} const &)")


@pytest.fixture
def containers():
    """A list and a map of texts, each with one element."""
    texts, by_key = kx.new_StringList(["kept"]), kx.new_Int64StringMap({1: "kept"})
    yield texts, by_key
    kx.delete_StringList(texts)
    kx.delete_Int64StringMap(by_key)


# (call given a text holding a lone surrogate, the whole TypeError text):
# every kind of text parameter, alone, as a list element, as a map value,
# and in overloaded rows, where it rules its candidate out.
LONE_SURROGATES = [
    ("text by value", lambda c: st.st_text_value(LONE), message("st_text_value", 1, "std::string")),
    ("text reference", lambda c: st.st_text_ref(LONE), message("st_text_ref", 1, "std::string const &")),
    ("text pointer", lambda c: st.st_text_ptr(LONE), message("st_text_ptr", 1, "char const *")),
    ("second argument", lambda c: st.st_two(1, LONE), message("st_two", 2, "std::string const &")),
    ("library function", lambda c: kx.ParseLinkStatus(LONE), message("ParseLinkStatus", 1, "std::string")),
    ("list element", lambda c: kx.StringList_append(c[0], LONE), message("StringList_append", 2, "std::string")),
    ("overloaded row", lambda c: st.st_overloaded(LONE), OVERLOAD_MESSAGE),
    ("trailing default", lambda c: st.st_defaults(1, 2, LONE),
     overloaded("st_defaults", "st_defaults(int,int64_t,std::string const &)", "st_defaults(int,int64_t)",
                "st_defaults(int)")),
    ("list from an iterable", lambda c: kx.new_StringList(["a", LONE]), text_list("new_StringList")),
    ("list of copies", lambda c: kx.new_StringList(2, LONE), text_list("new_StringList")),
    ("list item", lambda c: kx.StringList___setitem__(c[0], 0, LONE), text_list("StringList___setitem__", True)),
    ("list slice", lambda c: kx.StringList___setitem__(c[0], slice(0, 1), ["a", LONE]),
     text_list("StringList___setitem__", True)),
    ("map from a dictionary", lambda c: kx.new_Int64StringMap({1: "a", 2: LONE}), NEW_TEXT_MAP),
    ("map item", lambda c: kx.Int64StringMap___setitem__(c[1], 1, LONE),
     overloaded("Int64StringMap___setitem__", f"{TEXT_MAP}::__setitem__(int64_t,std::string const &)",
                f"{TEXT_MAP}::__setitem__(int64_t)")),
]


@pytest.mark.parametrize("call, text", [c[1:] for c in LONE_SURROGATES], ids=[c[0] for c in LONE_SURROGATES])
def test_a_text_with_a_lone_surrogate_is_refused(containers, call, text):
    with pytest.raises(TypeError) as error:
        call(containers)
    assert type(error.value) is TypeError
    assert str(error.value) == text
    texts, by_key = containers
    assert [kx.StringList___getitem__(texts, i) for i in range(kx.StringList___len__(texts))] == ["kept"]
    assert kx.Int64StringMap_items(by_key) == [(1, "kept")]


# ---- objects ----


def test_derived_class_for_a_base_parameter(root):
    leaf = st.st_as_leaf(st.Node_ChildAdd(root, "leaf-1"))
    assert "selftest::Leaf" in repr(leaf)
    assert st.Leaf_DepthGet(leaf) == 1
    assert st.Node_NameGet(leaf) == "leaf-1"  # Leaf -> Node
    assert st.st_base_name(leaf) == st.st_base_name(st.Node_AsBase(leaf))  # Leaf -> Node -> AbstractObject
    assert st.st_as_leaf(root) is None


def test_base_handle_refused_for_a_derived_parameter(root):
    node = st.Node_ChildAdd(root, "leaf-1")  # handed out as Node, whatever the object's class
    with pytest.raises(TypeError) as error:
        st.Leaf_DepthGet(node)
    assert str(error.value) == message("Leaf_DepthGet", 1, "selftest::Leaf const *")
    base = st.Node_AsBase(node)
    assert "API::AbstractObject" in repr(base)  # a base-class result keeps the base type
    with pytest.raises(TypeError):
        st.Node_NameGet(base)


def test_unrelated_class_refused(root):
    size = st.st_data_size(10)
    with pytest.raises(TypeError) as error:
        st.Node_NameGet(size)
    assert str(error.value) == message("Node_NameGet", 1, "selftest::Node const *")


def test_none_instance_is_refused():
    with pytest.raises(TypeError) as error:
        st.Node_NameGet(None)
    assert str(error.value) == "invalid null reference " + message("Node_NameGet", 1, "selftest::Node const *")


def test_none_for_a_reference_parameter():
    with pytest.raises(TypeError) as error:
        st.st_base_name(None)
    assert str(error.value).startswith("invalid null reference in method 'st_base_name', argument 1")


class Holder:
    def __init__(self, this):
        self.this = this


def test_instances_carry_their_handle_in_this(root):
    child = st.Node_ChildAdd(root, "child")
    assert st.Node_NameGet(Holder(child)) == "child"
    assert st.Node_NameGet(Holder(Holder(child))) == "child"
    with pytest.raises(TypeError):
        st.Node_NameGet(Holder(5))


def test_chained_handles_are_tried_link_by_link(root):
    size = st.st_data_size(10)
    child = st.Node_ChildAdd(root, "chained")
    size.append(child)
    assert size.next() is child
    assert st.Node_NameGet(size) == "chained"
    assert st.st_data_size_bytes(size) == 10
    with pytest.raises(TypeError):
        size.append(5)


def test_handle_methods_and_comparison(root):
    a = st.Node_ChildAdd(root, "a")
    b = st.st_root()
    assert st.Node_ChildrenGet(root)[0] == a and a != b
    assert int(b) == int(root) and b == root
    assert not a.own()
    a.disown()
    assert a.own() is False and a.own(False) is False
    # Taking ownership is for handles made owned (test_binding_handle_object.py).


# ---- lists ----


def test_python_lists_are_not_library_lists(root):
    child = st.Node_ChildAdd(root, "one")
    with pytest.raises(TypeError) as error:
        st.st_names([child])
    assert str(error.value) == message("st_names", 1, "std::vector<selftest::Node*> const &")
    nodes = st.new_NodeList()
    st.NodeList_append(nodes, child)
    st.NodeList_append(nodes, root)
    assert st.st_names(nodes) == "one;root;"
    st.delete_NodeList(nodes)


def test_null_elements_are_refused_before_the_call(root):
    nodes = st.new_NodeList(2)
    assert st.NodeList_size(nodes) == 2
    with pytest.raises(TypeError) as error:
        st.st_names(nodes)
    assert str(error.value).endswith("element 0 is None")
    st.delete_NodeList(nodes)


def test_container_errors(root):
    nodes = st.new_NodeList(1)
    with pytest.raises(IndexError, match="vector"):
        st.NodeList___getitem__(nodes, 3)
    assert st.NodeList___getitem__(nodes, 0) is None
    st.delete_NodeList(nodes)


def test_tuple_results_hold_borrowed_handles(root):
    st.Node_ChildAdd(root, "a")
    st.Node_ChildAdd(root, "leaf-b")
    children = st.Node_ChildrenGet(root)
    assert type(children) is tuple
    assert [st.Node_NameGet(c) for c in children] == ["a", "leaf-b"]
    assert not any(c.own() for c in children)
    as_list = st.Node_ChildrenList(root)  # the same vector by value: an owned list
    assert as_list.own() and st.NodeList_size(as_list) == 2
    st.delete_NodeList(as_list)


# ---- ownership ----


def test_result_ownership(root):
    assert not root.own()  # library objects are borrowed
    assert st.st_data_size(1).own()  # values are owned copies
    made = st.new_NodeList()  # constructors give a bare owned handle
    assert type(made).__name__ == "KestrixHandle" and made.own()
    st.delete_NodeList(made)


def test_destroy_function_deletes_only_what_it_owns():
    error = kx.new_DomainError("kept")
    error.disown()
    assert kx.delete_DomainError(error) is None  # borrowed: only disowned
    assert kx.KestrixAPIException_getInfo(error) == "kept"
    error.acquire()
    kx.delete_DomainError(error)
    assert not error.own() and int(error) == 0  # the handle no longer points at freed memory
    with pytest.raises(TypeError, match="invalid null reference"):
        kx.KestrixAPIException_getInfo(error)
    assert kx.delete_DomainError(None) is None


def test_owned_handle_without_destroy_function_reports_a_leak(capfd):
    st.st_duration(5)  # API::Duration has no scripting class
    assert "memory leak of type 'API::Duration'" in capfd.readouterr().out


def test_owned_handle_is_destroyed_through_its_class(capfd):
    # Garbage of earlier tests (owned values in exception cycles) goes first,
    # so that what is read below is this test's own output.
    gc.collect()
    capfd.readouterr()
    destroyed = []

    class NodeList:
        @staticmethod
        def __destroy__(handle):
            destroyed.append(int(handle))
            st.delete_NodeList(handle)

    st.NodeList_register(NodeList)
    made = st.Node_ChildrenList(st.st_root())
    assert isinstance(made, NodeList) and made.this.own()
    address = int(made.this)
    del made
    assert destroyed == [address]
    assert "memory leak" not in capfd.readouterr().out
    st.st_reset()


# ---- stale handles ----


def test_stale_handle_raises_reference_error(root):
    child = st.Node_ChildAdd(root, "gone")
    as_base = st.Node_AsBase(child)
    in_tuple = st.Node_ChildrenGet(root)[0]
    st.Node_ChildRemove(root, child)
    cases = ((child, st.Node_NameGet, "Node"), (in_tuple, st.Node_NameGet, "Node"), (as_base, st.st_base_name, "AbstractObject"))
    for handle, fn, cls in cases:
        with pytest.raises(ReferenceError) as error:
            fn(handle)
        assert str(error.value) == f"in method '{fn.__name__}', argument 1: the {cls} object behind this handle no longer exists"


def test_whole_tree_destroyed():
    root = st.st_root()
    child = st.Node_ChildAdd(root, "c")
    st.st_reset()
    with pytest.raises(ReferenceError):
        st.Node_NameGet(root)
    with pytest.raises(ReferenceError):
        st.Node_ChildAdd(child, "x")


# ---- operators ----


def test_operator_gives_not_implemented_for_type_errors(root):
    assert st.st_operator(root, 1) == "root1"
    assert st.st_operator(root, "x") is NotImplemented
    assert st.st_operator(1, 2) is NotImplemented
    assert st.st_operator(root) is NotImplemented
    with pytest.raises(OverflowError):
        st.st_operator(root, 2**40)


# ---- threads ----


def wait_until(predicate):
    deadline = time.monotonic() + WAIT_LIMIT
    while not predicate():
        assert time.monotonic() < deadline, "timed out"
        time.sleep(0.005)


def test_other_threads_run_while_a_call_waits():
    st.st_most_inside()
    worker = threading.Thread(target=st.st_wait, args=(1000,))
    worker.start()
    # This thread runs Python while the worker is inside the library.
    wait_until(lambda: st.st_inside() == 1)
    assert worker.is_alive()
    worker.join(WAIT_LIMIT)
    assert not worker.is_alive()


@pytest.mark.parametrize("first, second", [(st.st_wait, st.st_wait), (st.st_wait, st.st_local_wait)])
def test_library_calls_never_overlap(first, second):
    st.st_most_inside()
    threads = [threading.Thread(target=first, args=(200,)), threading.Thread(target=second, args=(200,))]
    threads[0].start()
    wait_until(lambda: st.st_inside() == 1)
    threads[1].start()
    for t in threads:
        t.join(WAIT_LIMIT)
        assert not t.is_alive()
    assert st.st_most_inside() == 1


@pytest.mark.parametrize("row", [st.st_send_local, st.st_send_local_quietly])
def test_a_row_that_keeps_the_interpreter_lock_may_not_wait_on_a_server(row):
    st.st_send_waiting("Server.GetVersion")  # flagged kWait: allowed
    if not st.st_waits_checked():
        pytest.skip("server waits are refused only in debug and sanitizer builds")
    with pytest.raises(RuntimeError) as error:
        row("Server.GetVersion")
    assert str(error.value) == (row.__name__ + " must not wait on a server, but sends 'Server.GetVersion': "
                                "the row keeps the interpreter lock (kLocal) and must be flagged kWait")
