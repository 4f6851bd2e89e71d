/*
 * Checks the rules of automated collections and evaluates them against products. One table,
 * kFields, drives both halves: checkCollectionRules uses it to refuse unknown fields and operators
 * before anything is stored, and conditionHolds uses it to choose the comparison for a condition.
 * matchesCollectionRules does not check operators again, so it relies on rules having passed
 * through checkCollectionRules first. Text and number comparisons each end in an unnamed last
 * case, which an unexpected operator would fall into.
 */
#include "catalogue/collection_rules.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "catalogue/json_fields.h"
#include "http/http_error.h"

namespace kovrin::backend::catalogue {
namespace {

enum class Kind { Text, Tag, Number, Category };

struct FieldRule {
  Kind kind;
  std::vector<std::string> operators;
};

// The map is sorted by name, so a refused field lists the choices as brand, category, price,
// stock, tag, title. An operator added here also needs its own branch in the comparison for that
// kind, or it is treated as that function's last case.
const std::map<std::string, FieldRule> kFields = {
    {"title",
     {Kind::Text,
      {"equals", "not_equals", "contains", "not_contains", "starts_with", "ends_with"}}},
    {"tag", {Kind::Tag, {"equals", "not_equals"}}},
    {"price", {Kind::Number, {"equals", "greater_than", "less_than"}}},
    {"category", {Kind::Category, {"equals", "not_equals"}}},
    {"brand", {Kind::Text, {"equals", "not_equals", "contains"}}},
    {"stock", {Kind::Number, {"equals", "greater_than", "less_than"}}},
};

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& word : words) {
    text += (text.empty() ? "" : ", ") + word;
  }
  return text;
}

// The whole trimmed text must be one finite number: "12abc" is refused because parsing stops after
// two characters. std::stod reports unreadable and out-of-range text with exceptions derived from
// std::logic_error, and it accepts "nan" and "inf", hence the isfinite test.
std::optional<double> numberIn(const std::string& text) {
  const std::string trimmed = trim(text);
  try {
    std::size_t used = 0;
    const double number = std::stod(trimmed, &used);
    if (used == trimmed.size() && std::isfinite(number)) {
      return number;
    }
  } catch (const std::logic_error&) {
  }
  return std::nullopt;
}

// A condition's value as stored text: typed text, or a number the editor sent as one.
std::string conditionValue(const Json& condition, const std::string& path) {
  // An absent value and an explicit null both leave the text empty and end in the "is required"
  // error.
  const Json value = condition.value("value", Json());
  std::string text;
  if (value.is_string()) {
    text = trim(value.get<std::string>());
  } else if (value.is_number()) {
    text = value.dump();
  } else if (!value.is_null()) {
    throw badRequest(path + ".value must be text (got " + shownValue(value) + ")");
  }
  // Blank values must not be stored: an empty target is found in every text, so "contains" would
  // match every product.
  if (text.empty()) {
    throw badRequest(path + ".value is required");
  }
  return text;
}

// Only the product's side is trimmed here, because conditionValue already trimmed the wanted text
// before it was stored.
bool compareText(const std::string& actual, const std::string& op, const std::string& wanted) {
  const std::string value = lowerCase(trim(actual));
  const std::string target = lowerCase(wanted);
  if (op == "equals") {
    return value == target;
  }
  if (op == "not_equals") {
    return value != target;
  }
  if (op == "contains") {
    return value.find(target) != std::string::npos;
  }
  if (op == "not_contains") {
    return value.find(target) == std::string::npos;
  }
  if (op == "starts_with") {
    return value.rfind(target, 0) == 0;
  }
  // What is left is ends_with. The size test comes first because the subtraction would wrap around
  // for a value shorter than the target.
  return value.size() >= target.size() &&
         value.compare(value.size() - target.size(), target.size(), target) == 0;
}

// Prices are in shillings with at most two decimals: compare in cents, so that 99.99
// equals "99.99" however the double came out.
bool compareNumber(double actual, const std::string& op, double wanted) {
  // Rounding also means differences below half a cent vanish: 10.004 and 10 both become 1000, so
  // 10.004 is not greater than 10. Stock goes through the same scaling, which leaves the order of
  // whole counts unchanged.
  const double value = std::nearbyint(actual * 100.0);
  const double target = std::nearbyint(wanted * 100.0);
  if (op == "greater_than") {
    return value > target;
  }
  if (op == "less_than") {
    return value < target;
  }
  return value == target;
}

