#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace kovrin {

namespace detail {
inline std::string toText(std::string_view text) {
  return std::string(text);
}
inline std::string toText(const char* text) {
  return std::string(text);
}
inline std::string toText(const std::string& text) {
  return text;
}
template <typename T>
requires std::is_integral_v<T> std::string toText(T value) {
  return std::to_string(value);
}
}  // namespace detail

// Fills the "{}" places of a message template in order, the way the shell's display
// strings are written ("could not reach printer at {}:{} - {}"). Surplus places stay
// as they are; surplus values are dropped.
template <typename... Args>
std::string fillMessage(std::string_view pattern, const Args&... args) {
  std::string values[] = {detail::toText(args)..., std::string()};
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' &&
        next < sizeof...(Args)) {
      out += values[next++];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace kovrin
