/*
 * Works out an invoice in one pass: each line is checked and completed inside the caller's JSON
 * while its cents are summed, then discount, tax and store credit are applied in that order, each
 * from the result before it. A bad line throws, with earlier lines already rewritten.
 */
#include "commerce/invoice_totals.h"

#include <algorithm>
#include <cmath>

#include "commerce/sale_facts.h"
#include "http/http_error.h"

namespace kovrin::backend {

InvoiceTotals invoiceTotals(Json& items, const std::vector<Json>& linkedOrders, double discount,
                            double taxRate, bool taxExempt, money::Cents storeCredit) {
  InvoiceTotals totals;
  if (!items.is_array()) {
    throw badRequest("items must be a list");
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    Json& line = items[i];
    const std::string at = "items[" + std::to_string(i) + "]";
    if (!line.is_object()) {
      throw badRequest(at + " must be an object");
    }
    const Json description = line.value("description", Json());
    if (!description.is_string() || description.get<std::string>().empty()) {
      throw badRequest(at + ".description is required");
    }
    // Invoices may bill parts of a unit (hours, kilograms), so the quantity need not be whole.
    const double quantity = money::optionalNumber(line, "quantity", at + ".quantity", 0,
                                                  static_cast<double>(money::kMaxLineQuantity))
                                .value_or(1);
    // The range above admits 0, so zero is refused here; an absent quantity has already become 1.
    if (quantity <= 0) {
      throw badRequest(at + ".quantity must be above 0");
    }
    auto price = money::optionalAmount(line, "unit_price", at + ".unit_price");
    if (!price) {
      throw badRequest(at + ".unit_price is required");
    }
    // Rounding happens per line, so the subtotal equals the sum of the stored amounts: 2.5 x 99.99
    // = 249.975 becomes 249.98.
    const money::Cents amount = money::toCents(quantity * *price);
    line["quantity"] = quantity;
    line["unit_price"] = *price;
    line["amount"] = money::fromCents(amount);
    totals.itemsSubtotal = money::addCents(totals.itemsSubtotal, amount, "items subtotal");
  }
  for (const Json& order : linkedOrders) {
    totals.ordersSubtotal += centsField(order, "total");
    totals.ordersTax += centsField(order, "tax");
  }
  totals.discount = std::clamp<money::Cents>(money::toCents(discount), 0, totals.itemsSubtotal);
  totals.taxRate = taxExempt ? 0.0 : std::clamp(taxRate, 0.0, 100.0);
  totals.taxAmount = money::toCents(money::fromCents(totals.itemsSubtotal - totals.discount) *
                                    totals.taxRate / 100.0);
  const money::Cents due = std::max<money::Cents>(
      0, totals.ordersSubtotal + totals.itemsSubtotal - totals.discount + totals.taxAmount);
  totals.creditApplied = std::clamp<money::Cents>(storeCredit, 0, due);
  totals.total = due - totals.creditApplied;
  return totals;
}

}  // namespace kovrin::backend
