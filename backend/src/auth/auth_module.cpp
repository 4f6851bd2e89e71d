#include "app/routes.h"
#include "auth/accounts.h"

namespace kovrin::backend {

void createAuthTables(Session&) {}
void registerAuthRoutes(Api&, Services&) {}
Json createSellerAccount(Services&, Session&, const NewSeller&) {
  throw HttpError(501, "not available");
}
Json createStaffAccount(Services&, Session&, const NewStaff&) {
  throw HttpError(501, "not available");
}

}  // namespace kovrin::backend
