#pragma once

#include <string>
#include <vector>

#include "commerce/money.h"
#include "store/documents.h"

namespace kovrin::backend {

// The store's tax setting, the seller profile's `tax` object. A store that is not
// registered for VAT (`enabled` false, the default) charges none.
struct VatSetting {
  bool enabled = false;
  double rate = 0;  // percent, e.g. 16
  std::string name = "VAT";
  bool pricesInclude = false;
};

// Reads the profile's `tax`; anything unreadable falls back to its default, so a damaged
// setting never stops a sale: a rate that is not a finite number of 0 or more counts as 0,
// one above 100 as 100.
VatSetting vatSettingOf(const Json& tax);

// How a product is taxed, from its `tax_class`: "standard" (also when absent, or a class
// this server does not know: the store's rate is never under-declared), "zero_rated"
// ("zero-rated", "zero") at 0 %, or "exempt".
enum class VatClass { Standard, ZeroRated, Exempt };
VatClass vatClassOf(const Json& taxClass);
std::string vatClassName(VatClass vatClass);

// Whether the line amounts already hold the VAT (it is taken out of them) or the VAT
// comes on top of them.
enum class VatPricing { Included, AddedOnTop };

struct VatLine {
  money::Cents subtotal = 0;  // price x quantity
  money::Cents discount = 0;  // the line's own discount
  VatClass vatClass = VatClass::Standard;
};

struct LineVat {
  money::Cents orderDiscountShare = 0;  // the line's part of the order's discount
  money::Cents paid = 0;                // subtotal less both discounts
  money::Cents taxable = 0;             // the amount before VAT
  money::Cents vat = 0;
  double rate = 0;  // percent applied to the line
  VatClass vatClass = VatClass::Standard;
};

struct OrderVat {
  std::vector<LineVat> lines;
  money::Cents vat = 0;           // the sum of the lines' rounded VAT
  money::Cents addedToTotal = 0;  // `vat` when it comes on top, else 0
  double rate = 0;                // the store's rate; 0 when neither store nor buyer pays VAT
};

// The VAT of an order's goods, in cents. The part of `orderDiscount` beyond the lines'
// own discounts is shared over the lines in proportion to what is left of each (whole
// cents, the leftover cents to the largest remainders), so VAT is charged on what was
// paid. Each line's VAT is rounded once, half up: included, paid x rate / (100 + rate);
// on top, paid x rate / 100. The order's VAT is the sum of the lines'. Fees, shipping
// and tips are not goods and are not passed in. An exempt customer, exempt and
// zero-rated goods, and a store without VAT carry none.
OrderVat computeOrderVat(const std::vector<VatLine>& lines, money::Cents orderDiscount,
                         const VatSetting& setting, bool customerExempt, VatPricing pricing);

}  // namespace kovrin::backend
