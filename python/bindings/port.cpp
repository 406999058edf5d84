// api/port: the traffic port, its layer-2 and layer-2.5 configuration and
// its child lists, and the port's list type. Objects handed out are
// borrowed: the port owns them. The classes of the layers and protocols the
// port adds live with their areas (l3, pppoe, http), its counters with
// port/results.
#include <vector>

#include "api/http/HTTPClient.h"
#include "api/http/HTTPServer.h"
#include "api/l3/IPv4Configuration.h"
#include "api/l3/IPv6Configuration.h"
#include "api/outofsequence/OutOfSequence.h"
#include "api/latency/LatencyBasic.h"
#include "api/latency/LatencyDistribution.h"
#include "api/port/EthernetConfiguration.h"
#include "api/port/KestrixPort.h"
#include "api/port/Layer25Configuration.h"
#include "api/port/Layer2Configuration.h"
#include "api/port/Layer3Configuration.h"
#include "api/port/VLANTag.h"
#include "api/port/results/KestrixPortResultHistory.h"
#include "api/port/results/KestrixPortResultSnapshot.h"
#include "api/pppoe/PPPoEClient.h"
#include "api/server/Capability.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Stream.h"
#include "api/trigger/TriggerBasic.h"
#include "api/trigger/TriggerSizeDistribution.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::EthernetConfiguration;
using API::KestrixPort;
using API::VLANTag;

// Each row binds a C++ type to the Python name in its first field and names the base it is shown
// under. EthernetConfiguration sits under Layer2Configuration and VLANTag under
// Layer25Configuration, so the object Layer2EthIISet returns is also a layer-2 configuration and
// each tag from Layer25VlanAdd is also a layer-2.5 one. Layer3Configuration gets no subclass row
// here; the IPv4 and IPv6 configurations that Layer3IPv4Set and Layer3IPv6Set return are declared
// with l3.
KX_CLASS(KestrixPort, API::KestrixPort, API::AbstractObject)
KX_CLASS(Layer2Configuration, API::Layer2Configuration, API::AbstractObject)
KX_CLASS(Layer25Configuration, API::Layer25Configuration, API::AbstractObject)
KX_CLASS(Layer3Configuration, API::Layer3Configuration, API::AbstractObject)
KX_CLASS(EthernetConfiguration, EthernetConfiguration, API::Layer2Configuration)
KX_CLASS(VLANTag, VLANTag, API::Layer25Configuration)

namespace {
// Docstring of the port rows kept out of the published reference: ServerGet, Layer25VlanRemove and
// Layer25PPPoERemove. The Sphinx autodoc field ":meta private:" marks a member private, so autodoc
// skips it by default. This keeps the layer-2.5 removals undocumented, while both layer-2.5 Add
// docstrings say such a configuration is not removed. Because the string is the whole docstring,
// these members carry no text, example or raises entry.
constexpr const char kPrivateDoc[] = ":meta private:";
constexpr const char kVlanAddDoc[] =
    "\n\nAdds a VLAN tag on top of the port's stack; needs a layer 2.\n"
    "A layer-2.5 configuration, once added, is not removed.\n\n"
    "Sends \"VLAN.AddVLANTag\" and, on a server that stacks tags, \"VLAN.GetCount\" to learn the tag's place in "
    "the stack, waiting for each reply. Tags are stacked in the order they are added."
    KX_EXAMPLE("tag = port.Layer25VlanAdd()") "\n\n:rtype: VLANTag\n"
    ":raises ConfigError: when the port has no layer 2 (nothing is sent), or the server refuses another tag\n"
    KX_RAISES_UNREACHABLE;
// Docstring for Layer25PPPoEAdd. Like VLAN tags, PPPoE clients sit on the port's layer-2.5 stack
// and follow the same no-removal rule. Its Add sends a single command, and it names only one
// ConfigError, for the missing layer 2; no refusal by the server is listed. Layer25PPPoEGet later
// returns these clients with the bottom of the stack first. The :rtype line names PPPoEClient,
// declared with the pppoe area.
constexpr const char kPPPoEAddDoc[] =
    "\n\nAdds a PPPoE client on top of the port's stack; needs a layer 2.\n"
    "A layer-2.5 configuration, once added, is not removed.\n\n"
    "Sends \"PPPoE.Client.Create\" and waits for the server's reply." KX_EXAMPLE("client = port.Layer25PPPoEAdd()")
    "\n\n:rtype: PPPoEClient\n:raises ConfigError: when the port has no layer 2 (nothing is sent)\n"
    KX_RAISES_UNREACHABLE;
using KestrixPortVector = std::vector<KestrixPort*>;
using VLANTagVector = std::vector<VLANTag*>;
}  // namespace

