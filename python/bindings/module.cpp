// The extension module _kestrix: its definition, execution step, constants
// and global variables. It declares no rows: the flat functions come from the
// rows of the area sources (python/bindings/<area>.cpp) and values.cpp.
#include <cstdint>
#include <iterator>
#include <limits>

#include "python/runtime/Module.h"

namespace {

using kestrix::py::Constant;

// Four integer constants, each 0. Exec adds them right after the runtime setup, before the global
// variables and the enumeration values.
const Constant kCompatibilityFlags[] = {
    {"ORVANTA_ARCHLIB_HAVE_COMPAT_WARNINGS", 0},
    {"ORVANTA_COMPAT_HAS_CXX11", 0},
    {"ORVANTA_COMPAT_HAS_CXX14", 0},
    {"ORVANTA_COMPAT_HAS_CXX17", 0},
};

// Dense enumeration values, in table order.
const Constant kConstants[] = {
    {"ResultDataType_Cumulative", 0},
    {"ResultDataType_Interval", 1},
    {"FrameTagType_TimeStamp", 0},
    {"FrameTagType_SequenceNumber", 1},
    {"TimeStampFormat_Microseconds", 0},
    {"TimeStampFormat_Microseconds_CRC", 1},
    {"TimeStampFormat_TenNanoseconds", 2},
    {"SequenceNumberFormat_SequenceNumber_0", 0},
    {"SequenceNumberFormat_SequenceNumber_0_CRC", 1},
    {"LinkStatus_Offline", 0},
    {"LinkStatus_Online", 1},
    {"LinkStatus_Unplugged", 2},
    {"LinkStatus_Unknown", 3},
    {"LinkType_Ethernet", 0},
    {"LinkType_USB", 1},
    {"PhysicalInterfaceType_Trunk", 0},
    {"PhysicalInterfaceType_NonTrunk", 1},
    {"PhysicalInterfaceType_NonTrunkUSB", 2},
    {"IGMPVersion_IGMPv1", 1},
    {"IGMPVersion_IGMPv2", 2},
    {"IGMPVersion_IGMPv3", 3},
    {"MLDVersion_MLDv1", 1},
    {"MLDVersion_MLDv2", 2},
    {"MulticastSourceFilter_Exclude", 0},
    {"MulticastSourceFilter_Include", 1},
    {"RetransmissionPolicy_Unknown", 0},
    {"RetransmissionPolicy_RfcSuggested", 1},
    {"RetransmissionPolicy_FixedTiming", 2},
    {"TimeUnit_Seconds", 0},
    {"TimeUnit_Milliseconds", 1},
    {"TimeUnit_Microseconds", 2},
    {"TimeUnit_Nanoseconds", 3},
    {"DescriptionFormat_PlainText", 0},
    {"Kestrix_DefaultTimeout", 10000000000LL},
    {"StreamRuntimeStatus_transmit_error_status_UNKNOWN", -1},
    {"StreamRuntimeStatus_transmit_error_status_NONE", 0},
    {"StreamRuntimeStatus_transmit_error_status_OUT_OF_RESOURCES", 1},
    {"StreamRuntimeStatus_transmit_error_source_UNKNOWN", -1},
    {"StreamRuntimeStatus_transmit_error_source_NONE", 0},
    {"StreamRuntimeStatus_transmit_error_source_INTERFACE_HARDWARE", 1},
    {"StreamRuntimeStatus_transmit_error_source_SCHEDULING_CONFLICT", 2},
    {"StreamRuntimeStatus_transmit_error_source_TXUSER", 3},
    {"StreamRuntimeStatus_transmit_status_UNKNOWN", -1},
    {"StreamRuntimeStatus_transmit_status_INACTIVE", 0},
    {"StreamRuntimeStatus_transmit_status_ACTIVE", 1},
    {"TCPConnectionState_CLOSED", 1},
    {"TCPConnectionState_LISTEN", 2},
    {"TCPConnectionState_SYN_RECEIVED", 3},
    {"TCPConnectionState_SYN_SENT", 4},
    {"TCPConnectionState_ESTABLISHED", 5},
    {"TCPConnectionState_FIN_WAIT_1", 6},
    {"TCPConnectionState_FIN_WAIT_2", 7},
    {"TCPConnectionState_CLOSING", 8},
    {"TCPConnectionState_CLOSE_WAIT", 9},
    {"TCPConnectionState_LAST_ACK", 10},
    {"TCPConnectionState_TIME_WAIT", 11},
    {"TCPCongestionAvoidanceAlgorithm__None", 0},
    {"TCPCongestionAvoidanceAlgorithm_NewReno", 1},
    {"TCPCongestionAvoidanceAlgorithm_NewRenoWithCubic", 2},
    {"TCPCongestionAvoidanceAlgorithm_Sack", 3},
    {"TCPCongestionAvoidanceAlgorithm_SackWithCubic", 4},
    {"HTTPRequestMethod_Undefined", 0},
    {"HTTPRequestMethod_Options", 1},
    {"HTTPRequestMethod_Get", 2},
    {"HTTPRequestMethod_Head", 3},
    {"HTTPRequestMethod_Post", 4},
    {"HTTPRequestMethod_Put", 5},
    {"HTTPRequestMethod_Delete", 6},
    {"HTTPRequestMethod_Trace", 7},
    {"HTTPRequestStatus_Configuration", 0},
    {"HTTPRequestStatus_Scheduled", 1},
    {"HTTPRequestStatus_Connecting", 2},
    {"HTTPRequestStatus_Running", 3},
    {"HTTPRequestStatus_Finished", 4},
    {"HTTPRequestStatus_Stopped", 5},
    {"HTTPRequestStatus_Error", 6},
    {"HTTPMultiClientStatus_Configuration", 0},
    {"HTTPMultiClientStatus_Scheduled", 1},
    {"HTTPMultiClientStatus_Running", 2},
    {"HTTPMultiClientStatus_Finished", 3},
    {"HTTPMultiClientStatus_Stopped", 4},
    {"HTTPRequestType_Size", 0},
    {"HTTPRequestType_Duration", 1},
    {"HTTPSessionInfo_Role_Client", 0},
    {"HTTPSessionInfo_Role_Server", 1},
    {"HTTPMultiServerStatus_Stopped", 0},
    {"HTTPMultiServerStatus_Started", 1},
    {"HTTPClient_RequestStartType_Direct", 0},
    {"HTTPClient_RequestStartType_Scheduled", 1},
    {"HTTPServerStatus_Running", 0},
    {"HTTPServerStatus_Stopped", 1},
    {"HTTPServerStatus_Error", 2},
    {"HTTPServerStatus_Unknown", 3},
    {"EthernetEncoding_SNAP", 0},
    {"EthernetEncoding_DIX", 1},
    {"PPPoEStatus_Initial", 0},
    {"PPPoEStatus_Discovering", 1},
    {"PPPoEStatus_Requesting", 2},
    {"PPPoEStatus_SessionActive", 3},
    {"PPPoEStatus_Terminated", 4},
    {"ModifierType_GrowingSize", 0},
    {"ModifierType_RandomSize", 1},
    {"ModifierType_MultiBurst", 2},
    {"ModifierType_NormalDistributionTiming", 3},
    {"FrameSizeModifier_DEFAULT_MIN_SIZE", 60},
    {"FrameSizeModifier_DEFAULT_MAX_SIZE", 1514},
    {"FrameSizeModifierGrowing_DEFAULT_ITERATION", 1},
    {"FrameSizeModifierGrowing_DEFAULT_STEP_SIZE", 1},
    {"KestrixPortResultRxData_CounterType_RxBroadcast", 0},
    {"KestrixPortResultRxData_CounterType_RxUnicast", 1},
    {"KestrixPortResultRxData_CounterType_RxAll", 2},
    {"ScheduleGroupStatus_Configuration", 0},
    {"ScheduleGroupStatus_Prepared", 1},
    {"ScheduleGroupStatus_Started", 2},
    {"ScheduleGroupStatus_Stopped", 3},
    {"ScheduleGroupStatus_Error", 4},
    {"LogLevel_Debug", 0},
    {"LogLevel_Info", 1},
    {"LogLevel_Warning", 2},
    {"LogLevel_Error", 3},
    {"LogLevel_Critical", 4},
    {"DeviceStatus_Unavailable", 0},
    {"DeviceStatus_Available", 1},
    {"DeviceStatus_Reserved", 2},
    {"DeviceStatus_Starting", 3},
    {"DeviceStatus_Running", 4},
    {"CapabilityValue_Type_BOOLEAN", 0},
    {"CapabilityValue_Type_INTEGER", 1},
    {"CapabilityValue_Type_STRING", 2},
    {"DeviceOsType_Android", 0},
    {"DeviceOsType_iOS", 1},
    {"DeviceOsType_OSx", 2},
    {"DeviceOsType_Linux", 3},
    {"DeviceOsType_Windows", 4},
    {"DeviceOsType_Unknown", 5},
    {"NetworkInterfaceType_Unknown", 0},
    {"NetworkInterfaceType_Loopback", 1},
    {"NetworkInterfaceType_Ethernet", 2},
    {"NetworkInterfaceType_WiFi", 3},
    {"WiFiLinkState_Unknown", 0},
    {"WiFiLinkState_Invalid", 1},
    {"WiFiLinkState_Unassociated", 2},
    {"WiFiLinkState_Idle", 3},
    {"WiFiLinkState_Active", 4},
    {"WiFiBand_Unknown", 0},
    {"WiFiBand_Band_2_4_GHz", 1},
    {"WiFiBand_Band_5_GHz", 2},
    {"WiFiBand_Band_6_GHz", 3},
    {"WiFiBand_Band_60_GHz", 4},
};

// Each of these functions builds a new Python int every time it is called. The Python int
// functions used here return NULL with an exception set if the int cannot be made.
PyObject* MaxUInt16() { return PyLong_FromLong(65535); }
// 4294967295 fits in unsigned long, which has at least 32 bits on every platform, so the unsigned
// conversion is exact even where long is only 32 bits.
PyObject* MaxUInt32() { return PyLong_FromUnsignedLong(4294967295UL); }
// The largest value of std::uint64_t is 18446744073709551615. Unsigned long long has at least 64
// bits, so it holds this value exactly.
PyObject* MaxUInt64() { return PyLong_FromUnsignedLongLong(std::numeric_limits<std::uint64_t>::max()); }
// The same as MAX_U_INT16, as the library has always published it.
PyObject* MaxInt16() { return PyLong_FromLong(65535); }
// 2147483647, which fits in long on every platform.
PyObject* MaxInt32() { return PyLong_FromLong(std::numeric_limits<std::int32_t>::max()); }
// 9223372036854775807, passed as a long long because long may be only 32 bits.
PyObject* MaxInt64() { return PyLong_FromLongLong(std::numeric_limits<std::int64_t>::max()); }

// Each of the six names is paired with a function that makes the int, not with a ready-made int.
// Exec hands this function to AddGlobalVariables. The return value of each AddVariable call is not
// checked here.
void InstallVariables(PyObject* variables) {
    kestrix::py::AddVariable(variables, "MAX_U_INT16", &MaxUInt16);
    kestrix::py::AddVariable(variables, "MAX_U_INT32", &MaxUInt32);
    kestrix::py::AddVariable(variables, "MAX_U_INT64", &MaxUInt64);
    kestrix::py::AddVariable(variables, "MAX_INT16", &MaxInt16);
    kestrix::py::AddVariable(variables, "MAX_INT32", &MaxInt32);
    kestrix::py::AddVariable(variables, "MAX_INT64", &MaxInt64);
}

// The module's execution step, run through the Py_mod_exec slot. It returns 0 on success and -1 on
// failure, as that slot requires. The steps run in order, and the first one that fails stops the
// rest. RuntimeExec comes first, then the compatibility flags, the global variables and last the
// enumeration table.
int Exec(PyObject* module) {
    if (!kestrix::py::RuntimeExec(module)) return -1;
    // std::size takes the entry count from the array itself, 4 here. An entry added to the table
    // is therefore published without any change to this call.
    if (!kestrix::py::AddConstants(module, kCompatibilityFlags, std::size(kCompatibilityFlags))) return -1;
    if (!kestrix::py::AddGlobalVariables(module, &InstallVariables)) return -1;
    // Each name goes in with its number as written. The table holds 10000000000 for
    // Kestrix_DefaultTimeout and -1 for several entries. Braced initialisation rejects a constant
    // that does not fit, so Constant's value field must be signed and hold at least 64 bits.
    if (!kestrix::py::AddConstants(module, kConstants, std::size(kConstants))) return -1;
    return 0;
}

// Only the exec slot is set. The entry {0, nullptr} ends the array, which the interpreter reads up
// to that entry.
PyModuleDef_Slot kSlots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&Exec)},
    {0, nullptr},
};

// The definition names the module "_kestrix" and gives it no docstring. m_size is 0, so the module
// keeps no per-module state, and the traverse, clear and free hooks stay null. The method table is
// null here because PyInit__kestrix fills it in. The object is not const because that function and
// PyModuleDef_Init both write to it.
PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT, "_kestrix", nullptr, 0, nullptr, kSlots, nullptr, nullptr, nullptr,
};

}  // namespace

// The interpreter finds this function by the name PyInit_ followed by the module name "_kestrix",
// which gives the double underscore. It sets m_methods first, because PyModuleDef_Init returns the
// definition itself. The interpreter then builds the module from the definition and runs Exec
// through the slot.
PyMODINIT_FUNC PyInit__kestrix() {
    kModule.m_methods = kestrix::py::MethodTable();
    return PyModuleDef_Init(&kModule);
}
