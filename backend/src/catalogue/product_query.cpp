/*
 * Turns a product search into one parameterised SQL condition over the documents table and runs it
 * twice, first to count the matches and then to read a page of them. findProducts adds a condition
 * for each filter that is set, and Conditions keeps the growing text together with its values.
 * Filter values travel as bound parameters, so the numbers handed out by Conditions::value must
 * match the order bindAll uses. productWithBarcode is a separate lookup for a barcode already used
 * in the same shop.
 */
#include "catalogue/product_query.h"

#include <algorithm>
#include <map>
#include <variant>
#include <vector>

#include "catalogue/json_fields.h"
#include "http/http_error.h"
#include "http/json_limits.h"

namespace kovrin::backend::catalogue {
namespace {

using Value = std::variant<std::string, double>;

// Sortable fields and the SQL expression of each; the expressions are the code's own
// text, never the request's.
const std::map<std::string, std::string> kSortExpressions = {
    {"created_at", "json_extract(body, '$.created_at')"},
    {"updated_at", "json_extract(body, '$.updated_at')"},
    {"title", "lower(json_extract(body, '$.title'))"},
    {"price", "json_extract(body, '$.price')"},
    {"stock", "IFNULL(json_extract(body, '$.stock'), 0)"},
    {"inventory", "IFNULL(json_extract(body, '$.stock'), 0)"},
    {"sold_count", "IFNULL(json_extract(body, '$.sold_count'), 0)"},
};

class Conditions {
 public:
  // Adds a value and returns its parameter name ("?3").
  std::string value(Value v) {
    values_.push_back(std::move(v));
    return "?" + std::to_string(values_.size());
  }
  // The parentheses matter: several conditions contain OR, which binds looser than AND and would
  // otherwise let rows past the collection, deleted and seller tests.
  void add(const std::string& condition) { where_ += " AND (" + condition + ")"; }
  const std::string& where() const { return where_; }

  void bindAll(Statement& statement) const {
    for (std::size_t i = 0; i < values_.size(); ++i) {
      const int index = static_cast<int>(i) + 1;
      if (const auto* text = std::get_if<std::string>(&values_[i])) {
        statement.bind(index, *text);
      } else {
        statement.bind(index, std::get<double>(values_[i]));
      }
    }
  }
  int count() const { return static_cast<int>(values_.size()); }

