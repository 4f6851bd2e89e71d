/*
 * Checks product bodies and builds the record to store from them. checkProductFields looks at the
 * body alone and refuses unknown fields; normaliseProduct lays the body over the stored product
 * and checks the merged result, so stored values are judged again on a save. Variants and location
 * entries go through their own normalisers, after which barcodes are compared and the stock total
 * is derived. A broken rule ends in a 400 naming the field, and no partly checked product is
 * returned. storefrontProduct instead cuts a stored record down for the public.
 */
#include "catalogue/product_rules.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "catalogue/json_fields.h"
#include "catalogue/product_record.h"
#include "http/http_error.h"

namespace kovrin::backend::catalogue {
namespace {

constexpr const char* kNoVariantId = "000000000000000000000000";

// checkProductFields lets these names through and normaliseProduct skips them, so an editor can
// send back a whole record it has read without changing them.
const std::set<std::string> kReadOnly = {"_id",        "created_at",     "updated_at",
                                         "deleted_at", "seller_id",      "sold_count",
                                         "view_count", "wishlist_count", "ratings"};
const std::vector<std::string> kStatuses = {"active", "draft", "archived"};
const std::vector<std::string> kConditions = {"new", "used", "refurbished", "open_box"};
const std::vector<std::string> kBarcodeTypes = {"UPC", "EAN", "ISBN", "GTIN"};
const std::vector<std::string> kChannels = {"online_store", "pos", "kovrin_marketplace",
                                            "wholesale"};
const char* kTextFields[] = {"description",  "short_desc",      "brand_name",
                             "product_type", "handle",          "tax_class",
                             "sku",          "return_policy",   "ships_from",
                             "category_id",  "sub_category_id", "shipping_class"};
const char* kFlagFields[] = {"tax_inclusive", "allow_backorder", "free_shipping",
                             "is_physical_product"};
const char* kObjectFields[] = {"seo", "dimensions", "attributes", "thumbnail"};
// Every field a product record carries; a body naming any other is refused, so a misspelt
// field is reported instead of being stored beside the real one.
// clang-format off
const std::set<std::string> kProductFields = {
    "title", "handle", "status", "sales_channels", "publishing_channels",
    "description", "short_desc", "bullet_points", "attributes", "return_policy",
    "brand_name", "product_type", "tags", "condition", "category_id", "sub_category_id",
    "collection_ids", "seo",
    "price", "compare_at", "cost_price", "currency", "tax_inclusive", "tax_class", "kra_hs_code",
    "sku", "barcode", "barcode_type", "stock", "low_stock_alert", "allow_backorder",
    "min_order_qty", "max_order_qty", "inventory_locations",
    "weight", "free_shipping", "is_physical_product", "ships_from", "shipping_class", "dimensions",
    "images", "thumbnail", "variants"};
// clang-format on
// A null names a field to clear; these cannot be cleared.
const std::set<std::string> kRequiredFields = {"title"};

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& word : words) {
    text += (text.empty() ? "" : ", ") + word;
  }
  return text;
}

[[noreturn]] void invalid(const std::string& message) {
  throw HttpError(400, message, "invalid_field");
}

// A word from a fixed list, matched ignoring case and stored in the list's spelling.
std::optional<std::string> oneOf(const Json& object, const std::string& field,
                                 const std::vector<std::string>& allowed,
                                 const std::string& path = {}) {
  auto value = textField(object, field, path);
  if (!value) {
    return std::nullopt;
  }
  // " ean " becomes "ean" here, matches EAN and comes back as EAN, so callers store the result and
  // not the input.
  const std::string wanted = lowerCase(trim(*value));
  for (const auto& word : allowed) {
    if (lowerCase(word) == wanted) {
      return word;
    }
  }
  invalid(fieldPath(path, field) + " must be one of " + joined(allowed) + " (got \"" + *value +
          "\")");
}

// Compares exactly, without the case folding of oneOf, and writes nothing back. An empty list
// passes and keeps the product out of the storefront search, while an absent list does not.
void checkChannels(Json& product, const char* field) {
  if (auto channels = textListField(product, field)) {
    for (std::size_t i = 0; i < channels->size(); ++i) {
      if (std::find(kChannels.begin(), kChannels.end(), (*channels)[i]) == kChannels.end()) {
        invalid(itemPath(field, i) + " must be one of " + joined(kChannels) + " (got \"" +
                (*channels)[i] + "\")");
      }
    }
  }
}

