#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "catalogue/locations.h"
#include "catalogue/table_checks.h"
#include "commerce/order_lifecycle.h"
#include "commerce/sales.h"
#include "commerce/seller_settings.h"
#include "sync/mutation_log.h"
#include "sync/mutation_rules.h"
#include "sync/sync_routes.h"

namespace kovrin::backend {
namespace {

struct PushOutcome {
  std::string status;  // ok, dedup, conflict, rejected, error
  std::optional<std::string> reason;
  Json serverRow;
};

struct StoredRow {
  Json body;
  bool deleted = false;
};

// The stored document, tombstones included (a change to a deleted row must see that).
std::optional<StoredRow> storedRow(Session& session, const std::string& sellerId,
                                   const std::string& collection, const std::string& id) {
  auto statement = session.prepare(
      "SELECT body, deleted FROM documents WHERE seller_id = ? AND collection = ? AND id = ?");
  statement.bind(1, sellerId).bind(2, collection).bind(3, id);
  if (!statement.step()) {
    return std::nullopt;
  }
  StoredRow row{Json::parse(statement.text(0)), statement.integer(1) != 0};
  statement.reset();
  return row;
}

// The record to store for a device's change of a table, checked as the table's REST
// routes check it; rejectionOf() has let through only the tables named here.
Json checkedRow(Services& services, Session& session, const std::string& sellerId,
                const std::string& table, const Json& fields, const std::optional<Json>& existing,
                const std::string& id) {
  if (table == "products") {
    return catalogue::checkedProduct(services, session, sellerId, fields, existing, id);
  }
  if (table == "customers") {
    return catalogue::checkedCustomer(services, session, sellerId, fields, existing, id);
  }
  if (table == "suppliers") {
    return catalogue::checkedSupplier(fields, existing, id);
  }
  throw std::logic_error("no rules for pushed changes of " + table);
}

// Applies a change to a document table. Server wins: a change to a deleted row, or one
// made before the stored row last changed, leaves the stored row as it is.
MutationResult applyDocumentChange(Services& services, Session& session,
                                   const std::string& sellerId, const Mutation& mutation) {
  const std::string id = mutation.row["_id"];
  auto& documents = services.documents;
  auto stored = storedRow(session, sellerId, mutation.table, id);
  if (mutation.op == "delete") {
    if (!stored || stored->deleted) {
      return {"ok", {}, stored ? stored->body : Json()};
    }
    if (storedRowWins(stored->body, mutation.row)) {
      return {"conflict", {}, stored->body};
    }
    documents.remove(session, sellerId, mutation.table, id);
    return {"ok", {}, storedRow(session, sellerId, mutation.table, id)->body};
  }
  if (stored && (stored->deleted || storedRowWins(stored->body, mutation.row))) {
    return {"conflict", {}, stored->body};
  }
  // Devices send the fields they changed (a new row: all of them); they are laid over
  // the stored row and held to the rules of the table's REST routes.
  const Json fields = editableFields(mutation.row);
  const std::optional<Json> existing =
      stored ? std::optional<Json>(stored->body) : std::optional<Json>();
  return {"ok",
          {},
          documents.upsert(
              session, sellerId, mutation.table,
              checkedRow(services, session, sellerId, mutation.table, fields, existing, id))};
}

// What every sale of a transaction reads alike, looked up once: no change a device may
// push alters the seller's settings or locations, and the transaction keeps other writers
// out. Looked up in the transaction itself, not under one change's savepoint: the default
// location is created on first use, and a change undone alone must not take it back from
// the sales after it.
struct SaleSettings {
  SellerSettings seller;
  catalogue::LocationRef defaultLocation;
};

bool holdsSale(const std::vector<Mutation>& mutations) {
  return std::any_of(mutations.begin(), mutations.end(),
                     [](const Mutation& mutation) { return mutation.table == "orders"; });
}

// Applies one change inside the push's transaction. A change that fails is undone on its
// own; the others of the push stand. `applied` is set when it stored something.
PushOutcome applyMutation(Services& services, const Identity& caller, const Mutation& mutation,
                          const std::optional<SaleSettings>& sales, bool& applied) {
  const std::string fingerprint = changeFingerprint(mutation);
  try {
    return services.db.undoOnThrow([&](Session& session) -> PushOutcome {
      // A change already applied answers as it did then, even if the caller's rights
      // have changed since: its effect is there.
      if (auto earlier = findMutationResult(session, caller.sellerId, mutation.id)) {
        if (earlier->fingerprint != fingerprint) {
          return {"rejected", "mutation id " + mutation.id + " was already used for another change",
                  Json()};
        }
        return {"dedup", {}, earlier->serverRow};
      }
      if (auto reason = rejectionOf(mutation, caller)) {
        return {"rejected", reason, Json()};
      }
      MutationResult result;
      if (mutation.table == "orders") {
        // An offline sale: recorded as a new order with its own number and id.
        result = {"ok",
                  {},
                  recordOrderWith(services, session, caller.sellerId, mutation.row,
                                  {OrderSource::OfflineSale, false, true, &sales->seller,
                                   &sales->defaultLocation})};
      } else {
        result = applyDocumentChange(services, session, caller.sellerId, mutation);
      }
      result.fingerprint = fingerprint;
      recordMutationResult(session, caller.sellerId, mutation, result,
                           isoTime(services.clock.now()));
      applied = true;
      return {std::move(result.status), {}, std::move(result.serverRow)};
    });
  } catch (const TransactionLost&) {
    throw;  // the whole push is undone; its caller decides what to answer
  } catch (const HttpError& error) {
    std::string reason = error.error;
    if (error.message) {
      reason += ": " + *error.message;
    }
    // A change the server refuses for what it is will never pass; a failure of ours may.
    return {error.status < 500 ? "rejected" : "error", reason, Json()};
  } catch (const Json::exception& error) {
    return {"rejected", std::string("invalid field in the row: ") + error.what(), Json()};
  } catch (const std::exception& error) {
    std::fprintf(stderr, "[sync] mutation %s of %s failed: %s\n", mutation.id.c_str(),
                 mutation.table.c_str(), error.what());
    return {"error", "the server could not apply the change; it will be retried", Json()};
  }
}

// Applies changes in one transaction, the answer to each as applyMutation() gives it. The
// answers only hold once this returns: the commit is what makes them true.
std::vector<PushOutcome> applyInOneTransaction(Services& services, const Identity& caller,
                                               const std::vector<Mutation>& mutations,
                                               bool& applied) {
  return services.db.write([&](Session& session) {
    std::vector<PushOutcome> outcomes;
    outcomes.reserve(mutations.size());
    std::optional<SaleSettings> sales;
    if (holdsSale(mutations)) {
      sales = SaleSettings{readSellerSettings(services, session, caller.sellerId),
                           catalogue::defaultLocation(services, session, caller.sellerId)};
    }
    for (const auto& mutation : mutations) {
      outcomes.push_back(applyMutation(services, caller, mutation, sales, applied));
    }
    return outcomes;
  });
}

// One transaction (one commit, one sync to disk) for the whole push. When that
// transaction fails as a whole, nothing of it is stored, and each change is tried again
// in a transaction of its own, so that one change that breaks a transaction costs only
// itself.
std::vector<PushOutcome> applyPush(Services& services, const Identity& caller,
                                   const std::vector<Mutation>& mutations, bool& applied) {
  try {
    return applyInOneTransaction(services, caller, mutations, applied);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "[sync] push of %zu changes failed as a whole (%s); applying one by one\n",
                 mutations.size(), error.what());
  }
  applied = false;
  std::vector<PushOutcome> outcomes;
  for (const auto& mutation : mutations) {
    bool stored = false;
    try {
      outcomes.push_back(applyInOneTransaction(services, caller, {mutation}, stored).front());
      applied = applied || stored;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "[sync] mutation %s of %s failed: %s\n", mutation.id.c_str(),
                   mutation.table.c_str(), error.what());
      outcomes.push_back(
          {"error", "the server could not apply the change; it will be retried", Json()});
    }
  }
  return outcomes;
}