// The docstrings of a family of the port's children. What names one child,
// Sends says what its Add sends, Destroys what its removal sends.
#define KX_PORT_ADD_DOC(What, Sends, Example, RType)                                                              \
    "\n\nAdds " What " to the port: " Sends ". The port keeps it until it is removed or the port goes." Example \
    "\n\n:rtype: " RType "\n" KX_RAISES_UNREACHABLE
// Sends of an Add that sends one command, and of one that sends several.
#define KX_PORT_SENDS_ONE(Command) "sends \"" Command "\" and waits for the server's reply"
// For the basic trigger, the argument is the three quoted command names, joined by a comma and
// "and", with the SetFilter one followed by "with an empty filter"; the expansion then appends ",
// waiting for each reply". Unlike KX_PORT_SENDS_ONE, this macro adds no quotes of its own. The
// caller therefore writes every quote, comma and "and", and the argument must be a single string
// literal already in sentence form. The result fills the Sends slot of KX_PORT_ADD_DOC, right
// after "Adds <What> to the port: ".
#define KX_PORT_SENDS(Commands) "sends " Commands ", waiting for each reply"
// Docstring of the child-list getters, wrapped in KX_DOC with the list type as RType. What must be
// a plural noun phrase, since it follows "the port's"; with "transmit streams" the text reads
// "Returns the port's transmit streams in the order they were added, as a new list; sends
// nothing." Code goes through KX_EXAMPLE here, so callers give bare Python, unlike
// KX_PORT_ADD_DOC, whose Example slot takes an example already built, hand-written for the
// two-line ones. No raises entry is appended, and every getter using this macro is a kLocal row.
#define KX_PORT_GET_DOC(What, Code, RType)                                                                      \
    KX_DOC("Returns the port's " What " in the order they were added, as a new list; sends nothing." KX_EXAMPLE(Code), \
           RType)
// Docstring of the child removals, used with KX_TYPED rows whose signature is void(Removed<T>).
// Destroys is a clause that completes "Removes <What> from the port: ", such as the quoted
// "Stream.Destroy" followed by "is sent". Param appears in both the :param and the :type line, so
// it must match the Python argument name, and Type is the class shown there. Unlike the Add and
// Get macros, it appends neither :rtype nor KX_RAISES_UNREACHABLE, so the text ends after the
// :type line.
#define KX_PORT_REMOVE_DOC(What, Destroys, Code, Param, Type)                                                       \
    "\n\nRemoves " What " from the port: " Destroys " without waiting for the reply, and the object must not be " \
    "used afterwards. An object of another port is ignored." KX_EXAMPLE(Code) "\n\n:param " Param ": the object " \
    "to remove\n:type " Param ": " Type "\n"

// KestrixPortList is the Python list type over KestrixPortVector, a vector of borrowed KestrixPort
// pointers. Besides its KX_VECTOR row it gets six more rows, named for append, empty, size, clear,
// push_back and erase. Layer25VlanList, the type Layer25VlanGet returns, has only its KX_VECTOR
// row and none of these six.
KX_VECTOR(KestrixPortList, KestrixPortVector)
KX_VECTOR_APPEND(KestrixPortList, KestrixPortVector)
KX_VECTOR_EMPTY(KestrixPortList, KestrixPortVector)
KX_VECTOR_SIZE(KestrixPortList, KestrixPortVector)
KX_VECTOR_CLEAR(KestrixPortList, KestrixPortVector)
KX_VECTOR_PUSH_BACK(KestrixPortList, KestrixPortVector)
KX_VECTOR_ERASE(KestrixPortList, KestrixPortVector)

KX_VECTOR(Layer25VlanList, VLANTagVector)

