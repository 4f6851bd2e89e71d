/*
 * Writes a Bitmap as a one-bit greyscale PNG through libpng. writePng() packs the dots into rows,
 * opens the file and lets encode() make the library calls. libpng reports errors by a long jump,
 * so the message is kept in a PngError that outlives the jump, and writePng() turns it into an
 * exception once control is back in ordinary C++.
 */
#include "png_writer.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kovrin::printersim {
namespace {

// 203 dots per inch in the pHYs unit, dots per metre.
constexpr png_uint_32 kDotsPerMetre = 7992;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

struct PngError {
  char message[256] = "unknown libpng error";
};

// libpng does not allow an error handler to return, hence the jump back into encode(). The text is
// copied first and cut to 255 characters if longer.
void keepPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(error->message, sizeof error->message, "%s", message);
  png_longjmp(png, 1);
}

// Given to libpng so that it does not print warnings itself.
void ignorePngWarning(png_structp, png_const_charp) {}

class PngWriteHandle {
 public:
  explicit PngWriteHandle(PngError& error) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, keepPngError, ignorePngWarning);
    if (png_ != nullptr) {
      info_ = png_create_info_struct(png_);
    }
  }
  // Also covers a handle that was only half built, where there is no info structure to free.
  ~PngWriteHandle() { png_destroy_write_struct(&png_, info_ != nullptr ? &info_ : nullptr); }
  PngWriteHandle(const PngWriteHandle&) = delete;
  PngWriteHandle& operator=(const PngWriteHandle&) = delete;

  bool ready() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// libpng leaves by longjmp on errors, so nothing between setjmp and the library calls
// may need a destructor: everything is prepared by the caller.
bool encode(png_structp png, png_infop info, std::FILE* file, png_uint_32 width, png_uint_32 height,
            png_bytepp rows) {
  // Zero on the direct call; nonzero when keepPngError() jumps back here, which ends the encoding.
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, kDotsPerMetre, kDotsPerMetre, PNG_RESOLUTION_METER);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

}  // namespace

void writePng(const Bitmap& image, const std::filesystem::path& path) {
  // One bit per dot, most significant first; 1 is white paper, 0 a burnt dot.
  const auto rowBytes = static_cast<std::size_t>((image.width() + 7) / 8);
  // All bits start as white, so just the burnt dots need clearing. Rounding up gives 10 dots a row
  // of 2 bytes, with the spare bits left white.
  std::vector<png_byte> packed(rowBytes * static_cast<std::size_t>(image.height()), 0xFF);
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    png_bytep row = packed.data() + rowBytes * static_cast<std::size_t>(y);
    rows[static_cast<std::size_t>(y)] = row;
    for (int x = 0; x < image.width(); ++x) {
      if (image.ink(x, y)) {
        // Dot 10 lies in byte 1 under bit 0x80 >> 2 = 0x20, so the mask is 0xDF.
        row[x / 8] &= static_cast<png_byte>(~(0x80 >> (x % 8)));
      }
    }
  }

  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    throw std::runtime_error("cannot write '" + path.string() + "': " + std::strerror(errno));
  }
  // Declared before the handle because libpng keeps a pointer to it; destruction runs in reverse,
  // so it is still there when the handle goes.
  PngError error;
  PngWriteHandle handle(error);
  if (!handle.ready()) {
    throw std::runtime_error("cannot write '" + path.string() + "': libpng could not start");
  }
  if (!encode(handle.png(), handle.info(), file.get(), static_cast<png_uint_32>(image.width()),
              static_cast<png_uint_32>(image.height()), rows.data())) {
    throw std::runtime_error("cannot write '" + path.string() + "': " + error.message);
  }
  // Brings out write errors while they can still be reported, since FileCloser ignores the result
  // of fclose.
  if (std::fflush(file.get()) != 0) {
    throw std::runtime_error("cannot write '" + path.string() + "': " + std::strerror(errno));
  }
}

}  // namespace kovrin::printersim
