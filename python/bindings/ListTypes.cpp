// The list types that the root object takes and returns.
#include <vector>

#include "api/port/KestrixPort.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "api/results/RefreshableResult.h"
#include "api/schedule/Schedule.h"
#include "api/schedule/ScheduleGroup.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "api/server/Rallex.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;

namespace {
using AbstractRefreshableResultVector = std::vector<API::AbstractRefreshableResult*>;
using RallexVector = std::vector<API::Rallex*>;
using ScheduleGroupVector = std::vector<API::ScheduleGroup*>;
using KestrixServerVector = std::vector<API::KestrixServer*>;
using KestrixPortVector = std::vector<API::KestrixPort*>;
using WirelessEndpointVector = std::vector<API::WirelessEndpoint*>;
using ScheduleVector = std::vector<API::Schedule*>;
}  // namespace

// Each list type is a KX_VECTOR over one of the pointer vectors aliased above, and each further
// macro line adds one operation to that list, so the operations differ per list. The
// refreshable-result and Rallex lists get append and size. The schedule group and server lists get
// only append. The port and wireless endpoint lists also get empty, clear and push_back, and only
// the wireless endpoint list gets erase. ScheduleList gets nothing beyond KX_VECTOR. The elements
// are raw pointers to API objects.
KX_VECTOR(AbstractRefreshableResultList, AbstractRefreshableResultVector)
KX_VECTOR_APPEND(AbstractRefreshableResultList, AbstractRefreshableResultVector)
KX_VECTOR_SIZE(AbstractRefreshableResultList, AbstractRefreshableResultVector)

KX_VECTOR(RallexList, RallexVector)
KX_VECTOR_APPEND(RallexList, RallexVector)
KX_VECTOR_SIZE(RallexList, RallexVector)

KX_VECTOR(ScheduleGroupList, ScheduleGroupVector)
KX_VECTOR_APPEND(ScheduleGroupList, ScheduleGroupVector)

KX_VECTOR(KestrixServerList, KestrixServerVector)
KX_VECTOR_APPEND(KestrixServerList, KestrixServerVector)

KX_VECTOR(KestrixPortList, KestrixPortVector)
KX_VECTOR_APPEND(KestrixPortList, KestrixPortVector)
KX_VECTOR_EMPTY(KestrixPortList, KestrixPortVector)
KX_VECTOR_SIZE(KestrixPortList, KestrixPortVector)
KX_VECTOR_CLEAR(KestrixPortList, KestrixPortVector)
KX_VECTOR_PUSH_BACK(KestrixPortList, KestrixPortVector)

KX_VECTOR(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_APPEND(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_EMPTY(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_SIZE(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_CLEAR(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_PUSH_BACK(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_ERASE(WirelessEndpointList, WirelessEndpointVector)

KX_VECTOR(ScheduleList, ScheduleVector)
