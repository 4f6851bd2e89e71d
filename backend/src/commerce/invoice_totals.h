#pragma once

#include <vector>

#include "commerce/money.h"
#include "store/documents.h"

namespace kovrin::backend {

// The figures of an invoice from its lines and the orders it bills:
// items subtotal = sum of quantity x unit price (a line's `amount`); discount at most the
// items subtotal; VAT = (items subtotal - discount) x rate, none for a tax-exempt customer
// (orders already carry their VAT); store credit at most what is due; total never below 0.
struct InvoiceTotals {
  money::Cents itemsSubtotal = 0;
  money::Cents ordersSubtotal = 0;
  money::Cents ordersTax = 0;
  money::Cents discount = 0;
  double taxRate = 0;
  money::Cents taxAmount = 0;
  money::Cents creditApplied = 0;
  money::Cents total = 0;
};

// Checks the lines in place (description, quantity above 0, unit price 0 or more; each
// gets its `amount`), 400 naming the first wrong field.
InvoiceTotals invoiceTotals(Json& items, const std::vector<Json>& linkedOrders, double discount,
                            double taxRate, bool taxExempt, money::Cents storeCredit);

}  // namespace kovrin::backend