// Port object
KX_METHOD(KestrixPort, InterfaceNameGet, kLocal,
          KX_DOC("Returns the name of the logical interface the port was created on, for example \"trunk-1-1\"; "
                 "sends nothing." KX_EXAMPLE("name = port.InterfaceNameGet()"),
                 "str"))
KX_METHOD(KestrixPort, InterfaceSpeedGet, kWait,
          "\n\nReturns the speed of the port's logical interface in bits per second, asked of the server on every "
          "call (\"Interface.GetSpeed\"); 1000000000 without asking when the server does not offer that command."
          KX_EXAMPLE("speed = port.InterfaceSpeedGet()") "\n\n:rtype: int\n" KX_RAISES_UNREACHABLE)
KX_METHOD(KestrixPort, InterfaceSwitchIdGet, kWait,
          "\n\nReturns the id of the switch of the port's logical interface, asked of the server on every call "
          "(\"Interface.GetSwitchId\"); 1 without asking when the server does not offer that command."
          KX_EXAMPLE("switch = port.InterfaceSwitchIdGet()") "\n\n:rtype: int\n" KX_RAISES_UNREACHABLE)
KX_METHOD(KestrixPort, ServerGet, kLocal, kPrivateDoc)
KX_TYPED(KestrixPort, MDLSet, kWait,
         "\n\nSets the port's MDL, the largest frame the port may send: sends \"Port.SetMDL\" and waits for the "
         "server's reply. The client neither checks nor keeps the value; the server refuses one above "
         "MDLMaximumGet." KX_EXAMPLE("port.MDLSet(1518)") "\n\n"
         ":param mdl: bytes, 0 to 4294967295 (a value above 2147483647 reaches the server as a negative "
         "number)\n:type mdl: int\n"
         ":raises ConfigError: when the server refuses the value\n" KX_RAISES_UNREACHABLE,
         void(UInt32))
KX_METHOD(KestrixPort, MDLGet, kWait,
          "\n\nReturns the port's MDL, the largest frame the port may send, in bytes; asked of the server on every "
          "call (\"Port.GetMDL\")." KX_EXAMPLE("mdl = port.MDLGet()") "\n\n:rtype: int\n" KX_RAISES_UNREACHABLE)
KX_METHOD(KestrixPort, MDLMaximumGet, kWait,
          "\n\nReturns the largest MDL the port accepts, in bytes; asked of the server on every call "
          "(\"Port.GetMaximumMDL\")." KX_EXAMPLE("largest = port.MDLMaximumGet()") "\n\n:rtype: int\n"
          KX_RAISES_UNREACHABLE)

// Layer slots and control
KX_METHOD(KestrixPort, Layer2EthIISet, kWait,
          "\n\nGives the port its layer 2, an Ethernet II configuration, and returns it; sends nothing (its "
          "MacSet sends the MAC address). A port has one layer 2 for its life."
          KX_EXAMPLE("ethernet = port.Layer2EthIISet()") "\n\n:rtype: EthernetConfiguration\n"
          ":raises ConfigError: when the port has a layer 2 already (\"Layer 2 already set\")\n")
KX_METHOD(KestrixPort, Layer2EthIIGet, kLocal,
          "\n\nReturns the port's layer 2; sends nothing." KX_EXAMPLE("ethernet = port.Layer2EthIIGet()")
          "\n\n:rtype: EthernetConfiguration\n:raises ConfigError: when the port has no layer 2 (\"Layer 2 not "
          "set\")\n")
KX_METHOD(KestrixPort, Layer3IPv4Set, kWait,
          "\n\nGives the port an IPv4 layer 3 and returns it: sends \"IPv4.AddIPv4Protocol\" and waits for the "
          "server's reply. Needs a layer 2; a port has one layer 3, IPv4 or IPv6, for its life."
          KX_EXAMPLE("ipv4 = port.Layer3IPv4Set()") "\n\n:rtype: IPv4Configuration\n"
          ":raises ConfigError: when the port has no layer 2 (\"Layer 2 not set\") or has a layer 3 already "
          "(\"Layer 3 already set\"); nothing is sent\n" KX_RAISES_UNREACHABLE)
