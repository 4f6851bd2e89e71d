/*
 * Keeps the answer to each applied mutation in a table keyed by store and mutation id.
 * applyMutation() looks an id up first, and only when nothing is found applies the change and
 * records its result, all within one write transaction. Rejected changes are not recorded, so
 * their ids stay free for another try.
 */
#include "sync/mutation_log.h"

namespace kovrin::backend {

void createMutationLogTable(Session& session) {
  // WITHOUT ROWID stores the rows in the primary key's own tree, so the lookup made for every
  // pushed change needs no second step.
  session.exec(R"(CREATE TABLE IF NOT EXISTS sync_mutations (
    seller_id TEXT NOT NULL,
    mutation_id TEXT NOT NULL,
    fingerprint TEXT NOT NULL,
    table_name TEXT NOT NULL,
    op TEXT NOT NULL,
    status TEXT NOT NULL,
    server_row TEXT,
    client_time TEXT,
    applied_at TEXT NOT NULL,
    PRIMARY KEY (seller_id, mutation_id)
  ) WITHOUT ROWID)");
}

std::optional<MutationResult> findMutationResult(Session& session, const std::string& sellerId,
                                                 const std::string& mutationId) {
  auto statement = session.prepare(
      "SELECT status, fingerprint, server_row FROM sync_mutations "
      "WHERE seller_id = ? AND mutation_id = ?");
  statement.bind(1, sellerId).bind(2, mutationId);
  if (!statement.step()) {
    return std::nullopt;
  }
  MutationResult result;
  result.status = statement.text(0);
  result.fingerprint = statement.text(1);
  // A NULL column leaves serverRow as JSON null, the same value recordMutationResult() wrote NULL
  // for.
  if (auto row = statement.optionalText(2)) {
    result.serverRow = Json::parse(*row);
  }
  statement.reset();
  return result;
}

void recordMutationResult(Session& session, const std::string& sellerId, const Mutation& mutation,
                          const MutationResult& result, const std::string& appliedAt) {
  // A plain INSERT on purpose: a second result for the same id breaks the primary key instead of
  // replacing the first answer.
  auto statement = session.prepare(
      "INSERT INTO sync_mutations (seller_id, mutation_id, fingerprint, table_name, op, status, "
      "server_row, client_time, applied_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  statement.bind(1, sellerId)
      .bind(2, mutation.id)
      .bind(3, result.fingerprint)
      .bind(4, mutation.table)
      .bind(5, mutation.op)
      .bind(6, result.status)
      .bind(7, result.serverRow.is_null() ? std::optional<std::string>()
                                          : std::optional<std::string>(result.serverRow.dump()))
      .bind(8, mutation.clientTime.is_string()
                   ? std::optional<std::string>(mutation.clientTime.get<std::string>())
                   : std::optional<std::string>());
  statement.bind(9, appliedAt);
  statement.run();
}

}  // namespace kovrin::backend
