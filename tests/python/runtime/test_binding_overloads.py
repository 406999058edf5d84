"""The overload message of every kind of overloaded row, and iterables given
to overloaded list operations: a candidate whose iterable argument holds an
element that does not convert is ruled out like any refused argument."""

import pytest

import _kestrix as kx
import _kestrix_selftest as st


def overload_message(function, *prototypes):
    return (
        f"Wrong number or type of arguments for overloaded function '{function}'.\n"
        "  Possible C/C++ prototypes are:\n" + "".join(f"    {p}\n" for p in prototypes)
    )


# Each candidate is the prototype of what it calls, in declared order: a
# method by its class, without the instance (" const" for a const one), a
# constructor by its class, a list operation by its container.
PROTOTYPES = [
    (
        "ScheduleGroup_MembersAdd",
        (1, 2),
        [
            "API::ScheduleGroup::MembersAdd(API::Schedule &)",
            "API::ScheduleGroup::MembersAdd(API::HTTPClient &)",
            "API::ScheduleGroup::MembersAdd(API::Stream &)",
        ],
    ),
    (
        "ScheduleGroup_MembersRemove",
        (1,),
        [
            "API::ScheduleGroup::MembersRemove(API::Schedule &)",
            "API::ScheduleGroup::MembersRemove(API::HTTPClient &)",
            "API::ScheduleGroup::MembersRemove(API::Stream &)",
            "API::ScheduleGroup::MembersRemove(API::GroupSchedulableObject &)",
        ],
    ),
    (
        "KestrixServer_PortCreate",
        (None, 1),
        [
            "API::KestrixServer::PortCreate(API::KestrixInterface &)",
            "API::KestrixServer::PortCreate(std::string const &)",
            "API::KestrixServer::PortCreate(API::PhysicalInterface &,int)",
        ],
    ),
    (
        "KestrixServer_PacketDumpCreate",
        (),
        ["API::KestrixServer::PacketDumpCreate(API::KestrixInterface &)", "API::KestrixServer::PacketDumpCreate(std::string const &)"],
    ),
    (
        "Kestrix_RallexAdd",
        (None, "host", "9101"),
        [
            "API::Kestrix::RallexAdd(std::string const &,int32_t,int64_t)",
            "API::Kestrix::RallexAdd(std::string const &,int32_t)",
            "API::Kestrix::RallexAdd(std::string const &)",
        ],
    ),
    (
        "AbstractObject_DescriptionGet",
        (),
        ["API::AbstractObject::DescriptionGet(API::DescriptionFormat)", "API::AbstractObject::DescriptionGet()"],
    ),
    ("new_TechnicalError", (1,), ["API::TechnicalError::TechnicalError()", "API::TechnicalError::TechnicalError(std::string const &)"]),
    (
        "new_KestrixPortList",
        ("x",),
        [
            "std::vector<API::KestrixPort*>::vector()",
            "std::vector<API::KestrixPort*>::vector(unsigned int)",
            "std::vector<API::KestrixPort*>::vector(std::vector<API::KestrixPort*> const &)",
            "std::vector<API::KestrixPort*>::vector(unsigned int,API::KestrixPort *)",
        ],
    ),
    (
        "KestrixPortList___getitem__",
        (1, 2),
        [
            "std::vector<API::KestrixPort*>::__getitem__(PySliceObject *) const",
            "std::vector<API::KestrixPort*>::__getitem__(int) const",
        ],
    ),
    (
        "StringList___setitem__",
        (1,),
        [
            "std::vector<std::string>::__setitem__(PySliceObject *,std::vector<std::string> const &)",
            "std::vector<std::string>::__setitem__(PySliceObject *)",
            "std::vector<std::string>::__setitem__(int,std::string)",
        ],
    ),
    (
        "Int64StringMap___setitem__",
        (1,),
        [
            "std::map<long, std::string, std::less<long>>::__setitem__(int64_t,std::string const &)",
            "std::map<long, std::string, std::less<long>>::__setitem__(int64_t)",
        ],
    ),
]


@pytest.mark.parametrize("function, args, prototypes", PROTOTYPES, ids=[p[0] for p in PROTOTYPES])
def test_overload_message_lists_the_prototypes(function, args, prototypes):
    with pytest.raises(TypeError) as error:
        getattr(kx, function)(*args)
    assert type(error.value) is TypeError
    assert str(error.value) == overload_message(function, *prototypes)


