// api/l3: the IPv4 and IPv6 configurations of a port (set through the
// port's layer-3 rows). Objects handed out are borrowed: the port owns the
// configuration. The rows of the configurations' protocol getters are in
// the protocol's binding source (icmp.cpp, dhcp.cpp, igmp.cpp, mld.cpp).
#include "api/l3/IPv4Configuration.h"
#include "api/l3/IPv6Configuration.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;

// Both configurations are declared under API::Layer3Configuration and have no constructor row, so
// Python reaches them only through the port. Every row in this file is kWait, even the getters;
// IpGet and NetmaskGet describe the value as the server has it, and NetmaskGet asks on every call.
// The protocol getters of these classes differ: IPv4Configuration.ProtocolIcmpGet is kLocal, while
// ProtocolIgmpGet is kWait.
KX_CLASS(IPv4Configuration, API::IPv4Configuration, API::Layer3Configuration)
KX_CLASS(IPv6Configuration, API::IPv6Configuration, API::Layer3Configuration)

// IPv4 configuration
KX_METHOD(IPv4Configuration, IpSet, kWait,
          "\n\nSets the port's IPv4 address. The slash notation (for example 10.1.1.2/24) sets the address "
          "and the netmask at once.\n\n:param address: the address, optionally with \"/\" and a prefix length\n"
          ":type address: str\n:raises ConfigError: for an invalid address\n")
KX_METHOD(IPv4Configuration, IpGet, kWait, KX_DOC("The port's IPv4 address, as the server has it.", "str"))
KX_METHOD(IPv4Configuration, NetmaskSet, kWait,
          "\n\nSets the port's IPv4 netmask: sends \"IPv4.SetNetmask\" with the text unchanged and waits for the "
          "server's reply. The client does not check it." KX_EXAMPLE("ipv4.NetmaskSet(\"255.255.255.0\")")
          "\n\n:param netmask: the netmask in dotted-decimal form\n:type netmask: str\n"
          ":raises ConfigError: when the server refuses the netmask\n" KX_RAISES_UNREACHABLE)
KX_METHOD(IPv4Configuration, NetmaskGet, kWait,
          KX_DOC("Returns the port's IPv4 netmask as the server has it, asked on every call (\"IPv4.GetNetmask\")."
                     KX_EXAMPLE("netmask = ipv4.NetmaskGet()"),
                 "str") KX_RAISES_UNREACHABLE)
KX_METHOD(IPv4Configuration, GatewaySet, kWait,
          "\n\nSets the default gateway.\n\n:param gateway: an IPv4 address\n:type gateway: str\n"
          ":raises ConfigError: for an invalid address\n")
KX_METHOD(IPv4Configuration, GatewayGet, kWait, KX_DOC("The default gateway.", "str"))
KX_METHOD(IPv4Configuration, Resolve, kWait,
          "\n\nThe MAC address of an IPv4 address; the server's ARP cache of the port is searched first.\n\n"
          ":param address: an IPv4 address\n:type address: str\n:rtype: str\n"
          ":raises ConfigError: for an unusable address\n:raises AddressResolutionFailed: when unresolved\n")
KX_METHOD(IPv4Configuration, ResolveAsync, kWait,
          "\n\nStarts Resolve without waiting; Resolve with the same address collects the answer.\n\n"
          ":param address: an IPv4 address\n:type address: str\n")
KX_METHOD(IPv4Configuration, ProtocolArp, kWait,
          "\n\nThe MAC address of an IPv4 address by an ARP request, without the cache.\n\n"
          ":param address: an IPv4 address\n:type address: str\n:rtype: str\n"
          ":raises ConfigError: for an unusable address\n:raises AddressResolutionFailed: when unresolved\n")
KX_METHOD(IPv4Configuration, ProtocolArpAsync, kWait,
          "\n\nStarts ProtocolArp without waiting; ProtocolArp with the same address collects the answer.\n\n"
          ":param address: an IPv4 address\n:type address: str\n")
KX_METHOD(IPv4Configuration, ProtocolGratuitousArpRequest, kWait,
          "\n\nAnnounces the port's layer-2 and layer-3 addresses to the network; preferred over the reply.\n")
