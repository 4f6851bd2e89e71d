/*
 * Turns the body of a create-order request into a new order document, copying field by field so
 * that nothing unchecked slips through. Unknown keys are refused first, then the lines are built,
 * and after them customer, address, tax id, discount, shipping, labels and payment. Products and
 * customers named by id are looked up among the seller's own documents within the caller's
 * session. The result is only returned, not stored, and it carries no subtotal or total;
 * checkOrderAmounts is the code that completes those.
 */
#include "commerce/order_body.h"
#include "commerce/text_format.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "commerce/kra_pin.h"
#include "commerce/money.h"
#include "http/http_error.h"

namespace kovrin::backend {
namespace {

// The fields the create-order screen sends; anything else is a mistake of the caller, named
// rather than dropped.
constexpr const char* kBodyFields[] = {"items",       "customer",      "shipping_address",
                                       "notes",       "tags",          "currency",
                                       "tax_id",      "discount",      "shipping",
                                       "location_id", "location_name", "payment_due_later",
                                       "status",      "client_uuid",   "draft_id"};
// `_id` names a customer record of the store when the seller picked one, so the order is
// theirs: it counts on their page and the invoice editor finds it among their unbilled ones.
constexpr const char* kCustomerFields[] = {"_id", "name", "email", "phone"};
// The fields lineFrom sets itself, such as tax, fulfilled, seller_id and _id, are absent here, so
// a caller who sends one is refused.
constexpr const char* kLineFields[] = {"product_id", "variant_id", "title",    "variant_name",
                                       "image",      "price",      "quantity", "discount",
                                       "taxable",    "physical",   "sku"};
// Longest client id kept: the console makes short ones; a long text is no id.
constexpr std::size_t kMaxClientUuid = 100;

// The array's length is deduced, so a list can grow without a count to keep in step. The prefix
// brings its own dot: "customer." and "fax" are reported as customer.fax, while the body's own
// fields use an empty prefix.
template <std::size_t N>
void checkKnownFields(const Json& object, const char* const (&known)[N], const std::string& at) {
  for (const auto& [key, value] : object.items()) {
    if (std::find_if(std::begin(known), std::end(known),
                     [&key](const char* name) { return key == name; }) == std::end(known)) {
      throw badRequest("Unknown field " + at + key);
    }
  }
}

// Builds one order line from scratch instead of copying the input. Price and quantity are passed
// on as they came, null when absent, because checkOrderAmounts requires and checks both.
Json lineFrom(Services& services, Session& session, const std::string& sellerId, const Json& input,
              const std::string& at) {
  if (!input.is_object()) {
    throw badRequest(at + " must be an object");
  }
  checkKnownFields(input, kLineFields, at + ".");
  Json line = Json::object();
  const std::string productId = optionalText(input, "product_id", at + ".product_id");
  const std::string variantId = optionalText(input, "variant_id", at + ".variant_id");
  std::string title = trimmed(optionalText(input, "title", at + ".title"));
  // rfind with position 0 tests the prefix only. An id such as "custom_17" is not looked up, so
  // that line must bring its own title, as must a line with no id.
  if (!productId.empty() && productId.rfind("custom_", 0) != 0) {
    auto product = services.documents.find(session, sellerId, "products", productId);
    if (!product) {
      throw badRequest(at + ".product_id names no product of this store (\"" + productId + "\")");
    }
    // A title sent by the caller wins; the product's title only fills an empty one.
    if (title.empty()) {
      title = product->value("title", "");
    }
  }
  if (title.empty()) {
    throw badRequest(at + ".title is required");
  }
  if (!productId.empty()) {
    line["product_id"] = productId;
  }
  if (!variantId.empty()) {
    line["variant_id"] = variantId;
  }
  line["title"] = title;
  line["variant_name"] = optionalText(input, "variant_name", at + ".variant_name");
  const Json image = input.value("image", Json(""));
  // Text and object images are kept as sent; any other kind, null included, becomes an empty text
  // instead of a refusal.
  line["image"] = image.is_string() || image.is_object() ? image : Json("");
  if (const std::string sku = trimmed(optionalText(input, "sku", at + ".sku")); !sku.empty()) {
    line["sku"] = sku;
  }
  line["price"] = input.value("price", Json());
  line["quantity"] = input.value("quantity", Json());
  const double discount = money::optionalAmount(input, "discount", at + ".discount").value_or(0.0);
  // A line's discount is at most what the line costs; price and quantity are checked with
  // the totals.
  if (line["price"].is_number() && line["quantity"].is_number()) {
    const money::Cents lineTotal =
        money::toCents(line["price"].get<double>() * line["quantity"].get<double>());
    if (money::toCents(discount) > lineTotal) {
      throw badRequest(at + ".discount must be between 0 and the line total " +
                       money::formatMoney(lineTotal, "KES") + " (got " + Json(discount).dump() +
                       ")");
    }
  }
  line["discount"] = discount;
  line["tax"] = 0;
  // The two flags lean opposite ways: taxable needs a literal true, physical is lost only by a
  // literal false. A null or a text therefore gives a line that is not taxable but is physical.
  line["taxable"] = input.value("taxable", Json(false)) == Json(true);
  line["physical"] = input.value("physical", Json(true)) != Json(false);
  line["fulfilled"] = false;
  line["seller_id"] = sellerId;
  line["_id"] = newObjectId();
  return line;
}

Json tagsFrom(const Json& body) {
  Json tags = Json::array();
  auto found = body.find("tags");
  if (found == body.end() || found->is_null()) {
    return tags;
  }
  if (!found->is_array()) {
    throw badRequest("tags must be a list of texts");
  }
  std::set<std::string> seen;
  for (const auto& tag : *found) {
    if (!tag.is_string()) {
      throw badRequest("tags must be a list of texts");
    }
    const std::string text = trimmed(tag.get<std::string>());
    // The set only answers whether a tag was seen; the array keeps the order of first appearance.
    // " vip ", "" and "vip" give a single "vip", and the comparison respects case.
    if (!text.empty() && seen.insert(text).second) {
      tags.push_back(text);
    }
  }
  return tags;
}

}  // namespace

// `field` is the key to look up and `name` the path shown in the message. The fallback stands in
// for absent or null only: an empty text is returned as it is, and trimming is left to the caller.
std::string optionalText(const Json& body, const std::string& field, const std::string& name,
                         const std::string& fallback) {
  auto found = body.find(field);
  if (found == body.end() || found->is_null()) {
    return fallback;
  }
  if (!found->is_string()) {
    throw badRequest(name + " must be a text");
  }
  return found->get<std::string>();
}

// Splits at the first blank: "one two three" gives first name "one" and last name "two three". A
// single word leaves the last name empty.
Json customerFromName(const std::string& name, const std::string& email, const std::string& phone) {
  const std::string full = trimmed(name);
  const auto blank = full.find(' ');
  return {{"first_name", blank == std::string::npos ? full : full.substr(0, blank)},
          {"last_name", blank == std::string::npos ? "" : trimmed(full.substr(blank + 1))},
          {"email", trimmed(email)},
          {"phone", trimmed(phone)}};
}

Json orderFromCreateBody(Services& services, Session& session, const std::string& sellerId,
                         const Json& body) {
  if (!body.is_object()) {
    throw badRequest("The order must be a JSON object");
  }
  checkKnownFields(body, kBodyFields, "");
  auto items = body.find("items");
  if (items == body.end() || !items->is_array() || items->empty()) {
    throw badRequest("items is required: add at least one product or custom item");
  }
  Json order = Json::object();
  order["items"] = Json::array();
  for (std::size_t i = 0; i < items->size(); ++i) {
    order["items"].push_back(
        lineFrom(services, session, sellerId, (*items)[i], "items[" + std::to_string(i) + "]"));
  }

  const Json customer = body.value("customer", Json::object());
  if (!customer.is_object()) {
    throw badRequest("customer must be an object");
  }
  checkKnownFields(customer, kCustomerFields, "customer.");
  const std::string name = trimmed(optionalText(customer, "name", "customer.name"));
  const std::string email = trimmed(optionalText(customer, "email", "customer.email"));
  const std::string phone = trimmed(optionalText(customer, "phone", "customer.phone"));
  const std::string customerId = trimmed(optionalText(customer, "_id", "customer._id"));
  // A customer object whose fields are all blank leaves the order without a customer.
  if (!name.empty() || !email.empty() || !phone.empty() || !customerId.empty()) {
    order["customer"] = customerFromName(name, email, phone);
  }
  if (!customerId.empty()) {
    if (!services.documents.find(session, sellerId, "customers", customerId)) {
      throw badRequest("customer._id names no customer of this store (\"" + customerId + "\")");
    }
    // Has to come after customerFromName, whose result replaces the whole customer object and
    // holds no _id.
    order["customer"]["_id"] = customerId;
    order["user_id"] = customerId;
  }
  const Json address = body.value("shipping_address", Json::object());
  if (!address.is_object()) {
    throw badRequest("shipping_address must be an object");
  }
  const std::string country = trimmed(optionalText(address, "country", "shipping_address.country"));
  // Written even when the body has no shipping_address: name, email and phone come from the
  // customer, the missing texts are empty and the country falls back to Kenya.
  order["shipping_address"] = {
      {"full_name", name},
      {"email", email},
      {"phone", phone},
      {"address_line_1", trimmed(optionalText(address, "address", "shipping_address.address"))},
      {"city", trimmed(optionalText(address, "city", "shipping_address.city"))},
      {"country", country.empty() ? "Kenya" : country}};
  // An empty tax_id gives no PIN and adds neither field; a malformed one throws inside readKraPin.
  if (auto pin = readKraPin(optionalText(body, "tax_id", "tax_id"), "tax_id")) {
    order["tax_id"] = *pin;
    order["billing_address"] = {{"full_name", name}, {"tax_id", *pin}};
  }

  // Takes a bare number or an object. When absent or null, no discount is written, and
  // checkOrderAmounts then uses the sum of the line discounts.
  const Json discount = body.value("discount", Json());
  if (discount.is_number()) {
    order["discount"] = discount;
  } else if (discount.is_object()) {
    // The amount is the money taken off; type and value are stored beside it and the amount is not
    // worked out from them. A 10 percent discount on 1500.00 therefore has to arrive with amount
    // 150.00.
    order["discount"] = money::optionalAmount(discount, "amount", "discount.amount").value_or(0.0);
    const std::string type = optionalText(discount, "type", "discount.type", "amount");
    const bool percent = type == "percent" || type == "percentage";
    if (!percent && type != "amount") {
      throw badRequest("discount.type must be amount or percent (got \"" + type + "\")");
    }
    order["discount_type"] = percent ? "percentage" : "amount";
    // The upper limit follows the type: a value of 150 is refused as a percentage but passes as an
    // amount.
    order["discount_value"] = money::optionalNumber(discount, "value", "discount.value", 0.0,
                                                    percent ? 100.0 : money::kMaxAmount)
                                  .value_or(0.0);
  } else if (!discount.is_null()) {
    throw badRequest("discount must be an object with type, value and amount");
  }
  const Json shipping = body.value("shipping", Json());
  // Without a shipping object no shipping_cost is set here; checkOrderAmounts writes 0 for it.
  if (shipping.is_object()) {
    order["shipping_cost"] =
        money::optionalAmount(shipping, "amount", "shipping.amount").value_or(0.0);
  } else if (!shipping.is_null()) {
    throw badRequest("shipping must be an object with amount");
  }

  // One id per attempt of the screen: a create sent again (after a time-out, or saved
  // offline and pushed) under the same id is the same order.
  const std::string clientUuid = trimmed(optionalText(body, "client_uuid", "client_uuid"));
  if (clientUuid.size() > kMaxClientUuid) {
    throw badRequest("client_uuid is too long (at most " + std::to_string(kMaxClientUuid) +
                     " characters)");
  }
  if (!clientUuid.empty()) {
    order["client_uuid"] = clientUuid;
  }
  // Called for its type check alone: a draft_id that is not a text is refused, and the value is
  // not copied into the order.
  optionalText(body, "draft_id", "draft_id");
  order["notes"] = optionalText(body, "notes", "notes");
  order["tags"] = tagsFrom(body);
  order["currency"] = optionalText(body, "currency", "currency", "KES");
  // The name is read only together with an id; a location_name on its own does not reach the
  // order.
  if (const std::string location = optionalText(body, "location_id", "location_id");
      !location.empty()) {
    order["location_id"] = location;
    order["location_name"] = optionalText(body, "location_name", "location_name");
  }

  // A draft is always pending and payment_due_later is not looked at. Without a status the order
  // gets no status field here, only a payment.
  const std::string status = optionalText(body, "status", "status");
  if (status == "draft") {
    order["status"] = "draft";
    order["payment"] = {{"status", "pending"}};
  } else if (!status.empty()) {
    throw badRequest("status may only be \"draft\" here (got \"" + status + "\")");
  } else {
    // The default covers an absent field only; an explicit null is not a boolean and is refused,
    // unlike the optional texts.
    const Json dueLater = body.value("payment_due_later", Json(false));
    if (!dueLater.is_boolean()) {
      throw badRequest("payment_due_later must be true or false");
    }
    // Leaving the flag out means the money was already taken: the order is recorded as paid in
    // cash.
    order["payment"] = dueLater.get<bool>() ? Json{{"status", "pending"}}
                                            : Json{{"status", "paid"}, {"method", "cash"}};
  }
  return order;
}

}  // namespace kovrin::backend
