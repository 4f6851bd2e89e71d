#include "app/routes.h"

namespace kovrin::backend {

void registerDevRoutes(Api&, Services&) {}

}  // namespace kovrin::backend
