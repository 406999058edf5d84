/*
 * Turns the endpoint's interface records into NetworkInterface objects with WiFiLink children, and
 * maps wire codes to the enumerations and the texts they print. Legacy callers pass six plain
 * fields. Extended records go through TakeValues, which also reads the Wi-Fi strings and integers,
 * and through BuildLinks, which makes one WiFiLink per listed link. InterfaceNamed is the name
 * lookup every owner uses to update an interface in place instead of adding another.
 */
#include "api/netinfo/NetworkInterface.h"

#include <utility>

namespace API {

namespace MobileDevice = Orvanta::Communication::MobileDevice;

namespace {

const char* const kWiFiBandTexts[] = {"Unknown", "2.4 GHz", "5 GHz", "6 GHz", "60 GHz"};
const char* const kWiFiLinkStateTexts[] = {"Unknown", "Invalid", "Unassociated", "Idle", "Active"};

// Returns the entry for key, or absent when the map has none; used for the Wi-Fi integers a record
// may leave out.
template <class Map, class Key>
long long IntEntryOr(const Map& map, Key key, long long absent) {
    const auto found = map.find(key);
    return found == map.end() ? absent : found->second;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, NetworkInterfaceType type) { return os << NetworkInterfaceTypeToString(type); }

NetworkInterfaceType NetworkInterfaceTypeFromWire(std::int32_t code) {
    switch (code) {
        case MobileDevice::InterfaceExt::Loopback: return NetworkInterfaceType::Loopback;
        case MobileDevice::InterfaceExt::Ethernet: return NetworkInterfaceType::Ethernet;
        case MobileDevice::InterfaceExt::WiFi: return NetworkInterfaceType::WiFi;
        // Any other code maps to Unknown rather than throwing.
        default: return NetworkInterfaceType::Unknown;
    }
}

std::ostream& operator<<(std::ostream& os, WiFiBand band) {
    const auto value = static_cast<std::int32_t>(band);
    // Values outside 1..4 print text index 0, so an out-of-range band prints "Unknown" instead of
    // reading past the table.
    return os << kWiFiBandTexts[value >= 1 && value <= 4 ? value : 0];
}

WiFiBand WiFiBandFromWire(long long megahertz) {
    // Matched exactly in MHz: 5180 falls to the default and gives Unknown.
    switch (megahertz) {
        case 2400: return WiFiBand::Band_2_4_GHz;
        case 5000: return WiFiBand::Band_5_GHz;
        case 6000: return WiFiBand::Band_6_GHz;
        case 60000: return WiFiBand::Band_60_GHz;
        default: return WiFiBand::Unknown;
    }
}

std::ostream& operator<<(std::ostream& os, WiFiLinkState state) {
    const auto value = static_cast<std::int32_t>(state);
    return os << kWiFiLinkStateTexts[value >= 1 && value <= 4 ? value : 0];
}

WiFiLinkState WiFiLinkStateFromWire(long long code) {
    // Wire codes 0..3 move up by one, so code 2 becomes the value 3, which prints "Idle". Any
    // other code gives Unknown.
    return code >= 0 && code <= 3 ? static_cast<WiFiLinkState>(code + 1) : WiFiLinkState::Unknown;
}

// Joins with ", ": {"a", "b"} gives "a, b", and an empty list gives an empty string.
std::string JoinAddresses(const std::vector<std::string>& addresses) {
    std::string text;
    bool first = true;
    for (const std::string& address : addresses) {
        if (!first) text += ", ";
        text += address;
        first = false;
    }
    return text;
}

NetworkInterface* InterfaceNamed(const ChildObjects<NetworkInterface>& interfaces, const std::string& name) {
    // Linear scan in creation order where the first match wins. An empty name is a valid key, and
    // nullptr tells the caller to add a new interface.
    for (const ChildObject<NetworkInterface>& handle : interfaces) {
        if (handle->NameGet() == name) return handle.Get();
    }
    return nullptr;
}

// ---- WiFiLink ----------------------------------------------------------------

WiFiLink::WiFiLink(AbstractObject& parent, const MobileDevice::WifiLink& record)
    : AbstractObject(parent, "NetworkInterface.WiFiLink"),
      linkId_(record.id),
      apMac_(record.stringValues.at(MobileDevice::WifiLink::ApMac)),
      staMac_(record.stringValues.at(MobileDevice::WifiLink::StaMac)),
      rssi_(record.intValues.at(MobileDevice::WifiLink::Rssi)),
      channel_(record.intValues.at(MobileDevice::WifiLink::Channel)),
      frequency_(record.intValues.at(MobileDevice::WifiLink::Frequency)),
      rxLinkSpeed_(record.intValues.at(MobileDevice::WifiLink::RxLinkSpeed)),
      txLinkSpeed_(record.intValues.at(MobileDevice::WifiLink::TxLinkSpeed)),
      band_(WiFiBandFromWire(record.intValues.at(MobileDevice::WifiLink::Band))),
      state_(WiFiLinkStateFromWire(record.intValues.at(MobileDevice::WifiLink::State))) {}

WiFiLink::~WiFiLink() = default;

// These attributes read values taken at construction. A link is never updated, only replaced when
// its interface updates.
bool WiFiLink::Initialize() {
    RegisterAttribute("LinkId", &WiFiLink::LinkIdGet);
    RegisterAttribute("AP Mac", &WiFiLink::ApMacGet);
    RegisterAttribute("STA Mac", &WiFiLink::StaMacGet);
    RegisterAttribute("RSSI", &WiFiLink::RssiGet);
    RegisterAttribute("Channel", &WiFiLink::ChannelGet);
    RegisterAttribute("Frequency", &WiFiLink::FrequencyGet);
    RegisterAttribute("Frequency Band", &WiFiLink::FrequencyBandGet);
    RegisterAttribute("Rx Link Speed", &WiFiLink::RxLinkSpeedGet);
    RegisterAttribute("Tx Link Speed", &WiFiLink::TxLinkSpeedGet);
    RegisterAttribute("State", &WiFiLink::StateGet);
    return AbstractObject::Initialize();
}

bool WiFiLink::Finalize() { return AbstractObject::Finalize(); }

// ---- NetworkInterface ------------------------------------------------------------

NetworkInterface::NetworkInterface(AbstractObject& parent, std::string name, std::string displayName, std::string mac,
                                   std::vector<std::string> ipv4, std::vector<std::string> ipv6LinkLocal,
                                   std::vector<std::string> ipv6Global)
    : AbstractObject(parent, "NetworkInterface") {
    // The plain fields go through Update, so construction and later updates set them the same way.
    // The Wi-Fi fields are not set on this path.
    Update(std::move(name), std::move(displayName), std::move(mac), std::move(ipv4), std::move(ipv6LinkLocal),
           std::move(ipv6Global));
}

NetworkInterface::NetworkInterface(AbstractObject& parent, const InterfaceExt& record)
    : AbstractObject(parent, "NetworkInterface") {
    // The RSSI is -1 when the record has none, but updates use -127. So the same record can give
    // different RSSI values when read at construction and when read by Update.
    TakeValues(record, -1);
    BuildLinks(record);
}

NetworkInterface::~NetworkInterface() { links_.Clear(); }

bool NetworkInterface::Initialize() {
    RegisterAttribute("Type", &NetworkInterface::TypeGet);
    RegisterAttribute("Name", &NetworkInterface::NameGet);
    RegisterAttribute("Displayname", &NetworkInterface::DisplayNameGet);
    RegisterAttribute("Mac", &NetworkInterface::MacGet);
    RegisterAttribute("IPv4", [this] { return JoinAddresses(ipv4_); });
    RegisterAttribute("IPv6 LinkLocal", [this] { return JoinAddresses(ipv6LinkLocal_); });
    RegisterAttribute("IPv6 Global", [this] { return JoinAddresses(ipv6Global_); });
    RegisterAttribute("WiFi SSID", &NetworkInterface::WiFiSsidGet);
    RegisterAttribute("WiFi BSSID", &NetworkInterface::WiFiBssidGet);
    RegisterAttribute("WiFi Rssi", &NetworkInterface::WiFiRssiGet);
    RegisterAttribute("WiFi Transmit speed", &NetworkInterface::WiFiTxRateGet);
    RegisterAttribute("WiFi Receive speed", &NetworkInterface::WiFiRxRateGet);
    RegisterAttribute("WiFi Channel", &NetworkInterface::WiFiChannelGet);
    RegisterAttribute("Speed", &NetworkInterface::SpeedGet);
    return AbstractObject::Initialize();
}

bool NetworkInterface::Finalize() { return AbstractObject::Finalize(); }

// Takes each argument by value and moves it in, so callers passing record fields hand over copies
// and the record stays intact.
void NetworkInterface::Update(std::string name, std::string displayName, std::string mac, std::vector<std::string> ipv4,
                              std::vector<std::string> ipv6LinkLocal, std::vector<std::string> ipv6Global) {
    name_ = std::move(name);
    displayName_ = std::move(displayName);
    mac_ = std::move(mac);
    ipv4_ = std::move(ipv4);
    ipv6LinkLocal_ = std::move(ipv6LinkLocal);
    ipv6Global_ = std::move(ipv6Global);
}

void NetworkInterface::Update(const InterfaceExt& record) {
    TakeValues(record, -127);
    // Links are rebuilt from the record, so every WiFiLink pointer taken before an update dies,
    // and a link the record no longer lists is gone.
    links_.Clear();
    BuildLinks(record);
}

void NetworkInterface::TakeValues(const InterfaceExt& record, long long absentRssi) {
    type_ = NetworkInterfaceTypeFromWire(record.type);
    Update(record.name, record.displayName, record.mac, record.ipv4, record.ipv6LinkLocal, record.ipv6Global);
    ssid_ = record.stringValues.at(InterfaceExt::Ssid);
    bssid_ = record.stringValues.at(InterfaceExt::Bssid);
    // The RSSI, rates and channel fall back when absent. The SSID and BSSID lookups above use at,
    // with no fallback.
    rssi_ = IntEntryOr(record.intValues, InterfaceExt::Rssi, absentRssi);
    txRate_ = IntEntryOr(record.intValues, InterfaceExt::TxRate, -1);
    rxRate_ = IntEntryOr(record.intValues, InterfaceExt::RxRate, -1);
    channel_ = IntEntryOr(record.intValues, InterfaceExt::Channel, -1);
}

void NetworkInterface::BuildLinks(const InterfaceExt& record) {
    for (const MobileDevice::WifiLink& link : record.wifiLinks) links_.Add(new WiFiLink(*this, link));
}

}  // namespace API
