#pragma once

#include <string>
#include <utility>
#include <variant>

namespace kovrin {

// A value or the one display string that explains why there is none. The shell's
// native commands report failures as readable text, never as codes, so the error
// side is plain text already worded for the seller.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value)
      : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design

  static Result failure(std::string message) {
    return Result(std::in_place_index<1>, std::move(message));
  }

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const std::string& error() const { return std::get<1>(state_); }

 private:
  Result(std::in_place_index_t<1> tag, std::string message) : state_(tag, std::move(message)) {}

  std::variant<T, std::string> state_;
};

struct Done {};
// Success without a value, or a failure text.
using Status = Result<Done>;

inline Status success() {
  return Status(Done{});
}
inline Status failure(std::string message) {
  return Status::failure(std::move(message));
}

}  // namespace kovrin
