#include "api/l3/IPv6Configuration.h"

#include "api/port/KestrixPortImpl.h"

namespace API {

IPv6Configuration::IPv6Configuration(KestrixPort& port) : Layer3Configuration(port, "IPv6Configuration") {}
IPv6Configuration::~IPv6Configuration() = default;
bool IPv6Configuration::Initialize() { return Layer3Configuration::Initialize(); }
bool IPv6Configuration::Finalize() { return Layer3Configuration::Finalize(); }

IPv6Configuration* KestrixPort::Layer3IPv6Set() { return impl().setLayer3<IPv6Configuration>(); }
IPv6Configuration* KestrixPort::Layer3IPv6Get() { return impl().getLayer3<IPv6Configuration>(); }

}  // namespace API
