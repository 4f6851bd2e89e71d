// The interpreter's reading of byte streams, checked through the text rendering: each
// case's expectation is the reviewable text a printing test would compare against.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "escpos_interpreter.h"
#include "support/escpos_bytes.h"
#include "text_rendering.h"

namespace kovrin::printersim {
namespace {

using testing::EscPos;

std::string spaces(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

// One byte stream and the exact text it must render to. The comparison covers the whole text, so a
// case that lists no ERR row also proves that the interpreter had no complaint.
struct StreamCase {
  // Used as the test's name suffix as well as in failure output, so it must be unique within its
  // group and hold only letters, digits and underscores.
  std::string name;
  PaperWidth paper;
  EscPos stream;
  std::string expected;
};

// GoogleTest finds this overload through the type's namespace and prints the name in place of a
// dump of the struct's bytes.
void PrintTo(const StreamCase& streamCase, std::ostream* out) {
  *out << streamCase.name;
}

// Instantiated three times below: for streams the printer accepts, for bytes it complains about,
// and for streams that end inside a command or an unfinished line.
class StreamReading : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamReading, RendersAsExpected) {
  const StreamCase& streamCase = GetParam();
  const PrintJob job = interpretStream(streamCase.stream.bytes(), streamCase.paper);
  // Complaint rows keep the order in which the interpreter recorded them, which need not be offset
  // order: utf8_character_cut_short expects offset 3 before offset 2.
  EXPECT_EQ(renderText(job), streamCase.expected);
}

const std::string kUrl = "https://etims.example.test/verify?cu=KRA0012&inv=77";

// Expected padding follows from the paper width, 48 columns on 80 mm and 32 on 58 mm. "Shop"
// centred leaves 44, so 22 spaces; the single "x" leaves 47, which rounds down to 23; "Total" at
// the right of 32 leaves 27. A double-size line wraps after 24 characters because each takes two
// columns. Text still held when a cut arrives is printed before it, so it needs no line feed and
// causes no complaint.
INSTANTIATE_TEST_SUITE_P(
    Commands, StreamReading,
    ::testing::Values(
        StreamCase{"plain_line", PaperWidth::Mm80, EscPos().line("Hello"), "L..|Hello\n"},
        StreamCase{"centre_bold_then_bold_off", PaperWidth::Mm80,
                   EscPos().alignCentre().bold(true).line("Shop").bold(false).line("x"),
                   "CB.|" + spaces(22) + "Shop\nC..|" + spaces(23) + "x\n"},
        StreamCase{"right_on_58mm", PaperWidth::Mm58, EscPos().alignRight().line("Total"),
                   "R..|" + spaces(27) + "Total\n"},
        // Double-width characters take two columns: 5 of them leave 38 of 48.
        StreamCase{"double_size_centred", PaperWidth::Mm80,
                   EscPos().doubleSize(true).alignCentre().line("TOTAL"),
                   "C.2|" + spaces(19) + "TOTAL\n"},
        StreamCase{"mixed_bold_in_one_line", PaperWidth::Mm80,
                   EscPos().text("a").bold(true).line("b"), "Lb.|ab\n"},
        StreamCase{"blank_line_keeps_modes", PaperWidth::Mm80,
                   EscPos().bold(true).doubleSize(true).raw({10}), "LB2|\n"},
        StreamCase{"wrap_at_48_columns", PaperWidth::Mm80, EscPos().line(std::string(49, 'a')),
                   "L..|" + std::string(48, 'a') + "\nL..|a\n"},
        StreamCase{"wrap_at_32_columns", PaperWidth::Mm58, EscPos().line(std::string(33, 'b')),
                   "L..|" + std::string(32, 'b') + "\nL..|b\n"},
        StreamCase{"double_wraps_at_24_characters", PaperWidth::Mm80,
                   EscPos().doubleSize(true).line(std::string(25, 'c')),
                   "L.2|" + std::string(24, 'c') + "\nL.2|c\n"},
        StreamCase{"initialise_resets_modes", PaperWidth::Mm80,
                   EscPos().alignCentre().bold(true).doubleSize(true).initialise().line("x"),
                   "L..|x\n"},
        StreamCase{"partial_cut_with_feed", PaperWidth::Mm80, EscPos().line("a").cut(),
                   "L..|a\nCUT|-------- partial cut after feeding 3 dots --------\n"},
        StreamCase{"cut_prints_held_text_first", PaperWidth::Mm80,
                   EscPos().text("a").raw({29, 86, 0}), "L..|a\nCUT|-------- full cut --------\n"},
        StreamCase{"drawer_kick", PaperWidth::Mm80, EscPos().line("a").drawerKick(),
                   "L..|a\nDRW|drawer kicked: pin 2, 50 ms on, 510 ms off\n"},
        StreamCase{"qr_block", PaperWidth::Mm80, EscPos().alignCentre().qr(kUrl, 6),
                   "CQR|" + kUrl + "\n"},
        StreamCase{"utf8_text_kept", PaperWidth::Mm80, EscPos().line("Caf\xC3\xA9 \xE2\x9C\x93"),
                   "L..|Caf\xC3\xA9 \xE2\x9C\x93\n"}),
    [](const auto& testCase) { return testCase.param.name; });

// Most expectations keep the text after the bad bytes, which shows that reading goes on. Offsets
// count from the start of the stream: "a" and its LF take 0 and 1, so ESC t is reported at 2. Only
// those two bytes are skipped for an unknown command, so its argument 16 is read on its own and
// complained about at offset 4. A refused value leaves the mode as it was: after ESC a 5 the line
// is still right-aligned, with 47 spaces before "a".
INSTANTIATE_TEST_SUITE_P(
    Complaints, StreamReading,
    ::testing::Values(
        StreamCase{"unknown_escape_command", PaperWidth::Mm80,
                   EscPos().line("a").raw({27, 116, 16}).line("b"),
                   "L..|a\nL..|b\n"
                   "ERR|offset 2 (1B 74): unknown command ESC t\n"
                   "ERR|offset 4 (10): control byte 0x10 (DLE) is outside the printer's command "
                   "set\n"},
        StreamCase{"unknown_group_command", PaperWidth::Mm80, EscPos().raw({29, 76}).line("a"),
                   "L..|a\nERR|offset 0 (1D 4C): unknown command GS L\n"},
        StreamCase{"carriage_return", PaperWidth::Mm80, EscPos().text("a\r").raw({10}),
                   "L..|a\nERR|offset 1 (0D): control byte 0x0D (CR) is outside the printer's "
                   "command set\n"},
        StreamCase{"align_value_out_of_range", PaperWidth::Mm80,
                   EscPos().alignRight().raw({27, 97, 5}).line("a"),
                   "R..|" + spaces(47) +
                       "a\nERR|offset 3 (1B 61 05): ESC a (align) with 0x05: "
                       "expected 0, 1 or 2\n"},
        StreamCase{"size_outside_subset", PaperWidth::Mm80, EscPos().raw({29, 33, 1}).line("a"),
                   "L..|a\nERR|offset 0 (1D 21 01): GS ! (size) with 0x01: expected 0x00 "
                   "(normal) or 0x11 (double)\n"},
        StreamCase{"invalid_utf8_byte", PaperWidth::Mm80,
                   EscPos()
                       .text("a\xFF"
                             "b")
                       .raw({10}),
                   "L..|a\xEF\xBF\xBD"
                   "b\nERR|offset 1 (FF): byte 0xFF is not valid UTF-8 text\n"},
        StreamCase{"initialise_discards_held_text", PaperWidth::Mm80,
                   EscPos().text("lost").initialise().line("kept"),
                   "L..|kept\nERR|offset 4 (1B 40): initialise discarded unprinted text "
                   "\"lost\" (a line not yet ended by LF)\n"},
        StreamCase{"qr_print_without_data", PaperWidth::Mm80,
                   EscPos().raw({29, 40, 107, 3, 0, 49, 81, 48}),
                   "ERR|offset 0 (1D 28 6B 03 00 31 51 30): QR print with no stored QR data\n"},
        StreamCase{"symbol_other_than_qr", PaperWidth::Mm80,
                   EscPos().raw({29, 40, 107, 3, 0, 48, 67, 3}).line("a"),
                   "L..|a\nERR|offset 0 (1D 28 6B 03 00 30 43 03): GS ( k for a symbol other "
                   "than a QR code (cn 0x30)\n"}),
    [](const auto& testCase) { return testCase.param.name; });

// A stream that stops in the middle of a command: the printer waits for the rest, the
// simulator says what was missing and prints nothing for it.
INSTANTIATE_TEST_SUITE_P(
    CutShort, StreamReading,
    ::testing::Values(
        StreamCase{"escape_alone", PaperWidth::Mm80, EscPos().line("a").raw({27}),
                   "L..|a\nERR|offset 2 (1B): ESC cut short: the stream ends after 1 of its 2 "
                   "bytes\n"},
        StreamCase{"align_without_value", PaperWidth::Mm80, EscPos().raw({27, 97}),
                   "ERR|offset 0 (1B 61): ESC a (align) cut short: the stream ends after 2 of "
                   "its 3 bytes\n"},
        StreamCase{"cut_without_feed", PaperWidth::Mm80, EscPos().line("a").raw({29, 86, 66}),
                   "L..|a\nERR|offset 2 (1D 56 42): GS V (cut) cut short: the stream ends "
                   "after 3 of its 4 bytes\n"},
        StreamCase{"drawer_kick_without_off_time", PaperWidth::Mm80, EscPos().raw({27, 112, 0, 25}),
                   "ERR|offset 0 (1B 70 00 19): ESC p (drawer kick) cut short: the stream ends "
                   "after 4 of its 5 bytes\n"},
        StreamCase{"qr_data_shorter_than_announced", PaperWidth::Mm80,
                   EscPos().raw({29, 40, 107, 32, 0, 49, 80, 48}).text("abc"),
                   "ERR|offset 0 (1D 28 6B 20 00 31 50 30 61 62 63): GS ( k cut short: the "
                   "stream ends after 11 of its 37 bytes\n"},
        StreamCase{"utf8_character_cut_short", PaperWidth::Mm80, EscPos().line("x").text("a\xC3"),
                   "L..|x\nL..|a\xEF\xBF\xBD\n"
                   "ERR|offset 3 (C3): UTF-8 character cut short at the end of the stream\n"
                   "ERR|offset 2 (61 C3): text at the end of the stream was never ended by LF, "
                   "so a printer would keep it unprinted\n"},
        StreamCase{"text_without_line_feed", PaperWidth::Mm80, EscPos().line("a").text("tail"),
                   "L..|a\nL..|tail\nERR|offset 2 (74 61 69 6C): text at the end of the stream "
                   "was never ended by LF, so a printer would keep it unprinted\n"}),
    [](const auto& testCase) { return testCase.param.name; });

// Module size and error correction do not appear in the text rendering, so the job is inspected
// directly. The parameterised tests carry their group's prefix, as in Commands/StreamReading, and
// so form separate suites from this one.
TEST(StreamReading, QrBlockCarriesModuleSizeLevelAndData) {
  const PrintJob job =
      interpretStream(EscPos().alignCentre().qr(kUrl, 4).raw({10}).bytes(), PaperWidth::Mm58);
  // The QR block is a line of its own, and the LF after it adds a blank second one.
  ASSERT_EQ(job.lines.size(), 2u);
  // Stops the test here if there is no QR block, because the checks below read through the
  // optional.
  ASSERT_TRUE(job.lines[0].qr.has_value());
  EXPECT_EQ(job.lines[0].qr->data, kUrl);
  EXPECT_EQ(job.lines[0].qr->moduleSize, 4);
  EXPECT_EQ(job.lines[0].qr->errorCorrection, 'M');
  EXPECT_EQ(job.lines[0].alignment, Alignment::Centre);
  EXPECT_TRUE(job.complaints.empty());
}

// A serial stream is split into jobs at cuts; bytes inside QR data that look like a cut
// must not split it.
TEST(StreamSplitting, EndsAJobAfterTheFirstRealCut) {
  // The same four bytes as a real GS V cut of kind 66 with a feed of 3. Placed inside the QR data
  // they must be passed over by the announced length of the block, not searched for a command.
  const std::string cutLookalike = "\x1D\x56\x42\x03";
  EscPos first;
  first.initialise().qr("data" + cutLookalike + "more", 3).line("end").cut();
  // Copying the first receipt makes its bytes an exact prefix of the longer stream, so its size is
  // the offset just past the first real cut.
  EscPos both = first;
  both.line("second receipt").cut();

  // A plain search for the cut bytes would stop inside the QR data and give a smaller number;
  // taking the last cut would give the length of both receipts. With no complete cut the result is
  // empty, which tells the caller to wait for more bytes.
  EXPECT_EQ(endOfFirstCut(both.bytes()), first.bytes().size());
  EXPECT_EQ(endOfFirstCut(EscPos().line("no cut yet").bytes()), std::nullopt);
  // A cut command that has not fully arrived does not end the job yet.
  EXPECT_EQ(endOfFirstCut(EscPos().line("a").raw({29, 86, 66}).bytes()), std::nullopt);
}

}  // namespace
}  // namespace kovrin::printersim
