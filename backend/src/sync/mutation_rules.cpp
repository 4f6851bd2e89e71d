/*
 * Turns one element of a device's push into a Mutation, decides whether its sender may make it,
 * and supplies the comparisons used while it is applied. readMutation() runs over the whole push
 * first and throws, while rejectionOf() answers with a reason, so one refused change leaves its
 * neighbours standing. Within the push transaction the fingerprint is compared with the mutation
 * log before rejectionOf() is asked. Only a change that passes both reaches storedRowWins() and
 * editableFields(), which rely on the row being an object. Nothing here reads or writes the
 * database; stored rows are handed in.
 */
#include "sync/mutation_rules.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "http/http_error.h"
#include "store/clock.h"

namespace kovrin::backend {
namespace {

constexpr std::size_t kMaxIdLength = 128;

// The permissions that let a staff member change a table (any one of them).
std::vector<std::string> permissionsFor(const std::string& table) {
  if (table == "orders") {
    return {"manage_orders"};
  }
  if (table == "products" || table == "suppliers" || table == "purchase_orders") {
    return {"manage_inventory"};
  }
  if (table == "customers" || table == "segments") {
    return {"view_customers", "manage_customers"};
  }
  // Of the sync tables only staff ends here. rejectionOf() has to refuse staff before it asks,
  // because it calls front() on this list when no permission matches.
  return {};
}

// The stamps and identity of a row: the server keeps its own, so a device may send them.
constexpr std::array kRowStamps = {"_id", "created_at", "updated_at", "deleted_at", "seller_id"};

// The fields a device may change offline, per table. Everything else of a record is set
// by its own routes (figures, store credit, links to other stores) or by the server.
const std::vector<std::string>* deviceFieldsOf(const std::string& table) {
  // Static, so the pointer handed out stays valid after the return.
  static const std::vector<std::string> kProducts = {
      "title",         "description",   "short_desc",
      "bullet_points", "price",         "compare_at",
      "cost_price",    "tax_class",     "tax_inclusive",
      "kra_hs_code",   "tags",          "condition",
      "attributes",    "stock",         "low_stock_alert",
      "sku",           "barcode",       "barcode_type",
      "min_order_qty", "max_order_qty", "allow_backorder",
      "return_policy", "status"};
  static const std::vector<std::string> kCustomers = {"first_name",
                                                      "last_name",
                                                      "phone",
                                                      "locale",
                                                      "currency",
                                                      "gender",
                                                      "notes",
                                                      "email",
                                                      "marketing_opt_in",
                                                      "tax_exempt",
                                                      "tax_exemptions",
                                                      "customer_tags",
                                                      "metafields",
                                                      "marketing_consent",
                                                      "addresses",
                                                      "kra_pin"};
  static const std::vector<std::string> kSuppliers = {
      "company", "contact_name", "email", "phone",       "whatsapp",
      "address", "apartment",    "city",  "postal_code", "country_region"};
  if (table == "products") {
    return &kProducts;
  }
  if (table == "customers") {
    return &kCustomers;
  }
  if (table == "suppliers") {
    return &kSuppliers;
  }
  // Null means that no field list applies, not that no field is allowed: an order's row passes the
  // field check whatever keys it holds.
  return nullptr;
}

// The row's `updated_at` rewritten in the server's own text form, so that two stamps can be
// compared as strings. A missing, non-text or unreadable time gives nothing.
std::optional<std::string> stampOf(const Json& row) {
  auto found = row.find("updated_at");
  if (found == row.end() || !found->is_string()) {
    return std::nullopt;
  }
  auto time = parseIsoTime(found->get<std::string>());
  if (!time) {
    return std::nullopt;
  }
  return isoTime(*time);
}

}  // namespace

// Throwing here fails the whole push before any of its changes is applied.
Mutation readMutation(const Json& entry, std::size_t index) {
  const std::string where = "mutations[" + std::to_string(index) + "]";
  if (!entry.is_object()) {
    throw badRequest(where + " must be an object");
  }
  auto id = entry.find("id");
  if (id == entry.end() || !id->is_string() || id->get<std::string>().empty() ||
      id->get<std::string>().size() > kMaxIdLength) {
    throw badRequest(where + ".id must be a text of 1 to " + std::to_string(kMaxIdLength) +
                     " characters");
  }
  Mutation mutation;
  mutation.id = id->get<std::string>();
  // A missing or non-text field becomes empty text, which rejectionOf() then refuses as an unknown
  // table or op.
  auto text = [&](const char* field) {
    auto found = entry.find(field);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  mutation.table = text("table");
  mutation.op = text("op");
  // An absent row becomes null, which rejectionOf() refuses; a null client_time is accepted.
  mutation.row = entry.value("row", Json());
  mutation.clientTime = entry.value("client_time", Json());
  return mutation;
}

// The first rule broken gives the reason. Shape comes before the table's rules and permissions
// last, so deleting an order is answered with the advice to cancel it, whatever the caller's
// rights.
std::optional<std::string> rejectionOf(const Mutation& mutation, const Identity& caller) {
  if (!isSyncTable(mutation.table)) {
    return "unknown table \"" + mutation.table + "\"";
  }
  if (mutation.op != "upsert" && mutation.op != "delete") {
    return "unknown op \"" + mutation.op + "\" (upsert or delete)";
  }
  if (!mutation.row.is_object()) {
    return "row must be an object";
  }
  if (!mutation.clientTime.is_null() && !mutation.clientTime.is_string()) {
    return "client_time must be a text";
  }
  // Applying a document change reads row["_id"] without looking again, so the key must be proven
  // present here.
  auto id = mutation.row.find("_id");
  if (id == mutation.row.end() || !id->is_string() || id->get<std::string>().empty() ||
      id->get<std::string>().size() > kMaxIdLength) {
    return "row._id must be a text of 1 to " + std::to_string(kMaxIdLength) + " characters";
  }
  if (mutation.table == "staff") {
    return "staff members are changed in the staff settings, not through sync";
  }
  if (mutation.table == "orders" && mutation.op == "delete") {
    return "orders cannot be deleted; cancel the order instead";
  }
  if (mutation.table == "purchase_orders" || mutation.table == "segments") {
    // Their changes move stock and money or reach other stores: only their routes make them.
    return mutation.table + " are changed through their own routes, not through sync";
  }
  // Deletes are exempt, so a device may send the full row it is deleting. In an upsert of a
  // product, `price` and `updated_at` pass, while one unlisted key refuses the whole change.
  if (const auto* fields = deviceFieldsOf(mutation.table); fields && mutation.op == "upsert") {
    for (const auto& [key, value] : mutation.row.items()) {
      if (std::find(fields->begin(), fields->end(), key) == fields->end() &&
          std::find(kRowStamps.begin(), kRowStamps.end(), key) == kRowStamps.end()) {
        return "row." + key + " is not a field a device may change in " + mutation.table;
      }
    }
  }
  // Sales are recorded afresh; every other change is weighed against the stored row by
  // its time.
  if (mutation.table != "orders" && !stampOf(mutation.row)) {
    return "row.updated_at must be an ISO 8601 time";
  }
  // Holding any one of these is enough; the message below names just the first.
  const auto needed = permissionsFor(mutation.table);
  bool allowed = false;
  for (const auto& permission : needed) {
    allowed = allowed || caller.can(permission);
  }
  if (!allowed) {
    return "missing permission " + needed.front() + " to change " + mutation.table;
  }
  return std::nullopt;
}

// Works on a copy, as the change's own `updated_at` is still needed by storedRowWins(). Erasing an
// absent key does nothing.
Json editableFields(const Json& row) {
  Json fields = row;
  for (const char* managed : kRowStamps) {
    fields.erase(managed);
  }
  return fields;
}

bool storedRowWins(const Json& stored, const Json& change) {
  const auto storedStamp = stampOf(stored);
  const auto changeStamp = stampOf(change);
  // A stored 10:00:05.000Z beats a change of 10:00:04.999Z. If either side has no readable time,
  // the change applies.
  return storedStamp && changeStamp && *storedStamp > *changeStamp;
}

// The mutation id and client_time are left out, so a retry queued with another client_time still
// matches. The row counts as sent, stamps included: a new `updated_at` makes it a different
// change.
std::string changeFingerprint(const Mutation& mutation) {
  // The text of {"op", "row", "table"} as an object dumps it (keys in sorted order, so
  // equal changes give equal text), written out so that the row is not copied first.
  const std::string text = "{\"op\":" + Json(mutation.op).dump() +
                           ",\"row\":" + mutation.row.dump() +
                           ",\"table\":" + Json(mutation.table).dump() + "}";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 is not available");
  }
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    char pair[3];
    // Zero padding keeps the text unambiguous: without it the bytes 01 12 and 11 02 would both
    // read "112". The 32 bytes of SHA-256 give 64 digits.
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

}  // namespace kovrin::backend
