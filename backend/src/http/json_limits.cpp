/*
 * Guards JSON text on its way in and out. Reading checks the bytes, then the nesting, then the
 * syntax, and stops at the first failure, so the parser only meets text that passed the cheaper
 * scans. The nesting scan can go byte by byte because in UTF-8 no part of a longer character looks
 * like a quote, backslash or bracket.
 */
#include "http/json_limits.h"

#include <utility>
#include <vector>

namespace kovrin::backend {

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  const std::size_t size = text.size();
  while (i < size) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int length = 0;
    unsigned int lowest = 0;
    unsigned int point = 0;
    // The high bits of the first byte give the length, and its remaining bits start the code
    // point. `lowest` is the smallest code point that needs this length, used below to refuse
    // overlong forms.
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      lowest = 0x80;
      point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      lowest = 0x800;
      point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      lowest = 0x10000;
      point = lead & 0x07;
    } else {
      return false;
    }
    // Text cut off inside a character is refused here, which also keeps the loop below within the
    // text.
    if (i + static_cast<std::size_t>(length) > size) {
      return false;
    }
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      point = (point << 6) | (next & 0x3F);
    }
    // C3 A9 gives (3 << 6) | 0x29 = 0xE9, which is accepted. C0 AF gives 0x2F, below the 0x80 a
    // two-byte form must reach, and is refused.
    if (point < lowest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    i += static_cast<std::size_t>(length);
  }
  return true;
}

int textNestingDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and a bracket after it is still not counted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        // With limit 2, "[[[[" returns 3 at the third bracket without reading on. A text without
        // arrays or objects gives 0.
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > limit) {
            return deepest;
          }
        }
        break;
      case ']':
      case '}':
        // Unbalanced text is the parser's to refuse; only the depth matters here.
        depth = depth > 0 ? depth - 1 : 0;
        break;
      default:
        break;
    }
  }
  return deepest;
}

int valueNestingDepth(const nlohmann::json& value, int limit) {
  // Depth-first with an explicit stack: values built in code are not trusted to be
  // shallow either (a handler may have copied a deep part of stored data).
  std::vector<std::pair<const nlohmann::json*, int>> pending{{&value, 0}};
  int deepest = 0;
  while (!pending.empty()) {
    // Copied rather than referenced, because pop_back destroys the entry.
    const auto [current, depth] = pending.back();
    pending.pop_back();
    if (!current->is_structured()) {
      continue;
    }
    const int inner = depth + 1;
    if (inner > deepest) {
      deepest = inner;
      if (deepest > limit) {
        return deepest;
      }
    }
    for (const auto& child : *current) {
      // Plain values add no depth, so a long array of numbers does not grow the stack.
      if (child.is_structured()) {
        pending.emplace_back(&child, inner);
      }
    }
  }
  return deepest;
}

std::optional<nlohmann::json> readJson(std::string_view text, int maxDepth, JsonRefusal* refusal) {
  auto refuse = [&](std::string message) -> std::optional<nlohmann::json> {
    if (refusal) {
      refusal->message = std::move(message);
    }
    return std::nullopt;
  };
  if (!isValidUtf8(text)) {
    return refuse("is not valid UTF-8");
  }
  // Checked before parsing: nothing deeper than the limit is ever built, so no later
  // recursive walk can meet it.
  if (textNestingDepth(text, maxDepth) > maxDepth) {
    return refuse("nests arrays and objects more than " + std::to_string(maxDepth) +
                  " levels deep");
  }
  // The false makes the parser return a discarded value for bad syntax instead of throwing.
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) {
    return refuse("is not valid JSON");
  }
  return parsed;
}

std::string writeJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kovrin::backend