 private:
  std::string where_ = "collection = 'products' AND deleted = 0";
  std::vector<Value> values_;
};

}  // namespace

ListPage findProducts(Session& session, const ProductQuery& query) {
  auto sort = kSortExpressions.find(query.sortField);
  if (sort == kSortExpressions.end()) {
    throw badRequest("sort cannot order by \"" + query.sortField +
                     "\"; use created_at, updated_at, title, price, stock or sold_count");
  }
  Conditions conditions;
  if (!query.sellerId.empty()) {
    conditions.add("seller_id = " + conditions.value(query.sellerId));
  }
  if (query.storefront) {
    conditions.add("json_extract(body, '$.status') = 'active'");
    // IS NOT is also true for a missing list, so a product without sales_channels is offered; one
    // with an empty list is not.
    conditions.add(
        "json_type(body, '$.sales_channels') IS NOT 'array' OR EXISTS (SELECT 1 FROM "
        "json_each(body, '$.sales_channels') c WHERE c.value = 'online_store')");
  }
  if (query.status) {
    conditions.add("json_extract(body, '$.status') = " + conditions.value(*query.status));
  }
  if (query.categoryId) {
    // The returned name, say ?2, may appear twice in the text and still stands for one bound
    // value.
    const std::string id = conditions.value(*query.categoryId);
    conditions.add("json_extract(body, '$.category_id') = " + id +
                   " OR json_extract(body, '$.sub_category_id') = " + id);
  }
  // Both price bounds are inclusive; a product with no price compares as NULL and drops out once
  // either is set.
  if (query.minPrice) {
    conditions.add("json_extract(body, '$.price') >= " + conditions.value(*query.minPrice));
  }
  if (query.maxPrice) {
    conditions.add("json_extract(body, '$.price') <= " + conditions.value(*query.maxPrice));
  }
  if (query.lowStockOnly) {
    conditions.add(kLowStockCondition);
  }
  if (query.collectionId) {
    const std::string id = conditions.value(*query.collectionId);
    // Membership may be recorded on the product or on the collection. Tying the collection to the
    // row's own seller_id matters when no sellerId narrows the search.
    conditions.add(
        "EXISTS (SELECT 1 FROM json_each(body, '$.collection_ids') c WHERE c.value = " + id +
        ") OR id IN (SELECT p.value FROM documents k, json_each(k.body, "
        "'$.product_ids') p WHERE k.seller_id = documents.seller_id AND "
        "k.collection = 'collections' AND k.deleted = 0 AND k.id = " +
        id + ")");
  }
  if (query.productIds) {
    // The ids travel as one JSON array, however many there are. An empty list matches nothing,
    // whereas an unset one adds no condition.
    conditions.add("id IN (SELECT value FROM json_each(" +
                   conditions.value(Json(*query.productIds).dump()) + "))");
  }
  const std::string search = lowerCase(trim(query.search));
  if (!search.empty()) {
    const std::string text = conditions.value(search);
    auto contains = [&](const std::string& source, const std::string& field) {
      // instr takes % and _ as plain characters, which LIKE would not.
      return "instr(lower(IFNULL(json_extract(" + source + ", '$." + field + "'), '')), " + text +
             ") > 0";
    };
    conditions.add(contains("body", "title") + " OR " + contains("body", "brand_name") + " OR " +
                   contains("body", "sku") + " OR " + contains("body", "barcode") +
                   " OR EXISTS (SELECT 1 FROM json_each(body, '$.variants') v WHERE " +
                   contains("v.value", "sku") + " OR " + contains("v.value", "barcode") + ")");
  }

  ListPage page;
  {
    auto count = session.prepare("SELECT COUNT(*) FROM documents WHERE " + conditions.where());
    conditions.bindAll(count);
    if (count.step()) {
      page.total = count.integer(0);
    }
    count.reset();
  }
  // With two filter values bound as ?1 and ?2, the limit is ?3 and the offset ?4.
  const int limitIndex = conditions.count() + 1;
  // Ordering by id last settles ties; without it products of equal price could change places
  // between pages.
  auto statement =
      session.prepare("SELECT body, seller_id FROM documents WHERE " + conditions.where() +
                      " ORDER BY " + sort->second + (query.descending ? " DESC" : " ASC") + ", id" +
                      (query.descending ? " DESC" : " ASC") + " LIMIT ?" +
                      std::to_string(limitIndex) + " OFFSET ?" + std::to_string(limitIndex + 1));
  conditions.bindAll(statement);
  // SQLite reads a negative LIMIT as no limit, so -5 becomes 0 here; 5000 becomes 1000.
  statement.bind(limitIndex, std::clamp(query.limit, 0, 1000));
  statement.bind(limitIndex + 1, std::max(0, query.offset));
  while (statement.step()) {
    Json product = Json::parse(statement.text(0));
    // The seller_id column overrides whatever the body holds.
    product["seller_id"] = statement.text(1);
    page.items.push_back(std::move(product));
  }
  return page;
}

std::optional<std::string> productWithBarcode(Session& session, const std::string& sellerId,
                                              const std::string& barcode,
                                              const std::string& exceptId) {
  // A stored body holding the barcode holds it as JSON writes it, so a plain search of
  // the text for that spelling passes over every other product without parsing its JSON:
  // a save at a shop of 20,000 products no longer parses all of them.
  const std::string written = writeJson(Json(barcode));
  // The instr test is just a first filter: a product whose title equals the code passes it too,
  // and the exact comparisons then reject the row.
  auto statement = session.prepare(
      "SELECT id FROM documents WHERE seller_id = ?1 AND collection = 'products' AND deleted = 0 "
      "AND id != ?3 AND instr(body, ?4) > 0 AND (json_extract(body, '$.barcode') = ?2 OR "
      "EXISTS (SELECT 1 FROM json_each(body, '$.variants') v WHERE "
      "json_extract(v.value, '$.barcode') = ?2))");
  statement.bind(1, sellerId).bind(2, barcode).bind(3, exceptId).bind(4, written);
  std::optional<std::string> found;
  if (statement.step()) {
    found = statement.text(0);
  }
  statement.reset();
  return found;
}

}  // namespace kovrin::backend::catalogue
