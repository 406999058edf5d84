#include "api/server/ErrorTable.h"

namespace API {

// The two connection kinds' tables, compiled once.
template class ErrorTable<KestrixServerUnreachable>;
template class ErrorTable<RallexUnreachable>;

}  // namespace API