// Non-null fields are copied first, then the checked ones are overwritten with their cleaned
// values or defaults. The product's price comes in as the default for a variant without one.
Json normaliseVariant(const Json& variant, const std::string& path, double productPrice) {
  if (!variant.is_object()) {
    invalid(path + " must be an object (got " + shownValue(variant) + ")");
  }
  // The variant replaces the stored one whole; a null leaves its field out.
  Json out = Json::object();
  for (const auto& [key, value] : variant.items()) {
    if (!value.is_null()) {
      out[key] = value;
    }
  }
  std::string id = textField(variant, "_id", path).value_or("");
  // A sent id is kept, so the variant stays the same one across saves; an empty one or
  // kNoVariantId is replaced.
  out["_id"] = id.empty() || id == kNoVariantId ? newObjectId() : id;

  std::vector<std::string> values;
  if (const Json* options = objectField(variant, "options", path)) {
    if (options->size() > 3) {
      invalid(fieldPath(path, "options") + " may hold at most 3 options (got " +
              std::to_string(options->size()) + ")");
    }
    for (const auto& [name, value] : options->items()) {
      if (!value.is_string()) {
        invalid(fieldPath(fieldPath(path, "options"), name) + " must be text (got " +
                shownValue(value) + ")");
      }
      values.push_back(value.get<std::string>());
    }
  }
  std::string name = trim(textField(variant, "name", path).value_or(""));
  if (name.empty()) {
    for (const auto& value : values) {
      // With no name given, option values "Red" and "L" give "Red / L".
      name += (name.empty() ? "" : " / ") + value;
    }
  }
  if (name.empty()) {
    invalid(fieldPath(path, "name") + " is required");
  }
  out["name"] = name;
  // A variant sent without a price under a product at 120 is stored with 120. Later saves that
  // leave the variants out keep that 120 even if the product's price changes.
  out["price"] = moneyField(variant, "price", path).value_or(productPrice);
  for (const char* field : {"compare_at", "cost_price"}) {
    if (auto amount = moneyField(variant, field, path)) {
      out[field] = *amount;
    }
  }
  if (auto weight = amountField(variant, "weight", path)) {
    out["weight"] = *weight;
  }
  for (const char* field : {"sku", "barcode"}) {
    if (auto text = textField(variant, field, path)) {
      out[field] = trim(*text);
    }
  }
  out["stock"] = wholeField(variant, "stock", path).value_or(0);
  out["is_active"] = boolField(variant, "is_active", path).value_or(true);
  objectField(variant, "image", path);
  return out;
}

// Starts from a new object, so unlike a variant an entry keeps nothing beyond the fields set here.
// Stored entries pass through on each save as well, so each must name a location that findLocation
// still knows.
Json normaliseLocationEntry(const Json& entry, const std::string& path,
                            const LocationFinder& findLocation) {
  if (!entry.is_object()) {
    invalid(path + " must be an object (got " + shownValue(entry) + ")");
  }
  const std::string locationId = requiredText(entry, "location_id", path);
  auto location = findLocation(locationId);
  if (!location) {
    invalid(fieldPath(path, "location_id") + " names no location of this store (got \"" +
            locationId + "\")");
  }
  Json out = {{"location_id", locationId}};
  std::string name = trim(textField(entry, "name", path).value_or(""));
  out["name"] = name.empty() ? textOf(*location, "name") : name;
  out["available"] = wholeField(entry, "available", path).value_or(0);
  out["committed"] = countField(entry, "committed", path).value_or(0);
  out["unavailable"] = countField(entry, "unavailable", path).value_or(0);
  return out;
}

}  // namespace

// "Maize Flour, 2 kg!" is lowered, the comma and space collapse into one dash, and the dash left
// by the final mark is cut, giving "maize-flour-2-kg". A title without letters or digits gives
// "product".
std::string handleFor(const std::string& title) {
  std::string handle;
  for (unsigned char c : lowerCase(title)) {
    if (std::isalnum(c)) {
      handle += static_cast<char>(c);
    } else if (!handle.empty() && handle.back() != '-') {
      handle += '-';
    }
  }
  while (!handle.empty() && handle.back() == '-') {
    handle.pop_back();
  }
  return handle.empty() ? "product" : handle;
}

