#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/documents.h"

namespace kovrin::backend::catalogue {

// Reading request bodies defensively: a field of the wrong type answers 400 naming the
// field (with its path, "variants[2].price") and the value it got. Absent and null
// fields read as nothing.

// The value as short text for error messages.
std::string shownValue(const Json& value);

std::optional<std::string> textField(const Json& object, const std::string& field,
                                     const std::string& path = {});
// Trimmed; absent or blank gives "<path> is required".
std::string requiredText(const Json& object, const std::string& field,
                         const std::string& path = {});
// As requiredText, and at most `maxChars` bytes long: "<field> must be at most N
// characters (got M)".
std::string requiredTextUpTo(const Json& object, const std::string& field, std::size_t maxChars);
std::optional<double> numberField(const Json& object, const std::string& field,
                                  const std::string& path = {});
// A number of 0 or more.
std::optional<double> amountField(const Json& object, const std::string& field,
                                  const std::string& path = {});
// Money in shillings: at most KES 1,000,000,000.00 either way, in whole cents, and 0 or
// more unless negatives are allowed.
std::optional<double> moneyField(const Json& object, const std::string& field,
                                 const std::string& path = {}, bool allowNegative = false);
// Money as a whole number of cents, within the same bound.
std::optional<std::int64_t> centsField(const Json& object, const std::string& field,
                                       const std::string& path = {}, bool allowNegative = false);
// Units of stock on one line (ordered, sent, received): a whole number from 0 to
// kMaxStockQuantity.
inline constexpr std::int64_t kMaxStockQuantity = 100'000;
std::optional<std::int64_t> quantityField(const Json& object, const std::string& field,
                                          const std::string& path = {});
// A whole number (10 or 10.0), any sign.
std::optional<std::int64_t> wholeField(const Json& object, const std::string& field,
                                       const std::string& path = {});
// A whole number of 0 or more.
std::optional<std::int64_t> countField(const Json& object, const std::string& field,
                                       const std::string& path = {});
std::optional<bool> boolField(const Json& object, const std::string& field,
                              const std::string& path = {});
// A list of texts.
std::optional<std::vector<std::string>> textListField(const Json& object, const std::string& field,
                                                      const std::string& path = {});
// Must be an array (of anything) or an object when present.
const Json* arrayField(const Json& object, const std::string& field, const std::string& path = {});
const Json* objectField(const Json& object, const std::string& field, const std::string& path = {});

// Reading stored documents: the text of a field, or the fallback when it is absent or not
// text (documents pushed by devices are not trusted to be well formed).
std::string textOf(const Json& object, const std::string& field, const std::string& fallback = {});
double numberOf(const Json& object, const std::string& field, double fallback = 0);

// "variants" + 2 -> "variants[2]"; "" + "price" -> "price"; "variants[2]" + "price" ->
// "variants[2].price".
std::string fieldPath(const std::string& path, const std::string& field);
std::string itemPath(const std::string& path, std::size_t index);

std::string trim(const std::string& text);
std::string lowerCase(std::string text);
std::string upperCase(std::string text);

// Cents of an amount in major units, halves to the even cent.
std::int64_t toCents(double amount);

}  // namespace kovrin::backend::catalogue
