// One network interface of a wireless endpoint, and its Wi-Fi links, as
// the endpoint last reported them.
//
// Local objects: no remote id, no command. The owner (the endpoint's
// NetworkInfo or a monitor sample) builds an interface from a legacy
// Interface record or an InterfaceExt record, wraps it in its child handle
// and brings it up to date in place with the matching Update. Values an
// endpoint does not have read as markers: -1 for rates and channels, -127
// for an RSSI, "00:00:00:00:00:00" for a MAC address or BSSID.
//
// An extended Update replaces every link: links obtained before it are
// deleted by it. One thread at a time; getters never fail.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/core/Proxy.h"
#include "api/rendezvous/EndpointEnumerations.h"
#include "communication/MobileDeviceNetworkTypes.h"

namespace API {

// "Unknown", "Loopback", "Ethernet", "WiFi"; "unknown" for other values.
std::ostream& operator<<(std::ostream& os, NetworkInterfaceType type);
// 100 Loopback, 200 Ethernet, 300 WiFi, any other code Unknown.
NetworkInterfaceType NetworkInterfaceTypeFromWire(std::int32_t code);

// The nominal band of a link; a wire value other than 2400, 5000, 6000 or
// 60000 (MHz) is Unknown.
enum class WiFiBand : int32_t { Unknown = 0, Band_2_4_GHz = 1, Band_5_GHz = 2, Band_6_GHz = 3, Band_60_GHz = 4 };
// "2.4 GHz", "5 GHz", "6 GHz", "60 GHz"; "Unknown" for any other value.
std::ostream& operator<<(std::ostream& os, WiFiBand band);
WiFiBand WiFiBandFromWire(long long megahertz);

// The wire value plus one for wire values 0 ... 3; any other is Unknown.
enum class WiFiLinkState : int32_t { Unknown = 0, Invalid = 1, Unassociated = 2, Idle = 3, Active = 4 };
// "Invalid", "Unassociated", "Idle", "Active"; "Unknown" for any other value.
std::ostream& operator<<(std::ostream& os, WiFiLinkState state);
WiFiLinkState WiFiLinkStateFromWire(long long code);

// One link of a Wi-Fi interface; link id 0 is a connection without
// multi-link operation. Immutable; owned by its interface.
class WiFiLink : public AbstractObject, public proxy::Proxiable<WiFiLink> {
public:
    // std::out_of_range "map::at" when an entry of the record is missing;
    // nothing is built then.
    WiFiLink(AbstractObject& parent, const Orvanta::Communication::MobileDevice::WifiLink& record);
    ~WiFiLink() override;

    // Registers "LinkId", "AP Mac", "STA Mac", "RSSI", "Channel",
    // "Frequency", "Frequency Band", "Rx Link Speed", "Tx Link Speed",
    // "State".
    bool Initialize() override;
    bool Finalize() override;

    long long LinkIdGet() const { return linkId_; }
    std::string ApMacGet() const { return apMac_; }
    std::string StaMacGet() const { return staMac_; }
    // dBm.
    long long RssiGet() const { return rssi_; }
    long long ChannelGet() const { return channel_; }
    // Hz.
    long long FrequencyGet() const { return frequency_; }
    // bit/s.
    long long RxLinkSpeedGet() const { return rxLinkSpeed_; }
    long long TxLinkSpeedGet() const { return txLinkSpeed_; }
    WiFiBand FrequencyBandGet() const { return band_; }
    WiFiLinkState StateGet() const { return state_; }

private:
    long long linkId_;
    std::string apMac_;
    std::string staMac_;
    long long rssi_;
    long long channel_;
    long long frequency_;
    long long rxLinkSpeed_;
    long long txLinkSpeed_;
    WiFiBand band_;
    WiFiLinkState state_;
};

class NetworkInterface : public AbstractObject, public proxy::Proxiable<NetworkInterface> {
public:
    using InterfaceExt = Orvanta::Communication::MobileDevice::InterfaceExt;