// Merges, checks and completes a product. The steps depend on their order: the price is settled
// before the variants that fall back on it, variants and entries are normalised before barcodes
// are compared, and stock is worked out last.
Json normaliseProduct(const Json& body, const std::optional<Json>& existing,
                      const LocationFinder& findLocation) {
  Json product = existing ? *existing : Json::object();
  // A field in the body replaces the stored one whole (a list is never merged into the
  // stored list); a null clears it; a field the body leaves out keeps its stored value.
  for (const auto& [key, value] : body.items()) {
    if (kReadOnly.count(key)) {
      continue;
    }
    if (value.is_null() && !kRequiredFields.count(key)) {
      product.erase(key);
    } else {
      product[key] = value;
    }
  }
  // The add screen names the channels `publishing_channels`; the record keeps
  // `sales_channels`.
  if (body.contains("publishing_channels") && !body.contains("sales_channels")) {
    product["sales_channels"] = body["publishing_channels"];
  }
  product.erase("publishing_channels");

  std::string title = requiredText(product, "title");
  if (title.size() > 255) {
    invalid("title must be at most 255 characters (got " + std::to_string(title.size()) + ")");
  }
  product["title"] = title;
  // A new product sent without a status, or a stored one whose status is cleared by null, becomes
  // active and can then appear on the storefront.
  product["status"] = oneOf(product, "status", kStatuses).value_or("active");
  if (auto condition = oneOf(product, "condition", kConditions)) {
    product["condition"] = *condition;
  }
  // A blank type is let through as it is, since oneOf would refuse it. Past this test the field is
  // known to be present, so the result can be dereferenced.
  if (auto type = textField(product, "barcode_type"); type && !trim(*type).empty()) {
    product["barcode_type"] = *oneOf(product, "barcode_type", kBarcodeTypes);
  }

  const double price = moneyField(product, "price").value_or(0);
  product["price"] = price;
  // Called for the check alone: the amounts are already in product, and the results are not
  // needed.
  for (const char* field : {"compare_at", "cost_price"}) {
    moneyField(product, field);
  }
  amountField(product, "weight");
  // " kes" becomes "KES", and a missing currency takes KES as well, so the returned record always
  // has a code.
  std::string currency = upperCase(trim(textField(product, "currency").value_or("KES")));
  if (currency.size() != 3 || !std::all_of(currency.begin(), currency.end(),
                                           [](unsigned char c) { return std::isalpha(c); })) {
    invalid("currency must be a three-letter code such as KES (got \"" + currency + "\")");
  }
  product["currency"] = currency;

  for (const char* field : kTextFields) {
    if (auto text = textField(product, field)) {
      product[field] = trim(*text);
    }
  }
  if (auto barcode = textField(product, "barcode")) {
    product["barcode"] = trim(*barcode);
  }
  if (auto code = textField(product, "kra_hs_code")) {
    product["kra_hs_code"] = upperCase(trim(*code));
  }
  for (const char* field : kFlagFields) {
    boolField(product, field);
  }
  for (const char* field : kObjectFields) {
    objectField(product, field);
  }
  textListField(product, "tags");
  textListField(product, "collection_ids");
  textListField(product, "bullet_points");
  checkChannels(product, "sales_channels");

  wholeField(product, "stock");
  const auto minimum = countField(product, "min_order_qty");
  const auto maximum = countField(product, "max_order_qty");
  countField(product, "low_stock_alert");
  // Zero on either side means no bound: a minimum of 5 with a maximum of 0 passes, while 10 with 5
  // is refused.
  if (minimum && maximum && *minimum > 0 && *maximum > 0 && *minimum > *maximum) {
    invalid("min_order_qty (" + std::to_string(*minimum) + ") may not exceed max_order_qty (" +
            std::to_string(*maximum) + ")");
  }

  if (const Json* variants = arrayField(product, "variants")) {
    Json checked = Json::array();
    std::map<std::string, std::size_t> names;
    for (std::size_t i = 0; i < variants->size(); ++i) {
      Json variant = normaliseVariant((*variants)[i], itemPath("variants", i), price);
      // Names are compared without case, so "Red" in variants[0] and "red" in variants[2] clash,
      // and the message names both positions.
      const std::string name = lowerCase(variant["name"].get<std::string>());
      if (auto seen = names.find(name); seen != names.end()) {
        invalid(itemPath("variants", i) + ".name \"" + variant["name"].get<std::string>() +
                "\" repeats variants[" + std::to_string(seen->second) + "]");
      }
      names[name] = i;
      checked.push_back(std::move(variant));
    }
    // Assigned after the loop because variants points into product; replacing the array earlier
    // would change it under the loop that reads it.
    product["variants"] = checked;
  }

  if (const Json* entries = arrayField(product, "inventory_locations")) {
    Json checked = Json::array();
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < entries->size(); ++i) {
      Json entry =
          normaliseLocationEntry((*entries)[i], itemPath("inventory_locations", i), findLocation);
      const std::string id = entry["location_id"];
      // A location may have one entry, since a second would add to the same location's units when
      // stock is summed over the entries.
      if (auto before = seen.find(id); before != seen.end()) {
        invalid(itemPath("inventory_locations", i) + ".location_id repeats inventory_locations[" +
                std::to_string(before->second) + "]");
      }
      seen[id] = i;
      checked.push_back(std::move(entry));
    }
    product["inventory_locations"] = checked;
  }

  // Covers the product's own code and its variants' codes together, so a variant may not reuse the
  // product's code either. Clashes with other products are not looked for here.
  const auto barcodes = productBarcodes(product);
  for (std::size_t i = 0; i < barcodes.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (barcodes[i].second == barcodes[j].second) {
        invalid(barcodes[i].first + " " + barcodes[i].second + " repeats " + barcodes[j].first);
      }
    }
  }

  // A handle is made when there is none, so a later change of title keeps the old handle, and
  // clearing it with null makes a new one from the current title.
  if (textOf(product, "handle").empty()) {
    product["handle"] = handleFor(title);
  }
  // Overrides a sent stock where there is something to sum: variants holding 12 and 25 give 37
  // even if the body said 5.
  recomputeStock(product);
  return product;
}