bool conditionHolds(const Json& product, const Json& condition) {
  const std::string field = textOf(condition, "field");
  const std::string op = textOf(condition, "operator");
  const std::string wanted = textOf(condition, "value");
  auto known = kFields.find(field);
  if (known == kFields.end()) {
    return false;  // a field this server no longer knows matches nothing
  }
  switch (known->second.kind) {
    case Kind::Text:
      return compareText(textOf(product, field == "brand" ? "brand_name" : "title"), op, wanted);
    case Kind::Tag: {
      // The operator is applied after the whole list is seen. For tags "Sale" and "New",
      // not_equals "sale" is false although "New" differs, and a product without tags satisfies
      // any not_equals.
      bool has = false;
      if (auto tags = product.find("tags"); tags != product.end() && tags->is_array()) {
        for (const auto& tag : *tags) {
          has = has || (tag.is_string() && compareText(tag.get<std::string>(), "equals", wanted));
        }
      }
      return op == "equals" ? has : !has;
    }
    case Kind::Category: {
      // A product filed under a sub-category is also in its top-level category.
      const bool in = compareText(textOf(product, "category_id"), "equals", wanted) ||
                      compareText(textOf(product, "sub_category_id"), "equals", wanted);
      return op == "equals" ? in : !in;
    }
    case Kind::Number: {
      auto target = numberIn(wanted);
      if (!target) {
        return false;
      }
      return compareNumber(numberOf(product, field), op, *target);
    }
  }
  return false;
}

}  // namespace

Json checkCollectionRules(const Json& rules) {
  if (!rules.is_object()) {
    throw badRequest("rules must be an object with match and conditions (got " + shownValue(rules) +
                     ")");
  }
  // Unknown keys are refused instead of ignored, so a misspelt "condition" is reported and does
  // not quietly become a collection with no conditions.
  for (const auto& [key, value] : rules.items()) {
    if (key != "match" && key != "conditions") {
      throw badRequest("rules." + key + " is not a field of collection rules");
    }
  }
  const std::string match = trim(textField(rules, "match", "rules").value_or("all"));
  if (match != "all" && match != "any") {
    throw badRequest("rules.match must be all or any (got \"" + match + "\")");
  }
  Json checked = {{"match", match}, {"conditions", Json::array()}};
  const Json* conditions = arrayField(rules, "conditions", "rules");
  if (!conditions) {
    return checked;
  }
  for (std::size_t i = 0; i < conditions->size(); ++i) {
    const std::string path = itemPath("rules.conditions", i);
    const Json& condition = (*conditions)[i];
    if (!condition.is_object()) {
      throw badRequest(path + " must be an object (got " + shownValue(condition) + ")");
    }
    for (const auto& [key, value] : condition.items()) {
      if (key != "field" && key != "operator" && key != "value") {
        throw badRequest(path + "." + key + " is not a field of a condition");
      }
    }
    const std::string field = requiredText(condition, "field", path);
    auto known = kFields.find(field);
    if (known == kFields.end()) {
      std::vector<std::string> names;
      for (const auto& [name, rule] : kFields) {
        names.push_back(name);
      }
      throw badRequest(path + ".field must be one of " + joined(names) + " (got \"" + field +
                       "\")");
    }
    const std::string op = requiredText(condition, "operator", path);
    const auto& allowed = known->second.operators;
    if (std::find(allowed.begin(), allowed.end(), op) == allowed.end()) {
      throw badRequest(path + ".operator must be one of " + joined(allowed) + " for " + field +
                       " (got \"" + op + "\")");
    }
    const std::string value = conditionValue(condition, path);
    // Refused at save time because conditionHolds treats an unreadable number as a condition that
    // does not hold, which would give no hint of the mistake.
    if (known->second.kind == Kind::Number && !numberIn(value)) {
      throw badRequest(path + ".value must be a number for " + field + " (got \"" + value + "\")");
    }
    checked["conditions"].push_back({{"field", field}, {"operator", op}, {"value", value}});
  }
  return checked;
}

bool matchesCollectionRules(const Json& product, const Json& rules) {
  if (!rules.is_object()) {
    return false;
  }
  // An empty list has to be caught here: the loop below would not run, and the final return would
  // answer true for "all".
  const auto found = rules.find("conditions");
  if (found == rules.end() || !found->is_array() || found->empty()) {
    return false;
  }
  const Json& conditions = *found;
  const bool any = textOf(rules, "match") == "any";
  for (const auto& condition : conditions) {
    // An entry that is not an object counts as not holding, so it fails an "all" collection and is
    // passed over in an "any" one.
    const bool holds = condition.is_object() && conditionHolds(product, condition);
    if (any && holds) {
      return true;
    }
    if (!any && !holds) {
      return false;
    }
  }
  // The loop left no early answer: with "any" no condition held, and with "all" none failed.
  return !any;
}

}  // namespace kovrin::backend::catalogue
