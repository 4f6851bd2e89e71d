/*
 * Reads CSV text in a single pass and writes cells back out in a spreadsheet-friendly form. While
 * a quote is open, commas and line breaks are plain text; outside it they close the cell or record
 * through two lambdas that share the buffers. csvRow builds on csvCell, so quoting is decided per
 * cell.
 */
#include "catalogue/csv.h"

#include <stdexcept>

namespace kovrin::backend::catalogue {

std::vector<CsvRecord> parseCsv(const std::string& input) {
  std::string_view text(input);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }
  std::vector<CsvRecord> records;
  CsvRecord record;
  std::string cell;
  int line = 1;
  record.line = 1;
  bool quoted = false;
  int quoteLine = 0;
  bool any = false;  // anything read on the current record

  auto endCell = [&] {
    record.cells.push_back(std::move(cell));
    // A moved-from string has no guaranteed content, so it is emptied before the next cell.
    cell.clear();
  };
  auto endRecord = [&] {
    endCell();
    records.push_back(std::move(record));
    record = CsvRecord{};
    any = false;
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        // Two quotes inside a quoted cell stand for one; the second is skipped so it doesn't close
        // the cell.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') {
          ++line;
        }
        cell += c;
      }
      continue;
    }
    if (!any) {
      record.line = line;
    }
    any = true;
    if (c == '"') {
      quoted = true;
      quoteLine = line;
    } else if (c == ',') {
      endCell();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;  // the LF ends the record
    } else if (c == '\n') {
      endRecord();
      ++line;
    } else {
      cell += c;
    }
  }
  if (quoted) {
    throw CsvError("Line " + std::to_string(quoteLine) + " opens a quoted cell that never closes");
  }
  // Keeps a last record without a line break, and adds no empty one after a final break.
  if (any) {
    endRecord();
  }
  return records;
}

std::string csvCell(const std::string& text) {
  std::string value = text;
  // Runs before the quoting test: =A1,B1 becomes "'=A1,B1" with both the apostrophe and quotes.
  if (!value.empty() && std::string("=+-@\t\r").find(value.front()) != std::string::npos) {
    value.insert(value.begin(), '\'');
  }
  if (value.find_first_of(",\"\r\n") == std::string::npos) {
    return value;
  }
  std::string quoted = "\"";
  for (char c : value) {
    quoted += c;
    if (c == '"') {
      quoted += '"';
    }
  }
  return quoted + "\"";
}

std::string csvRow(const std::vector<std::string>& cells) {
  std::string row;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    row += (i ? "," : "") + csvCell(cells[i]);
  }
  return row + "\r\n";
}

}  // namespace kovrin::backend::catalogue
