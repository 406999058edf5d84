#include "api/l3/IPv6Configuration.h"

namespace API {

IPv6Configuration::IPv6Configuration(KestrixPort& port) : Layer3Configuration(port, "IPv6Configuration") {}
IPv6Configuration::~IPv6Configuration() = default;
bool IPv6Configuration::Initialize() { return Layer3Configuration::Initialize(); }
bool IPv6Configuration::Finalize() { return Layer3Configuration::Finalize(); }

}  // namespace API