// Belongs before normaliseProduct, which copies body keys without asking whether they are known. A
// missing title is no error here, as an update may send just part of a product.
void checkProductFields(const Json& body) {
  if (!body.is_object()) {
    invalid("The product must be a JSON object (got " + shownValue(body) + ")");
  }
  for (const auto& [key, value] : body.items()) {
    if (!kProductFields.count(key) && !kReadOnly.count(key)) {
      invalid(key + " is not a product field");
    }
  }
  // Checked in the body only: a stored product from an older writer may hold more.
  if (const Json* seo = objectField(body, "seo")) {
    for (const auto& [key, value] : seo->items()) {
      if (key != "meta_title" && key != "meta_description") {
        invalid("seo." + key + " is not a field of seo (meta_title, meta_description)");
      }
      textField(*seo, key, "seo");
    }
  }
  if (const Json* images = arrayField(body, "images")) {
    for (std::size_t i = 0; i < images->size(); ++i) {
      if (!(*images)[i].is_object()) {
        invalid(itemPath("images", i) + " must be an image object (got " +
                shownValue((*images)[i]) + ")");
      }
    }
  }
}

// Pairs each code with the path of its field, which the error message shows. Blank codes are left
// out, so variants without a barcode do not clash with one another.
std::vector<std::pair<std::string, std::string>> productBarcodes(const Json& product) {
  std::vector<std::pair<std::string, std::string>> barcodes;
  if (std::string code = trim(textOf(product, "barcode")); !code.empty()) {
    barcodes.emplace_back("barcode", code);
  }
  if (auto variants = product.find("variants"); variants != product.end() && variants->is_array()) {
    for (std::size_t i = 0; i < variants->size(); ++i) {
      if (std::string code = trim(textOf((*variants)[i], "barcode")); !code.empty()) {
        barcodes.emplace_back(itemPath("variants", i) + ".barcode", code);
      }
    }
  }
  return barcodes;
}

// Works on its own copy. The total stock and the variants' stock remain; what goes is the cost
// prices and the split per location.
Json storefrontProduct(Json product) {
  product.erase("cost_price");
  product.erase("inventory_locations");
  if (auto variants = product.find("variants"); variants != product.end() && variants->is_array()) {
    for (auto& variant : *variants) {
      if (variant.is_object()) {
        variant.erase("cost_price");
      }
    }
  }
  return product;
}

}  // namespace kovrin::backend::catalogue
