#pragma once

#include <string>
#include <vector>

// The one PDF writer of the backend: invoices, purchase orders and finance reports are
// plain A4 documents in Helvetica, small enough to write by hand.
namespace kovrin::backend {

// One piece of text on a page, in points from the bottom left of an A4 page.
struct PdfText {
  double x = 0;
  double y = 0;
  double size = 10;
  bool bold = false;
  std::string text;  // UTF-8; characters outside Latin-1 print as "?"
};

// One line of a document that runs top to bottom.
struct PdfLine {
  std::string text;
  double size = 10;  // points
  bool bold = false;
  std::string right;  // text set flush right on the same line (amounts)
};

// A valid PDF with one A4 page per entry.
std::string writePdf(const std::vector<std::vector<PdfText>>& pages, const std::string& title);

// The lines set top to bottom within the margins, a new page whenever one is full.
std::vector<std::vector<PdfText>> flowLines(const std::vector<PdfLine>& lines);

}  // namespace kovrin::backend
