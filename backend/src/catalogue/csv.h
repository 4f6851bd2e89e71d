#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace kovrin::backend::catalogue {

// One record of a CSV file and the line it starts on (the first line is 1); a quoted
// cell may run over several lines.
struct CsvRecord {
  int line = 0;
  std::vector<std::string> cells;
};

// RFC 4180 reading: cells separated by commas, records by LF or CRLF; a cell in double
// quotes may hold commas, line breaks and doubled quotes; a UTF-8 byte-order mark is
// dropped. Throws CsvError naming the line of an unterminated quote.
std::vector<CsvRecord> parseCsv(const std::string& text);

class CsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One cell for a spreadsheet: quoted when it holds a comma, quote or line break, and
// prefixed with an apostrophe when it starts with = + - @ (or a tab or carriage
// return), so a spreadsheet never runs it as a formula.
std::string csvCell(const std::string& text);
// A row of cells (each through csvCell) ending in CRLF.
std::string csvRow(const std::vector<std::string>& cells);

}  // namespace kovrin::backend::catalogue
