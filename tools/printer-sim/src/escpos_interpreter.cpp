/*
 * Turns a printer's byte stream into a PrintJob of lines, cuts, drawer kicks and complaints. The
 * loop in run() looks at the byte at its index and passes that index to a handler, which returns
 * where reading goes on. Modes such as alignment, bold and size live in the object and colour the
 * text that follows. Characters gather in one pending line, which an LF, a wrap, a cut, a QR print
 * or the end of the stream moves into the job, while ESC @ throws it away. Malformed input becomes
 * a complaint and does not stop the reading.
 */
#include "escpos_interpreter.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace kovrin::printersim {
namespace {

constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kGroupSeparator = 0x1D;
// One stream of noise should not bury the first, useful complaints.
constexpr std::size_t kMaxComplaints = 200;
// Longer commands are shown by their first bytes only.
constexpr std::size_t kMaxShownBytes = 16;

std::string byteName(std::uint8_t byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", byte);
  return buffer;
}

std::string controlName(std::uint8_t byte) {
  static const char* const names[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                      "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                      "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                      "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
  // The test keeps the index inside the 32 names; 0x7F is the one control code beyond them, and
  // other bytes fall back to hex.
  if (byte < 0x20) {
    return names[byte];
  }
  return byte == 0x7F ? "DEL" : byteName(byte);
}

// The printable form of a command byte: 'a' for 0x61, the hex value otherwise.
std::string commandLetter(std::uint8_t byte) {
  // A space is left out of the printable range because it could not be seen in a message; it shows
  // as 0x20.
  if (byte > 0x20 && byte < 0x7F) {
    return std::string(1, static_cast<char>(byte));
  }
  return byteName(byte);
}

// Serves one stream: run() moves the finished job out, so a second run would start from a
// moved-from job. The bytes are viewed, not copied, and must outlive the object.
class Interpreter {
 public:
  Interpreter(std::span<const std::uint8_t> bytes, PaperWidth paper) : bytes_(bytes) {
    job_.paper = paper;
    job_.byteCount = bytes.size();
    columns_ = paperColumns(paper);
  }

  PrintJob run() {
    std::size_t i = 0;
    // The loop ends because each handler returns an index beyond the one it was given, at most the
    // size of the stream.
    while (i < bytes_.size()) {
      const std::uint8_t byte = bytes_[i];
      if (byte == kLineFeed) {
        feedLine(i);
        ++i;
      } else if (byte == kEscape) {
        i = escapeCommand(i);
      } else if (byte == kGroupSeparator) {
        i = groupCommand(i);
      } else if (byte < 0x20 || byte == 0x7F) {
        // CR and HT land here too. Just the one byte is skipped, and a pending line stays pending.
        complain(i, 1,
                 "control byte " + byteName(byte) + " (" + controlName(byte) +
                     ") is outside the printer's command set");
        ++i;
      } else {
        i = text(i);
      }
    }
    if (lineStarted_) {
      complain(line_.offset, bytes_.size() - line_.offset,
               "text at the end of the stream was never ended by LF, so a printer would keep "
               "it unprinted");
      // The unfinished line still goes into the job, so its text can be seen next to the
      // complaint.
      emitLine();
    }
    if (droppedComplaints_ > 0) {
      Complaint more;
      more.offset = bytes_.size();
      more.message = std::to_string(droppedComplaints_) + " further complaints left out";
      // Added directly because complain() would drop it once the limit is reached; the list can
      // thus hold one entry more than kMaxComplaints.
      job_.complaints.push_back(std::move(more));
    }
    return std::move(job_);
  }

 private:
  // ---- commands ----

  std::size_t escapeCommand(std::size_t i) {
    // Counts include the ESC byte itself, so 2 means ESC and its command letter.
    if (!available(i, 2)) {
      return cutShort(i, "ESC", 2);
    }
    const std::uint8_t command = bytes_[i + 1];
    switch (command) {
      case '@':
        initialise(i);
        return i + 2;
      case 'a': {
        if (!available(i, 3)) {
          return cutShort(i, "ESC a (align)", 3);
        }
        const std::uint8_t n = bytes_[i + 2];
        // Both the plain number and the ASCII digit are accepted. The new value reaches lines
        // begun later: after "ab", ESC a 1, "c", LF the whole line "abc" keeps the alignment it
        // began with.
        if (n == 0 || n == '0') {
          alignment_ = Alignment::Left;
        } else if (n == 1 || n == '1') {
          alignment_ = Alignment::Centre;
        } else if (n == 2 || n == '2') {
          alignment_ = Alignment::Right;
        } else {
          complain(i, 3, "ESC a (align) with " + byteName(n) + ": expected 0, 1 or 2");
        }
        return i + 3;
      }
      case 'E': {
        if (!available(i, 3)) {
          return cutShort(i, "ESC E (bold)", 3);
        }
        const std::uint8_t n = bytes_[i + 2];
        // Unlike the alignment, the digits '0' and '1' are refused here, and a refused value
        // leaves bold as it was. A change in mid-line starts a new run in appendCharacter().
        if (n == 0 || n == 1) {
          bold_ = n == 1;
        } else {
          complain(i, 3, "ESC E (bold) with " + byteName(n) + ": expected 0 or 1");
        }
        return i + 3;
      }
      case 'p': {
        if (!available(i, 5)) {
          return cutShort(i, "ESC p (drawer kick)", 5);
        }
        const std::uint8_t m = bytes_[i + 2];
        if (m != 0 && m != 1 && m != '0' && m != '1') {
          complain(i, 5, "ESC p (drawer kick) with connector " + byteName(m) + ": expected 0 or 1");
          // All five bytes are consumed even when the connector is refused, so the two times are
          // not read as text.
          return i + 5;
        }
        DrawerKick kick;
        // Counts the lines already moved into the job. A kick does not end the pending line, so
        // that line is not counted.
        kick.afterLine = job_.lines.size();
        kick.pin = (m == 0 || m == '0') ? 2 : 5;
        // The times arrive in units of 2 ms: a byte of 25 gives 50 ms, and 255, the largest, gives
        // 510 ms.
        kick.onMs = bytes_[i + 3] * 2;
        kick.offMs = bytes_[i + 4] * 2;
        kick.offset = i;
        job_.drawerKicks.push_back(kick);
        return i + 5;
      }
      default:
        complain(i, 2, "unknown command ESC " + commandLetter(command));
        // The length of an unknown command cannot be told, so reading resumes right after its
        // letter and any parameters are taken as ordinary input.
        return i + 2;
    }
  }

  std::size_t groupCommand(std::size_t i) {
    if (!available(i, 2)) {
      return cutShort(i, "GS", 2);
    }
    const std::uint8_t command = bytes_[i + 1];
    switch (command) {
      case '!': {
        if (!available(i, 3)) {
          return cutShort(i, "GS ! (size)", 3);
        }
        const std::uint8_t n = bytes_[i + 2];
        // Width and height are doubled together or not at all; 0x10, for instance, brings a
        // complaint and keeps the current size.
        if (n == 0x00 || n == 0x11) {
          doubleSize_ = n == 0x11;
        } else {
          complain(i, 3,
                   "GS ! (size) with " + byteName(n) + ": expected 0x00 (normal) or 0x11 (double)");
        }
        return i + 3;
      }
      case 'V':
        return cutCommand(i);
      case '(':
        return extendedCommand(i);
      default:
        complain(i, 2, "unknown command GS " + commandLetter(command));
        return i + 2;
    }
  }

  std::size_t cutCommand(std::size_t i) {
    if (!available(i, 3)) {
      return cutShort(i, "GS V (cut)", 3);
    }
    const std::uint8_t m = bytes_[i + 2];
    Cut cut;
    cut.offset = i;
    std::size_t length = 3;
    if (m == 0 || m == '0' || m == 1 || m == '1') {
      cut.partial = m == 1 || m == '1';
    } else if (m == 65 || m == 66) {
      // These two modes carry a fourth byte, the feed. It is checked before anything is printed or
      // recorded, so a truncated command leaves no cut behind.
      if (!available(i, 4)) {
        return cutShort(i, "GS V (cut)", 4);
      }
      cut.partial = m == 66;
      cut.feed = bytes_[i + 3];
      length = 4;
    } else {
      complain(i, 3, "GS V (cut) with mode " + byteName(m) + ": expected 0, 1, 48, 49, 65 or 66");
      return i + 3;
    }
    // The printer prints what it holds before the blade moves.
    if (lineStarted_) {
      emitLine();
    }
    // Taken after the pending line was emitted, so that line lies before the cut. endOffset is the
    // first byte after the command: mode 66 at offset 10 gives 14.
    cut.afterLine = job_.lines.size();
    cut.endOffset = i + length;
    job_.cuts.push_back(cut);
    return i + length;
  }

  // GS ( x pL pH ...: every command of this family states its own length, so an
  // unsupported one can be skipped whole.
  std::size_t extendedCommand(std::size_t i) {
    if (!available(i, 5)) {
      return cutShort(i, "GS (", 5);
    }
    const std::uint8_t function = bytes_[i + 2];
    // The low byte comes first: pL 3 and pH 1 make 3 + 256 = 259 parameter bytes, counted after
    // the five header bytes.
    const std::size_t length = bytes_[i + 3] + 256u * bytes_[i + 4];
    const std::string name = "GS ( " + commandLetter(function);
    if (!available(i, 5 + length)) {
      return cutShort(i, name, 5 + length);
    }
    const std::size_t end = i + 5 + length;
    if (function != 'k') {
      complain(i, 5 + length, "unknown command " + name);
      return end;
    }
    const std::span<const std::uint8_t> parameters = bytes_.subspan(i + 5, length);
    // The length is tested first because an empty span has no element 0. It also guarantees
    // qrFunction() its p[1].
    if (length < 2 || parameters[0] != '1') {
      complain(i, 5 + length,
               "GS ( k for a symbol other than a QR code (cn " +
                   (length < 1 ? std::string("missing") : byteName(parameters[0])) + ")");
      return end;
    }
    qrFunction(i, parameters, 5 + length);
    return end;
  }

  void qrFunction(std::size_t i, std::span<const std::uint8_t> p, std::size_t commandLength) {
    // p[0] is the symbol type already checked by the caller and p[1] the function. The lengths
    // expected below count both, so a command with one value has 3 bytes.
    const std::uint8_t function = p[1];
    // Makes the complaint itself on a mismatch, so the callers just leave the state alone.
    auto expectLength = [&](std::size_t wanted, const char* what) {
      if (p.size() == wanted) {
        return true;
      }
      complain(i, commandLength,
               std::string("QR ") + what + " command has " + std::to_string(p.size()) +
                   " parameter bytes, expected " + std::to_string(wanted));
      return false;
    };
    switch (function) {
      case 'A':  // model
        // Model 2 is accepted without storing anything, as no state depends on it.
        if (expectLength(4, "model") && p[2] != '2') {
          complain(i, commandLength,
                   "QR model " + byteName(p[2]) + " is not supported (only model 2, 0x32)");
        }
        return;
      case 'C':  // module size
        if (expectLength(3, "module size")) {
          if (p[2] >= 1 && p[2] <= 16) {
            qrModuleSize_ = p[2];
          } else {
            complain(i, commandLength,
                     "QR module size " + std::to_string(p[2]) + " is outside 1 to 16 dots");
          }
        }
        return;
      case 'E':  // error correction
        if (expectLength(3, "error correction")) {
          static const char levels[] = {'L', 'M', 'Q', 'H'};
          if (p[2] >= '0' && p[2] <= '3') {
            // The digit indexes the table: 0x31 gives 'M', 0x33 gives 'H'.
            qrErrorCorrection_ = levels[p[2] - '0'];
          } else {
            complain(i, commandLength,
                     "QR error correction " + byteName(p[2]) + ": expected 0x30 to 0x33");
          }
        }
        return;
      case 'P':  // store data
        if (p.size() < 3 || p[2] != '0') {
          complain(i, commandLength, "QR store command without the 0x30 marker before its data");
          return;
        }
        // Replaces whatever was stored before. With exactly three parameter bytes the stored text
        // is empty, yet it still counts as stored, because the print function tests the optional
        // and not its length.
        qrData_ = std::string(p.begin() + 3, p.end());
        return;
      case 'Q': {  // print
        if (!expectLength(3, "print")) {
          return;
        }
        if (!qrData_) {
          complain(i, commandLength, "QR print with no stored QR data");
          return;
        }
        // Text waiting in the pending line is printed first, so the symbol gets a line of its own
        // below it.
        if (lineStarted_) {
          emitLine();
        }
        PrintedLine line;
        line.alignment = alignment_;
        line.offset = i;
        // The data is copied and stays stored, so a second print command repeats the symbol until
        // new data or ESC @ replaces or clears it.
        line.qr = QrSymbol{*qrData_, qrModuleSize_, qrErrorCorrection_};
        job_.lines.push_back(std::move(line));
        return;
      }
      default:
        complain(i, commandLength, "QR function " + byteName(function) + " is not supported");
    }
  }

  void initialise(std::size_t i) {
    if (lineStarted_) {
      // The message must be built before line_ is cleared, since it quotes the text being lost.
      complain(i, 2,
               "initialise discarded unprinted text \"" + lineText(line_) +
                   "\" (a line not yet ended by LF)");
      lineStarted_ = false;
      line_ = PrintedLine{};
      lineColumns_ = 0;
    }
    // The same values as the member initialisers below; the two places must agree. Lines, cuts and
    // kicks already in the job are kept.
    alignment_ = Alignment::Left;
    bold_ = false;
    doubleSize_ = false;
    qrModuleSize_ = 3;
    qrErrorCorrection_ = 'L';
    qrData_.reset();
  }

  // ---- text ----

  std::size_t text(std::size_t i) {
    // Decodes one character. The lead byte gives the length and the top bits, and each
    // continuation byte adds six more: E2 82 AC goes 0x2, 0x82, 0x20AC. Leads 0xC0 and 0xC1 are
    // refused because they could only begin overlong forms.
    const std::uint8_t lead = bytes_[i];
    std::size_t length = 0;
    char32_t codePoint = 0;
    if (lead < 0x80) {
      length = 1;
      codePoint = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      codePoint = lead & 0x07u;
    } else {
      return invalidText(i);
    }
    if (!available(i, length)) {
      // Only a lead byte and valid continuation bytes up to the end: the stream stopped
      // in the middle of a character.
      bool continuationsSoFar = true;
      for (std::size_t k = i + 1; k < bytes_.size(); ++k) {
        continuationsSoFar = continuationsSoFar && (bytes_[k] & 0xC0u) == 0x80u;
      }
      if (continuationsSoFar) {
        complain(i, bytes_.size() - i, "UTF-8 character cut short at the end of the stream");
        appendCharacter("\xEF\xBF\xBD", i);
        return bytes_.size();
      }
      // A byte in the tail is no continuation, so this is a broken character and not a truncated
      // one; the bytes after the lead are read again on their own.
      return invalidText(i);
    }
    for (std::size_t k = 1; k < length; ++k) {
      const std::uint8_t next = bytes_[i + k];
      if ((next & 0xC0u) != 0x80u) {
        return invalidText(i);
      }
      codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    // Two-byte forms need no test here, as their leads start at 0xC2. E0 80 80 would decode to 0
    // and is overlong; F4 90 80 80 gives 0x110000, past the last code point.
    const bool overlong =
        (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (overlong || surrogate || codePoint > 0x10FFFF) {
      return invalidText(i);
    }
    appendCharacter(std::string(reinterpret_cast<const char*>(&bytes_[i]), length), i);
    return i + length;
  }

  std::size_t invalidText(std::size_t i) {
    // Skips a single byte and puts U+FFFD in its place. What follows is examined afresh, so E2 82
    // 41 gives two replacement characters, two complaints and then 'A'.
    complain(i, 1, "byte " + byteName(bytes_[i]) + " is not valid UTF-8 text");
    appendCharacter("\xEF\xBF\xBD", i);
    return i + 1;
  }

  void appendCharacter(const std::string& utf8, std::size_t offset) {
    const int width = doubleSize_ ? 2 : 1;
    // Wraps before the character that would not fit: with 48 columns and 47 used, a double-size
    // one needs 49 and moves down. The wrapped mark is set after startLine(), which resets the
    // line.
    if (lineStarted_ && lineColumns_ + width > columns_) {
      emitLine();
      startLine(offset);
      line_.wrapped = true;
    } else if (!lineStarted_) {
      startLine(offset);
    }
    // A run holds text of one style, so a new one begins when bold or size differs from the last.
    if (line_.runs.empty() || line_.runs.back().bold != bold_ ||
        line_.runs.back().doubleSize != doubleSize_) {
      line_.runs.push_back(TextRun{"", bold_, doubleSize_});
    }
    line_.runs.back().text += utf8;
    // Each code point counts as one column, or two at double size, whatever its shape.
    lineColumns_ += width;
  }

  void startLine(std::size_t offset) {
    line_ = PrintedLine{};
    // The alignment in force when a line begins is the one it is printed with.
    line_.alignment = alignment_;
    line_.offset = offset;
    lineStarted_ = true;
    lineColumns_ = 0;
  }

  void feedLine(std::size_t offset) {
    if (!lineStarted_) {
      startLine(offset);
      // An LF without text still makes a line; its empty run records the bold and size in force.
      line_.runs.push_back(TextRun{"", bold_, doubleSize_});
    }
    emitLine();
  }

  void emitLine() {
    job_.lines.push_back(std::move(line_));
    // Gives the moved-from line a known empty state before the next one begins.
    line_ = PrintedLine{};
    lineStarted_ = false;
    lineColumns_ = 0;
  }

  // ---- complaints ----

  bool available(std::size_t i, std::size_t count) const { return i + count <= bytes_.size(); }

  std::size_t cutShort(std::size_t i, const std::string& name, std::size_t wanted) {
    const std::size_t have = bytes_.size() - i;
    complain(i, have,
             name + " cut short: the stream ends after " + std::to_string(have) + " of its " +
                 std::to_string(wanted) + " bytes");
    // Returning the end of the stream keeps the remains of the command from being read as text.
    return bytes_.size();
  }

  void complain(std::size_t offset, std::size_t count, std::string message) {
    if (job_.complaints.size() >= kMaxComplaints) {
      ++droppedComplaints_;
      return;
    }
    Complaint complaint;
    complaint.offset = offset;
    // Bounded by the command, the display limit and the rest of the stream, so the copy stays in
    // range. The offset itself must not lie past the end.
    const std::size_t shown = std::min({count, kMaxShownBytes, bytes_.size() - offset});
    complaint.bytes.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(offset),
                           bytes_.begin() + static_cast<std::ptrdiff_t>(offset + shown));
    complaint.message = std::move(message);
    job_.complaints.push_back(std::move(complaint));
  }

  std::span<const std::uint8_t> bytes_;
  PrintJob job_;
  int columns_ = 48;

  Alignment alignment_ = Alignment::Left;
  bool bold_ = false;
  bool doubleSize_ = false;
  int qrModuleSize_ = 3;
  char qrErrorCorrection_ = 'L';
  std::optional<std::string> qrData_;

  // Holds pending text just while lineStarted_ is true; lineColumns_ is the width used so far.
  PrintedLine line_;
  bool lineStarted_ = false;
  int lineColumns_ = 0;
  std::size_t droppedComplaints_ = 0;
};

}  // namespace

PrintJob interpretStream(std::span<const std::uint8_t> bytes, PaperWidth paper) {
  return Interpreter(bytes, paper).run();
}

std::optional<std::size_t> endOfFirstCut(std::span<const std::uint8_t> bytes) {
  // The paper width affects wrapping but not command positions, so either would do. Interpreting
  // the stream, and not searching for the cut bytes, keeps QR data that contains them from
  // counting as a cut. An incomplete cut command gives no result.
  const PrintJob job = interpretStream(bytes, PaperWidth::Mm80);
  if (job.cuts.empty()) {
    return std::nullopt;
  }
  return job.cuts.front().endOffset;
}

}  // namespace kovrin::printersim
