/*
 * Keeps numbered sequences in a table and formats their values for display.
 */
#include "catalogue/counters.h"

#include <cstdio>

namespace kovrin::backend::catalogue {

std::int64_t nextNumber(Session& session, const std::string& sellerId, const std::string& name) {
  // A missing row is inserted with 1; an existing one is raised by one. RETURNING yields the new
  // value either way.
  auto statement = session.prepare(
      "INSERT INTO catalogue_counters (seller_id, name, value) VALUES (?, ?, 1) "
      "ON CONFLICT (seller_id, name) DO UPDATE SET value = value + 1 RETURNING value");
  statement.bind(1, sellerId).bind(2, name);
  statement.step();
  const std::int64_t value = statement.integer(0);
  statement.reset();
  return value;
}

std::string displayNumber(const std::string& prefix, std::int64_t number) {
  char digits[32];
  // Pads without truncating: 7 gives "0007", 12345 stays "12345".
  std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(number));
  return prefix + digits;
}

}  // namespace kovrin::backend::catalogue