KX_METHOD(KestrixPort, Layer3IPv4Get, kLocal,
          "\n\nReturns the port's IPv4 layer 3, or None when the port's layer 3 is IPv6; sends nothing."
          KX_EXAMPLE("ipv4 = port.Layer3IPv4Get()") "\n\n:rtype: IPv4Configuration\n"
          ":raises ConfigError: when the port has no layer 3 (\"Layer 3 not set\")\n")
KX_METHOD(KestrixPort, Layer3IPv6Set, kWait,
          "\n\nGives the port an IPv6 layer 3 and returns it: sends \"IPv6.AddIPv6Protocol\" and waits for the "
          "server's reply. Needs a layer 2; a port has one layer 3, IPv4 or IPv6, for its life."
          KX_EXAMPLE("ipv6 = port.Layer3IPv6Set()") "\n\n:rtype: IPv6Configuration\n"
          ":raises ConfigError: when the port has no layer 2 (\"Layer 2 not set\") or has a layer 3 already "
          "(\"Layer 3 already set\"); nothing is sent\n" KX_RAISES_UNREACHABLE)
KX_METHOD(KestrixPort, Layer3IPv6Get, kLocal,
          "\n\nReturns the port's IPv6 layer 3, or None when the port's layer 3 is IPv4; sends nothing."
          KX_EXAMPLE("ipv6 = port.Layer3IPv6Get()") "\n\n:rtype: IPv6Configuration\n"
          ":raises ConfigError: when the port has no layer 3 (\"Layer 3 not set\")\n")
KX_METHOD(KestrixPort, Start, kWait,
          "\n\nStarts the port on the server: sends \"Port.Start\" and waits for the server's reply. The port keeps "
          "no run state of its own." KX_EXAMPLE("port.Start()") "\n\n" KX_RAISES_UNREACHABLE)
KX_METHOD(KestrixPort, Stop, kWait,
          "\n\nStops the port on the server: sends \"Port.Stop\" and waits for the server's reply."
          KX_EXAMPLE("port.Stop()") "\n\n" KX_RAISES_UNREACHABLE)

// Child lists
KX_METHOD(KestrixPort, Layer25VlanAdd, kWait, kVlanAddDoc)
KX_METHOD(KestrixPort, Layer25VlanGet, kLocal,
          KX_DOC("Returns the port's VLAN tags, the bottom of the stack first, as a new list; sends nothing."
                     KX_EXAMPLE("tags = port.Layer25VlanGet()"),
                 "Layer25VlanList"))
KX_TYPED(KestrixPort, Layer25VlanRemove, kWait, kPrivateDoc, void(Removed<VLANTag>))
KX_METHOD(KestrixPort, Layer25PPPoEAdd, kWait, kPPPoEAddDoc)
KX_METHOD(KestrixPort, Layer25PPPoEGet, kLocal,
          KX_DOC("Returns the port's PPPoE clients, the bottom of the stack first, as a new list; sends nothing."
                     KX_EXAMPLE("clients = port.Layer25PPPoEGet()"),
                 "Layer25PPPoEList"))
KX_TYPED(KestrixPort, Layer25PPPoERemove, kWait, kPrivateDoc, void(Removed<API::PPPoEClient>))
KX_METHOD(KestrixPort, ProtocolHttpServerAdd, kWait,
          KX_PORT_ADD_DOC("an HTTP server", KX_PORT_SENDS_ONE("HTTP.Server.Create"),
                          KX_EXAMPLE("server = port.ProtocolHttpServerAdd()"), "HTTPServer"))
KX_METHOD(KestrixPort, ProtocolHttpServerGet, kLocal,
          KX_PORT_GET_DOC("HTTP servers", "servers = port.ProtocolHttpServerGet()", "HTTPServerList"))
KX_TYPED(KestrixPort, ProtocolHttpServerRemove, kWait,
         KX_PORT_REMOVE_DOC("an HTTP server", "\"HTTP.Server.Destroy\" is sent",
                            "port.ProtocolHttpServerRemove(server)", "server", "HTTPServer"),
         void(Removed<API::HTTPServer>))
