#pragma once

#include <optional>
#include <string>

#include "store/documents.h"
#include "sync/mutation_rules.h"

namespace kovrin::backend {

// What the server answered to a mutation it applied, kept per store and mutation id so
// that a retried push gets the same answer instead of a second effect. A result is
// written in the transaction that made the change, so either both exist or neither.
struct MutationResult {
  std::string status;  // "ok" or "conflict"
  std::string fingerprint;
  Json serverRow;  // null when there was none
};

void createMutationLogTable(Session& session);

std::optional<MutationResult> findMutationResult(Session& session, const std::string& sellerId,
                                                 const std::string& mutationId);

void recordMutationResult(Session& session, const std::string& sellerId, const Mutation& mutation,
                          const MutationResult& result, const std::string& appliedAt);

}  // namespace kovrin::backend