KX_METHOD(IPv4Configuration, ProtocolGratuitousArpReply, kWait,
          "\n\nAnnounces the port's layer-2 and layer-3 addresses to the network with a gratuitous ARP reply: sends "
          "\"IPv4.SendGratuitousARPReply\" and waits for the server's reply; the server sends the packet on the "
          "port. ProtocolGratuitousArpRequest is preferred." KX_EXAMPLE("ipv4.ProtocolGratuitousArpReply()")
          "\n\n:raises ConfigError: when the server refuses to send it\n"
          KX_RAISES_UNREACHABLE)

// IPv6 configuration
KX_METHOD(IPv6Configuration, IpManualAdd, kWait,
          "\n\nAdds a manual address in any IPv6 notation. A prefix length after a slash can be a number "
          "between 0 and 128; without one the default length 64 is taken. The prefix derived from the "
          "address also becomes an on-link prefix.\n\n:param address: the address\n:type address: str\n")
KX_METHOD(IPv6Configuration, IpManualRemove, kWait,
          "\n\nRemoves a manual address, given without a prefix-length suffix; an address that was not added "
          "manually is left alone.\n\n:param address: the address\n:type address: str\n")
KX_METHOD(IPv6Configuration, IpManualClear, kWait, "\n\nRemoves all manually added addresses.\n")
KX_METHOD(IPv6Configuration, IpManualGet, kWait,
          KX_DOC("The manual addresses in the full, uncompressed notation with their prefix length appended.",
                 "StringList"))
KX_METHOD(IPv6Configuration, IpStatelessGet, kWait,
          KX_DOC("The autoconfigured addresses in the full notation with their prefix length appended.",
                 "StringList"))
KX_METHOD(IPv6Configuration, IpDhcpGet, kWait,
          KX_DOC("The DHCPv6 addresses in the full notation with their prefix length appended.", "StringList"))
KX_METHOD(IPv6Configuration, IpLinkLocalGet, kWait,
          KX_DOC("The fe80::/64 prefix with the modified EUI-64 of the port's MAC address, uncompressed, "
                 "without the \"/64\" suffix.",
                 "str"))
KX_METHOD(IPv6Configuration, GatewayManualSet, kWait,
          "\n\nSets the gateway.\n\n:param gateway: an IPv6 address\n:type gateway: str\n"
          ":raises ConfigError: for an invalid address, or one of the port's own addresses (a server-side "
          "error)\n")
KX_METHOD(IPv6Configuration, GatewaySet, kWait,
          "\n\nDeprecated: use GatewayManualSet.\n\n:param gateway: an IPv6 address\n:type gateway: str\n"
          ":raises ConfigError: for an invalid address, or one of the port's own addresses (a server-side "
          "error)\n")
KX_METHOD(IPv6Configuration, GatewayManualGet, kWait, KX_DOC("The manually configured gateway.", "str"))
KX_METHOD(IPv6Configuration, GatewayGet, kWait, "\n\nDeprecated: use GatewayManualGet.\n\n:rtype: str\n")
KX_METHOD(IPv6Configuration, GatewayAdvertisedGet, kWait,
          "\n\nThe current (preferred) gateway, set manually or found through DHCP or stateless "
          "autoconfiguration; a manually set gateway stays preferred; the null address \"::\" when none was "
          "found.\n\n:rtype: StringList\n")
KX_METHOD(IPv6Configuration, StatelessAutoconfiguration, kWait,
          "\n\nRuns stateless address autoconfiguration; without a router advertisement no address is added.\n")
KX_METHOD(IPv6Configuration, StatelessAutoconfigurationAsync, kWait,
          "\n\nStarts stateless address autoconfiguration. This method returns immediately.\n\n"
          "StatelessAutoconfiguration afterwards waits and rethrows the server's error.\n")
KX_METHOD(IPv6Configuration, NeighborDiscovery, kWait,
          "\n\nThe MAC address of an IPv6 address by neighbour discovery.\n\n:param address: an IPv6 address\n"
          ":type address: str\n:rtype: str\n:raises AddressResolutionFailed: when nobody answers\n")
KX_METHOD(IPv6Configuration, Resolve, kWait,
          "\n\nThe MAC address of an IPv6 address, from the neighbour cache or by neighbour discovery.\n\n"
          ":param address: an IPv6 address\n:type address: str\n:rtype: str\n"
          ":raises AddressResolutionFailed: when the address is not cached and nobody answers\n")
KX_METHOD(IPv6Configuration, SelectSourceAddressFor, kWait,
          "\n\nThe source address the server selects for a destination, by the rules of RFC 6724, section 5.\n\n"
          ":param destination: an IPv6 address\n:type destination: str\n:rtype: str\n")