KX_METHOD(KestrixPort, ProtocolHttpClientAdd, kWait,
          KX_PORT_ADD_DOC("an HTTP client", KX_PORT_SENDS_ONE("HTTP.Client.Create"),
                          "\n\nExample::\n\n    client = port.ProtocolHttpClientAdd()\n"
                          "    client.RemoteAddressSet(\"10.0.0.2\")",
                          "HTTPClient"))
KX_METHOD(KestrixPort, ProtocolHttpClientGet, kLocal,
          KX_PORT_GET_DOC("HTTP clients", "clients = port.ProtocolHttpClientGet()", "HTTPClientList"))
KX_TYPED(KestrixPort, ProtocolHttpClientRemove, kWait,
         KX_PORT_REMOVE_DOC("an HTTP client", "\"HTTP.Client.Destroy\" is sent",
                            "port.ProtocolHttpClientRemove(client)", "client", "HTTPClient"),
         void(Removed<API::HTTPClient>))
KX_METHOD(KestrixPort, TxStreamAdd, kWait,
          KX_PORT_ADD_DOC("a transmit stream", KX_PORT_SENDS_ONE("Stream.Create"),
                          "\n\nExample::\n\n    stream = port.TxStreamAdd()\n    frame = stream.FrameAdd()",
                          "Stream"))
KX_METHOD(KestrixPort, TxStreamGet, kLocal,
          KX_PORT_GET_DOC("transmit streams", "streams = port.TxStreamGet()", "StreamList"))
KX_TYPED(KestrixPort, TxStreamRemove, kWait,
         KX_PORT_REMOVE_DOC("a transmit stream with its frames", "\"Stream.Destroy\" is sent",
                            "port.TxStreamRemove(stream)", "stream", "Stream"),
         void(Removed<API::Stream>))
KX_METHOD(KestrixPort, RxOutOfSequenceBasicAdd, kWait,
          KX_PORT_ADD_DOC("an out-of-sequence receiver",
                          KX_PORT_SENDS("\"OutOfSequence.Create\", \"OutOfSequence.SetFilter\" with an empty "
                                        "filter and \"OutOfSequence.ClearCounters\""),
                          KX_EXAMPLE("receiver = port.RxOutOfSequenceBasicAdd()"), "OutOfSequence"))
KX_METHOD(KestrixPort, RxOutOfSequenceBasicGet, kLocal,
          KX_PORT_GET_DOC("out-of-sequence receivers", "receivers = port.RxOutOfSequenceBasicGet()",
                          "OutOfSequenceList"))
KX_TYPED(KestrixPort, RxOutOfSequenceBasicRemove, kWait,
         KX_PORT_REMOVE_DOC("an out-of-sequence receiver", "\"OutOfSequence.Destroy\" is sent",
                            "port.RxOutOfSequenceBasicRemove(receiver)", "receiver", "OutOfSequence"),
         void(Removed<API::OutOfSequence>))
KX_METHOD(KestrixPort, RxTriggerBasicAdd, kWait,
          KX_PORT_ADD_DOC("a basic trigger",
                          KX_PORT_SENDS("\"Trigger.CreateBasic\", \"Trigger.SetFilter\" with an empty filter and "
                                        "\"Trigger.ClearCounters\""),
                          KX_EXAMPLE("trigger = port.RxTriggerBasicAdd()"), "TriggerBasic"))
KX_METHOD(KestrixPort, RxTriggerBasicGet, kLocal,
          KX_PORT_GET_DOC("basic triggers", "triggers = port.RxTriggerBasicGet()", "TriggerBasicList"))
KX_TYPED(KestrixPort, RxTriggerBasicRemove, kWait,
         KX_PORT_REMOVE_DOC("a basic trigger", "\"Trigger.Destroy\" is sent", "port.RxTriggerBasicRemove(trigger)",
                            "trigger", "TriggerBasic"),
         void(Removed<API::TriggerBasic>))
KX_METHOD(KestrixPort, RxTriggerSizeDistributionAdd, kWait,
          KX_PORT_ADD_DOC("a frame-size distribution trigger",
                          KX_PORT_SENDS("\"SizeDistribution.Create\" and \"SizeDistribution.SetFilter\" with an "
                                        "empty filter"),
                          KX_EXAMPLE("trigger = port.RxTriggerSizeDistributionAdd()"), "TriggerSizeDistribution"))
