// api/results: the base of refreshable results and its list type.
#include <vector>

#include "api/results/RefreshableResult.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;

// AbstractRefreshableResult is the only class in these files given KX_DISOWNING_DESTRUCTOR rather
// than KX_DESTRUCTOR.
KX_CLASS(AbstractRefreshableResult, API::AbstractRefreshableResult, API::AbstractObject)
KX_DISOWNING_DESTRUCTOR(AbstractRefreshableResult, API::AbstractRefreshableResult, kLocal)

namespace {
using AbstractRefreshableResultVector = std::vector<API::AbstractRefreshableResult*>;
}  // namespace

// The result list takes only the append and size rows beyond KX_VECTOR.
KX_VECTOR(AbstractRefreshableResultList, AbstractRefreshableResultVector)
KX_VECTOR_APPEND(AbstractRefreshableResultList, AbstractRefreshableResultVector)
KX_VECTOR_SIZE(AbstractRefreshableResultList, AbstractRefreshableResultVector)