    // From a legacy record: type Unknown, no SSID, BSSID
    // "00:00:00:00:00:00", RSSI -127, rates and channel -1, no links; no
    // legacy Update changes these.
    NetworkInterface(AbstractObject& parent, std::string name, std::string displayName, std::string mac,
                     std::vector<std::string> ipv4, std::vector<std::string> ipv6LinkLocal,
                     std::vector<std::string> ipv6Global);
    // From an extended record, with one link per link record. std::out_of_range
    // "map::at" when text entry 100 or 101 or an entry of a link is missing;
    // links built so far are released and nothing is built then. An absent
    // integer entry reads -1.
    NetworkInterface(AbstractObject& parent, const InterfaceExt& record);
    ~NetworkInterface() override;

    // Registers "Type", "Name", "Displayname", "Mac", "IPv4", "IPv6 LinkLocal",
    // "IPv6 Global", "WiFi SSID", "WiFi BSSID", "WiFi Rssi", "WiFi Transmit
    // speed", "WiFi Receive speed", "WiFi Channel", "Speed".
    bool Initialize() override;
    bool Finalize() override;

    // Replaces the name, display name, MAC address and address lists.
    void Update(std::string name, std::string displayName, std::string mac, std::vector<std::string> ipv4,
                std::vector<std::string> ipv6LinkLocal, std::vector<std::string> ipv6Global);
    // Replaces every value (an absent RSSI reads -127 here) and every link.
    // std::out_of_range "map::at" as the constructor; what was replaced
    // before the failure stays replaced.
    void Update(const InterfaceExt& record);

    NetworkInterfaceType TypeGet() const { return type_; }
    std::string NameGet() const { return name_; }
    std::string DisplayNameGet() const { return displayName_; }
    std::string MacGet() const { return mac_; }
    std::vector<std::string> IPv4Get() const { return ipv4_; }
    std::vector<std::string> IPv6LinkLocalGet() const { return ipv6LinkLocal_; }
    std::vector<std::string> IPv6GlobalGet() const { return ipv6Global_; }
    std::string WiFiSsidGet() const { return ssid_; }
    std::string WiFiBssidGet() const { return bssid_; }
    // dBm.
    long long WiFiRssiGet() const { return rssi_; }
    // bit/s.
    long long WiFiTxRateGet() const { return txRate_; }
    long long WiFiRxRateGet() const { return rxRate_; }
    long long WiFiChannelGet() const { return channel_; }
    // The transmit rate, for every type of interface.
    long long SpeedGet() const { return txRate_; }
    // The links of the last extended record, owned by this interface.
    std::vector<WiFiLink*> WiFiLinkGet() const { return links_.Objects(); }

private:
    // Type, texts, lists and Wi-Fi values from the record; `absentRssi`
    // for a record without an RSSI entry.
    void TakeValues(const InterfaceExt& record, long long absentRssi);
    void BuildLinks(const InterfaceExt& record);

    NetworkInterfaceType type_ = NetworkInterfaceType::Unknown;
    std::string name_;
    std::string displayName_;
    std::string mac_;
    std::vector<std::string> ipv4_;
    std::vector<std::string> ipv6LinkLocal_;
    std::vector<std::string> ipv6Global_;
    std::string ssid_;
    std::string bssid_ = "00:00:00:00:00:00";
    long long rssi_ = -127;
    long long txRate_ = -1;
    long long rxRate_ = -1;
    long long channel_ = -1;
    ChildObjects<WiFiLink> links_;
};

// The address texts joined by ", ".
std::string JoinAddresses(const std::vector<std::string>& addresses);

// Finds the first interface of `interfaces` named `name` (exact bytes).
NetworkInterface* InterfaceNamed(const ChildObjects<NetworkInterface>& interfaces, const std::string& name);

}  // namespace API
