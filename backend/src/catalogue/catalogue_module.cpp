#include "app/routes.h"

namespace kovrin::backend {

void createCatalogueTables(Session&) {}
void registerCatalogueRoutes(Api&, Services&) {}

}  // namespace kovrin::backend
