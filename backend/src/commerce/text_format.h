#pragma once

#include <string>
#include <vector>

namespace kovrin::backend {

// The text without blanks (spaces, tabs, line breaks) at either end.
std::string trimmed(const std::string& text);
// The text with ASCII letters in lower case.
std::string lowerCase(std::string text);

// Text safe inside HTML element content and quoted attribute values.
std::string htmlEscape(const std::string& text);

// One CSV line: every field in double quotes, quotes inside doubled, joined by commas,
// ended by a line feed. Fields that a spreadsheet would run as a formula (starting with
// =, +, - or @ and not a plain number) get a leading apostrophe.
std::string csvLine(const std::vector<std::string>& fields);

}  // namespace kovrin::backend
