/*
 * Writes PDF files as plain strings, without a library. flowLines turns a list of lines into
 * positioned pieces of text per page, and writePdf turns such pages into numbered objects, a
 * cross-reference table and a trailer. Object numbers are fixed by position in the list, so the
 * references between objects hold only while the order of the push_back calls stays as it is.
 */
#include "documents/pdf_writer.h"

#include <cstdio>

namespace kovrin::backend {
namespace {

// UTF-8 to single Latin-1 bytes (WinAnsi agrees for the printable part), escaped for a
// PDF literal string.
std::string pdfString(const std::string& text) {
  std::string out = "(";
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned int codepoint = c;
    if (c >= 0x80) {
      // The number of continuation bytes that the lead byte announces, or 0 when it is not a valid
      // lead byte. For é, C3 A9, it is 1, and the bits 3 and 29 hex join to E9.
      int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
      codepoint = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
      for (int k = 0; k < extra && i + 1 < text.size(); ++k) {
        codepoint = (codepoint << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
      }
      // 80 to 9F hex is replaced too, because WinAnsi has other characters there than Latin-1.
      if (extra == 0 || codepoint < 0xA0 || codepoint > 0xFF) {
        codepoint = '?';
      }
    } else if (c < 0x20) {
      codepoint = ' ';
    }
    if (codepoint == '(' || codepoint == ')' || codepoint == '\\') {
      out += '\\';
    }
    out += static_cast<char>(codepoint);
  }
  return out + ")";
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

constexpr double kPageWidth = 595;
constexpr double kPageHeight = 842;
constexpr double kMargin = 50;

// Helvetica is about half an em wide per character on average; good enough to set
// amounts flush right.
double textWidth(const std::string& text, double size) {
  return static_cast<double>(text.size()) * size * 0.5;
}

}  // namespace

std::string writePdf(const std::vector<std::vector<PdfText>>& pages, const std::string& title) {
  // Objects: 1 catalog, 2 page tree, 3 regular font, 4 bold font, 5 info, then a page
  // and its content stream for each page.
  std::vector<std::string> objects;
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Page i is object 6 + 2i and its content is 7 + 2i, so the first page has 6 and 7. Another
    // object before the pages would shift both formulas.
    kids += std::to_string(6 + 2 * i) + " 0 R ";
  }
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                    " >>");
  objects.push_back(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  objects.push_back(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
  objects.push_back("<< /Title " + pdfString(title) + " /Producer (kovrin-backend) >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    std::string content;
    for (const auto& line : pages[i]) {
      content += "BT /" + std::string(line.bold ? "F2 " : "F1 ") + number(line.size) + " Tf " +
                 number(line.x) + " " + number(line.y) + " Td " + pdfString(line.text) + " Tj ET\n";
    }
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(kPageWidth) + " " +
                      number(kPageHeight) +
                      "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " +
                      std::to_string(7 + 2 * i) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "endstream");
  }

  // The four high bytes in the comment line tell tools to treat the file as binary.
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, as the table needs the byte position where it starts.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[32];
    // Each entry must be exactly 20 bytes, including the space before the newline, because readers
    // find entries by multiplication.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::vector<std::vector<PdfText>> flowLines(const std::vector<PdfLine>& lines) {
  std::vector<std::vector<PdfText>> pages(1);
  double y = kPageHeight - kMargin;
  for (const auto& line : lines) {
    const double height = line.size * 1.45;
    // A line too tall for any page still goes onto an empty one, so no blank page is made for it.
    // At size 10 a line takes 14.5 points, and 51 fit on a page.
    if (y - height < kMargin && !pages.back().empty()) {
      pages.emplace_back();
      y = kPageHeight - kMargin;
    }
    y -= height;
    // An empty line adds no text but has already moved y down, so it serves as spacing.
    if (!line.text.empty()) {
      pages.back().push_back({kMargin, y, line.size, line.bold, line.text});
    }
    if (!line.right.empty()) {
      // Eight characters at size 10 count as 40 points, which puts x at 505.
      const double x = kPageWidth - kMargin - textWidth(line.right, line.size);
      pages.back().push_back({x, y, line.size, line.bold, line.right});
    }
  }
  return pages;
}

}  // namespace kovrin::backend
