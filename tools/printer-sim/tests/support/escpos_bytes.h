#pragma once

// Builds printer byte streams in tests from named commands, so a case reads like the
// receipt it stands for.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kovrin::printersim::testing {

class EscPos {
 public:
  EscPos& raw(std::initializer_list<int> values) {
    for (int value : values) {
      bytes_.push_back(static_cast<std::uint8_t>(value));
    }
    return *this;
  }
  EscPos& text(const std::string& utf8) {
    bytes_.insert(bytes_.end(), utf8.begin(), utf8.end());
    return *this;
  }
  EscPos& line(const std::string& utf8) { return text(utf8).raw({10}); }
  EscPos& initialise() { return raw({27, 64}); }
  EscPos& alignLeft() { return raw({27, 97, 0}); }
  EscPos& alignCentre() { return raw({27, 97, 1}); }
  EscPos& alignRight() { return raw({27, 97, 2}); }
  EscPos& bold(bool on) { return raw({27, 69, on ? 1 : 0}); }
  EscPos& doubleSize(bool on) { return raw({29, 33, on ? 17 : 0}); }
  EscPos& cut() { return raw({29, 86, 66, 3}); }
  EscPos& drawerKick() { return raw({27, 112, 0, 25, 255}); }
  // The QR block as the till sends it: model 2, module size, level M, data, print.
  EscPos& qr(const std::string& data, int moduleSize) {
    raw({29, 40, 107, 4, 0, 49, 65, 50, 0});
    raw({29, 40, 107, 3, 0, 49, 67, moduleSize});
    raw({29, 40, 107, 3, 0, 49, 69, 49});
    const std::size_t length = data.size() + 3;
    raw({29, 40, 107, static_cast<int>(length % 256), static_cast<int>(length / 256), 49, 80, 48});
    text(data);
    return raw({29, 40, 107, 3, 0, 49, 81, 48});
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::string asString() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace kovrin::printersim::testing
