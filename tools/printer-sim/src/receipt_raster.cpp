/*
 * Draws an interpreted job onto a bitmap as wide as the paper. Layout first encodes the QR
 * symbols, then walks the lines and cuts twice: once to add up the height, once to draw at a
 * running y position. Both passes share walk, so the measured and the drawn heights come from the
 * same rules. A symbol that cannot be encoded or is too wide becomes a problem entry and a blank
 * space, and the rest of the job is still drawn.
 */
#include "receipt_raster.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "receipt_font.h"
#include "text_rendering.h"
#include "utf8.h"

namespace kovrin::printersim {
namespace {

// Blank paper above the first line and below the last. A job of one normal line is 12 + (24 + 6) +
// 24 = 66 dots high.
constexpr int kTopMargin = 12;
constexpr int kBottomMargin = 24;
// Default line spacing of a 203 dpi printer: the character cell plus a few dots.
constexpr int kLineGap = 6;
constexpr int kCutMarkHeight = 2;
// Left free both above and below the mark, so a cut without feed takes 10 + 2 + 10 = 22 dots.
constexpr int kCutMarkGap = 10;

// One dot per module, no quiet zone: the printer scales and places it.
std::optional<ZXing::BitMatrix> encodeQr(const QrSymbol& symbol, std::string& error) {
  // The stored bytes go into the symbol unchanged, as a printer does; Latin-1 maps
  // each byte to one character of the same value.
  std::wstring contents;
  for (const char c : symbol.data) {
    // Going through unsigned char matters where char is signed: byte E9 would otherwise widen to a
    // negative value instead of 233.
    contents += static_cast<wchar_t>(static_cast<unsigned char>(c));
  }
  // The writer takes error correction on a scale up to 8, on which L, M, Q and H are 2, 4, 6 and
  // 8. L is also the choice for any other letter.
  int eccLevel = 2;
  switch (symbol.errorCorrection) {
    case 'M':
      eccLevel = 4;
      break;
    case 'Q':
      eccLevel = 6;
      break;
    case 'H':
      eccLevel = 8;
      break;
    default:
      break;
  }
  try {
    return ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
        .setMargin(0)
        .setEccLevel(eccLevel)
        .encode(contents, 0, 0);
  } catch (const std::exception& failure) {
    error = failure.what();
    return std::nullopt;
  }
}

int lineScale(const PrintedLine& line) {
  return lineAnyDouble(line) ? 2 : 1;
}

// Good for one drawing: draw moves the result out. It keeps a reference to the job, which must
// outlive it.
class Layout {
 public:
  explicit Layout(const PrintJob& job) : job_(job), dots_(paperDots(job.paper)) {}

  RasterReceipt draw() {
    // Encode first: the page height depends on the symbols' sizes.
    std::vector<std::optional<ZXing::BitMatrix>> matrices(job_.lines.size());
    for (std::size_t i = 0; i < job_.lines.size(); ++i) {
      const PrintedLine& line = job_.lines[i];
      if (!line.qr) {
        continue;
      }
      std::string error;
      matrices[i] = encodeQr(*line.qr, error);
      if (!matrices[i]) {
        problem(line.offset, "QR data of " + std::to_string(line.qr->data.size()) +
                                 " bytes could not be encoded: " + error);
      } else if (matrices[i]->width() * line.qr->moduleSize > dots_) {
        // A symbol of 25 modules at 16 dots needs 400 dots, which fits the 576 of 80 mm paper but
        // not the 384 of 58 mm paper.
        problem(line.offset, "QR symbol of " + std::to_string(matrices[i]->width()) +
                                 " modules at " + std::to_string(line.qr->moduleSize) +
                                 " dots is wider than the " + std::to_string(dots_) + "-dot paper");
        // With the matrix gone, walk and drawQr treat the symbol just like one that could not be
        // encoded.
        matrices[i].reset();
      }
    }

    // First pass, height only: the bitmap needs its size before anything can be drawn. Whatever
    // this pass adds for a line or cut, the second pass must add to y.
    int height = kTopMargin;
    walk(
        matrices, [&](std::size_t, int lineHeight) { height += lineHeight; },
        [&](const Cut& cut) { height += cut.feed + kCutMarkHeight + kCutMarkGap * 2; });
    height += kBottomMargin;
    result_.image = Bitmap(dots_, height);

    int y = kTopMargin;
    walk(
        matrices,
        [&](std::size_t index, int lineHeight) {
          const PrintedLine& line = job_.lines[index];
          if (line.qr) {
            drawQr(index, matrices[index], y);
          } else {
            // The gap lies below the content, so it is taken off again to give the height in which
            // the glyphs are bottom-aligned.
            drawText(line, y, lineHeight - kLineGap);
          }
          y += lineHeight;
        },
        [&](const Cut& cut) {
          // Advances in two steps around the mark, together the same amount the first pass added
          // for this cut.
          y += cut.feed + kCutMarkGap;
          drawCutMark(y);
          y += kCutMarkHeight + kCutMarkGap;
        });
    // A member is not moved implicitly on return; without the move the whole bitmap would be
    // copied.
    return std::move(result_);
  }

