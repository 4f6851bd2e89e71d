/*
 * Checks, stores and serves a seller's price lists, which hold rules giving a product a percentage
 * off or a fixed price from a minimum quantity. A request body is first turned into a clean
 * document without touching the database, then its products are looked up inside the write
 * transaction, and then it is saved. The status is not stored: it is worked out from the active
 * flag and the dates on the shop's calendar whenever a list is answered. For that reason the
 * listing filters and pages in memory after reading.
 */
#include "catalogue/price_lists.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "catalogue/catalogue_routes.h"
#include "catalogue/json_fields.h"
#include "commerce/seller_settings.h"
#include "commerce/shop_calendar.h"
#include "http/http_error.h"

namespace kovrin::backend::catalogue {
namespace {

constexpr const char* kPriceLists = "price_lists";
constexpr const char* kProducts = "products";

// Accepted in a request but never copied from it, so a client can send back a list just as it
// received it. A key in neither this set nor kEditorFields is refused.
const std::set<std::string> kServerFields = {"_id",        "status",     "created_at",
                                             "updated_at", "deleted_at", "seller_id"};
// A field added here also needs a branch in setEditorField(), or it would be accepted and then
// dropped without an error.
const std::vector<std::string> kEditorFields = {
    "name", "is_active", "valid_from", "valid_to", "customer_tags", "specific_buyers", "rules"};
const std::set<std::string> kRuleFields = {"product_id", "product_title", "adjustment_type",
                                           "adjustment_value", "min_quantity"};
// A fixed price is in shillings; the same bound as every amount of money.
constexpr std::int64_t kMaxShillings = 1'000'000'000;

// Takes an id as plain text or wrapped as {"$oid": "..."}, trimmed. Other shapes give nothing, but
// blank text gives an empty string, so callers test for both.
std::optional<std::string> idText(const Json& value) {
  if (value.is_string()) {
    return trim(value.get<std::string>());
  }
  if (value.is_object() && value.contains("$oid") && value["$oid"].is_string()) {
    return trim(value["$oid"].get<std::string>());
  }
  return std::nullopt;
}

// A whole number given as 10 or 10.0 (the editor parses typed text into numbers).
std::int64_t wholeNumber(const Json& rule, const std::string& field, const std::string& path,
                         std::int64_t fallback, std::int64_t least, std::int64_t most) {
  // The fallback also decides whether the field is required: one below `least` cannot be used.
  // checkedRule() passes 0 with a least of 1 for adjustment_value, so leaving it out is an error,
  // and 1 with 1 for min_quantity, so leaving that out means 1.
  const Json value = rule.value(field, Json());
  if (value.is_null()) {
    if (fallback >= least) {
      return fallback;
    }
    throw badRequest(fieldPath(path, field) + " is required");
  }
  // A float passes when it is finite, has no fraction and is below 1e15 in size, which keeps the
  // cast to a 64-bit integer in range. 10.0 is accepted and becomes the integer 10, while 10.5 is
  // refused.
  const bool whole =
      value.is_number_integer() || (value.is_number_float() && std::isfinite(value.get<double>()) &&
                                    std::floor(value.get<double>()) == value.get<double>() &&
                                    std::fabs(value.get<double>()) < 1e15);
  if (!whole) {
    throw badRequest(fieldPath(path, field) + " must be a whole number (got " + shownValue(value) +
                     ")");
  }
  const auto number = value.is_number_integer() ? value.get<std::int64_t>()
                                                : static_cast<std::int64_t>(value.get<double>());
  if (number < least || number > most) {
    throw badRequest(fieldPath(path, field) + " must be from " + std::to_string(least) + " to " +
                     std::to_string(most) + " (got " + shownValue(value) + ")");
  }
  return number;
}

// Builds a new rule from the checked values instead of passing the request's object on, so ids are
// trimmed and numbers are integers from here on. checkedRules() needs that for its comparison.
Json checkedRule(const Json& rule, const std::string& path) {
  if (!rule.is_object()) {
    throw badRequest(path + " must be an object (got " + shownValue(rule) + ")");
  }
  for (const auto& [key, value] : rule.items()) {
    if (!kRuleFields.count(key)) {
      throw badRequest(path + "." + key + " is not a field of a price rule");
    }
  }
  auto productId = idText(rule.value("product_id", Json()));
  if (!productId || productId->empty()) {
    throw badRequest(path + ".product_id is required");
  }
  const std::string type = requiredText(rule, "adjustment_type", path);
  if (type != "percentage_discount" && type != "fixed_override") {
    throw badRequest(path +
                     ".adjustment_type must be percentage_discount or fixed_override (got \"" +
                     type + "\")");
  }
  const bool percentage = type == "percentage_discount";
  Json checked = {
      {"product_id", *productId},
      {"adjustment_type", type},
      {"adjustment_value",
       wholeNumber(rule, "adjustment_value", path, 0, 1, percentage ? 100 : kMaxShillings)},
      {"min_quantity", wholeNumber(rule, "min_quantity", path, 1, 1, kMaxStockQuantity)}};
  if (auto title = textField(rule, "product_title", path)) {
    checked["product_title"] = trim(*title);
  }
  return checked;
}

Json checkedRules(const Json& body) {
  const Json* rules = arrayField(body, "rules");
  Json checked = Json::array();
  if (!rules) {
    return checked;
  }
  for (std::size_t i = 0; i < rules->size(); ++i) {
    Json rule = checkedRule((*rules)[i], itemPath("rules", i));
    // Compares the checked forms, so a rule without min_quantity clashes with one for the same
    // product that gives 1.0: both became 1, and the answer says rules[1] repeats rules[0]. The
    // same product with different minimum quantities is fine. Each earlier rule was kept, so `j`
    // is also its position in the request.
    for (std::size_t j = 0; j < checked.size(); ++j) {
      if (checked[j]["product_id"] == rule["product_id"] &&
          checked[j]["min_quantity"] == rule["min_quantity"]) {
        throw badRequest(itemPath("rules", i) + " repeats rules[" + std::to_string(j) +
                         "]: one rule per product and minimum quantity (product " +
                         rule["product_id"].get<std::string>() + ", from " +
                         rule["min_quantity"].dump() + ")");
      }
    }
    checked.push_back(std::move(rule));
  }
  return checked;
}

// Unlike a repeated rule, a repeated text is no error: the first one stays, in request order, so
// [" vip", "vip", "new"] gives ["vip", "new"]. The comparison is case-sensitive. `ids` also admits
// the wrapped id form and changes the error wording.
std::vector<std::string> distinctTexts(const Json& body, const std::string& field, bool ids) {
  const Json* values = arrayField(body, field);
  std::vector<std::string> texts;
  if (!values) {
    return texts;
  }
  for (std::size_t i = 0; i < values->size(); ++i) {
    const Json& value = (*values)[i];
    auto text =
        ids ? idText(value)
            : (value.is_string() ? std::optional(trim(value.get<std::string>())) : std::nullopt);
    if (!text || text->empty()) {
      throw badRequest(itemPath(field, i) + " must be " + (ids ? "an account id" : "a tag") +
                       " (got " + shownValue(value) + ")");
    }
    if (std::find(texts.begin(), texts.end(), *text) == texts.end()) {
      texts.push_back(*text);
    }
  }
  return texts;
}

void setEditorField(Json& list, const Json& body, const std::string& field) {
  // Null clears a field just as a missing one does. Callers that want a missing field left alone
  // must not call this for it; checkedPriceList() does that for partial updates.
  if (!body.contains(field) || body[field].is_null()) {
    list.erase(field);
    return;
  }
  if (field == "name") {
    list["name"] = requiredTextUpTo(body, "name", 200);
  } else if (field == "is_active") {
    // The value is known to be present and not null here, so the optional can be dereferenced; a
    // wrong type has already thrown. The dates below rely on the same.
    list["is_active"] = *boolField(body, field);
  } else if (field == "valid_from" || field == "valid_to") {
    const std::string date = trim(*textField(body, field));
    if (date.empty()) {
      list.erase(field);
    } else if (!parseDayText(date)) {
      throw badRequest(field + " must be a date as YYYY-MM-DD (got \"" + date + "\")");
    } else {
      list[field] = date;
    }
  } else if (field == "customer_tags") {
    list[field] = distinctTexts(body, field, false);
  } else if (field == "specific_buyers") {
    list[field] = distinctTexts(body, field, true);
  } else if (field == "rules") {
    list[field] = checkedRules(body);
  }
}

// Throws 404 when there is no such list. Called inside a transaction, so an update works on the
// same state it then overwrites.
Json loadPriceList(Services& services, Session& session, const RequestContext& context) {
  auto list =
      services.documents.find(session, context.sellerId(), kPriceLists, context.param("id"));
  if (!list) {
    throw notFound("Price list not found");
  }
  return *list;
}

// Each rule's product must be one of the store's; its title is taken from the product so
// that the list shows what the till sells.
void fillProductTitles(Services& services, Session& session, const std::string& sellerId,
                       Json& list) {
  if (!list.contains("rules")) {
    return;
  }
  for (std::size_t i = 0; i < list["rules"].size(); ++i) {
    Json& rule = list["rules"][i];
    const std::string id = rule["product_id"];
    // Needs the session, so it runs apart from the checks on the body. A missing product throws
    // before the list is saved.
    auto product = services.documents.find(session, sellerId, kProducts, id);
    if (!product) {
      throw badRequest(itemPath("rules", i) + ".product_id names no product of this store (got \"" +
                       id + "\")");
    }
    // The product's own title wins over the one sent; the sent title is used only when the product
    // has no text there.
    rule["product_title"] = textOf(*product, "title", textOf(rule, "product_title"));
  }
}

// The current time and the shop's zone offset, taken together once per request so that every list
// in an answer is judged against the same moment.
struct ShopClock {
  std::chrono::system_clock::time_point now;
  int offsetMinutes = 0;
};

ShopClock shopClock(Services& services, Session& session, const std::string& sellerId) {
  return {services.clock.now(),
          zoneOffsetMinutes(readSellerSettings(services, session, sellerId).timezone)};
}

Json withStatus(Json list, const ShopClock& clock) {
  list["status"] = priceListStatus(list, clock.now, clock.offsetMinutes);
  return list;
}

}  // namespace

// With `replace`, editor fields missing from the body are cleared; without it they keep their
// value from `existing`. Nothing is read from the database, so whether the products exist is left
// to fillProductTitles().
Json checkedPriceList(const Json& body, const std::optional<Json>& existing, bool replace) {
  if (!body.is_object()) {
    throw badRequest("The body must be a JSON object (got " + shownValue(body) + ")");
  }
  for (const auto& [key, value] : body.items()) {
    if (!kServerFields.count(key) &&
        std::find(kEditorFields.begin(), kEditorFields.end(), key) == kEditorFields.end()) {
      throw badRequest(key + " is not a field of a price list");
    }
  }
  Json list = existing ? *existing : Json::object();
  for (const auto& field : kEditorFields) {
    if (replace || body.contains(field)) {
      setEditorField(list, body, field);
    }
  }
  // Also reached when a partial update sends the name as null, since that erased the stored one. A
  // list therefore can't lose its name.
  if (!list.contains("name")) {
    throw badRequest("name is required");
  }
  for (const char* field : {"is_active"}) {
    if (!list.contains(field)) {
      list[field] = false;  // a list goes live only when the seller says so
    }
  }
  // Stored lists get these as arrays even when empty, so a cleared field ends up as [] and not as
  // a missing key.
  for (const char* field : {"customer_tags", "specific_buyers", "rules"}) {
    if (!list.contains(field)) {
      list[field] = Json::array();
    }
  }
  // Dates written YYYY-MM-DD sort as text in calendar order, so comparing strings is enough. Equal
  // dates pass and make a list valid for one day. The merged document is checked, so a partial
  // update that sends only valid_to is held against the stored valid_from.
  if (list.contains("valid_from") && list.contains("valid_to") &&
      textOf(list, "valid_to") < textOf(list, "valid_from")) {
    throw badRequest("valid_to (" + textOf(list, "valid_to") + ") is before valid_from (" +
                     textOf(list, "valid_from") + ")");
  }
  // Drops what the loaded document brought along, so an old status is not saved. _id and
  // created_at stay, which lets the upsert write to the same document and keep its creation time.
  for (const auto& field : kServerFields) {
    if (field != "_id" && field != "created_at") {
      list.erase(field);
    }
  }
  return list;
}

std::string priceListStatus(const Json& priceList, std::chrono::system_clock::time_point now,
                            int offsetMinutes) {
  // Comparing as Json means a stored value that is not a boolean reads as a draft instead of
  // throwing. The flag comes first, so an inactive list is a draft whatever its dates.
  if (priceList.value("is_active", Json(false)) != Json(true)) {
    return "draft";
  }
  const long today = shopDay(now, offsetMinutes);
  // The last day counts: a list with valid_to 2025-06-30 is still active on that day and expired
  // on 1 July. A date that does not parse sets no limit on its side.
  if (auto end = parseDayText(textOf(priceList, "valid_to")); end && *end < today) {
    return "expired";
  }
  if (auto start = parseDayText(textOf(priceList, "valid_from")); start && *start > today) {
    return "scheduled";
  }
  return "active";
}

void registerPriceListRoutes(Api& api, Services& services) {
  const Access write = Access::needs("manage_inventory");

  // Price lists are few; the status is worked out per list, so filtering by it happens
  // here rather than in the query.
  api.get("/price-lists", Access::signedIn(), [&services](RequestContext& context) {
    const Paging paging = pagingFrom(context, 50);
    const SortOrder sort = sortFrom(context, "updated_at");
    if (sort.field != "created_at" && sort.field != "updated_at" && sort.field != "name") {
      throw badRequest("sort cannot order by \"" + sort.field +
                       "\"; use name, created_at or updated_at");
    }
    // No status and "all" both end up as an empty string, which stands for no filter below.
    std::string status = context.query("status").value_or("");
    if (status == "all") {
      status.clear();
    }
    if (!status.empty() && status != "active" && status != "scheduled" && status != "expired" &&
        status != "draft") {
      throw badRequest("status must be all, active, scheduled, expired or draft (got \"" + status +
                       "\")");
    }
    return Answer(services.db.read([&](Session& session) {
      const ShopClock clock = shopClock(services, session, context.sellerId());
      ListQuery query;
      query.search = searchFrom(context);
      query.searchFields = {"name"};
      query.sortField = sort.field;
      query.descending = sort.descending;
      query.limit = 1000;
      ListPage stored = services.documents.list(session, context.sellerId(), kPriceLists, query);
      std::vector<Json> matching;
      for (auto& list : stored.items) {
        // The stored list is moved from here, so stored.items must not be read after this loop.
        Json shown = withStatus(std::move(list), clock);
        if (status.empty() || shown["status"] == status) {
          matching.push_back(std::move(shown));
        }
      }
      Json lists = Json::array();
      // Paging applies to the filtered lists. With 120 matches, a limit of 50 and an offset of
      // 100, this returns the last 20, and the total passed on is still 120.
      for (std::size_t i = paging.offset();
           i < matching.size() && lists.size() < static_cast<std::size_t>(paging.limit); ++i) {
        lists.push_back(std::move(matching[i]));
      }
      return pageAnswer(lists, static_cast<std::int64_t>(matching.size()), paging, "price_lists");
    }));
  });

  api.get("/price-lists/{id}", Access::signedIn(), [&services](RequestContext& context) {
    return Answer(services.db.read([&](Session& session) {
      return withStatus(loadPriceList(services, session, context),
                        shopClock(services, session, context.sellerId()));
    }));
  });

  api.post("/price-lists", write, [&services](RequestContext& context) {
    Json list = checkedPriceList(context.body(), std::nullopt, true);
    // The id is made here; one sent in the body is accepted but was not copied by
    // checkedPriceList().
    list["_id"] = newObjectId();
    Json created = services.db.write([&](Session& session) {
      fillProductTitles(services, session, context.sellerId(), list);
      return withStatus(services.documents.upsert(session, context.sellerId(), kPriceLists, list),
                        shopClock(services, session, context.sellerId()));
    });
    context.status(201);
    return Answer(created);
  });

  // The editor sends its whole state with `name`; the list's menu sends `is_active` alone.
  auto update = [&services](RequestContext& context, bool editorSave) {
    const Json& body = context.body();
    return Answer(services.db.write([&](Session& session) {
      Json list = checkedPriceList(body, loadPriceList(services, session, context),
                                   editorSave && body.is_object() && body.contains("name"));
      // Flipping `is_active` alone must work even when a rule's product has since gone.
      if (body.contains("rules")) {
        fillProductTitles(services, session, context.sellerId(), list);
      }
      return withStatus(services.documents.upsert(session, context.sellerId(), kPriceLists, list),
                        shopClock(services, session, context.sellerId()));
    }));
  };
  // Both routes keep their own copy of `update`, which holds a reference to `services`, so that
  // object must outlive the registered routes.
  api.put("/price-lists/{id}", write,
          [update](RequestContext& context) { return update(context, true); });
  api.patch("/price-lists/{id}", write,
            [update](RequestContext& context) { return update(context, false); });

  api.del("/price-lists/{id}", write, [&services](RequestContext& context) {
    services.db.write([&](Session& session) {
      // Called only for its 404; the list it returns is not needed.
      loadPriceList(services, session, context);
      services.documents.remove(session, context.sellerId(), kPriceLists, context.param("id"));
    });
    return Answer(Json{{"success", true}, {"_id", context.param("id")}});
  });
}

}  // namespace kovrin::backend::catalogue
