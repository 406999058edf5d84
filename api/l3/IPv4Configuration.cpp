#include "api/l3/IPv4Configuration.h"

#include "api/port/KestrixPortImpl.h"

namespace API {

IPv4Configuration::IPv4Configuration(KestrixPort& port) : Layer3Configuration(port, "IPv4Configuration") {}
IPv4Configuration::~IPv4Configuration() = default;
bool IPv4Configuration::Initialize() { return Layer3Configuration::Initialize(); }
bool IPv4Configuration::Finalize() { return Layer3Configuration::Finalize(); }

IPv4Configuration* KestrixPort::Layer3IPv4Set() { return impl().setLayer3<IPv4Configuration>(); }
IPv4Configuration* KestrixPort::Layer3IPv4Get() { return impl().getLayer3<IPv4Configuration>(); }

}  // namespace API
