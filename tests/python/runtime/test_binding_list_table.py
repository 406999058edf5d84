"""The list types of the module held against one table: every vector type
with the further operations it offers beyond the common set, and the PPP
element classes behind four of them. The module offers exactly these list
types' rows, so no list type can miss an operation or gain one."""

import _kestrix

BASIC = ("append", "empty", "size", "clear", "erase", "push_back")
STANDARD = BASIC + ("pop", "swap", "begin", "end", "rbegin", "rend", "get_allocator", "pop_back", "front", "back",
                    "assign", "resize", "insert", "reserve", "capacity")
FURTHER = set(STANDARD)

COMMON = ("___len__", "___bool__", "___nonzero__", "___getitem__", "___setitem__", "___delitem__",
          "___getslice__", "___setslice__", "___delslice__", "_iterator", "_register", "_init")

# (list type, further operations)
LISTS = {
    "AbstractObjectList": ("append", "size"),
    "AbstractRefreshableResultList": ("append", "size"),
    "RallexList": ("append", "size"),
    "ScheduleGroupList": ("append",),
    "KestrixServerList": ("append",),
    "KestrixPortList": BASIC,
    "WirelessEndpointList": BASIC,
    "StringList": ("append", "size", "clear"),
    "PAPProtocolList": STANDARD,
    "LatencyBasicMobileList": STANDARD,
    "TCPResultDataList": ("empty", "size"),
    "TriggerBasicResultDataList": ("empty", "size"),
    "UserList": ("empty", "size"),
    "UserMobileList": ("empty", "size"),
    "StreamList": ("empty", "size"),
    "TriggerBasicList": ("empty", "size"),
    "TriggerBasicMobileList": ("empty", "size"),
    "TelnetClientList": ("empty", "size"),
    "TCPTunnelList": ("empty", "size"),
    "StreamMobileList": ("size",),
    "TriggerSizeDistributionList": ("empty",),
    "Int64List": (),
    "IntegerList": (),
    "Buffer": (),
}
LISTS.update({name: () for name in (
    "StreamResultList", "HTTPResultDataList", "CHAPProtocolList", "IPCPProtocolList", "IPv6CPProtocolList",
    "FrameResultDataList", "InterfaceMonitorResultDataList", "OutOfSequenceResultDataList",
    "LatencyBasicResultDataList", "LatencyDistributionResultDataList", "KestrixPortResultDataList",
    "NetworkInfoMonitorResultList", "NetworkInfoMonitorList", "WiFiLinkList", "NetworkInterfaceList",
    "PhysicalInterfaceList", "KestrixInterfaceList", "Layer25VlanList", "Layer25PPPoEList", "ScheduleList",
    "FrameList", "FrameMobileList", "FrameModifierFieldRandomList", "FrameModifierFieldIncrementalList",
    "LatencyBasicList", "LatencyDistributionList", "LatencyDistributionMobileList", "OutOfSequenceList",
    "HTTPClientList", "HTTPMultiDataList", "HTTPMultiClientList", "HTTPClientMobileList", "HTTPServerList",
    "HTTPMultiServerList", "ICMPEchoSessionList", "ICMPv6EchoSessionList", "CaptureRawPacketList",
    "CapturedFrameList", "CapabilityList")})


def rows_of(name, further):
    return {"new_" + name, "delete_" + name} | {name + suffix for suffix in COMMON} | {
        f"{name}_{op}" for op in further}


def test_the_module_offers_each_list_type_with_its_operations():
    assert len(LISTS) == 63
    present = set(dir(_kestrix))
    offered = {name: sorted(f for f in present if f.startswith(name + "_") and f[len(name) + 1:] in FURTHER)
               for name in LISTS}
    assert offered == {name: sorted(f"{name}_{op}" for op in further) for name, further in LISTS.items()}
    missing = {name: sorted(rows_of(name, further) - present) for name, further in LISTS.items()}
    assert missing == {name: [] for name in LISTS}


def test_the_ppp_element_classes_have_their_hooks_and_two_destroy_functions():
    present = set(dir(_kestrix))
    classes = ("PPPAuthProtocol", "PAPProtocol", "CHAPProtocol", "PPPNetworkControlProtocol", "IPv4CPProtocol",
               "IPv6CPProtocol")
    rows = {f for f in present if any(f == c + "_register" or f.startswith(c + "_") or f.endswith("_" + c)
                                      for c in classes)}
    assert sorted(rows) == sorted([c + "_register" for c in classes] +
                                  ["delete_PPPAuthProtocol", "delete_PPPNetworkControlProtocol"])
    _kestrix.delete_PPPAuthProtocol(None)  # a null address does nothing
    _kestrix.delete_PPPNetworkControlProtocol(None)


def test_a_list_of_the_standard_set_works_on_its_elements():
    lst = _kestrix.new_LatencyBasicMobileList(3)
    try:
        _kestrix.LatencyBasicMobileList_resize(lst, 1)
        _kestrix.LatencyBasicMobileList_push_back(lst, None)
        assert (_kestrix.LatencyBasicMobileList_size(lst), _kestrix.LatencyBasicMobileList_empty(lst)) == (2, False)
        assert _kestrix.LatencyBasicMobileList_pop(lst) is None
        assert _kestrix.LatencyBasicMobileList_capacity(lst) >= 1
        assert _kestrix.LatencyBasicMobileList_get_allocator(lst) is not None
        _kestrix.LatencyBasicMobileList_clear(lst)
        assert _kestrix.LatencyBasicMobileList_empty(lst) is True
    finally:
        _kestrix.delete_LatencyBasicMobileList(lst)
