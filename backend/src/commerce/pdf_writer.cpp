/*
 * Lays out text lines on pages and serialises them as a complete PDF file held in a string.
 * writePdf works in three passes: it turns the lines into one content stream per page, wraps these
 * in numbered objects, then joins the objects while noting their byte offsets for the
 * cross-reference table. Object numbers follow from the position in the objects vector, so the
 * order of the pushes and the numbers written into the references must change together.
 */
#include "commerce/pdf_writer.h"

#include <cstdio>

namespace kovrin::backend {
namespace {

constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 50;

// Parentheses and backslashes would end or alter a PDF string, so each gets a backslash. Control
// characters such as tab also become "?".
std::string pdfString(const std::string& text) {
  std::string out = "(";
  for (unsigned char c : text) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else if (c >= 0xC0 || c < 0x80) {
      out += '?';  // one mark per character: UTF-8 continuation bytes are skipped
    }
  }
  return out + ")";
}

// Fixed notation matters here, since PDF numbers may not have an exponent.
std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// Helvetica is about half an em wide per character on average; good enough to set
// amounts flush right.
double textWidth(const std::string& text, double size) {
  return static_cast<double>(text.size()) * size * 0.5;
}

}  // namespace

std::string writePdf(const std::string& title, const std::vector<PdfLine>& lines) {
  std::vector<std::string> pages;
  std::string content;
  double y = kPageHeight - kMargin;
  for (const auto& line : lines) {
    const double height = line.size * 1.45;
    // Breaks before a line that would cross the bottom margin: at size 10 a line takes 14.5
    // points, so 51 fit on a page. The check on content keeps an oversized first line from leaving
    // an empty page before it.
    if (y - height < kMargin && !content.empty()) {
      pages.push_back(content);
      content.clear();
      y = kPageHeight - kMargin;
    }
    y -= height;
    const std::string font = line.bold ? "/F2 " : "/F1 ";
    if (!line.text.empty()) {
      content += "BT " + font + number(line.size) + " Tf " + number(kMargin) + " " + number(y) +
                 " Td " + pdfString(line.text) + " Tj ET\n";
    }
    if (!line.right.empty()) {
      // "1,250.00" at size 10 counts as 40 points wide and starts at 595.28 - 50 - 40 = 505.28.
      const double x = kPageWidth - kMargin - textWidth(line.right, line.size);
      content += "BT " + font + number(line.size) + " Tf " + number(x) + " " + number(y) + " Td " +
                 pdfString(line.right) + " Tj ET\n";
    }
  }
  // Runs even with no lines at all, so the document has at least one page.
  pages.push_back(content);

  // Objects: 1 catalog, 2 page tree, 3 and 4 fonts, 5 info, then a page and its content
  // stream for each page.
  std::vector<std::string> objects;
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Page i is object 6 + 2i and its content 7 + 2i, so two pages are objects 6 and 8 with
    // contents 7 and 9.
    kids += std::to_string(6 + 2 * i) + " 0 R ";
  }
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                    " >>");
  objects.push_back(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  objects.push_back(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
  objects.push_back("<< /Title " + pdfString(title) + " /Producer (Kovrin) >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(kPageWidth) + " " +
                      number(kPageHeight) +
                      "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " +
                      std::to_string(7 + 2 * i) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(pages[i].size()) + " >>\nstream\n" + pages[i] +
                      "endstream");
  }

  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Must be taken before the object is appended, as the table needs the position of its first
    // byte.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[24];
    // Each table entry must be exactly 20 bytes, including the space before the line break; the
    // buffer also has room for the closing null.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace kovrin::backend
