/*
 * Cleans text and encodes it for HTML and CSV output. The functions keep no state and return new
 * strings; csvLine() relies on looksLikeNumber() to leave negative amounts as they are.
 */
#include "commerce/text_format.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace kovrin::backend {
namespace {

bool looksLikeNumber(const std::string& text) {
  if (text.empty()) {
    return false;
  }
  char* end = nullptr;
  // strtod() has to consume the whole text: "-12.50" passes, while "-2+3" stops at the plus sign
  // and fails.
  std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0';
}

}  // namespace

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string lowerCase(std::string text) {
  // tolower() is undefined for negative char values other than EOF, hence the unsigned char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string htmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // A single pass over the input, so the ampersands of inserted entities are not escaped again.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string csvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string field = fields[i];
    // The apostrophe goes in before the quoting, so it ends up inside the quotes: =1+2 becomes
    // "'=1+2".
    if (!field.empty() && std::string("=+-@").find(field.front()) != std::string::npos &&
        !looksLikeNumber(field)) {
      field.insert(field.begin(), '\'');
    }
    line += i == 0 ? "\"" : ",\"";
    for (char c : field) {
      line += c;
      if (c == '"') {
        line += '"';
      }
    }
    line += '"';
  }
  return line + "\n";
}

}  // namespace kovrin::backend