 private:
  // Calls back for lines and cuts in paper order. The cuts must be sorted by afterLine: the
  // iterator only moves past a cut when the index equals its count, so one out of order would hold
  // up itself and those after it.
  template <typename OnLine, typename OnCut>
  void walk(const std::vector<std::optional<ZXing::BitMatrix>>& matrices, OnLine onLine,
            OnCut onCut) const {
    auto cut = job_.cuts.begin();
    // Runs one step past the last line so that cuts made after it are reported too; a job with no
    // lines can still show a cut.
    for (std::size_t index = 0; index <= job_.lines.size(); ++index) {
      for (; cut != job_.cuts.end() && cut->afterLine == index; ++cut) {
        onCut(*cut);
      }
      if (index == job_.lines.size()) {
        break;
      }
      const PrintedLine& line = job_.lines[index];
      int contentHeight = kReceiptFontCellHeight * lineScale(line);
      if (line.qr) {
        // A symbol that will not be drawn still takes one text row of 24 dots, so the gap shows on
        // the paper.
        contentHeight = matrices[index] ? matrices[index]->height() * line.qr->moduleSize
                                        : kReceiptFontCellHeight;
      }
      onLine(index, contentHeight + kLineGap);
    }
  }

  void drawText(const PrintedLine& line, int top, int contentHeight) {
    // The start column is counted in normal 12-dot cells, so column 10 begins at dot 120.
    int x = lineStartColumn(line, paperColumns(job_.paper)) * kReceiptFontCellWidth;
    for (const TextRun& run : line.runs) {
      const int scale = run.doubleSize ? 2 : 1;
      // Characters of different sizes share the line's bottom edge.
      const int glyphTop = top + contentHeight - kReceiptFontCellHeight * scale;
      for (const char32_t codePoint : decodeUtf8(run.text)) {
        drawGlyph(glyphFor(codePoint), x, glyphTop, scale, run.bold);
        // Double-size characters advance by two cells, 24 dots.
        x += kReceiptFontCellWidth * scale;
      }
    }
  }

  void drawGlyph(const ReceiptFontGlyph& glyph, int left, int top, int scale, bool bold) {
    for (int row = 0; row < kReceiptFontCellHeight; ++row) {
      const std::uint32_t mask = glyph.rows[static_cast<std::size_t>(row)];
      for (int column = 0; column < kReceiptFontCellWidth; ++column) {
        // The leftmost dot is the highest bit: column 0 tests bit 11 and column 11 tests bit 0.
        if (((mask >> (kReceiptFontCellWidth - 1 - column)) & 1u) == 0) {
          continue;
        }
        // Emphasis prints each dot twice, the second time one dot to the right.
        const int strikes = bold ? 2 : 1;
        for (int strike = 0; strike < strikes; ++strike) {
          for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
              // Each font dot becomes a scale by scale square, and the second strike moves by one
              // font dot, so by two image dots at double size. In bold, the last column therefore
              // reaches into the next cell.
              result_.image.set(left + column * scale + dx + strike * scale,
                                top + row * scale + dy);
            }
          }
        }
      }
    }
  }

  void drawQr(std::size_t index, const std::optional<ZXing::BitMatrix>& matrix, int top) {
    const PrintedLine& line = job_.lines[index];
    PlacedQr placed;
    placed.lineIndex = index;
    if (!matrix) {
      // Recorded even though nothing was drawn, so that the list keeps an entry for each QR line.
      // drawn stays false and the area is not filled in.
      result_.qrSymbols.push_back(placed);
      return;
    }
    const int module = line.qr->moduleSize;
    const int size = matrix->width() * module;
    int left = 0;
    if (line.alignment == Alignment::Centre) {
      // 21 modules at 3 dots make 63, so on 576-dot paper the symbol starts at (576 - 63) / 2 =
      // 256, with the odd dot left on the right.
      left = (dots_ - size) / 2;
    } else if (line.alignment == Alignment::Right) {
      left = dots_ - size;
    }
    for (int my = 0; my < matrix->height(); ++my) {
      for (int mx = 0; mx < matrix->width(); ++mx) {
        if (!matrix->get(mx, my)) {
          continue;
        }
        for (int dy = 0; dy < module; ++dy) {
          for (int dx = 0; dx < module; ++dx) {
            result_.image.set(left + mx * module + dx, top + my * module + dy);
          }
        }
      }
    }
    // The area covers the modules alone, without a quiet margin; the reader adds that itself.
    placed.area = Rectangle{left, top, size, matrix->height() * module};
    placed.drawn = true;
    result_.qrSymbols.push_back(placed);
  }

  void drawCutMark(int top) {
    for (int x = 0; x < dots_; ++x) {
      // Dashes of 8 dots with 8-dot gaps, starting with ink at the left edge.
      if ((x / 8) % 2 == 0) {
        for (int dy = 0; dy < kCutMarkHeight; ++dy) {
          result_.image.set(x, top + dy);
        }
      }
    }
  }

  void problem(std::size_t offset, std::string message) {
    // No bytes are attached, since the trouble lies in the drawing; the offset leads back to the
    // line in the stream.
    Complaint complaint;
    complaint.offset = offset;
    complaint.message = std::move(message);
    result_.problems.push_back(std::move(complaint));
  }

  const PrintJob& job_;
  int dots_;
  RasterReceipt result_;
};

}  // namespace

RasterReceipt renderRaster(const PrintJob& job) {
  return Layout(job).draw();
}

}  // namespace kovrin::printersim