KX_METHOD(KestrixPort, RxTriggerSizeDistributionGet, kLocal,
          KX_PORT_GET_DOC("frame-size distribution triggers", "triggers = port.RxTriggerSizeDistributionGet()",
                          "TriggerSizeDistributionList"))
KX_TYPED(KestrixPort, RxTriggerSizeDistributionRemove, kWait,
         KX_PORT_REMOVE_DOC("a frame-size distribution trigger", "\"SizeDistribution.Destroy\" is sent",
                            "port.RxTriggerSizeDistributionRemove(trigger)", "trigger", "TriggerSizeDistribution"),
         void(Removed<API::TriggerSizeDistribution>))
KX_METHOD(KestrixPort, RxLatencyBasicAdd, kWait,
          KX_PORT_ADD_DOC("a basic latency receiver",
                          KX_PORT_SENDS("\"Latency.Basic.Create\", \"Latency.Basic.SetFilter\" with an empty "
                                        "filter and \"Latency.Basic.ClearCounters\""),
                          KX_EXAMPLE("receiver = port.RxLatencyBasicAdd()"), "LatencyBasic"))
KX_METHOD(KestrixPort, RxLatencyBasicGet, kLocal,
          KX_PORT_GET_DOC("basic latency receivers", "receivers = port.RxLatencyBasicGet()", "LatencyBasicList"))
KX_TYPED(KestrixPort, RxLatencyBasicRemove, kWait,
         KX_PORT_REMOVE_DOC("a basic latency receiver", "\"Latency.Basic.Destroy\" is sent",
                            "port.RxLatencyBasicRemove(receiver)", "receiver", "LatencyBasic"),
         void(Removed<API::LatencyBasic>))
KX_METHOD(KestrixPort, RxLatencyDistributionAdd, kWait,
          KX_PORT_ADD_DOC("a latency distribution receiver",
                          KX_PORT_SENDS("\"Latency.Tracker.Create\", \"Latency.Tracker.GetRange\" and "
                                        "\"Latency.Tracker.SetFilter\" with an empty filter"),
                          KX_EXAMPLE("receiver = port.RxLatencyDistributionAdd()"), "LatencyDistribution"))
KX_METHOD(KestrixPort, RxLatencyDistributionGet, kLocal,
          KX_PORT_GET_DOC("latency distribution receivers", "receivers = port.RxLatencyDistributionGet()",
                          "LatencyDistributionList"))
KX_TYPED(KestrixPort, RxLatencyDistributionRemove, kWait,
         KX_PORT_REMOVE_DOC("a latency distribution receiver", "\"Latency.Tracker.Destroy\" is sent",
                            "port.RxLatencyDistributionRemove(receiver)", "receiver", "LatencyDistribution"),
         void(Removed<API::LatencyDistribution>))

// Counters (port/results)
KX_METHOD(KestrixPort, ResultGet, kWait,
          KX_DOC("Returns the port's receive counters. The first call reads them from the server "
                 "(\"Port.GetCounters\", waiting for the reply); later calls return the same snapshot without "
                 "asking again: its Refresh, or Kestrix.ResultsRefresh, reads the newest counters."
                     KX_EXAMPLE("snapshot = port.ResultGet()"),
                 "KestrixPortResultSnapshot") KX_RAISES_UNREACHABLE)
KX_METHOD(KestrixPort, ResultHistoryGet, kWait,
          KX_DOC("Returns the history of the port's receive counters. The first call fetches its samples "
                 "(\"Port.GetHistoryCounters\", waiting for the reply); later calls return the same history "
                 "without asking again." KX_EXAMPLE("history = port.ResultHistoryGet()"),
                 "KestrixPortResultHistory") KX_RAISES_UNREACHABLE)
KX_METHOD(KestrixPort, ResultClear, kWait,
          "\n\nClears the port's receive counters: the history and the snapshot that exist are cleared on the "
          "client (samples and records obtained before become unusable), then \"Port.ResetCounters\" is sent and "
          "the server's reply awaited." KX_EXAMPLE("port.ResultClear()") "\n\n" KX_RAISES_UNREACHABLE)

