/*
 * Reads typed values out of JSON objects and reports bad ones with a 400 that names the field's
 * path. There are two kinds of reader: textOf() and numberOf() quietly give a fallback, which
 * suits stored records, while the readers ending in "Field" give nothing for an absent value and
 * throw for a wrong one, which suits request bodies. Both kinds look fields up through present(),
 * so null counts as absent throughout. The narrower readers, for amounts, counts, cents and
 * quantities, call a wider one first and then check the range.
 */
#include "catalogue/json_fields.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "commerce/money.h"
#include "http/http_error.h"

namespace kovrin::backend::catalogue {
namespace {

// Gives nullptr when `object` is not an object, or when the field is missing or null, so callers
// need no check of their own. The pointer leads into `object` and holds only while that lives
// unchanged.
const Json* present(const Json& object, const std::string& field) {
  if (!object.is_object()) {
    return nullptr;
  }
  auto found = object.find(field);
  if (found == object.end() || found->is_null()) {
    return nullptr;
  }
  return &*found;
}

// Being [[noreturn]] lets wholeField() end in this call without a return after it.
[[noreturn]] void wrongType(const std::string& path, const std::string& expected,
                            const Json& value) {
  throw HttpError(400, path + " must be " + expected + " (got " + shownValue(value) + ")",
                  "invalid_field");
}

}  // namespace

// Shows the value as JSON, so text appears in its quotes. Up to 60 bytes are shown whole; longer
// values are cut to 57 and "...", which makes 60 again.
std::string shownValue(const Json& value) {
  std::string text = value.dump();
  if (text.size() > 60) {
    text = text.substr(0, 57) + "...";
  }
  return text;
}

std::string textOf(const Json& object, const std::string& field, const std::string& fallback) {
  const Json* value = present(object, field);
  return value && value->is_string() ? value->get<std::string>() : fallback;
}

// A value of another type gives the fallback, and so does one that is not finite, so the result is
// finite whenever the fallback is.
double numberOf(const Json& object, const std::string& field, double fallback) {
  const Json* value = present(object, field);
  if (!value || !value->is_number()) {
    return fallback;
  }
  const double number = value->get<double>();
  return std::isfinite(number) ? number : fallback;
}

// Joins "payload" and "tags" to "payload.tags"; at the top level, where the path is empty, the
// field stands alone.
std::string fieldPath(const std::string& path, const std::string& field) {
  return path.empty() ? field : path + "." + field;
}

std::string itemPath(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

// Text of nothing but spaces gives "". Past that check a last character surely exists: "  a b "
// has first 2 and last 4, so 3 characters are kept, inner space included.
std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string lowerCase(std::string text) {
  // The character is taken as unsigned because std::tolower() is undefined for negative values,
  // which bytes above 127 would be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string upperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Rounds instead of cutting off, since 19.99 * 100 comes out just below 1999 as a double and a
// plain cast would give 1998. Casting infinity or NaN is undefined, so those give 0 first.
std::int64_t toCents(double amount) {
  if (!std::isfinite(amount)) {
    return 0;
  }
  return static_cast<std::int64_t>(std::nearbyint(amount * 100.0));
}

// The text is given as sent, not trimmed, and "" is a value here, distinct from an absent field.
std::optional<std::string> textField(const Json& object, const std::string& field,
                                     const std::string& path) {
  const Json* value = present(object, field);
  if (!value) {
    return std::nullopt;
  }
  if (!value->is_string()) {
    wrongType(fieldPath(path, field), "text", *value);
  }
  return value->get<std::string>();
}

// Missing, null and blank text all give "is required"; a value of another type has already been
// refused by textField().
std::string requiredText(const Json& object, const std::string& field, const std::string& path) {
  auto value = textField(object, field, path);
  std::string trimmed = value ? trim(*value) : std::string();
  if (trimmed.empty()) {
    throw HttpError(400, fieldPath(path, field) + " is required", "invalid_field");
  }
  return trimmed;
}

std::string requiredTextUpTo(const Json& object, const std::string& field, std::size_t maxChars) {
  std::string text = requiredText(object, field);
  if (text.size() > maxChars) {
    throw badRequest(field + " must be at most " + std::to_string(maxChars) + " characters (got " +
                     std::to_string(text.size()) + ")");
  }
  return text;
}

std::optional<double> numberField(const Json& object, const std::string& field,
                                  const std::string& path) {
  const Json* value = present(object, field);
  if (!value) {
    return std::nullopt;
  }
  if (!value->is_number() || !std::isfinite(value->get<double>())) {
    wrongType(fieldPath(path, field), "a number", *value);
  }
  return value->get<double>();
}

std::optional<double> amountField(const Json& object, const std::string& field,
                                  const std::string& path) {
  auto value = numberField(object, field, path);
  if (value && *value < 0) {
    // object.at() cannot fail here, because a value was read from that field just before. The
    // other range checks below count on the same.
    wrongType(fieldPath(path, field), "a number of 0 or more", object.at(field));
  }
  return value;
}

std::optional<std::int64_t> wholeField(const Json& object, const std::string& field,
                                       const std::string& path) {
  const Json* value = present(object, field);
  if (!value) {
    return std::nullopt;
  }
  if (value->is_number_integer()) {
    return value->get<std::int64_t>();
  }
  // A float is taken when it has no fraction, so 3.0 reads as 3 and 3.5 is refused. Below 9e15 a
  // double still holds every whole number exactly and the cast stays within 64 bits.
  if (value->is_number_float()) {
    const double number = value->get<double>();
    if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9e15) {
      return static_cast<std::int64_t>(number);
    }
  }
  wrongType(fieldPath(path, field), "a whole number", *value);
}

std::optional<std::int64_t> countField(const Json& object, const std::string& field,
                                       const std::string& path) {
  auto value = wholeField(object, field, path);
  if (value && *value < 0) {
    wrongType(fieldPath(path, field), "a whole number of 0 or more", object.at(field));
  }
  return value;
}

// The first reader settles type and sign, and absent stays absent. What is returned is the result
// of money::checkAmount(), which gets the raw JSON value.
std::optional<double> moneyField(const Json& object, const std::string& field,
                                 const std::string& path, bool allowNegative) {
  auto value = allowNegative ? numberField(object, field, path) : amountField(object, field, path);
  if (!value) {
    return std::nullopt;
  }
  return money::checkAmount(object.at(field), fieldPath(path, field), allowNegative);
}

std::optional<std::int64_t> centsField(const Json& object, const std::string& field,
                                       const std::string& path, bool allowNegative) {
  auto value = wholeField(object, field, path);
  // The upper limit holds in both modes, and `allowNegative` moves the lower one from 0 to minus
  // the same limit. The message is pieced together to match: "from 0 to N" or "from -N to N". Zero
  // passes, so a caller that cannot use it must refuse it, as adjustCredit() does.
  if (value && ((!allowNegative && *value < 0) || *value > money::kMaxAmountCents ||
                *value < -money::kMaxAmountCents)) {
    wrongType(fieldPath(path, field),
              std::string("a whole number of cents ") + (allowNegative ? "from -" : "from 0 to ") +
                  (allowNegative ? std::to_string(money::kMaxAmountCents) + " to " : "") +
                  std::to_string(money::kMaxAmountCents),
              object.at(field));
  }
  return value;
}

std::optional<std::int64_t> quantityField(const Json& object, const std::string& field,
                                          const std::string& path) {
  auto value = wholeField(object, field, path);
  if (value && (*value < 0 || *value > kMaxStockQuantity)) {
    wrongType(fieldPath(path, field),
              "a whole number from 0 to " + std::to_string(kMaxStockQuantity), object.at(field));
  }
  return value;
}

// Nothing is converted: 1 and "true" are refused.
std::optional<bool> boolField(const Json& object, const std::string& field,
                              const std::string& path) {
  const Json* value = present(object, field);
  if (!value) {
    return std::nullopt;
  }
  if (!value->is_boolean()) {
    wrongType(fieldPath(path, field), "true or false", *value);
  }
  return value->get<bool>();
}

// The first item that is not text is named by its position from 0, as in "payload.tags[1]"; a null
// item is refused too. Blank and repeated texts are kept, and an empty list is not the same as an
// absent one.
std::optional<std::vector<std::string>> textListField(const Json& object, const std::string& field,
                                                      const std::string& path) {
  const Json* value = present(object, field);
  if (!value) {
    return std::nullopt;
  }
  if (!value->is_array()) {
    wrongType(fieldPath(path, field), "a list of texts", *value);
  }
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < value->size(); ++i) {
    if (!(*value)[i].is_string()) {
      wrongType(itemPath(fieldPath(path, field), i), "text", (*value)[i]);
    }
    texts.push_back((*value)[i].get<std::string>());
  }
  return texts;
}

// Checks the list itself but not its items. The pointer leads into `object`, as with present(),
// and is nullptr when the field is absent.
const Json* arrayField(const Json& object, const std::string& field, const std::string& path) {
  const Json* value = present(object, field);
  if (value && !value->is_array()) {
    wrongType(fieldPath(path, field), "a list", *value);
  }
  return value;
}

const Json* objectField(const Json& object, const std::string& field, const std::string& path) {
  const Json* value = present(object, field);
  if (value && !value->is_object()) {
    wrongType(fieldPath(path, field), "an object", *value);
  }
  return value;
}

}  // namespace kovrin::backend::catalogue
