#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "store/documents.h"

// Reading the fields of account requests: a field of the wrong type is a 400 that names it.
namespace kovrin::backend::auth {

std::string trim(const std::string& text);

// Whether the text is one of a fixed list of choices.
template <std::size_t N>
bool isOneOf(const std::array<const char*, N>& choices, const std::string& value) {
  return std::any_of(choices.begin(), choices.end(),
                     [&](const char* choice) { return value == choice; });
}

// The trimmed text; nothing when absent or null.
std::optional<std::string> optionalText(const Json& body, const std::string& field);
// The trimmed text; 400 with `missing` when absent or blank.
std::string requiredText(const Json& body, const std::string& field, const std::string& missing);
// A password exactly as typed (blanks count); 400 with `missing` when absent or empty.
std::string passwordField(const Json& body, const std::string& field, const std::string& missing);
// A normalised e-mail address; 400 "Enter a valid email address" naming the value.
std::string emailField(const Json& body, const std::string& field);

}  // namespace kovrin::backend::auth
