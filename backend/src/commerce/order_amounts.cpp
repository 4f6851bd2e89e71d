/*
 * Checks an order from the inside out: each line's subtotal is settled first, the lines are
 * summed, and the order's subtotal, discount, extras and total are then settled against those
 * sums. Every computed figure goes through one helper that compares it with the caller's or fills
 * it in, and the figure it returns feeds the next step. The order is changed as the checks
 * proceed, so after an exception it may be half completed.
 */
#include "commerce/order_amounts.h"

#include <cmath>
#include <cstdlib>

#include "http/http_error.h"

namespace kovrin::backend {
namespace {

using money::Cents;

constexpr Cents kTolerance = 1;

HttpError mismatch(const std::string& field, Cents given, Cents expected) {
  return HttpError(400,
                   field + " does not add up: the order says " + money::centsToDecimal(given) +
                       " but its lines give " + money::centsToDecimal(expected),
                   "amount_mismatch");
}

// The stored value of an amount: the given one when it is within the tolerance of the
// computed one, else the computed one when none was given.
Cents settle(Json& object, const std::string& field, const std::string& name, Cents computed) {
  // Bounding the computed figure first, and the given one by kMaxTotal below, keeps the
  // subtraction of the two far from overflow.
  if (computed > money::kMaxTotalCents || computed < -money::kMaxTotalCents) {
    throw badRequest(name + " must be at most " + money::formatMoney(money::kMaxTotalCents) +
                     " (the lines give " + money::centsToDecimal(computed) + ")");
  }
  if (auto given = money::optionalAmount(object, field, name, true, money::kMaxTotal)) {
    const Cents givenCents = money::toCents(*given);
    // With 12.50 computed, a given 12.51 is kept and 12.52 is refused.
    if (std::llabs(givenCents - computed) > kTolerance) {
      throw mismatch(name, givenCents, computed);
    }
    // The given cents, not the computed ones, go back to the caller, so later sums agree with what
    // stays in the object.
    return givenCents;
  }
  object[field] = money::fromCents(computed);
  return computed;
}

// Writes the field even when it was absent or null, so a checked order carries an explicit 0.
Cents amountOrZero(Json& object, const std::string& field, const std::string& name) {
  const Cents cents = money::toCents(money::optionalAmount(object, field, name).value_or(0.0));
  object[field] = money::fromCents(cents);
  return cents;
}

void checkIdField(const Json& item, const std::string& field, const std::string& name) {
  auto found = item.find(field);
  if (found != item.end() && !found->is_null() && !found->is_string()) {
    throw badRequest(name + " must be a text id");
  }
}

}  // namespace

OrderAmounts checkOrderAmounts(Json& order) {
  if (!order.is_object()) {
    throw badRequest("The order must be a JSON object");
  }
  auto items = order.find("items");
  if (items == order.end() || !items->is_array()) {
    throw badRequest("items is required");
  }
  if (items->empty()) {
    throw badRequest("items must hold at least one line");
  }

  OrderAmounts amounts;
  Cents lineDiscounts = 0;
  for (std::size_t i = 0; i < items->size(); ++i) {
    Json& item = (*items)[i];
    const std::string at = "items[" + std::to_string(i) + "]";
    if (!item.is_object()) {
      throw badRequest(at + " must be an object");
    }
    checkIdField(item, "product_id", at + ".product_id");
    checkIdField(item, "variant_id", at + ".variant_id");
    const std::int64_t units = money::lineQuantity(item, "quantity", at + ".quantity");
    // A unit price may carry fractions of a cent (a third of a pack); the line's subtotal
    // is what is kept in whole cents.
    auto price = money::optionalNumber(item, "price", at + ".price", 0, money::kMaxAmount);
    if (!price) {
      throw badRequest(at + ".price is required");
    }
    // Stored as an integer, so a quantity sent as 2.0 becomes 2.
    item["quantity"] = units;
    // Both factors are bounded, so the product is far inside what cents can hold.
    const Cents lineSubtotal = settle(item, "subtotal", at + ".subtotal",
                                      money::toCents(*price * static_cast<double>(units)));
    const Cents lineDiscount = amountOrZero(item, "discount", at + ".discount");
    if (lineDiscount > lineSubtotal) {
      throw badRequest(at + ".discount must not exceed the line subtotal " +
                       money::centsToDecimal(lineSubtotal));
    }
    amounts.subtotal = money::addCents(amounts.subtotal, lineSubtotal, "subtotal");
    amounts.itemCount += static_cast<long>(units);
    // No overflow check is needed: each line discount is at most its line subtotal, and the sum of
    // those has just passed addCents.
    lineDiscounts += lineDiscount;
  }
  // Overwrites whatever count the caller sent; it counts units, so lines of 2 and 3 give 5.
  order["item_count"] = amounts.itemCount;

  amounts.subtotal = settle(order, "subtotal", "subtotal", amounts.subtotal);
  // A given order discount replaces the sum of the line discounts and is not added to it: with
  // line discounts of 50.00 and 30.00, an absent field gives 80.00 and a given 100.00 stays
  // 100.00.
  if (auto discount = money::optionalAmount(order, "discount", "discount")) {
    amounts.discount = money::toCents(*discount);
  } else {
    amounts.discount = lineDiscounts;
    order["discount"] = money::fromCents(lineDiscounts);
  }
  if (amounts.discount > amounts.subtotal) {
    throw badRequest("discount must not exceed the subtotal " +
                     money::centsToDecimal(amounts.subtotal) + " (got " +
                     money::centsToDecimal(amounts.discount) + ")");
  }
  amounts.shipping = amountOrZero(order, "shipping_cost", "shipping_cost");
  amounts.serviceFee = amountOrZero(order, "service_fee", "service_fee");
  amounts.tip = amountOrZero(order, "tip", "tip");
  amounts.tax = amountOrZero(order, "tax", "tax");
  const bool taxIncluded = order.value("tax_inclusive", false) == true;

  // With subtotal 1000.00, discount 100.00, shipping 200.00 and tax 144.00, the total is 1244.00,
  // or 1100.00 when the prices include the tax.
  const Cents total = amounts.subtotal - amounts.discount + amounts.shipping + amounts.serviceFee +
                      amounts.tip + (taxIncluded ? 0 : amounts.tax);
  amounts.total = settle(order, "total", "total", total);
  // A currency that is missing, empty or not a text is replaced, not refused.
  if (!order.contains("currency") || !order["currency"].is_string() ||
      order["currency"].get<std::string>().empty()) {
    order["currency"] = "KES";
  }
  return amounts;
}

}  // namespace kovrin::backend
