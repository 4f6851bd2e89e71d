/*
 * Works out the VAT of an order line by line in whole cents. The tax setting and tax classes
 * arrive as loose JSON and are turned into typed values first. computeOrderVat then takes each
 * line's own discount off, spreads the rest of the order discount with apportion, and rounds the
 * VAT of what remains with divideHalfUp. The functions share no state, and result lines keep the
 * order of the input lines.
 */
#include "commerce/order_vat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>

namespace kovrin::backend {
namespace {

using money::Cents;

constexpr double kMaxRate = 100;

// The rate in hundredths of a percent, so every step below is whole numbers.
std::int64_t basisPoints(double percent) {
  // 16 percent becomes 1600. Rounding rather than truncating keeps a rate whose double sits just
  // under a whole step from losing that step.
  return std::llround(percent * 100.0);
}

// numerator / denominator rounded half up; both at least 0, the denominator above 0. The
// product of a line amount and a rate may pass 64 bits on absurd amounts, hence 128.
Cents divideHalfUp(__int128 numerator, __int128 denominator) {
  // Adding half the denominator before dividing, with both sides doubled to stay whole, rounds
  // half up: 5 / 2 gives (10 + 2) / 4 = 3.
  return static_cast<Cents>((2 * numerator + denominator) / (2 * denominator));
}

// Shares `amount` over `weights` in proportion, in whole cents that add up to it exactly.
std::vector<Cents> apportion(Cents amount, const std::vector<Cents>& weights) {
  std::vector<Cents> shares(weights.size(), 0);
  const Cents whole = std::accumulate(weights.begin(), weights.end(), Cents{0});
  // Also covers an empty list and weights that are all zero, which would otherwise divide by zero
  // below.
  if (amount <= 0 || whole <= 0) {
    return shares;
  }
  std::vector<__int128> remainders(weights.size(), 0);
  Cents given = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const __int128 exact = static_cast<__int128>(amount) * weights[i];
    // Rounding down first means the shares can fall short but not overshoot: 100 over {1, 1, 1}
    // gives 33 each with remainder 1, and the one cent left goes to the first line.
    shares[i] = static_cast<Cents>(exact / whole);
    remainders[i] = exact % whole;
    given += shares[i];
  }
  std::vector<std::size_t> order(weights.size());
  std::iota(order.begin(), order.end(), 0);
  // The leftover cents go to the largest remainders; on a tie, to the earlier line.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
  for (std::size_t k = 0; given < amount && k < order.size(); ++k) {
    ++shares[order[k]];
    ++given;
  }
  return shares;
}

}  // namespace

VatSetting vatSettingOf(const Json& tax) {
  VatSetting setting;
  if (!tax.is_object()) {
    return setting;
  }
  // Only a JSON true switches VAT on; the text "true" or the number 1 leaves it off.
  setting.enabled = tax.value("enabled", Json(false)) == Json(true);
  setting.pricesInclude = tax.value("prices_include", Json(false)) == Json(true);
  const Json rate = tax.value("rate", Json());
  if (rate.is_number() && std::isfinite(rate.get<double>()) && rate.get<double>() > 0) {
    setting.rate = std::min(rate.get<double>(), kMaxRate);
  }
  const Json name = tax.value("name", Json());
  if (name.is_string() && !name.get<std::string>().empty()) {
    setting.name = name.get<std::string>();
  }
  return setting;
}

VatClass vatClassOf(const Json& taxClass) {
  if (!taxClass.is_string()) {
    return VatClass::Standard;
  }
  std::string word = taxClass.get<std::string>();
  // Case, hyphens and spaces are evened out before comparing, so "Zero-Rated" and "zero rated"
  // both match "zero_rated".
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) {
    return c == '-' || c == ' ' ? '_' : static_cast<char>(std::tolower(c));
  });
  if (word == "exempt") {
    return VatClass::Exempt;
  }
  if (word == "zero_rated" || word == "zero") {
    return VatClass::ZeroRated;
  }
  return VatClass::Standard;
}

std::string vatClassName(VatClass vatClass) {
  switch (vatClass) {
    case VatClass::ZeroRated:
      return "zero_rated";
    case VatClass::Exempt:
      return "exempt";
    case VatClass::Standard:
      break;
  }
  return "standard";
}

OrderVat computeOrderVat(const std::vector<VatLine>& lines, Cents orderDiscount,
                         const VatSetting& setting, bool customerExempt, VatPricing pricing) {
  std::vector<Cents> left;
  Cents lineDiscounts = 0;
  for (const VatLine& line : lines) {
    // Bounds the line's discount to 0 up to its subtotal, so `left` holds no negative weight for
    // apportion.
    const Cents discount = std::clamp<Cents>(line.discount, 0, std::max<Cents>(line.subtotal, 0));
    left.push_back(std::max<Cents>(line.subtotal, 0) - discount);
    lineDiscounts += discount;
  }
  // The order discount includes the lines' own discounts, hence the subtraction. With lines of
  // 1000 (own discount 100) and 500 and an order discount of 250, 150 is shared over {900, 500} as
  // 96 and 54. The cap at the sum of `left` keeps each share within its line, so `paid` cannot go
  // negative.
  const std::vector<Cents> shares =
      apportion(std::min(std::max<Cents>(orderDiscount - lineDiscounts, 0),
                         std::accumulate(left.begin(), left.end(), Cents{0})),
                left);

  const bool charged = setting.enabled && !customerExempt && setting.rate > 0;
  const std::int64_t standardRate = basisPoints(setting.rate);
  OrderVat result;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    LineVat line;
    // An exempt customer overrides the product's class, so zero-rated goods are reported as exempt
    // too.
    line.vatClass = customerExempt ? VatClass::Exempt : lines[i].vatClass;
    line.orderDiscountShare = shares[i];
    line.paid = left[i] - shares[i];
    const bool standard = charged && line.vatClass == VatClass::Standard;
    line.rate = standard ? setting.rate : 0;
    // At 16 %, a paid 11600 with VAT included holds 11600 x 1600 / 11600 = 1600; a paid 10000 with
    // VAT on top adds 10000 x 1600 / 10000 = 1600.
    if (standard) {
      line.vat =
          pricing == VatPricing::Included
              ? divideHalfUp(static_cast<__int128>(line.paid) * standardRate, 10000 + standardRate)
              : divideHalfUp(static_cast<__int128>(line.paid) * standardRate, 10000);
    }
    line.taxable = pricing == VatPricing::Included ? line.paid - line.vat : line.paid;
    result.vat += line.vat;
    result.lines.push_back(line);
  }
  result.addedToTotal = pricing == VatPricing::AddedOnTop ? result.vat : 0;
  // Depends on store and buyer, not on the goods: an order of exempt goods alone still carries the
  // store's rate here while its VAT is 0.
  result.rate = charged ? setting.rate : 0;
  return result;
}

}  // namespace kovrin::backend
