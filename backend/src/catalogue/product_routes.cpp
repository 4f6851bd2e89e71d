/*
 * Serves the product, category and review routes by turning a request into a ProductQuery or a
 * document operation and shaping the answer for its reader. The two product listings share a path:
 * query parameters fill a ProductQuery, inCollection settles how the collection filter applies,
 * findProducts reads the page, and each product is then cut to what the reader may see. Creating
 * and updating first check the body's field names, then go through saveProduct inside one write
 * call.
 */
#include <cmath>

#include "catalogue/catalogue_routes.h"
#include "catalogue/categories.h"
#include "catalogue/collections.h"
#include "catalogue/json_fields.h"
#include "catalogue/locations.h"
#include "catalogue/product_costs.h"
#include "catalogue/product_query.h"
#include "catalogue/product_rules.h"
#include "catalogue/table_checks.h"

namespace kovrin::backend::catalogue {
namespace {

constexpr const char* kProducts = "products";

// An absent or empty parameter means no bound. Anything else must be a finite number to its last
// character: "12abc" stops std::stod after 2 of 5 characters and is refused, as are "nan" and
// "inf".
std::optional<double> priceQuery(const RequestContext& context, const std::string& name) {
  auto text = context.query(name);
  if (!text || text->empty()) {
    return std::nullopt;
  }
  // std::stod reports both a text without a number and a number out of range by exceptions derived
  // from std::logic_error, so "abc" and "1e999" end in the same 400 below.
  try {
    std::size_t used = 0;
    const double value = std::stod(*text, &used);
    if (used == text->size() && std::isfinite(value)) {
      return value;
    }
  } catch (const std::logic_error&) {
  }
  throw badRequest("Query parameter " + name + " must be a number (got \"" + *text + "\")");
}

// Treats an empty value and the word "all" as no filter, so status=all lists products of every
// status.
std::optional<std::string> filterQuery(const RequestContext& context, const std::string& name) {
  auto value = context.query(name);
  if (!value || value->empty() || *value == "all") {
    return std::nullopt;
  }
  return value;
}

// An automated collection's products are those its conditions match, not those that list
// it, so the filter becomes the list of its members.
ProductQuery inCollection(Session& session, ProductQuery query) {
  if (query.collectionId) {
    if (auto members = automatedMembers(session, query.sellerId, *query.collectionId)) {
      query.productIds = std::move(*members);
      // Left set, collectionId would add its own condition and drop members that do not list the
      // collection. A collection for which automatedMembers returns nothing keeps it.
      query.collectionId.reset();
    }
  }
  return query;
}

// Creation passes no existing record and update passes the stored one; a new id is generated for
// either and handed to checkedProduct.
Json saveProduct(Services& services, Session& session, const std::string& sellerId,
                 const Json& body, const std::optional<Json>& existing) {
  return services.documents.upsert(
      session, sellerId, kProducts,
      checkedProduct(services, session, sellerId, body, existing, newObjectId()));
}

}  // namespace

void registerProductRoutes(Api& api, Services& services) {
  // The public storefront: active products on the online store, of one store when
  // `seller_id` is given.
  api.get("/products", Access::publicRoute(), [&services](RequestContext& context) {
    const Paging paging = pagingFrom(context, 20);
    const SortOrder sort = sortFrom(context, "created_at");
    ProductQuery query;
    // Without the parameter this is empty, which findProducts takes as no seller condition.
    query.sellerId = context.query("seller_id").value_or("");
    query.storefront = true;
    query.search = searchFrom(context);
    query.categoryId = filterQuery(context, "category_id");
    query.collectionId = filterQuery(context, "collection_id");
    query.minPrice = priceQuery(context, "min_price");
    query.maxPrice = priceQuery(context, "max_price");
    query.sortField = sort.field;
    query.descending = sort.descending;
    query.limit = paging.limit;
    query.offset = paging.offset();
    ListPage page = services.db.read([&](Session& session) {
      // The query is moved away here, so the answer below relies on paging instead. Member lookup
      // and search share one session.
      return findProducts(session, inCollection(session, std::move(query)));
    });
    Json products = Json::array();
    for (auto& product : page.items) {
      // Applied whoever asks, so cost prices and the stock per location stay out of public
      // answers.
      products.push_back(storefrontProduct(std::move(product)));
    }
    return Answer(pageAnswer(products, page.total, paging, "products"));
  });

  api.get("/products/me", Access::signedIn(), [&services](RequestContext& context) {
    const Paging paging = pagingFrom(context, 20);
    const SortOrder sort = sortFrom(context, "created_at");
    ProductQuery query;
    // The seller comes from the request's context and not from a query parameter, so the listing
    // stays within one store.
    query.sellerId = context.sellerId();
    query.status = filterQuery(context, "status");
    query.search = searchFrom(context);
    query.collectionId = filterQuery(context, "collection_id");
    query.categoryId = filterQuery(context, "category_id");
    // Just the exact text "true" turns this on; an absent value, "all" or "1" leaves it off.
    query.lowStockOnly = filterQuery(context, "low_stock") == "true";
    query.sortField = sort.field;
    query.descending = sort.descending;
    query.limit = paging.limit;
    query.offset = paging.offset();
    ListPage page = services.db.read([&](Session& session) {
      return findProducts(session, inCollection(session, std::move(query)));
    });
    Json products = Json::array();
    for (auto& product : page.items) {
      products.push_back(productFor(context.identity(), std::move(product)));
    }
    return Answer(pageAnswer(products, page.total, paging, "products"));
  });

  api.get("/products/{id}", Access::signedIn(), [&services](RequestContext& context) {
    auto product = services.db.read([&](Session& session) {
      return services.documents.find(session, context.sellerId(), kProducts, context.param("id"));
    });
    if (!product) {
      throw notFound("Product not found");
    }
    return Answer(productFor(context.identity(), std::move(*product)));
  });

  api.post("/products", Access::needs("manage_inventory"), [&services](RequestContext& context) {
    const Json& body = context.body();
    // Runs before the write starts, so a misspelt field is refused without opening one.
    checkProductFields(body);
    Json created = services.db.write([&](Session& session) {
      return saveProduct(services, session, context.sellerId(), body, std::nullopt);
    });
    context.status(201);
    return Answer(created);
  });

  api.put(
      "/products/{id}", Access::needs("manage_inventory"), [&services](RequestContext& context) {
        const Json& body = context.body();
        checkProductFields(body);
        Json updated = services.db.write([&](Session& session) {
          // Read inside the same write call as the save, so the body is merged into the record
          // that call sees. An unknown id is a 404; PUT does not create a product.
          auto existing =
              services.documents.find(session, context.sellerId(), kProducts, context.param("id"));
          if (!existing) {
            throw notFound("Product not found");
          }
          return saveProduct(services, session, context.sellerId(), body, existing);
        });
        return Answer(updated);
      });

  api.del("/products/{id}", Access::needs("manage_inventory"),
          [&services](RequestContext& context) {
            const bool removed = services.db.write([&](Session& session) {
              return services.documents.remove(session, context.sellerId(), kProducts,
                                               context.param("id"));
            });
            if (!removed) {
              throw notFound("Product not found");
            }
            return Answer(Json{{"success", true}, {"_id", context.param("id")}});
          });

  api.get("/categories", Access::publicRoute(), [](RequestContext&) {
    return Answer(Json{{"categories", allCategories()}});
  });
  api.get("/categories/{id}", Access::publicRoute(), [](RequestContext& context) {
    auto category = findCategory(context.param("id"));
    if (!category) {
      throw notFound("Category not found");
    }
    return Answer(Json{{"category", *category}});
  });

  // Reviews are written on the hosted storefront; a local store has none.
  api.get("/reviews/product/{id}", Access::publicRoute(), [](RequestContext& context) {
    const Paging paging = pagingFrom(context, 20);
    Json answer = pageAnswer(Json::array(), 0, paging, "reviews");
    answer["average_rating"] = 0;
    return Answer(answer);
  });
}

}  // namespace kovrin::backend::catalogue