// Capabilities
KX_METHOD(KestrixPort, CapabilityListGet, kWait,
          KX_DOC("Returns the port's capabilities, the features its server supports for it. The first capability "
                 "query of a port builds them: from the server's answer to \"Port.CapabilitiesGet\" when it offers "
                 "that command, completed by defaults that follow from the server's version and series, which are "
                 "asked of the server if not known yet. They are kept for the port's life: later queries send "
                 "nothing." KX_EXAMPLE("names = [c.NameGet() for c in port.CapabilityListGet()]"),
                 "CapabilityList") KX_RAISES_UNREACHABLE)
KX_METHOD(KestrixPort, CapabilityGetByName, kWait,
          "\n\nReturns the port's capability of that name, compared exactly (case counts). Builds the "
          "capabilities first as CapabilityListGet does." KX_EXAMPLE("depth = port.CapabilityGetByName("
                                                                     "\"Vlan.Stacking\").ValueGet().IntegerGet()")
          "\n\n:param name: the capability's name, for example \"IPv4\"\n:type name: str\n:rtype: Capability\n"
          ":raises ConfigError: when the port has no capability of that name (\"Capability <name> is not "
          "available!\")\n" KX_RAISES_UNREACHABLE)
KX_METHOD(KestrixPort, CapabilityIsSupported, kWait,
          "\n\nReturns whether the port has the capability of that name (compared exactly) and its value counts "
          "as supported: a true flag, a number above 0 or a text that is not empty. An unknown name gives False. "
          "Builds the capabilities first as CapabilityListGet does."
          KX_EXAMPLE("if port.CapabilityIsSupported(\"IPv6\"): ipv6 = port.Layer3IPv6Set()")
          "\n\n:param name: the capability's name, for example \"IPv6\"\n:type name: str\n:rtype: bool\n"
          KX_RAISES_UNREACHABLE)

// Ethernet
KX_METHOD(EthernetConfiguration, MacSet, kWait,
          "\n\nSets the port's MAC address: sends \"Port.SetMAC\" with the text unchanged and waits for the server's "
          "reply; the text is kept once the server accepted it. The client does not check it (see "
          "IsValidMacAddress)." KX_EXAMPLE("ethernet.MacSet(\"00:11:22:33:44:55\")") "\n\n"
          ":param address: the MAC address, for example \"00:11:22:33:44:55\"\n:type address: str\n"
          ":raises ConfigError: when the server refuses the address (\"Bad MAC address\"); the kept address stays\n"
          KX_RAISES_UNREACHABLE)
KX_METHOD(EthernetConfiguration, MacGet, kLocal,
          KX_DOC("Returns the MAC address the server last accepted through MacSet, as given; empty before. Sends "
                 "nothing." KX_EXAMPLE("address = ethernet.MacGet()"),
                 "str"))
KX_METHOD(EthernetConfiguration, TypeSet, kLocal,
          "\n\nSets the Ethernet encoding, kept on the client only: sends nothing. The value is not checked."
          KX_EXAMPLE("ethernet.TypeSet(kestrix.EthernetEncoding_SNAP)") "\n\n"
          ":param encoding: EthernetEncoding_SNAP (0) or EthernetEncoding_DIX (1)\n:type encoding: int\n")
KX_METHOD(EthernetConfiguration, TypeGet, kLocal,
          KX_DOC("Returns the Ethernet encoding: EthernetEncoding_DIX (1) until TypeSet, else the value it set. "
                 "Sends nothing." KX_EXAMPLE("encoding = ethernet.TypeGet()"),
                 "int"))
KX_METHOD(EthernetConfiguration, IsValidMacAddress, kLocal,
          "\n\nReturns whether a text is a MAC address in one of three forms: six groups of one or two hexadecimal "
          "digits separated by \":\", \".\" or \"-\"; three groups of four digits so separated; or twelve digits "
          "without separator. The digits may be of either case. Takes no configuration; sends nothing."
          KX_EXAMPLE("kestrix.EthernetConfiguration.IsValidMacAddress(\"00:11:22:33:44:55\")")
          "\n\n:param address: the text\n:type address: str\n:rtype: bool\n")
