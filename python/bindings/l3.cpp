// api/l3: the IPv4 and IPv6 configurations of a port (set through the
// port's layer-3 rows).
#include "api/l3/IPv4Configuration.h"
#include "api/l3/IPv6Configuration.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;

KX_CLASS(IPv4Configuration, API::IPv4Configuration, API::Layer3Configuration)
KX_CLASS(IPv6Configuration, API::IPv6Configuration, API::Layer3Configuration)
