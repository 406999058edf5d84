/*
 * Ethernet II layer-2 settings of a port. The MAC address is pushed to the server with Port.SetMAC
 * and kept only after success, while the encoding lives on the client. Free functions convert the
 * encoding to and from text, a static check tests MAC syntax, and two port methods create and
 * fetch this object in the port's single layer-2 slot.
 */
#include "api/port/EthernetConfiguration.h"

#include <regex.h>

#include <tuple>

#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "api/core/RegexHelper.h"
#include "api/port/KestrixPortImpl.h"
#include "communication/PortCommands.h"

namespace API {

namespace {

// Three alternatives: six groups of one or two hex digits, as in 0:1b:2c:3d:4e:5f; three groups of
// four, as in 001b.2c3d.4e5f; or twelve digits in a row. Each separator is matched on its own, so
// mixed ones like 00-1b:2c.3d-4e:5f also pass.
const char kMacPattern[] =
    "^([0-9A-Fa-f]{1,2})[:.-]([0-9A-Fa-f]{1,2})[:.-]([0-9A-Fa-f]{1,2})[:.-]([0-9A-Fa-f]{1,2})[:.-]([0-9A-Fa-f]{1,2})"
    "[:.-]([0-9A-Fa-f]{1,2})$|^([0-9A-Fa-f]{2,2})([0-9A-Fa-f]{2,2})[:.-]([0-9A-Fa-f]{2,2})([0-9A-Fa-f]{2,2})[:.-]"
    "([0-9A-Fa-f]{2,2})([0-9A-Fa-f]{2,2})$|^([0-9A-Fa-f]{2,2})([0-9A-Fa-f]{2,2})([0-9A-Fa-f]{2,2})([0-9A-Fa-f]{2,2})"
    "([0-9A-Fa-f]{2,2})([0-9A-Fa-f]{2,2})$";

}  // namespace

std::string ConvertEthernetEncodingToString(EthernetEncoding encoding) {
    switch (encoding) {
        case EthernetEncoding::SNAP:
            return "SNAP";
        case EthernetEncoding::DIX:
            return "DIX";
    }
    // Reached only for a value outside both enumerators, since each case returns.
    throw InvalidEnumException<EthernetEncoding>(encoding);
}

EthernetEncoding ParseEthernetEncoding(std::string text) {
    const std::string lowered = StringToLower(text);
    // Both sides are lowercased, so "dix" and "Snap" match; the exception quotes the text as
    // given.
    if (lowered == StringToLower(ConvertEthernetEncodingToString(EthernetEncoding::DIX))) return EthernetEncoding::DIX;
    if (lowered == StringToLower(ConvertEthernetEncodingToString(EthernetEncoding::SNAP))) return EthernetEncoding::SNAP;
    throw PrivateExceptions::ParseEnumException("EthernetEncoding: " + text);
}

struct EthernetConfiguration::Impl {
    KestrixPort* port;
    // The client and port id are taken once at construction and used by AddressSet.
    const Orvanta::RPC::Client& client;
    Orvanta::RPC::RemoteId portId;
    std::string address;
    EthernetEncoding encoding = EthernetEncoding::DIX;
};

EthernetConfiguration::EthernetConfiguration(KestrixPort* port)
    : Layer2Configuration(port, "EthernetConfiguration"),
      impl_(new Impl{port, port->getClient(), port->getRemoteId(), std::string(), EthernetEncoding::DIX}) {}

EthernetConfiguration::~EthernetConfiguration() = default;

bool EthernetConfiguration::Initialize() {
    RegisterAttribute("MAC", [this] { return AddressGet(); });
    return Layer2Configuration::Initialize();
}

bool EthernetConfiguration::Finalize() { return Layer2Configuration::Finalize(); }

void EthernetConfiguration::AddressSet(const std::string& address) {
    impl_->client.do_send<Orvanta::Communication::Port::SetMAC>(std::make_tuple(impl_->portId, address));
    // Stored after the send, so a refused address keeps the previous one.
    impl_->address = address;
}

void EthernetConfiguration::MacSet(const std::string& address) { AddressSet(address); }

std::string EthernetConfiguration::AddressGet() const { return impl_->address; }

std::string EthernetConfiguration::MacGet() const { return AddressGet(); }

void EthernetConfiguration::TypeSet(EthernetEncoding encoding) { impl_->encoding = encoding; }

EthernetEncoding EthernetConfiguration::TypeGet() const { return impl_->encoding; }

bool EthernetConfiguration::IsValidMacAddress(const std::string& address) {
    static const RegexHelper pattern(kMacPattern, REG_EXTENDED | REG_ICASE);
    return pattern.matches(address);
}

EthernetConfiguration* KestrixPort::Layer2EthIISet() {
    Impl& state = impl();
    // Any existing layer-2 object blocks this, whatever its type.
    if (state.layer2) throw PrivateExceptions::Layer2AlreadySet();
    return SetChild(state.layer2, new EthernetConfiguration(this));
}

EthernetConfiguration* KestrixPort::Layer2EthIIGet() {
    Impl& state = impl();
    if (!state.layer2) throw PrivateExceptions::Layer2NotSet();
    // An empty slot and a slot holding another layer-2 type raise different errors.
    auto* ethernet = dynamic_cast<EthernetConfiguration*>(state.layer2.Get());
    if (!ethernet) throw PrivateExceptions::Layer2EthIINotSet();
    return ethernet;
}

}  // namespace API
