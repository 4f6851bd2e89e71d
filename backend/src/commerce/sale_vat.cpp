/*
 * Works out the VAT contained in what a till charged and later sums it up for a tax receipt.
 * priceTillSaleVat collects every line's amounts and tax class, has computeOrderVat split them,
 * and writes the results back into the order. vatSummary reads those stored fields and never looks
 * at products or settings, so the order JSON is the only link between the two.
 */
#include "commerce/sale_vat.h"

#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "commerce/sale_facts.h"

namespace kovrin::backend {
namespace {

using money::Cents;

// The ids are tried in turn and the first that finds a stored customer decides, even when that
// record is not exempt. With no id, or none that is found, the sale is taxed normally.
bool customerIsExempt(Services& services, Session& session, const std::string& sellerId,
                      const Json& order) {
  const Json customer = order.value("customer", Json::object());
  for (const std::string& id : {customer.is_object() ? textField(customer, "_id") : std::string(),
                                textField(order, "customer_id"), textField(order, "user_id")}) {
    if (id.empty()) {
      continue;
    }
    if (auto record = services.documents.find(session, sellerId, "customers", id)) {
      return record->value("tax_exempt", Json(false)) == Json(true);
    }
  }
  return false;
}

VatClass productClass(Services& services, Session& session, const std::string& sellerId,
                      const Json& line, std::map<std::string, VatClass>& known,
                      SaleProducts* products) {
  const std::string productId = textField(line, "product_id");
  if (productId.empty()) {
    return VatClass::Standard;
  }
  // A product sold on several lines is read once. A missing product is remembered too, as
  // standard.
  if (auto found = known.find(productId); found != known.end()) {
    return found->second;
  }
  auto product = services.documents.find(session, sellerId, "products", productId);
  const VatClass vatClass =
      product ? vatClassOf(product->value("tax_class", Json())) : VatClass::Standard;
  known.emplace(productId, vatClass);
  // The class has to be read before this move, which leaves `product` emptied.
  if (product && products) {
    products->emplace(productId, std::move(*product));
  }
  return vatClass;
}

}  // namespace

void priceTillSaleVat(Services& services, Session& session, const std::string& sellerId,
                      const VatSetting& setting, Json& order, SaleProducts* products) {
  // This return leaves lines and totals as sent. A sent tax of zero does not count as one, so such
  // a sale is priced below.
  if (order.value("tax_inclusive", Json(false)) != Json(true) && centsField(order, "tax") > 0) {
    return;
  }
  Json& items = order["items"];
  std::map<std::string, VatClass> known;
  std::vector<VatLine> lines;
  for (const Json& item : items) {
    lines.push_back({centsField(item, "subtotal"), centsField(item, "discount"),
                     productClass(services, session, sellerId, item, known, products)});
  }
  const OrderVat vat =
      computeOrderVat(lines, centsField(order, "discount"), setting,
                      customerIsExempt(services, session, sellerId, order), VatPricing::Included);
  // Results are matched to items by position, so `lines` must hold one entry per item in the same
  // order.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const LineVat& line = vat.lines[i];
    items[i]["tax"] = money::fromCents(line.vat);
    items[i]["tax_rate"] = line.rate;
    // A store without VAT has no classes to report.
    if (setting.enabled) {
      items[i]["tax_class"] = vatClassName(line.vatClass);
    } else {
      items[i].erase("tax_class");
    }
    items[i]["taxable_amount"] = money::fromCents(line.taxable);
  }
  order["tax"] = money::fromCents(vat.vat);
  order["tax_rate"] = vat.rate;
  order["tax_inclusive"] = true;
}

Json vatSummary(const Json& order) {
  const Json items = order.value("items", Json::array());
  // One line without `taxable_amount` is enough to send the whole order to the single group below,
  // as does an empty list.
  bool priced = items.is_array() && !items.empty();
  for (const Json& item : items) {
    priced = priced && item.is_object() && item.contains("taxable_amount");
  }
  Json summary = Json::array();
  if (!priced) {
    const Cents tax = centsField(order, "tax");
    const bool included = order.value("tax_inclusive", Json(false)) == Json(true);
    const Cents goods = centsField(order, "subtotal") - centsField(order, "discount");
    // With goods of 1,000.00 and a tax of 160.00, the taxable amount is 840.00 when the tax is
    // included and 1,000.00 when it came on top.
    summary.push_back({{"tax_class", tax > 0 ? "standard" : ""},
                       {"rate", numberField(order, "tax_rate")},
                       {"taxable_amount", money::fromCents(included ? goods - tax : goods)},
                       {"tax_amount", money::fromCents(tax)}});
    return summary;
  }
  // Keyed by class and the rate in hundredths of a percent, in the order first seen.
  std::vector<std::pair<std::string, long long>> keys;
  std::map<std::pair<std::string, long long>, std::pair<Cents, Cents>> sums;
  for (const Json& item : items) {
    // Rounding to a whole number lets rates be compared exactly: 16.0 and 16.001 both become 1600
    // and share a group, reported as 16.0.
    const auto key = std::make_pair(textField(item, "tax_class"),
                                    std::llround(numberField(item, "tax_rate") * 100.0));
    if (sums.find(key) == sums.end()) {
      keys.push_back(key);
    }
    // A new key starts at zero for both sums. Adding in cents avoids the drift of adding decimals.
    auto& [taxable, tax] = sums[key];
    taxable += centsField(item, "taxable_amount");
    tax += centsField(item, "tax");
  }
  for (const auto& key : keys) {
    summary.push_back({{"tax_class", key.first},
                       {"rate", static_cast<double>(key.second) / 100.0},
                       {"taxable_amount", money::fromCents(sums[key].first)},
                       {"tax_amount", money::fromCents(sums[key].second)}});
  }
  return summary;
}

}  // namespace kovrin::backend
