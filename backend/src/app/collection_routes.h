#pragma once

#include <string>
#include <vector>

#include "app/services.h"
#include "http/api.h"

namespace kovrin::backend {

struct CollectionRoutes {
  std::string path;        // "/vouchers"
  std::string collection;  // "vouchers"
  Access read = Access::signedIn();
  Access write = Access::signedIn();
  std::vector<std::string> searchFields = {"name"};
  // The key under which a list answer also carries its items ("vouchers").
  std::string listKey;
  // Query parameters that filter on the field of the same name.
  std::vector<std::string> filters = {"status"};
  bool patchOnPut = true;  // PUT merges fields (the console sends partial forms)
};

// Plain create / read / update / delete / list for a collection of the seller's
// documents. List answers: { <listKey>: [...], items: [...], total, page, limit }.
void registerCollection(Api& api, Services& services, const CollectionRoutes& routes);

// A list query from the request's common parameters (q, page, limit, sort, order) and
// the routes' filters.
ListQuery listQueryFrom(const RequestContext& context, const CollectionRoutes& routes);
Json listAnswer(const ListPage& page, const ListQuery& query, const std::string& listKey);

}  // namespace kovrin::backend
