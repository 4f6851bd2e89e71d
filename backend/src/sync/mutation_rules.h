#pragma once

#include <optional>
#include <string>

#include "http/identity.h"
#include "store/documents.h"

namespace kovrin::backend {

// One change a device queued while it could not reach us.
struct Mutation {
  std::string id;  // the device's mutation id, unique per store
  std::string table;
  std::string op;  // "upsert" or "delete"
  Json row;
  Json clientTime;  // when the device queued it (text); kept for the record
};

// The most mutations one push may carry.
inline constexpr std::size_t kMaxMutationsPerPush = 100;

// Reads element `index` of a push. Without a usable id the result cannot be matched to
// its change, so that throws HttpError 400 naming the field; everything else about the
// change is checked by rejectionOf().
Mutation readMutation(const Json& entry, std::size_t index);

// Why the caller may not make this change, or nothing when it is well formed and
// allowed. Orders are sales: they are recorded, never deleted through the feed. Staff
// records hold permissions and are changed only through the staff settings; purchase
// orders and segments only through their routes. A change of a product, customer or
// supplier may carry only the fields a device edits offline (and the row's stamps); the
// values are then checked by the table's own rules when the change is applied.
std::optional<std::string> rejectionOf(const Mutation& mutation, const Identity& caller);

// The fields of a device's row that it may set; the server keeps identity, stamps and
// ownership.
Json editableFields(const Json& row);

// Conflict rule: the stored row wins when it changed after the device made its change,
// that is when its `updated_at` is later than the change's `updated_at` (both ISO 8601
// UTC, compared as times). On equal times the change applies.
bool storedRowWins(const Json& stored, const Json& change);

// A fingerprint of what the change does (table, op and row), to tell a retry of a change
// from a different change under a used id.
std::string changeFingerprint(const Mutation& mutation);

}  // namespace kovrin::backend