KX_ROW(ConvertEthernetEncodingToString, kLocal, nullptr, &API::ConvertEthernetEncodingToString)
KX_ROW(ParseEthernetEncoding, kLocal, nullptr, &API::ParseEthernetEncoding)

// VLAN tag. A server that stacks tags (it offers "VLAN.GetCount") is asked
// with the ...ByIndex commands carrying the tag's place in the stack.
#define KX_VLAN_GET_DOC(Text, Cmd, Code, RType)                                                                      \
    KX_DOC(Text " The first call asks the server (\"VLAN.Get" Cmd "ByIndex\" on a server that stacks tags, else "    \
           "\"VLAN.Get" Cmd "\") and waits for the reply; later calls, and calls after a set, answer from the value " \
           "kept." KX_EXAMPLE(Code),                                                                                 \
           RType) KX_RAISES_UNREACHABLE
#define KX_VLAN_SET_DOC(Text, Cmd, Code, Param, Meaning, Type)                                                   \
    "\n\n" Text "\n\nSends \"VLAN.Set" Cmd "ByIndex\" on a server that stacks tags, else \"VLAN.Set" Cmd "\", "     \
    "and waits for the server's reply; the value is kept once the server accepted it. The client does not check " \
    "it." KX_EXAMPLE(Code) "\n\n:param " Param ": " Meaning "\n:type " Param ": " Type "\n" KX_RAISES_UNREACHABLE
KX_METHOD(VLANTag, IDGet, kWait,
          KX_VLAN_GET_DOC("Returns the VLAN identifier, 0 to 4095; a new tag has 0.", "Id", "vid = tag.IDGet()", "int"))
KX_TYPED(VLANTag, IDSet, kWait,
         KX_VLAN_SET_DOC("Sets the VLAN identifier of the tag.", "Id", "tag.IDSet(100)", "id",
                         "the identifier, 0 to 4095 (0 and 4095 are reserved)", "int"),
         void(Int32))
KX_METHOD(VLANTag, PriorityGet, kWait,
          KX_VLAN_GET_DOC("Returns the priority (IEEE 802.1p), 0 to 7; a new tag has 0.", "Priority",
                          "priority = tag.PriorityGet()", "int"))
KX_TYPED(VLANTag, PrioritySet, kWait,
         KX_VLAN_SET_DOC("Sets the priority of the tag.", "Priority", "tag.PrioritySet(5)", "priority",
                         "0 to 7", "int"),
         void(Int32))
KX_METHOD(VLANTag, DropEligibleGet, kWait,
          KX_VLAN_GET_DOC("Returns the drop-eligible indicator; a new tag has it off.", "DropEligible",
                          "eligible = tag.DropEligibleGet()", "bool"))
KX_METHOD(VLANTag, DropEligibleSet, kWait,
          KX_VLAN_SET_DOC("Sets the drop-eligible indicator of the tag.", "DropEligible", "tag.DropEligibleSet(True)",
                          "enable", "True to mark the frames drop-eligible", "bool"))
KX_METHOD(VLANTag, ProtocolIDGet, kWait,
          KX_DOC("Returns the protocol identifier (TPID), for example 33024 (0x8100) on the innermost tag and 34984 "
                 "(0x88a8) on the others. On a server that stacks tags it is asked on every call "
                 "(\"VLAN.GetProtocolIdByIndex\", waiting for the reply); otherwise it is kept on the client "
                 "only, 33024 until set, and nothing is sent." KX_EXAMPLE("tpid = tag.ProtocolIDGet()"),
                 "int") KX_RAISES_UNREACHABLE)
KX_TYPED(VLANTag, ProtocolIDSet, kWait,
         "\n\nSets the protocol identifier (TPID) of the tag. On a server that stacks tags sends "
         "\"VLAN.SetProtocolIdByIndex\" and waits for the reply; otherwise the value is kept on the client only "
         "and nothing is sent. The client does not check it." KX_EXAMPLE("tag.ProtocolIDSet(0x88a8)") "\n\n"
         ":param id: the identifier, 0 to 65535\n:type id: int\n" KX_RAISES_UNREACHABLE,
         void(Int32))
#undef KX_VLAN_SET_DOC
#undef KX_VLAN_GET_DOC
