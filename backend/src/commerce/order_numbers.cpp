/*
 * Hands out numbers from one counter row per seller and sequence name. createOrderNumberTable must
 * have run before nextSequenceNumber is called.
 */
#include "commerce/order_numbers.h"

namespace kovrin::backend {

void createOrderNumberTable(Session& session) {
  session.exec(R"(CREATE TABLE IF NOT EXISTS commerce_sequences (
    seller_id TEXT NOT NULL,
    sequence TEXT NOT NULL,
    last_value INTEGER NOT NULL,
    PRIMARY KEY (seller_id, sequence)
  ) WITHOUT ROWID)");
}

long nextSequenceNumber(Session& session, const std::string& sellerId, const std::string& sequence,
                        long first) {
  // One statement both creates and advances the counter, with no separate read. With `first` 1001
  // the calls give 1001, 1002 and so on; once the row exists, `first` is ignored.
  auto statement = session.prepare(
      "INSERT INTO commerce_sequences (seller_id, sequence, last_value) VALUES (?, ?, ?) "
      "ON CONFLICT (seller_id, sequence) DO UPDATE SET last_value = last_value + 1 "
      "RETURNING last_value");
  statement.bind(1, sellerId).bind(2, sequence).bind(3, static_cast<std::int64_t>(first));
  long value = first;
  if (statement.step()) {
    value = static_cast<long>(statement.integer(0));
  }
  statement.reset();
  return value;
}

}  // namespace kovrin::backend
