#pragma once

// What a receipt printer did with one stream of bytes: the lines it printed, where it
// cut, when it kicked the drawer, and what it could not make sense of.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kovrin::printersim {

enum class PaperWidth { Mm58, Mm80 };

// Font A of a 203 dpi head: 12 dots per character column.
inline constexpr int kDotsPerColumn = 12;

inline int paperDots(PaperWidth paper) {
  return paper == PaperWidth::Mm58 ? 384 : 576;
}
inline int paperColumns(PaperWidth paper) {
  return paperDots(paper) / kDotsPerColumn;
}
inline int paperMillimetres(PaperWidth paper) {
  return paper == PaperWidth::Mm58 ? 58 : 80;
}

enum class Alignment { Left, Centre, Right };

struct TextRun {
  std::string text;  // UTF-8, as received (undecodable bytes become U+FFFD)
  bool bold = false;
  bool doubleSize = false;  // double width and double height
};

struct QrSymbol {
  std::string data;  // the stored bytes, unchanged
  int moduleSize = 3;
  char errorCorrection = 'L';  // L, M, Q or H
};

struct PrintedLine {
  Alignment alignment = Alignment::Left;
  // A blank line holds one empty run carrying the modes in force when it was fed.
  std::vector<TextRun> runs;
  std::optional<QrSymbol> qr;  // set for a printed QR symbol, which has no runs
  bool wrapped = false;        // continues the previous line, which ran out of width
  std::size_t offset = 0;      // where in the stream the line's first byte was
};

struct Cut {
  std::size_t afterLine = 0;  // number of lines printed before the cut
  bool partial = true;
  int feed = 0;  // dots fed before cutting
  std::size_t offset = 0;
  std::size_t endOffset = 0;  // first byte after the cut command
};

struct DrawerKick {
  std::size_t afterLine = 0;
  int pin = 2;
  int onMs = 0;
  int offMs = 0;
  std::size_t offset = 0;
};

struct Complaint {
  std::size_t offset = 0;
  std::vector<std::uint8_t> bytes;  // the bytes complained about
  std::string message;
};

struct PrintJob {
  PaperWidth paper = PaperWidth::Mm80;
  std::size_t byteCount = 0;
  std::vector<PrintedLine> lines;
  std::vector<Cut> cuts;
  std::vector<DrawerKick> drawerKicks;
  std::vector<Complaint> complaints;
};

// The line's text with its runs joined.
std::string lineText(const PrintedLine& line);
bool lineAllBold(const PrintedLine& line);
bool lineAnyBold(const PrintedLine& line);
bool lineAllDouble(const PrintedLine& line);
bool lineAnyDouble(const PrintedLine& line);
std::string alignmentName(Alignment alignment);
// "1B 61 05": how complaints and reports show bytes.
std::string hexBytes(const std::vector<std::uint8_t>& bytes);

}  // namespace kovrin::printersim
