#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace kovrin::backend {

// How deeply arrays and objects may nest in a request body. The deepest body the
// console sends (a sync push of an order with its lines and their details) stays
// under ten levels; the limit keeps every later walk over a value (writing it out,
// error messages, SQLite's JSON functions) far from the stack's end.
inline constexpr int kMaxRequestDepth = 32;
// Stored documents may wrap a request body a few levels deeper (a mutation's row,
// an order embedding a customer), so they are read with more room.
inline constexpr int kMaxStoredDepth = 64;

// Why a JSON text was refused, as a message for the caller.
struct JsonRefusal {
  std::string message;
};

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code
// points above U+10FFFF).
bool isValidUtf8(std::string_view text);

// The deepest nesting of arrays and objects in a JSON text, stopping as soon as it
// passes `limit` (then limit + 1). Brackets inside strings do not count. Linear and
// without recursion, so it is safe on any input.
int textNestingDepth(std::string_view text, int limit);
// The same for a value already in memory, without recursion.
int valueNestingDepth(const nlohmann::json& value, int limit);

// Reads a JSON text whose arrays and objects nest at most `maxDepth` levels: the value,
// or why it was refused (not UTF-8, nested too deeply, not JSON). Every JSON text from
// outside (request bodies, pushed mutations) and every stored document is read here.
std::optional<nlohmann::json> readJson(std::string_view text, int maxDepth,
                                       JsonRefusal* refusal = nullptr);

// A value written out as JSON text; strings that are not UTF-8 (from old stored data)
// have their bad bytes replaced instead of failing the whole answer.
std::string writeJson(const nlohmann::json& value);

}  // namespace kovrin::backend