# ---- iterables given to overloaded list operations ----

LONG_LIST_NEW = overload_message(
    "new_StLongList",
    "std::vector<long long>::vector()",
    "std::vector<long long>::vector(unsigned int)",
    "std::vector<long long>::vector(std::vector<long long> const &)",
    "std::vector<long long>::vector(unsigned int,long long)",
)


def iterables(*items):
    """The same items as every kind of iterable (a dict yields its keys)."""
    return [
        ("list", list(items)),
        ("tuple", tuple(items)),
        ("generator", (x for x in items)),
        ("set", set(items)),
        ("dict", dict.fromkeys(items)),
    ]


@pytest.mark.parametrize("kind, value", iterables(1, "two", 3), ids=lambda v: v if isinstance(v, str) else "")
def test_an_element_that_does_not_convert_rules_the_candidate_out(kind, value):
    with pytest.raises(TypeError) as error:
        st.new_StLongList(value)
    assert type(error.value) is TypeError
    assert str(error.value) == LONG_LIST_NEW


@pytest.mark.parametrize("kind, value", iterables(1, 2**63, 3), ids=lambda v: v if isinstance(v, str) else "")
def test_an_element_out_of_range_rules_the_candidate_out(kind, value):
    with pytest.raises(TypeError) as error:
        st.new_StLongList(value)
    assert type(error.value) is TypeError
    assert str(error.value) == LONG_LIST_NEW


@pytest.mark.parametrize("kind, value", iterables(3, 1, 2), ids=lambda v: v if isinstance(v, str) else "")
def test_convertible_iterables_are_read_once(kind, value):
    # A generator is consumed by the call, yet every element arrives.
    handle = st.new_StLongList(value)
    try:
        got = [st.StLongList___getitem__(handle, i) for i in range(st.StLongList___len__(handle))]
        expected = sorted([3, 1, 2]) if kind == "set" else [3, 1, 2]
        assert (sorted(got) if kind == "set" else got) == expected
    finally:
        st.delete_StLongList(handle)


def test_slice_assignment_from_a_generator_with_a_bad_element():
    handle = st.new_StLongList([1, 2, 3])
    try:
        with pytest.raises(TypeError) as error:
            st.StLongList___setitem__(handle, slice(0, 2), (x for x in [7, None]))
        assert str(error.value) == overload_message(
            "StLongList___setitem__",
            "std::vector<long long>::__setitem__(PySliceObject *,std::vector<long long> const &)",
            "std::vector<long long>::__setitem__(PySliceObject *)",
            "std::vector<long long>::__setitem__(int,long long)",
        )
        assert [st.StLongList___getitem__(handle, i) for i in range(3)] == [1, 2, 3]
        st.StLongList___setitem__(handle, slice(0, 2), (x for x in [7, 8, 9]))
        assert [st.StLongList___getitem__(handle, i) for i in range(4)] == [7, 8, 9, 3]
    finally:
        st.delete_StLongList(handle)


def test_object_list_from_iterables():
    root = st.st_root()
    try:
        leaf = st.st_as_leaf(st.Node_ChildAdd(root, "leaf-a"))
        node = st.Node_ChildAdd(root, "node-b")
        # A Node where a Leaf is expected, in any iterable: the overload message.
        for _, value in iterables(leaf, node):
            with pytest.raises(TypeError) as error:
                st.new_StLeafList(value)
            assert str(error.value) == overload_message(
                "new_StLeafList",
                "std::vector<selftest::Leaf*>::vector()",
                "std::vector<selftest::Leaf*>::vector(unsigned int)",
                "std::vector<selftest::Leaf*>::vector(std::vector<selftest::Leaf*> const &)",
                "std::vector<selftest::Leaf*>::vector(unsigned int,selftest::Leaf *)",
            )
        handle = st.new_StLeafList(x for x in [leaf, leaf])
        assert st.StLeafList___len__(handle) == 2
        st.delete_StLeafList(handle)
    finally:
        st.st_reset()


def test_a_failing_iterable_raises_its_own_error():
    def broken():
        yield 1
        raise ValueError("the iterable broke")

    with pytest.raises(ValueError, match="^the iterable broke$"):
        st.new_StLongList(broken())
