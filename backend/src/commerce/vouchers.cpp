/*
 * Decides whether a voucher code applies to a cart and how much it takes off. applyVoucher()
 * normalises the code, loads the voucher, runs the checks in a fixed order and throws at the first
 * one that fails, so that check alone sets the message. Only then does it work out the discount,
 * on the part of the cart that eligibleSubtotal() returns. It reads the voucher but does not count
 * the use.
 */
#include "commerce/vouchers.h"
#include "commerce/sale_facts.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "http/http_error.h"

namespace kovrin::backend {
namespace {

HttpError refusal(const std::string& text, const std::string& code) {
  return HttpError(400, text, code);
}

// Dates of a voucher as comparable text: "2026-03-31" and "2026-03-31T00:00:00.000Z" both
// become "2026-03-31T00:00:00", compared with the present time written the same way.
std::string instantOf(const std::string& text) {
  // Text too short for a date gives an empty result, which applyVoucher() takes as no bound on
  // that side.
  if (text.size() < 10) {
    return {};
  }
  // The first 19 characters end at the seconds, dropping fractions and zone, so full timestamps
  // sort as text in time order.
  std::string instant = text.substr(0, 19);
  if (instant.size() == 10) {
    instant += "T00:00:00";
  }
  return instant;
}

money::Cents eligibleSubtotal(const Json& voucher, money::Cents subtotal, const Json& lines,
                              const std::string& code) {
  if (textField(voucher, "applies_to") != "specific_products") {
    return subtotal;
  }
  if (!lines.is_array() || lines.empty()) {
    throw refusal("Code " + code + " only applies to selected products", "voucher_products");
  }
  std::set<std::string> products;
  for (const auto& id : voucher.value("product_ids", Json::array())) {
    if (id.is_string()) {
      products.insert(id.get<std::string>());
    }
  }
  money::Cents eligible = 0;
  for (const auto& line : lines) {
    if (line.is_object() && products.count(textField(line, "product_id")) > 0) {
      // Line prices are in currency units, the sum in cents: 250 times 2 adds 50000.
      eligible += money::toCents(numberField(line, "price") * numberField(line, "quantity"));
    }
  }
  if (eligible == 0) {
    throw refusal("Code " + code + " does not apply to the products in this cart",
                  "voucher_products");
  }
  return eligible;
}

}  // namespace

VoucherDiscount applyVoucher(Services& services, Session& session, const std::string& sellerId,
                             const std::string& rawCode, money::Cents subtotal, const Json& lines,
                             const std::string& now) {
  std::string code;
  // Blanks are dropped anywhere in the code, not just at the ends: " save 10" is looked up as
  // SAVE10.
  for (unsigned char c : rawCode) {
    if (!std::isspace(c)) {
      code += static_cast<char>(std::toupper(c));
    }
  }
  if (code.empty()) {
    throw badRequest("code is required");
  }
  ListQuery query;
  query.equals["code"] = code;
  query.limit = 1;
  auto page = services.documents.list(session, sellerId, "vouchers", query);
  if (page.items.empty()) {
    throw refusal("Code " + code + " is not a valid voucher", "voucher_not_found");
  }
  const Json& voucher = page.items.front();
  // A voucher without this field counts as active; an explicit false is needed to refuse it.
  if (voucher.value("is_active", Json(true)) == Json(false)) {
    throw refusal("Code " + code + " is not active", "voucher_inactive");
  }
  const std::string present = instantOf(now);
  const std::string from = instantOf(textField(voucher, "valid_from"));
  if (!from.empty() && present < from) {
    throw refusal("Code " + code + " is not valid before " + textField(voucher, "valid_from"),
                  "voucher_not_started");
  }
  const std::string until = instantOf(textField(voucher, "valid_until"));
  // The start is inclusive but the end is exclusive: at the very second of valid_until the code is
  // already refused.
  if (!until.empty() && present >= until) {
    throw refusal("Code " + code + " expired on " + textField(voucher, "valid_until"),
                  "voucher_expired");
  }
  const double limit = numberField(voucher, "usage_limit");
  if (limit > 0 && numberField(voucher, "used_count") >= limit) {
    throw refusal("Code " + code + " has reached its usage limit", "voucher_depleted");
  }
  // Already in cents, like max_discount and a fixed discount_value, hence the plain cast. It is
  // compared with the whole subtotal, not the eligible part.
  const auto minimum = static_cast<money::Cents>(numberField(voucher, "min_order_value"));
  if (minimum > 0 && subtotal < minimum) {
    throw refusal("Code " + code + " needs an order of at least " + money::formatMoney(minimum),
                  "voucher_minimum");
  }

  const money::Cents eligible = eligibleSubtotal(voucher, subtotal, lines, code);
  const std::string type = textField(voucher, "discount_type");
  const double value = numberField(voucher, "discount_value");
  money::Cents discount = 0;
  if (type == "percentage") {
    const double percent = std::clamp(value, 0.0, 100.0);
    // 10 percent of 50000 eligible cents is 5000; a max_discount of 3000 then lowers it to 3000.
    discount = money::toCents(money::fromCents(eligible) * percent / 100.0);
    const auto cap = static_cast<money::Cents>(numberField(voucher, "max_discount"));
    if (cap > 0) {
      discount = std::min(discount, cap);
    }
  } else if (type == "fixed_amount") {
    discount = static_cast<money::Cents>(value);
  }
  // A fixed 100000 on 60000 eligible cents gives 60000. An unknown discount type arrives here as
  // 0.
  discount = std::clamp<money::Cents>(discount, 0, std::min(eligible, subtotal));
  return {discount, voucher};
}

}  // namespace kovrin::backend
