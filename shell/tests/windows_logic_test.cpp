/*
 * Checks the text and byte rules behind the Windows platform layer: error messages, UTF-8 and
 * UTF-16 conversion, serial port names and kinds, and the start-at-login entry. The tests pass in
 * plain strings, integers and byte vectors and call no Windows API themselves. Most are tables: a
 * case struct feeds a parameterised fixture, one TEST_P body compares the result with the expected
 * field, and a new rule is covered by adding a row. Suites whose struct has a label pass CaseLabel
 * so that a failure names its row.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows/logic/windows_logic.h"

namespace kovrin::platform::win {
namespace {

// Names each parameterised case after its label.
struct CaseLabel {
  // A template, so one functor serves each case struct that has a label member. GoogleTest
  // requires the resulting names to be unique within a suite and made of letters, digits and
  // underscores.
  template <typename ParamInfo>
  std::string operator()(const ParamInfo& testCase) const {
    return testCase.param.label;
  }
};

// --- System error text -------------------------------------------------------------

struct ErrorTextCase {
  const char* label;
  std::u16string message;
  // long is 32 bits on Windows but 64 on 64-bit Linux, which matters for codes with the top bit
  // set.
  long code;
  std::string expected;
};

class WindowsErrorTextTest : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(WindowsErrorTextTest, TrimsConvertsAndAddsTheCode) {
  EXPECT_EQ(windowsErrorText(GetParam().message, GetParam().code), GetParam().expected);
}

// Only trailing blanks and line breaks go; leading and inner ones stay. If nothing is left, the
// text becomes "Unknown error". The HRESULT row casts through int32_t first so that the sign
// survives a 64-bit long: 0x80070005 is 2147942405, and less 2^32 that is -2147024891.
INSTANTIATE_TEST_SUITE_P(
    Messages, WindowsErrorTextTest,
    ::testing::Values(ErrorTextCase{"CrLfFromFormatMessage", u"The printer name is invalid.\r\n",
                                    1801, "The printer name is invalid. (os error 1801)"},
                      ErrorTextCase{"MixedTrailingBlanks", u"Access is denied. \t\r\n \r\n", 5,
                                    "Access is denied. (os error 5)"},
                      ErrorTextCase{"InnerLineBreakKept", u"Line one.\r\nLine two.\r\n", 2,
                                    "Line one.\r\nLine two. (os error 2)"},
                      ErrorTextCase{"LeadingBlankKept", u"  text", 7, "  text (os error 7)"},
                      ErrorTextCase{"NoMessage", u"", 1801, "Unknown error (os error 1801)"},
                      ErrorTextCase{"OnlyBlanks", u"\r\n", 87, "Unknown error (os error 87)"},
                      ErrorTextCase{"NonAsciiMessage", u"Acc\u00e8s refus\u00e9.\r\n", 5,
                                    "Acc\xc3\xa8s refus\xc3\xa9. (os error 5)"},
                      ErrorTextCase{"HresultAsNegative", u"Access is denied.\r\n",
                                    static_cast<long>(static_cast<std::int32_t>(0x80070005u)),
                                    "Access is denied. (os error -2147024891)"},
                      ErrorTextCase{
                          "WinsockCode",
                          u"No connection could be made because the target "
                          u"machine actively refused it.\r\n",
                          10061,
                          "No connection could be made because the target machine actively "
                          "refused it. (os error 10061)"}),
    CaseLabel());

// --- UTF-8 / UTF-16 ------------------------------------------------------------------

struct Utf8Case {
  const char* label;
  // std::string and not const char*, so that the EmbeddedNul row keeps its length of 3 instead of
  // ending at the zero byte.
  std::string utf8;
  std::u16string utf16;
};

// Well-formed text: converts both ways unchanged.
class WellFormedTextTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(WellFormedTextTest, RoundTrips) {
  EXPECT_EQ(utf8ToUtf16(GetParam().utf8), GetParam().utf16);
  EXPECT_EQ(utf16ToUtf8(GetParam().utf16), GetParam().utf8);
}

// U+1F9FE needs a surrogate pair: less 0x10000 it is 0xF9FE, whose top ten bits give 0xD83E and
// low ten bits 0xDDFE. Its UTF-8 literal is split before "b" because a hex escape would otherwise
// take the b as another digit.
INSTANTIATE_TEST_SUITE_P(
    Text, WellFormedTextTest,
    ::testing::Values(Utf8Case{"Empty", "", u""},
                      Utf8Case{"Ascii", "EPSON TM-T20II", u"EPSON TM-T20II"},
                      Utf8Case{"TwoByte", "Caf\xc3\xa9", u"Caf\u00e9"},
                      Utf8Case{"ThreeByteShilling", "KSh \xe2\x82\xac", u"KSh \u20ac"},
                      Utf8Case{"FourByteNeedsPair",
                               "a\xf0\x9f\xa7\xbe"
                               "b",
                               u"a\U0001F9FEb"},
                      Utf8Case{"HighestCodePoint", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
                      Utf8Case{"LastBeforeSurrogates", "\xed\x9f\xbf", u"\uD7FF"},
                      Utf8Case{"EmbeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    CaseLabel());

// Malformed UTF-8: each maximal broken sequence becomes one U+FFFD and decoding goes on
// at the byte that broke it.
class MalformedUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

// One direction only: the replacement characters no longer tell which bytes stood there, so there
// is no round trip to check.
TEST_P(MalformedUtf8Test, BecomesReplacementCharacters) {
  EXPECT_EQ(utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

// The count of U+FFFD depends on where a sequence breaks. After e0 the next byte must be a0 to bf,
// so in e0 80 af the 80 already breaks it and each byte yields its own replacement. In f0 9f a7
// "A" the first three bytes are a valid start, so they yield one together and A survives. Likewise
// ed allows no second byte above 9f, which shuts out surrogates, and f4 none above 8f, which ends
// the range at U+10FFFF.
INSTANTIATE_TEST_SUITE_P(
    Text, MalformedUtf8Test,
    ::testing::Values(Utf8Case{"LoneContinuation", "a\x80z", u"a\uFFFDz"},
                      Utf8Case{"InvalidLeadBytes", "\xc0\xc1\xf5\xff", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"OverlongTwoByte", "\xc0\xaf", u"\uFFFD\uFFFD"},
                      Utf8Case{"OverlongThreeByte", "\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"EncodedSurrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"AboveUnicode", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"TruncatedAtEnd", "ok\xe2\x82", u"ok\uFFFD"},
                      Utf8Case{"TruncatedBeforeAscii",
                               "\xf0\x9f\xa7"
                               "A",
                               u"\uFFFDA"},
                      Utf8Case{"TruncatedBeforeNewLead", "\xe2\xc3\xa9", u"\uFFFD\u00e9"}),
    CaseLabel());

TEST(Utf16ToUtf8Test, LoneSurrogatesBecomeReplacementCharacters) {
  const std::string replacement = "\xef\xbf\xbd";
  // 0xD83E is a high half and needs a low half after it; the b that follows must be kept, not
  // swallowed as part of a pair.
  EXPECT_EQ(utf16ToUtf8(std::u16string{u'a', char16_t{0xD83E}, u'b'}), "a" + replacement + "b");
  EXPECT_EQ(utf16ToUtf8(std::u16string{char16_t{0xDDFE}, u'x'}), replacement + "x");
  EXPECT_EQ(utf16ToUtf8(std::u16string{u'x', char16_t{0xD83E}}), "x" + replacement);
  // Two high halves: the first is lone, the second pairs with the low half after it.
  EXPECT_EQ(utf16ToUtf8(std::u16string{char16_t{0xD83E}, char16_t{0xD83E}, char16_t{0xDDFE}}),
            replacement + "\xf0\x9f\xa7\xbe");
}

// --- Serial ports --------------------------------------------------------------------

TEST(SerialDevicePathTest, PlainNamesGoThroughTheDeviceNamespace) {
  EXPECT_EQ(serialDevicePath("COM1"), u"\\\\.\\COM1");
  EXPECT_EQ(serialDevicePath("COM10"), u"\\\\.\\COM10");
  // Names that already begin with a backslash come back unchanged; a second prefix would spoil the
  // path.
  EXPECT_EQ(serialDevicePath("\\\\.\\COM3"), u"\\\\.\\COM3");
  EXPECT_EQ(serialDevicePath("\\\\?\\ACPI#PNP0501#1"), u"\\\\?\\ACPI#PNP0501#1");
  EXPECT_EQ(serialDevicePath("\\Device\\Serial0"), u"\\Device\\Serial0");
}

TEST(SerialPortListTest, ParallelPortsAreNotSerialPorts) {
  EXPECT_TRUE(isParallelPortName("LPT1"));
  EXPECT_TRUE(isParallelPortName("lpt2"));
  EXPECT_FALSE(isParallelPortName("COM1"));
  // Shorter than the LPT prefix, so this also covers input that ends before the comparison does.
  EXPECT_FALSE(isParallelPortName("LP"));
  EXPECT_FALSE(isParallelPortName(""));
}

// Has no label, so GoogleTest numbers these cases instead of naming them.
struct BusCase {
  const char* enumerator;
  const char* kind;
};

class SerialBusKindTest : public ::testing::TestWithParam<BusCase> {};

TEST_P(SerialBusKindTest, MapsEnumeratorToKind) {
  EXPECT_EQ(serialBusKind(GetParam().enumerator), GetParam().kind);
}

// Case is ignored, but a USB or BTH beginning is not enough: USBSER is "usb" while USBPRINT is
// "other", and BTH alone is "other" too. Unknown enumerators fall back to "other".
INSTANTIATE_TEST_SUITE_P(
    Enumerators, SerialBusKindTest,
    ::testing::Values(BusCase{"USB", "usb"}, BusCase{"usb", "usb"}, BusCase{"FTDIBUS", "usb"},
                      BusCase{"FtdiBus", "usb"}, BusCase{"USBSER", "usb"},
                      BusCase{"BTHENUM", "bluetooth"}, BusCase{"BthModem", "bluetooth"},
                      BusCase{"BTHLEDEVICE", "bluetooth"}, BusCase{"ACPI", "other"},
                      BusCase{"PCI", "other"}, BusCase{"", "other"}, BusCase{"USBPRINT", "other"},
                      BusCase{"US", "other"}, BusCase{"BTH", "other"}));

// --- Start at login ------------------------------------------------------------------

TEST(RunEntryCommandTest, QuotesTheProgramAndAppendsArguments) {
  // The path contains a space, so without the quotes Windows could take C:\Program as the program
  // to start.
  const std::string program = "C:\\Program Files\\Kovrin\\Kovrin.exe";
  EXPECT_EQ(runEntryCommand(program, std::vector<std::string>{"--autostart", "--hidden"}),
            "\"C:\\Program Files\\Kovrin\\Kovrin.exe\" --autostart --hidden");
  // With no arguments the entry ends at the closing quote, without a trailing space.
  EXPECT_EQ(runEntryCommand(program, std::vector<std::string>{}),
            "\"C:\\Program Files\\Kovrin\\Kovrin.exe\"");
}

struct ApprovedCase {
  const char* label;
  std::vector<std::uint8_t> record;
  bool allowsRun;
};

class StartupApprovedTest : public ::testing::TestWithParam<ApprovedCase> {};

TEST_P(StartupApprovedTest, FirstByteDecides) {
  EXPECT_EQ(startupApprovedAllowsRun(GetParam().record), GetParam().allowsRun);
}

// The allowed records start with an even byte (0x02, 0x06) and the refused ones with an odd byte
// (0x03, 0x07). Later bytes do not change the answer, and a single byte is enough to refuse. An
// absent record allows the start.
INSTANTIATE_TEST_SUITE_P(
    Records, StartupApprovedTest,
    ::testing::Values(
        ApprovedCase{"NoRecord", {}, true},
        ApprovedCase{"EnabledRecord", {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        ApprovedCase{"EnabledWithFlag", {0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        ApprovedCase{"SwitchedOffWithTime",
                     {0x03, 0, 0, 0, 0x10, 0x2a, 0x33, 0x7c, 0x41, 0x9d, 0xd9, 0x01},
                     false},
        ApprovedCase{"SwitchedOffOtherFlag", {0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        ApprovedCase{"ShortSwitchedOff", {0x03}, false}),
    CaseLabel());

// Ties the constant to the reader: the record must have the same 12-byte length as the full
// records above, and startupApprovedAllowsRun must accept it.
TEST(StartupApprovedTest, RecordWrittenOnEnableAllowsRun) {
  EXPECT_EQ(kStartupApprovedEnabled.size(), 12u);
  EXPECT_EQ(kStartupApprovedEnabled[0], 0x02);
  EXPECT_TRUE(startupApprovedAllowsRun(kStartupApprovedEnabled));
}

}  // namespace
}  // namespace kovrin::platform::win
