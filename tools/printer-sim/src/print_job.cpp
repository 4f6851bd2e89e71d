/*
 * Helpers that condense the interpreter's printed lines into single values for the report and the
 * drawing code. The bold and double-size tests come in all and any forms, because one line can mix
 * runs of different modes.
 */
#include "print_job.h"

#include <algorithm>
#include <cstdio>

namespace kovrin::printersim {

std::string lineText(const PrintedLine& line) {
  std::string text;
  for (const TextRun& run : line.runs) {
    text += run.text;
  }
  return text;
}

// False for a line without runs, such as a QR symbol, where all_of alone would answer true. A
// blank line answers with the mode of its one empty run.
bool lineAllBold(const PrintedLine& line) {
  return !line.runs.empty() &&
         std::all_of(line.runs.begin(), line.runs.end(), [](const TextRun& r) { return r.bold; });
}

bool lineAnyBold(const PrintedLine& line) {
  return std::any_of(line.runs.begin(), line.runs.end(), [](const TextRun& r) { return r.bold; });
}

bool lineAllDouble(const PrintedLine& line) {
  return !line.runs.empty() && std::all_of(line.runs.begin(), line.runs.end(),
                                           [](const TextRun& r) { return r.doubleSize; });
}

bool lineAnyDouble(const PrintedLine& line) {
  return std::any_of(line.runs.begin(), line.runs.end(),
                     [](const TextRun& r) { return r.doubleSize; });
}

std::string alignmentName(Alignment alignment) {
  switch (alignment) {
    case Alignment::Left:
      return "left";
    case Alignment::Centre:
      return "centre";
    case Alignment::Right:
      return "right";
  }
  return "left";
}

std::string hexBytes(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  // Two hex digits and the terminating zero need three of these four bytes.
  char buffer[4];
  for (std::uint8_t byte : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X", byte);
    if (!text.empty()) {
      text += ' ';
    }
    text += buffer;
  }
  return text;
}

}  // namespace kovrin::printersim
