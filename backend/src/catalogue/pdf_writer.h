#pragma once

#include <string>
#include <vector>

namespace kovrin::backend::catalogue {

// One line of text on a page, in points from the bottom left of an A4 page.
struct PdfText {
  double x = 0;
  double y = 0;
  double size = 10;
  bool bold = false;
  std::string text;  // UTF-8; characters outside Latin-1 print as "?"
};

// A small valid PDF (Helvetica, A4 pages) written by hand: one entry per page.
std::string writePdf(const std::vector<std::vector<PdfText>>& pages, const std::string& title);

}  // namespace kovrin::backend::catalogue
