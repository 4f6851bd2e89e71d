#pragma once

#include <string>
#include <vector>

namespace kovrin::backend {

// One line of a simple text document.
struct PdfLine {
  std::string text;
  double size = 10;  // points
  bool bold = false;
  std::string right;  // text set flush right on the same line (amounts)
};

// A valid PDF of A4 pages holding the lines top to bottom in Helvetica, breaking pages as
// needed. Text outside printable ASCII is written as "?" (the standard fonts carry no
// other glyphs reliably).
std::string writePdf(const std::string& title, const std::vector<PdfLine>& lines);

}  // namespace kovrin::backend
