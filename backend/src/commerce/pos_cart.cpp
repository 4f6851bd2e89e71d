/*
 * Turns a till's request body into an order priced from the store's own catalogue. priceCart has
 * lineFor look up and check each item, adds up the subtotal, settles the discount, then fills in
 * buyer, tax PIN, promoter and location. The result has no payment and no fee: the caller adds
 * those, using mpesaFee or cardFee on the returned net. Order fields hold amounts in currency
 * units, while the sums in between are kept in cents. Bad input is refused by throwing, so a cart
 * is priced whole or not at all.
 */
#include "commerce/pos_cart.h"
#include "commerce/sale_facts.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "auth/crypto.h"
#include "commerce/kra_pin.h"
#include "commerce/order_body.h"
#include "commerce/vouchers.h"
#include "http/http_error.h"

namespace kovrin::backend {
namespace {

constexpr double kMpesaFeeRate = 0.015;
constexpr long kMaxQuantity = 9999;

// Picks the first non-empty address from the variant's image, the product's thumbnail and the
// first of the product's images. An image may be an object with a `url` or a plain string.
std::string imageOf(const Json& product, const Json* variant) {
  auto url = [](const Json& image) {
    return image.is_object()   ? textField(image, "url")
           : image.is_string() ? image.get<std::string>()
                               : std::string();
  };
  // The non-empty test comes first so that the lookup by key on the const object is made only when
  // the key exists.
  if (variant != nullptr && !url(variant->value("image", Json())).empty()) {
    return url((*variant)["image"]);
  }
  if (!url(product.value("thumbnail", Json())).empty()) {
    return url(product["thumbnail"]);
  }
  const Json images = product.value("images", Json::array());
  return images.is_array() && !images.empty() ? url(images.front()) : std::string();
}

// Builds one order line from one cart item. `at` is the item's place in the request, such as
// "items[2]", and leads the error messages so the till can tell which item was refused. A price
// sent by the till is not read.
Json lineFor(Services& services, Session& session, const std::string& sellerId, const Json& input,
             const std::string& at) {
  if (!input.is_object()) {
    throw badRequest(at + " must be an object");
  }
  const std::string productId = optionalText(input, "product_id", at + ".product_id");
  if (productId.empty()) {
    throw badRequest(at + ".product_id is required");
  }
  auto product = services.documents.find(session, sellerId, "products", productId);
  if (!product) {
    throw badRequest(at + ".product_id names no product of this store (\"" + productId + "\")");
  }
  const std::string status = textField(*product, "status");
  // Just these three states block a sale; a product with another status, or none, can be sold.
  if (status == "draft" || status == "archived" || status == "suspended") {
    throw badRequest(at + ": " + textField(*product, "title") + " is not for sale (" + status +
                     ")");
  }
  // Fractions are refused rather than rounded, while 2.0 counts as 2. A missing quantity is null
  // here and fails the number test, which also keeps get<double> from running on it.
  const Json quantity = input.value("quantity", Json());
  if (!quantity.is_number() || quantity.get<double>() < 1 ||
      quantity.get<double>() != std::floor(quantity.get<double>()) ||
      quantity.get<double>() > kMaxQuantity) {
    throw badRequest(at + ".quantity must be a whole number from 1 to 9999 (got " +
                     quantity.dump() + ")");
  }

  const std::string variantId = optionalText(input, "variant_id", at + ".variant_id");
  // `variant` points into this copy, so `variants` has to stay alive and unchanged until the line
  // is built.
  const Json variants = product->value("variants", Json::array());
  const Json* variant = nullptr;
  if (!variantId.empty() && variantId != "000000000000000000000000" && variants.is_array()) {
    for (const Json& candidate : variants) {
      if (candidate.is_object() && textField(candidate, "_id") == variantId) {
        variant = &candidate;
      }
    }
  }
  if (!variantId.empty() && variantId != "000000000000000000000000") {
    // A variant without an `is_active` field counts as active; only an explicit false rules it
    // out. An id that matches nothing is an error, so the product is not sold at its base price by
    // mistake.
    if (variant == nullptr || variant->value("is_active", Json(true)) == Json(false)) {
      throw badRequest(at + ".variant_id names no active variant of " +
                       textField(*product, "title") + " (\"" + variantId + "\")");
    }
  }
  // The variant's price wins when it is a number, otherwise the product's applies. Anything that
  // is not a number ends as 0, because priceCart reads the price as a double without testing it
  // again.
  Json price = variant != nullptr && variant->value("price", Json()).is_number()
                   ? (*variant)["price"]
                   : product->value("price", Json(0));
  if (!price.is_number()) {
    price = 0;
  }
  // The line starts out delivered and fulfilled, whether the order is paid at once or still waits
  // for its payment. Its discount stays 0 because the till's discount is held on the order.
  Json line = {
      {"_id", newObjectId()},
      {"product_id", productId},
      {"title", textField(*product, "title")},
      {"variant_name", variant != nullptr ? textField(*variant, "name") : std::string()},
      {"image", imageOf(*product, variant)},
      {"sku", variant != nullptr ? textField(*variant, "sku") : textField(*product, "sku")},
      {"price", price},
      {"quantity", static_cast<long>(quantity.get<double>())},
      {"discount", 0},
      {"status", "delivered"},
      {"fulfilled", true},
      {"seller_id", sellerId}};
  // The key is left out altogether for a product sold without a variant.
  if (variant != nullptr) {
    line["variant_id"] = variantId;
  }
  return line;
}

}  // namespace

// The fee is worked out in currency units, rounded to a whole one and turned back into cents: a
// net of 123400 cents is 1234 x 0.015 = 18.51, so 19, so 1900 cents. A small net can round to 0.
money::Cents mpesaFee(money::Cents net, bool passFeesToBuyer) {
  if (!passFeesToBuyer || net <= 0) {
    return 0;
  }
  return std::llround(money::fromCents(net) * kMpesaFeeRate) * 100;
}

// `rate` is a fraction, not a percent: 0.03 on a net of 100000 cents gives 30 whole units, so 3000
// cents. Without split payments the buyer is charged no card fee.
money::Cents cardFee(money::Cents net, double rate, bool splitPayments, bool passFeesToBuyer) {
  if (!splitPayments || !passFeesToBuyer || net <= 0) {
    return 0;
  }
  return std::llround(money::fromCents(net) * rate) * 100;
}

PricedCart priceCart(Services& services, Session& session, const std::string& sellerId,
                     const Json& body) {
  auto items = body.find("items");
  if (items == body.end() || !items->is_array() || items->empty()) {
    throw badRequest("items is required: the cart is empty");
  }
  Json order = Json::object();
  order["items"] = Json::array();
  money::Cents subtotal = 0;
  for (std::size_t i = 0; i < items->size(); ++i) {
    Json line =
        lineFor(services, session, sellerId, (*items)[i], "items[" + std::to_string(i) + "]");
    // Price times quantity is turned into cents once per line, the same way the receipt page works
    // out a line's amount. This reads `line`, so it has to come before the move below.
    subtotal = money::addCents(
        subtotal, money::toCents(line["price"].get<double>() * line["quantity"].get<double>()),
        "subtotal");
    order["items"].push_back(std::move(line));
  }

  const std::string type = optionalText(body, "discount_type", "discount_type", "amount");
  money::Cents discount = 0;
  if (type == "voucher") {
    const std::string code = optionalText(body, "coupon_code", "coupon_code");
    // The voucher is judged against the subtotal and lines priced here, not figures from the till,
    // so it must come after the loop.
    const auto applied = applyVoucher(services, session, sellerId, code, subtotal, order["items"],
                                      isoTime(services.clock.now()));
    discount = applied.discount;
    // Prefers the code as stored on the voucher over the way it was typed.
    order["coupon_code"] = applied.voucher.value("code", code);
    order["discount_type"] = "voucher";
    order["discount_value"] = 0;
  } else if (type == "percentage") {
    // A value above 100 counts as 100. Ten percent of a subtotal of 2000 cents is 20.00 x 10 / 100
    // = 2.00, so 200 cents.
    const double percent = std::clamp(
        money::optionalNumber(body, "discount_value", "discount_value", 0.0, money::kMaxAmount)
            .value_or(0.0),
        0.0, 100.0);
    discount = money::toCents(money::fromCents(subtotal) * percent / 100.0);
    order["discount_type"] = "percentage";
    order["discount_value"] = percent;
  } else if (type == "amount") {
    // `discount` takes precedence; `discount_value` is read only when it is absent. Both are in
    // currency units.
    auto amount = money::optionalAmount(body, "discount", "discount");
    if (!amount) {
      amount = money::optionalAmount(body, "discount_value", "discount_value");
    }
    discount = money::toCents(amount.value_or(0.0));
    order["discount_type"] = "amount";
    // Records what the discount is really worth: 800 off a subtotal of 500 is stored as 500.
    order["discount_value"] = money::fromCents(std::min(discount, subtotal));
  } else {
    throw badRequest("discount_type must be amount, percentage or voucher (got \"" + type + "\")");
  }
  // Applies to all three kinds of discount and keeps the net from falling below 0.
  discount = std::clamp<money::Cents>(discount, 0, subtotal);
  order["subtotal"] = money::fromCents(subtotal);
  order["discount"] = money::fromCents(discount);

  const Json customer = body.value("customer", Json::object());
  if (!customer.is_object()) {
    throw badRequest("customer must be an object");
  }
  const std::string name = optionalText(customer, "name", "customer.name");
  const std::string email = optionalText(customer, "email", "customer.email");
  const std::string phone = optionalText(customer, "phone", "customer.phone");
  // A customer is attached only when there is a name, email or phone; an `_id` on its own does not
  // link the sale to a user.
  if (!name.empty() || !email.empty() || !phone.empty()) {
    order["customer"] = customerFromName(name, email, phone);
    if (const std::string id = optionalText(customer, "_id", "customer._id"); !id.empty()) {
      order["customer"]["_id"] = id;
      order["user_id"] = id;
    }
  }
  // The receipt page compares against this exact "Walk-in customer" text to avoid showing it as a
  // buyer's name, so the two must change together.
  order["shipping_address"] = {{"full_name", name.empty() ? "Walk-in customer" : name},
                               {"email", email},
                               {"phone", phone},
                               {"country", "Kenya"}};
  if (auto pin = readKraPin(optionalText(body, "tax_id", "tax_id"), "tax_id")) {
    order["tax_id"] = *pin;
    order["billing_address"] = {{"full_name", name}, {"tax_id", *pin}};
  }
  std::string promoter = optionalText(body, "promoter_code", "promoter_code");
  // Spaces are removed throughout, not just at the ends, and letters upper-cased, so " ab c1"
  // becomes "ABC1". The length is tested afterwards, so spaces don't count towards the 16.
  promoter.erase(std::remove_if(promoter.begin(), promoter.end(),
                                [](unsigned char c) { return std::isspace(c) != 0; }),
                 promoter.end());
  std::transform(promoter.begin(), promoter.end(), promoter.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (promoter.size() > 16) {
    throw badRequest("promoter_code is too long (at most 16 characters)");
  }
  if (!promoter.empty()) {
    order["promoter_code"] = promoter;
  }
  order["notes"] = optionalText(body, "notes", "notes");
  // The location's name is kept only together with its id.
  if (const std::string location = optionalText(body, "location_id", "location_id");
      !location.empty()) {
    order["location_id"] = location;
    order["location_name"] = optionalText(body, "location_name", "location_name");
  }
  order["currency"] = "KES";
  // The shelf prices hold the VAT; recording the sale works it out per line.
  order["tax_inclusive"] = true;
  order["shipping_cost"] = 0;
  // The key of the sale's public receipt page: random, not an object id made of the time.
  order["client_uuid"] = auth::randomUuid();
  return {order, subtotal - discount};
}

}  // namespace kovrin::backend
