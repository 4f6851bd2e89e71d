#pragma once

// A one-bit picture of printed paper: true where the head burnt a dot.
#include <cstdint>
#include <vector>

namespace kovrin::printersim {

class Bitmap {
 public:
  Bitmap(int width, int height)
      : width_(width), height_(height), dots_(static_cast<std::size_t>(width * height), 0) {}

  int width() const { return width_; }
  int height() const { return height_; }
  bool ink(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && dots_[index(x, y)] != 0;
  }
  // Dots outside the paper are dropped, as a print head has nothing there to heat.
  void set(int x, int y) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
      dots_[index(x, y)] = 1;
    }
  }

 private:
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y * width_ + x); }

  int width_;
  int height_;
  std::vector<std::uint8_t> dots_;
};

struct Rectangle {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

}  // namespace kovrin::printersim