// Takes the outcome's row rather than copying it: a sale's is the whole order.
Json resultJson(const std::string& id, PushOutcome&& outcome) {
  Json result = {{"id", id}, {"status", std::move(outcome.status)}};
  if (outcome.reason) {
    result["reason"] = std::move(*outcome.reason);
  }
  if (!outcome.serverRow.is_null()) {
    result["server_row"] = std::move(outcome.serverRow);
  }
  return result;
}

}  // namespace

void registerPushRoute(Api& api, Services& services) {
  // Exists for the crash test only: the server dies right after the first push commit,
  // before it answers, as if it had been killed there.
  const char* exitSwitch = std::getenv("KOVRIN_TEST_EXIT_AFTER_PUSH_COMMIT");
  const bool exitAfterCommit = exitSwitch != nullptr && std::strcmp(exitSwitch, "1") == 0;

  api.post("/sync/push", Access::signedIn(),
           [&services, exitAfterCommit](RequestContext& context) -> Answer {
             const Json& body = context.body();
             auto list = body.find("mutations");
             if (list == body.end() || !list->is_array()) {
               throw badRequest("mutations must be a list");
             }
             if (list->size() > kMaxMutationsPerPush) {
               throw HttpError(400,
                               "mutations holds " + std::to_string(list->size()) +
                                   " changes; a push takes at most " +
                                   std::to_string(kMaxMutationsPerPush),
                               "too_many_mutations");
             }
             // Every id is checked before anything is applied.
             std::vector<Mutation> mutations;
             for (std::size_t i = 0; i < list->size(); ++i) {
               mutations.push_back(readMutation((*list)[i], i));
             }
             bool applied = false;
             std::vector<PushOutcome> outcomes =
                 applyPush(services, context.identity(), mutations, applied);
             if (applied && exitAfterCommit) {
               // The crash test's switch: the push is committed, the answer never leaves.
               std::fprintf(stderr, "[sync] exiting after the push commit (test switch)\n");
               ::_exit(3);
             }
             Json results = Json::array();
             for (std::size_t i = 0; i < mutations.size(); ++i) {
               results.push_back(resultJson(mutations[i].id, std::move(outcomes[i])));
             }
             return Json{{"results", std::move(results)}};
           });
}

}  // namespace kovrin::backend
