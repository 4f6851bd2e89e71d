/*
 * Turns a finished print job into newline-ended text rows. The main pass walks the printed lines
 * once and merges in a sorted list of cut and kick rows; complaints follow at the end. Each line
 * row is built from its flags, its padding and its text, and the padding comes from the same
 * column arithmetic that is offered to other callers. Widths count characters, not bytes, so
 * accented text is still centred correctly.
 */
#include "text_rendering.h"

#include <algorithm>
#include <cstdio>

#include "utf8.h"

namespace kovrin::printersim {
namespace {

char alignmentFlag(Alignment alignment) {
  switch (alignment) {
    case Alignment::Left:
      return 'L';
    case Alignment::Centre:
      return 'C';
    case Alignment::Right:
      return 'R';
  }
  return 'L';
}

// Control characters and backslashes are escaped so one payload stays on one row.
std::string escapedPayload(const std::string& data) {
  // Invalid bytes are replaced first, so bytes of 0x80 and above arrive here only as parts of
  // whole characters and can be copied unchanged.
  std::string text;
  for (const char c : validUtf8(data)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      text += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
      text += buffer;
    } else {
      text += c;
    }
  }
  return text;
}

std::string lineRow(const PrintedLine& line, int columns) {
  std::string row(1, alignmentFlag(line.alignment));
  // A QR row has no bold or size flag and no padding: a centred one reads "CQR|" and then its
  // data.
  if (line.qr) {
    return row + "QR|" + escapedPayload(line.qr->data);
  }
  row += lineAllBold(line) ? 'B' : (lineAnyBold(line) ? 'b' : '.');
  row += lineAllDouble(line) ? '2' : (lineAnyDouble(line) ? 'd' : '.');
  row += '|';
  const std::string text = lineText(line);
  row += std::string(static_cast<std::size_t>(lineStartColumn(line, columns)), ' ');
  row += text;
  // The first four characters are the flags and the bar. A blank centred line on 48 columns gets
  // 24 spaces of padding, loses them here and ends as "C..|".
  while (!row.empty() && row.back() == ' ' && row.size() > 4) {
    row.pop_back();
  }
  return row;
}

std::string cutRow(const Cut& cut) {
  std::string what = cut.partial ? "partial cut" : "full cut";
  if (cut.feed > 0) {
    what += " after feeding " + std::to_string(cut.feed) + " dots";
  }
  return "CUT|-------- " + what + " --------";
}

std::string kickRow(const DrawerKick& kick) {
  return "DRW|drawer kicked: pin " + std::to_string(kick.pin) + ", " + std::to_string(kick.onMs) +
         " ms on, " + std::to_string(kick.offMs) + " ms off";
}

}  // namespace

int lineColumns(const PrintedLine& line) {
  int columns = 0;
  for (const TextRun& run : line.runs) {
    columns += static_cast<int>(countCodePoints(run.text)) * (run.doubleSize ? 2 : 1);
  }
  return columns;
}

int lineStartColumn(const PrintedLine& line, int paperColumns) {
  // A line wider than the paper has no room left and starts at column 0. Five double-size
  // characters on 48 columns take 10, leave 38 and start at 19 when centred; an odd remainder
  // rounds down, so 47 gives 23.
  const int room = std::max(0, paperColumns - lineColumns(line));
  switch (line.alignment) {
    case Alignment::Left:
      return 0;
    case Alignment::Centre:
      return room / 2;
    case Alignment::Right:
      return room;
  }
  return 0;
}

std::string renderText(const PrintJob& job) {
  const int columns = paperColumns(job.paper);
  // Cuts and kicks are shown after the line they followed, in stream order.
  struct Event {
    std::size_t afterLine;
    std::size_t offset;
    std::string row;
  };
  std::vector<Event> events;
  for (const Cut& cut : job.cuts) {
    events.push_back({cut.afterLine, cut.offset, cutRow(cut)});
  }
  for (const DrawerKick& kick : job.drawerKicks) {
    events.push_back({kick.afterLine, kick.offset, kickRow(kick)});
  }
  // Cuts were added before kicks, so without the offset a kick sent before a cut at the same line
  // would be shown after it.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.afterLine != b.afterLine ? a.afterLine < b.afterLine : a.offset < b.offset;
  });

  std::string text;
  auto event = events.begin();
  // The loop runs one step past the last line because afterLine counts the lines already printed:
  // 0 stands before the first line, and the line count stands after the last.
  for (std::size_t index = 0; index <= job.lines.size(); ++index) {
    for (; event != events.end() && event->afterLine == index; ++event) {
      text += event->row + "\n";
    }
    if (index < job.lines.size()) {
      text += lineRow(job.lines[index], columns) + "\n";
    }
  }
  for (const Complaint& complaint : job.complaints) {
    text += "ERR|offset " + std::to_string(complaint.offset);
    if (!complaint.bytes.empty()) {
      text += " (" + hexBytes(complaint.bytes) + ")";
    }
    text += ": " + escapedPayload(complaint.message) + "\n";
  }
  return text;
}

}  // namespace kovrin::printersim
