/*
 * Checks the filters of a customer segment when they come in and later tests customers against
 * them. Two tables steer both halves: a field name gives its kind, and the kind decides the
 * operators, the accepted values and the way of comparing. checkSegmentFilters is strict and
 * throws on the first wrong rule. matchesSegment must cope with whatever is stored, so it skips
 * past unknown fields and replaces unreadable values with defaults.
 */
#include "catalogue/segment_rules.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "catalogue/json_fields.h"
#include "http/http_error.h"

namespace kovrin::backend::catalogue {
namespace {

enum class Kind { Numeric, Boolean, Text, Tag };

// Adding a field here is not always enough. In ruleHolds the last numeric branch reads created_at
// and the last boolean one asks emailSubscribed, so a new field of those kinds needs its own
// branch. A new text field is read from the customer under its own name.
const std::map<std::string, Kind> kFields = {{"total_spent_kes", Kind::Numeric},
                                             {"total_orders", Kind::Numeric},
                                             {"last_order_days_ago", Kind::Numeric},
                                             {"has_abandoned", Kind::Boolean},
                                             {"has_ordered", Kind::Boolean},
                                             {"email_subscribed", Kind::Boolean},
                                             {"created_days_ago", Kind::Numeric},
                                             {"status", Kind::Text},
                                             {"email", Kind::Text},
                                             {"first_name", Kind::Text},
                                             {"last_name", Kind::Text},
                                             {"country", Kind::Text},
                                             {"customer_tags", Kind::Tag}};

// Every Kind needs an entry, because the check looks it up with at(). The compare functions treat
// their last operator as the remaining case, so a new operator needs a branch there too.
const std::map<Kind, std::vector<std::string>> kOperators = {
    {Kind::Numeric, {"gt", "gte", "lt", "lte", "eq", "ne"}},
    {Kind::Text, {"eq", "ne", "contains", "not_contains", "starts_with"}},
    {Kind::Boolean, {"is", "is_not"}},
    {Kind::Tag, {"contains", "not_contains"}}};

// Takes a JSON number or a text that is a number from end to end. " 12.5 " gives 12.5, but for
// "12kg" stod uses 2 of 4 characters, so there is no value.
std::optional<double> numberValue(const Json& value) {
  if (value.is_number()) {
    return value.get<double>();
  }
  if (value.is_string()) {
    const std::string text = trim(value.get<std::string>());
    // stod throws invalid_argument for "abc" and out_of_range for "1e999"; both derive from
    // logic_error and end as no value. "inf" and "nan" do parse and are stopped by isfinite.
    try {
      std::size_t used = 0;
      const double number = std::stod(text, &used);
      if (used == text.size() && std::isfinite(number)) {
        return number;
      }
    } catch (const std::logic_error&) {
    }
  }
  return std::nullopt;
}

// Only JSON booleans and these words count: the text "1" is true, while the number 1 has no value.
std::optional<bool> boolValue(const Json& value) {
  if (value.is_boolean()) {
    return value.get<bool>();
  }
  if (value.is_string()) {
    const std::string text = lowerCase(trim(value.get<std::string>()));
    if (text == "true" || text == "yes" || text == "1") {
      return true;
    }
    if (text == "false" || text == "no" || text == "0") {
      return false;
    }
  }
  return std::nullopt;
}

std::string textValue(const Json& value) {
  if (value.is_string()) {
    return value.get<std::string>();
  }
  // Numbers and booleans become their JSON spelling, so 254 compares as "254" and true as "true".
  return value.is_null() ? "" : value.dump();
}

// Gives fractional days, 1.5 for 36 hours, and a negative figure for a time still to come. A time
// that cannot be parsed gives no value, which compareNumber handles.
std::optional<double> daysSince(const std::string& when,
                                std::chrono::system_clock::time_point now) {
  auto time = parseIsoTime(when);
  if (!time) {
    return std::nullopt;
  }
  return std::chrono::duration<double>(now - *time).count() / 86400.0;
}

// Without addresses the customer's own country counts. Otherwise the first address in list order
// that is named as default or flagged as such wins, and the first address stands in when none is.
std::string country(const Json& customer) {
  const Json addresses = customer.value("addresses", Json::array());
  if (!addresses.is_array() || addresses.empty()) {
    return textOf(customer, "country");
  }
  const std::string chosen = textOf(customer, "default_address");
  for (const auto& address : addresses) {
    if (textOf(address, "_id") == chosen || address.value("is_default", false) == true) {
      return textOf(address, "country");
    }
  }
  return textOf(addresses[0], "country");
}

bool compareNumber(const std::optional<double>& actual, const std::string& op, double wanted) {
  // An absent figure is neither above, below nor equal to anything, so it passes just `ne`. A
  // customer without a readable last order date therefore fails both "gt 30" and "lt 30".
  if (!actual) {
    return op == "ne";
  }
  const double value = *actual;
  if (op == "gt")
    return value > wanted;
  if (op == "gte")
    return value >= wanted;
  if (op == "lt")
    return value < wanted;
  if (op == "lte")
    return value <= wanted;
  // The actual figures come from divisions in floating point, so equality allows a tiny rounding
  // difference.
  if (op == "eq")
    return std::fabs(value - wanted) < 1e-9;
  return std::fabs(value - wanted) >= 1e-9;
}

// Case is ignored on both sides. An empty wanted text is contained in, and starts, every value.
bool compareText(const std::string& actual, const std::string& op, const std::string& wanted) {
  const std::string value = lowerCase(actual);
  const std::string target = lowerCase(wanted);
  if (op == "eq")
    return value == target;
  if (op == "ne")
    return value != target;
  if (op == "contains")
    return value.find(target) != std::string::npos;
  if (op == "not_contains")
    return value.find(target) == std::string::npos;
  // The remaining operator is starts_with: with position 0, rfind tries the match at the very
  // beginning only.
  return value.rfind(target, 0) == 0;
}

// The field must be in kFields, or at() throws; matchesSegment makes sure of that before calling.
bool ruleHolds(const Json& customer, const CustomerFacts& facts, const Json& rule,
               std::chrono::system_clock::time_point now) {
  const std::string field = textOf(rule, "field");
  const std::string op = textOf(rule, "op");
  const Json value = rule.value("value", Json());
  switch (kFields.at(field)) {
    case Kind::Numeric: {
      std::optional<double> actual;
      if (field == "total_spent_kes") {
        // Spending is held in cents but rules are typed in whole units: 125050 cents compare as
        // 1250.5.
        actual = static_cast<double>(facts.spentCents) / 100.0;
      } else if (field == "total_orders") {
        actual = static_cast<double>(facts.orders);
      } else if (field == "last_order_days_ago") {
        actual = daysSince(facts.lastOrderAt, now);
      } else {
        actual = daysSince(textOf(customer, "created_at"), now);
      }
      return compareNumber(actual, op, numberValue(value).value_or(0));
    }
    case Kind::Boolean: {
      bool actual = field == "has_abandoned" ? facts.abandoned
                    : field == "has_ordered" ? facts.orders > 0
                                             : emailSubscribed(customer);
      // The inner comparison says whether the customer's state equals the wanted one, and the
      // outer one flips that for is_not. With actual true, value "no" and is_not, false == false
      // holds, so the rule passes.
      return (actual == boolValue(value).value_or(false)) == (op == "is");
    }
    case Kind::Text: {
      std::string actual = field == "country"  ? country(customer)
                           : field == "status" ? textOf(customer, "status", "active")
                                               : textOf(customer, field);
      return compareText(actual, op, textValue(value));
    }
    case Kind::Tag: {
      // Tags are compared whole, whatever the operator is called: "VIP " matches the tag "vip",
      // but "vip" does not match "vip-gold".
      const std::string wanted = lowerCase(trim(textValue(value)));
      bool has = false;
      for (const auto& tag : customer.value("customer_tags", Json::array())) {
        has = has || (tag.is_string() && lowerCase(trim(tag.get<std::string>())) == wanted);
      }
      return op == "contains" ? has : !has;
    }
  }
  return false;
}

}  // namespace

// Builds a new object instead of editing the input, so unknown keys are not stored. Any match
// other than "any" becomes "all".
Json checkSegmentFilters(const Json& filters, bool requireRules) {
  if (!filters.is_object()) {
    throw badRequest("filters must be an object with match and rules (got " + shownValue(filters) +
                     ")");
  }
  Json checked = {{"match", textOf(filters, "match") == "any" ? "any" : "all"},
                  {"rules", Json::array()}};
  const Json* rules = arrayField(filters, "rules", "filters");
  if (requireRules && (!rules || rules->empty())) {
    throw badRequest("filters.rules must hold at least one rule");
  }
  if (!rules) {
    return checked;
  }
  for (std::size_t i = 0; i < rules->size(); ++i) {
    const std::string path = itemPath("filters.rules", i);
    const Json& rule = (*rules)[i];
    if (!rule.is_object()) {
      throw badRequest(path + " must be an object (got " + shownValue(rule) + ")");
    }
    const std::string field = requiredText(rule, "field", path);
    auto known = kFields.find(field);
    if (known == kFields.end()) {
      throw badRequest(path + ".field cannot filter on \"" + field + "\"");
    }
    const std::string op = requiredText(rule, "op", path);
    const auto& allowed = kOperators.at(known->second);
    if (std::find(allowed.begin(), allowed.end(), op) == allowed.end()) {
      std::string list;
      for (const auto& name : allowed) {
        list += (list.empty() ? "" : ", ") + name;
      }
      throw badRequest(path + ".op must be one of " + list + " for " + field + " (got \"" + op +
                       "\")");
    }
    // A missing value becomes null, which each of the type checks below refuses, so no rule passes
    // without a value.
    const Json value = rule.value("value", Json());
    if (known->second == Kind::Numeric && !numberValue(value)) {
      throw badRequest(path + ".value must be a number for " + field + " (got " +
                       shownValue(value) + ")");
    }
    if (known->second == Kind::Boolean && !boolValue(value)) {
      throw badRequest(path + ".value must be true or false for " + field + " (got " +
                       shownValue(value) + ")");
    }
    // Numbers and booleans are accepted for text fields because textValue can spell them out;
    // null, lists and objects are not.
    if ((known->second == Kind::Text || known->second == Kind::Tag) && !value.is_string() &&
        !value.is_number() && !value.is_boolean()) {
      throw badRequest(path + ".value must be text for " + field + " (got " + shownValue(value) +
                       ")");
    }
    checked["rules"].push_back({{"field", field}, {"op", op}, {"value", value}});
  }
  return checked;
}

bool matchesSegment(const Json& customer, const CustomerFacts& facts, const Json& filters,
                    std::chrono::system_clock::time_point now) {
  const Json rules = filters.value("rules", Json::array());
  if (!rules.is_array() || rules.empty()) {
    return true;
  }
  const bool any = textOf(filters, "match") == "any";
  for (const auto& rule : rules) {
    // Rules stored by an older editor may name fields this server does not know; they
    // match nothing.
    const bool known = rule.is_object() && kFields.count(textOf(rule, "field"));
    // `known` guards ruleHolds against an unlisted field. Under "all" such a rule fails the
    // customer, under "any" the other rules can still match.
    const bool holds = known && ruleHolds(customer, facts, rule, now);
    if (any && holds) {
      return true;
    }
    if (!any && !holds) {
      return false;
    }
  }
  // Getting here means that no rule decided early: under "all" every rule held, under "any" none
  // did.
  return !any;
}

}  // namespace kovrin::backend::catalogue
